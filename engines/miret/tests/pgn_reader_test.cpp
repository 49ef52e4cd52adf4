// PGN grammar, game record and reader: echoes of parsed games, syntax errors,
// engine comments, adjudication of unfinished games and real game files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/move_text.h"
#include "book/pgn_reader.h"
#include "test_util.h"
#include "testing/engine_process.h"
#include "testing/scratch_dir.h"

namespace miret {
namespace {

const char* const EmptyRoster = "[Site ]\n[Date ]\n[Round ]\n[White ]\n[Black ]\n[Result ]\n";

// What one parse printed and handed to the game writer.
struct ParseRun {
  int result = -1;
  std::string out, err;
  std::vector<GameRecord> games;
  std::vector<int> pliesOnBoard;  // history length seen by the writer
};

ParseRun parse(const std::string& text, PgnReader* reused = nullptr) {
  PgnReader local;
  PgnReader& reader = reused ? *reused : local;
  Position& position = test::position();
  ParseRun run;
  std::istringstream in(text);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  run.result = reader.ParseStream(position, in, [&](const GameRecord& game) {
    run.games.push_back(game);
    run.pliesOnBoard.push_back(int(position.history.top - position.history.begin));
  });
  run.err = testing::internal::GetCapturedStderr();
  run.out = testing::internal::GetCapturedStdout();
  return run;
}

TEST(PgnReader, EchoesAGameWithTags) {
  ParseRun run = parse("[Event \"Club\"]\n[White \"A\"]\n\n1. e4 e5 1-0\n");
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "[Event \"Club\"]\n[Site ]\n[Date ]\n[Round ]\n[White \"A\"]\n[Black ]\n[Result ]\n1.e4 e5 1-0\n");
  ASSERT_EQ(run.games.size(), 1u);
  EXPECT_EQ(run.games[0].plyCount, 2);
  EXPECT_EQ(run.pliesOnBoard[0], 2);
}

TEST(PgnReader, GameRecordsMovesAndPlaysThem) {
  ParseRun run = parse("[Event \"x\"]\n1. e4 e5 2. Nf3 1-0");
  ASSERT_EQ(run.games.size(), 1u);
  const GameRecord& game = run.games[0];
  EXPECT_EQ(game.moveTexts, (std::vector<std::string>{"e4", "e5", "Nf3"}));
  ASSERT_EQ(game.moveRecords.size(), 3u);
  EXPECT_EQ(coordinateText(game.moveRecords[0].move), "e2e4");
  EXPECT_EQ(coordinateText(game.moveRecords[1].move), "e7e5");
  EXPECT_EQ(coordinateText(game.moveRecords[2].move), "g1f3");
  EXPECT_EQ(run.pliesOnBoard[0], 3);
  // The board is set up again after the game.
  EXPECT_EQ(test::position().history.top, test::position().history.begin);
}

TEST(PgnReader, MovesOfEveryKind) {
  ParseRun run = parse(
      "[Event \"promotion\"]\n1. a4 b5 2. axb5 a6 3. bxa6 Bb7 4. axb7 Nc6 5. b8=Q Rxb8 *\n"
      "[Event \"capture promotion\"]\n1. h4 g5 2. hxg5 Nf6 3. gxf6 Rg8 4. fxe7 Rg6 5. exf8=Q+ Kxf8 *\n"
      "[Event \"mate\"]\n1. e4 e5 2. Bc4 Nc6 3. Qh5 Nf6?? 4. Qxf7# 1-0\n"
      "[Event \"quiet\"]\n1. Nf3 Nf6 2. d4 d5 3. Nbd2 Nbd7 4. e3 e6 5. Bd3 Bd6 6. O-O O-O 7. Re1 Re8\n"
      "8. b3 b6 9. Bb2 Bb7 10. c4 c5 11. Qc2 Qc7 12. Rac1 Rac8 13. Nf1 Nf8 14. N1d2 N8d7 *\n");
  EXPECT_EQ(run.result, 0) << run.err << run.out;
  ASSERT_EQ(run.games.size(), 4u);
  auto move = [&](size_t game, size_t ply) { return coordinateText(run.games[game].moveRecords[ply].move); };
  EXPECT_EQ(move(0, 8), "b7b8q");
  EXPECT_EQ(move(1, 8), "e7f8q");
  EXPECT_EQ(run.games[1].moveRecords[8].move & CheckFlag, CheckFlag);
  EXPECT_EQ(move(2, 6), "h5f7");
  EXPECT_EQ(run.games[2].moveRecords[6].move & MateFlag, MateFlag);
  EXPECT_EQ(move(3, 22), "a1c1");
  EXPECT_EQ(move(3, 23), "a8c8");
  EXPECT_EQ(move(3, 26), "f1d2");
  EXPECT_EQ(move(3, 27), "f8d7");
  EXPECT_EQ(run.games[3].plyCount, 28);
}

TEST(PgnReader, CastlingAndEnPassantOnTheBoard) {
  ParseRun run = parse("[Event \"x\"] 1. e4 Nf6 2. e5 d5 3. exd6ep Nc6 4. Nf3 e6 5. Be2 Be7 6. O-O O-O *");
  EXPECT_EQ(run.result, 0) << run.err;
  ASSERT_EQ(run.games.size(), 1u);
  const GameRecord& game = run.games[0];
  EXPECT_EQ(game.moveTexts[4], "exd6ep");
  EXPECT_EQ(coordinateText(game.moveRecords[4].move), "e5d6");
  EXPECT_TRUE(isEnPassant(game.moveRecords[4].move));
  EXPECT_EQ(coordinateText(game.moveRecords[10].move), "e1g1");
  EXPECT_EQ(coordinateText(game.moveRecords[11].move), "e8g8");
}

TEST(PgnReader, BlackMoveAfterNumberAndDoublePeriod) {
  ParseRun run = parse("[Event \"x\"] 1. e4 {+0.10/8} 1. .. e5 2. Nf3 1/2-1/2");
  EXPECT_EQ(run.result, 0) << run.err;
  ASSERT_EQ(run.games.size(), 1u);
  EXPECT_EQ(run.games[0].moveTexts, (std::vector<std::string>{"e4", "e5", "Nf3"}));
}

// The column counts only the blanks and tabs since the line start.
TEST(PgnReader, SyntaxErrorsReportLineColumnAndToken) {
  struct Case {
    const char* text;
    const char* report;
  };
  const Case cases[] = {
      {"", "1, 1 parse error : {}\n"},
      {"1. e4 e5 1-0", "1, 1 parse error : {1}\n"},
      {"[Event \"x\"] 1. e4 $1 e5 1-0", "1, 6 parse error : {e5}\n"},
      {"[Event \"x\"] 1. e4 {a} {b} e5 1-0", "1, 6 parse error : {{b}}\n"},
      {"[Event \"x\"] 1 e4 1-0", "1, 4 parse error : {e4}\n"},
      {"[Event \"x\"] 1. e4 book 1-0", "1, 5 parse error : {book}\n"},
      {"[Event \"x\"] 1. e4 (1. d4) e5 1-0", "1, 5 parse error : {(}\n"},
      {"[Event \"x\"] 12... e5 1-0", "1, 3 parse error : {..}\n"},
      {"[Event \"x\"]\n[Board \"1\"]\n", "2, 1 parse error : {B}\n"},
      {"[Event \"x\"]\n\n\n\n\n1. e4 e5\n  (\n", "7, 3 parse error : {(}\n"},
  };
  for (const Case& c : cases) {
    ParseRun run = parse(c.text);
    EXPECT_EQ(run.result, 1) << c.text;
    EXPECT_EQ(run.err, c.report) << c.text;
  }
}

TEST(PgnReader, AcceptedShapes) {
  const char* texts[] = {
      "[Event \"x\"] 1. e4 e5 $1 2. Nf3 1-0",
      "[Event \"x\"] 1. e4 e5 2. Nf3 $14 1-0",
      "[Event \"x\"] 1. e4! e5?? 2. Nf3!! Nc6?! 3. Bb5!? a6? 1-0",
      "[Event \"x\"]\r\n1. e4 e5\r\n1-0\r\n",
  };
  for (const char* text : texts) {
    ParseRun run = parse(text);
    EXPECT_EQ(run.result, 0) << text << run.err;
    EXPECT_EQ(run.games.size(), 1u) << text;
  }
}

TEST(PgnReader, EngineCommentsGoToThePrecedingMove) {
  ParseRun run = parse("[Event \"x\"] 1. e4 {+0.10/8} e5 {-0.29/9 2s} 2. Nf3 {book} 1-0");
  ASSERT_EQ(run.games.size(), 1u);
  const auto& records = run.games[0].moveRecords;
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].score, 100);
  EXPECT_EQ(records[0].depth, 8);
  EXPECT_EQ(records[1].score, -290);
  EXPECT_EQ(records[1].depth, 9);
  EXPECT_EQ(records[2].score, 0);
  EXPECT_EQ(records[2].depth, 0);
}

TEST(PgnReader, CommentValues) {
  struct Case {
    const char* comment;
    int32_t score;
    int16_t depth;
  };
  const Case cases[] = {
      {"{-1.25/14 3s}", -1250, 14}, {"{book}", 0, 0},         {"{+0.29/8}", 290, 8},
      {"{0.0005/3}", 0, 3},         {"{-0.0015/3}", -1, 3},   {"{mate/12}", 0, 12},
      {"{1.5/}", 1500, 0},          {"{2/-3 x/4}", 2000, -3}, {"{1/70000}", 1000, int16_t(70000 - 65536)},
      {"{1e2/5}", 100000, 5},       {"{99999999999/1}", INT32_MAX, 1},
  };
  for (const Case& c : cases) {
    PgnMoveRecord record;
    record.score = 7;
    record.depth = 7;
    readCommentValues(c.comment, record);
    EXPECT_EQ(record.score, c.score) << c.comment;
    EXPECT_EQ(record.depth, c.depth) << c.comment;
  }
}

TEST(PgnReader, GamesWithoutMoveTextAreNotReported) {
  PgnReader reader;
  ParseRun run = parse("[Event \"a\"] 1-0 [Event \"b\"] {nothing} * [Site \"c\"] 0-1", &reader);
  EXPECT_EQ(run.result, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(run.games.empty());
  // The tags stay until a reported game clears them.
  EXPECT_EQ(reader.game.tags[GameRecord::Event], "\"b\"");
  EXPECT_EQ(reader.game.tags[GameRecord::Site], "\"c\"");
  EXPECT_EQ(reader.game.result, GameResult::BlackWins);
}

TEST(PgnReader, TagFields) {
  ParseRun run = parse(
      "[PlyCount \"3\"] [Play Count \"4\"] [Termination \"t\"] [FEN \"f\"] [SetUp \"1\"] [ECO \"C20\"] "
      "[TimeControl \"40/60\"] [Annotator \"an\"] [NIC \"n\"] [Variation \"v\"] [Mode \"m\"] 1. e4 1-0");
  ASSERT_EQ(run.games.size(), 1u);
  const GameRecord& game = run.games[0];
  EXPECT_EQ(game.tags[GameRecord::PlayCount], "\"4\"");
  EXPECT_EQ(game.tags[GameRecord::Fen], "\"f\"");
  EXPECT_EQ(run.out,
            std::string("[Event ]\n") + EmptyRoster +
                "[Time Control \"40/60\"]\n[ECO \"C20\"]\n[Play Count \"4\"]\n[Setup \"1\"]\n[Fen \"f\"]\n"
                "[Anotator \"an\"]\n[Variation \"v\"]\n[Nic \"n\"]\n1.e4 1-0\n");
}

TEST(PgnReader, PrintNumbersMovePairs) {
  GameRecord game;
  game.moveTexts = {"e4", "e5", "Nf3", "Nc6", "Bb5"};
  game.result = GameResult::Unfinished;
  std::ostringstream out;
  game.Print(out);
  EXPECT_EQ(out.str(), std::string("[Event ]\n") + EmptyRoster + "1.e4 e5 2.Nf3 Nc6 3.Bb5 *\n");
  game.Clear();
  EXPECT_TRUE(game.moveTexts.empty());
  EXPECT_EQ(game.result, GameResult::WhiteWins);
}

TEST(PgnReader, UnfinishedGamesAreAdjudicatedByMaterial) {
  struct Case {
    const char* moves;
    GameResult result;
  };
  const Case cases[] = {
      {"1. b4 e5 2. b5 Ba3 3. Bxa3 *", GameResult::WhiteWins},  // a bishop up
      {"1. e4 e5 *", GameResult::Draw},
      {"1. e3 b6 2. Ba6 Bxa6 *", GameResult::BlackWins},
      {"1. e4 d5 2. exd5 e6 3. dxe6 Nf6 4. exf7+ Ke7 *", GameResult::WhiteWins},  // three pawns up
  };
  for (const Case& c : cases) {
    ParseRun run = parse(std::string("[Event \"x\"] ") + c.moves);
    ASSERT_EQ(run.games.size(), 1u) << c.moves << run.err;
    EXPECT_EQ(run.games[0].result, c.result) << c.moves;
  }
}

TEST(PgnReader, ThreeGamesResetTheBoardEachTime) {
  std::string one = "[Event \"x\"] 1. d4 d5 2. c4 1-0\n";
  ParseRun run = parse(one + one + one);
  EXPECT_EQ(run.result, 0);
  ASSERT_EQ(run.games.size(), 3u);
  EXPECT_EQ(run.pliesOnBoard, (std::vector<int>{3, 3, 3}));
}

TEST(PgnReader, ReaderReadsASecondFileFromItsStart) {
  PgnReader reader;
  ParseRun first = parse("[Event \"x\"] 1. e4 1-0\n\n[Event", &reader);
  EXPECT_EQ(first.result, 1);
  EXPECT_EQ(first.err, "3, 1 parse error : {}\n");
  ParseRun second = parse("[Event \"y\"] 1. d4 0-1", &reader);
  EXPECT_EQ(second.result, 0) << second.err;
  ASSERT_EQ(second.games.size(), 1u);
  EXPECT_EQ(second.games[0].moveTexts[0], "d4");
}

TEST(PgnReader, MissingFileIsSkipped) {
  PgnReader reader;
  int games = 0;
  testing::internal::CaptureStdout();
  reader.ParseFile(test::position(), "/nonexistent/none.pgn", [&](const GameRecord&) { ++games; });
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(games, 0);
}

TEST(PgnReaderDeathTest, ImpossibleMoveEndsTheProcess) {
  enginetest::ScratchDir folder;
  std::string path = folder.file("output.txt");
  EXPECT_EXIT(
      {
        std::freopen(path.c_str(), "w", stdout);
        PgnReader reader;
        std::istringstream in("[Event \"x\"] 1. e4 e5 2. e5 1-0");
        reader.ParseStream(test::position(), in);
      },
      testing::ExitedWithCode(1), "");
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  std::filesystem::remove(path);
  const std::string out = text.str();
  EXPECT_NE(out.find("  White Material = "), std::string::npos);
  EXPECT_NE(out.find("\nPgn parser: invalid move e4e5 e5 king Square 4\n0\n[Event \"x\"]\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find("1.e4 e5 2.e5 1-0\n"), std::string::npos) << out;
}

// Real games, when the shared data folder is there.
std::string pgnData(const char* name) { return enginetest::sharedDataDir() + "/pgn/" + name; }

TEST(PgnReaderData, RealGameFiles) {
  if (!std::filesystem::exists(pgnData("kasparov-deep-blue-1997.pgn")))
    GTEST_SKIP() << "no shared PGN data at " << pgnData("");
  struct Case {
    const char* file;
    int parseResult;
    size_t games;
  };
  const Case cases[] = {
      {"kasparov-deep-blue-1997.pgn", 0, 6},
      {"molinari-bordais-1979.pgn", 0, 1},
      {"nepomniachtchi-liren-game1.pgn", 1, 0},  // an unknown tag name
      {"chessbase-empty-line.pgn", 1, 0},
      {"utf8-bom.pgn", 1, 0},
  };
  for (const Case& c : cases) {
    std::ifstream in(pgnData(c.file));
    std::stringstream text;
    text << in.rdbuf();
    ParseRun run = parse(text.str());
    EXPECT_EQ(run.result, c.parseResult) << c.file << run.err;
    ASSERT_EQ(run.games.size(), c.games) << c.file;
    for (const GameRecord& game : run.games) {
      std::string plies = game.tags[GameRecord::PlayCount];
      EXPECT_EQ("\"" + std::to_string(game.plyCount) + "\"", plies) << c.file;
    }
  }
}

}  // namespace
}  // namespace miret

// The engine and its book file over UCI: a missing book is created empty, and
// with OwnBook on "go" answers a book move without searching.
#include <gtest/gtest.h>

#include <map>

#include "book_test_util.h"

namespace miret {
namespace {

class BookProgram : public ::testing::Test {
 protected:
  void TearDown() override {
    if (!engine.running()) return;
    engine.send("quit");
    EXPECT_EQ(engine.readUntilExit().code, 0);
  }
  // The engine's move in answer to "go" after the moves, and whether it printed
  // analysis; one engine serves the whole test, with OwnBook on.
  std::string reply(const std::string& moves, bool& searched) {
    if (!engine.running()) {
      EXPECT_TRUE(engine.start(enginetest::programPath("miret"), {}, folder.path().string()));
      engine.send("uci");
      engine.send("setoption name OwnBook value true");
    }
    engine.send("position startpos" + (moves.empty() ? "" : " moves " + moves));
    engine.send("go wtime 2000 btime 2000");
    auto best = engine.expectPrefix("bestmove ");
    searched = false;
    for (const std::string& line : engine.before()) searched |= line.rfind("info", 0) == 0;
    return best ? best->substr(9, best->find(' ', 9) - 9) : "";
  }
  test::ScratchFolder folder;
  enginetest::EngineProcess engine;
};

TEST_F(BookProgram, MissingBookIsCreatedEmpty) {
  ASSERT_TRUE(engine.start(enginetest::programPath("miret"), {}, folder.path().string()));
  engine.send("uci");
  ASSERT_TRUE(engine.expect("uciok"));
  ASSERT_GE(engine.before().size(), 2u);
  EXPECT_EQ(engine.before()[0], "# The file book.dat cannot be opened.");
  EXPECT_EQ(engine.before()[1], "# Creating the file ...");
  engine.send("setoption name OwnBook value true");
  engine.send("go wtime 1000 btime 1000");
  EXPECT_TRUE(engine.expectPrefix("bestmove "));  // nothing in the book: the engine searches
  engine.send("quit");
  EXPECT_EQ(engine.readUntilExit().code, 0);
  std::string book = folder.file("book.dat");
  EXPECT_EQ(std::filesystem::file_size(book), 4096u);
  EXPECT_EQ(test::int32At(book, 3508), 0);
  EXPECT_EQ(test::int32At(book, 3512), 0);
  EXPECT_EQ(test::int32At(book, 3516), -1);

  // The second start finds the book and says nothing about it.
  ASSERT_TRUE(engine.start(enginetest::programPath("miret"), {}, folder.path().string()));
  engine.send("uci");
  EXPECT_EQ(engine.readLine(), "id name Miret_4.4.5");
}

TEST_F(BookProgram, OwnBookPlaysTheBuiltBook) {
  std::string output;
  ASSERT_EQ(test::runBuildTool(folder, test::ThreeGames, output), 0) << output;
  std::map<std::string, int> first;
  bool searched = true;
  for (int i = 0; i < 8; ++i) {
    ++first[reply("", searched)];
    EXPECT_FALSE(searched);
  }
  for (const auto& [move, count] : first) EXPECT_TRUE(move == "e2e4" || move == "d2d4") << move;
  EXPECT_EQ(reply("e2e4 e7e5", searched), "g1f3");
  EXPECT_FALSE(searched);
  EXPECT_EQ(reply("d2d4", searched), "d7d5");
  // Out of the book the engine searches for its move.
  std::string move = reply("e2e4 e7e5 g1f3", searched);
  EXPECT_TRUE(move.size() == 4 && move != "0000") << move;
}

TEST_F(BookProgram, PonderingOnABookMoveNoBestmoveWithinShortWindowBeforePonderhit) {
  std::string output;
  ASSERT_EQ(test::runBuildTool(folder, test::ThreeGames, output), 0) << output;
  ASSERT_TRUE(engine.start(enginetest::programPath("miret"), {}, folder.path().string()));
  engine.send("uci");
  engine.send("setoption name OwnBook value true");
  engine.send("position startpos moves e2e4 e7e5");
  engine.send("go ponder wtime 2000 btime 2000");
  EXPECT_EQ(engine.expectPrefix("bestmove ", std::chrono::milliseconds(300)), std::nullopt);
  engine.send("ponderhit");
  EXPECT_EQ(engine.expectPrefix("bestmove "), "bestmove g1f3");
}

TEST_F(BookProgram, OwnBookPlaysTheSharedCollection) {
  std::string pgn;
  std::vector<std::string> firstMoves;
  if (!test::sharedCollection(pgn, firstMoves)) GTEST_SKIP() << "no shared PGN data at " << enginetest::sharedDataDir();
  std::string output;
  ASSERT_EQ(test::runBuildTool(folder, pgn, output), 0) << output;
  // The first moves of the games are 1. e4, 1. Nf3 and 1. d3.
  bool searched = true;
  for (int i = 0; i < 4; ++i) {
    std::string move = reply("", searched);
    EXPECT_TRUE(move == "e2e4" || move == "g1f3" || move == "d2d3") << move;
    EXPECT_FALSE(searched);
  }
}

}  // namespace
}  // namespace miret

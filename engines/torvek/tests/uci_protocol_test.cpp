// The real program over pipes: console mode, the UCI identification, options,
// positions, searches and the book.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "testing/engine_process.h"
#include "testing/fixed_time.h"
#include "testing/last_line.h"
#include "tests/board_fixture.h"
#include "tests/scratch.h"

namespace torvek {
namespace {

using Lines = std::vector<std::string>;

const Lines IdBlock = {
    "id name Torvek 4.0.3",
    "id author Torvek developers",
    "option name Hash type spin default 1 min 1 max 1024",
    "option name Clear Hash type button",
    "option name OwnBook type check default true",
    "option name NalimovPath type string default ",
    "option name NalimovCache type spin default 1 min 1 max 64",
    "option name Ponder type check default true",
    "option name PlayFRC type check default false",
    "option name UseLazyEval type check default false",
    "option name UseNullMove type check default true",
    "option name EvaluationHash type spin default 1 min 1 max 512",
    "option name PawnHash type spin default 1 min 1 max 64",
    "option name QueenValue type spin default 900 min -2000 max 2000",
    "option name RookValue type spin default 500 min -2000 max 2000",
    "option name BishopValue type spin default 300 min -2000 max 2000",
    "option name KnightValue type spin default 300 min -2000 max 2000",
    "option name PawnValue type spin default 100 min -2000 max 2000",
    "option name NullMoveMin type spin default 200 min 0 max 600",
    "option name NullMoveMax type spin default 300 min 0 max 600",
    "option name AspirationWindow type spin default 35 min 0 max 9000",
    "option name CheckExtension type spin default 100 min 0 max 500",
    "option name RecaptureExtension type spin default 75 min 0 max 500",
    "option name OneReplyCheckExtension type spin default 75 min 0 max 500",
    "option name MateThreatExtension type spin default 75 min 0 max 500",
    "option name PawnPushExtension type spin default 75 min 0 max 500",
    "option name BookFile type string default libro.bin",
    "option name CreateLog type check default false",
    "uciok",
};

const enginetest::Milliseconds Wait = enginetest::defaultTimeout();

class UciProgram : public ::testing::Test {
protected:
    void Start(const std::vector<std::string>& args = {})
    {
        ASSERT_TRUE(engine.start(enginetest::programPath("torvek"), args, scratch.path().string()));
    }
    void StartUci()
    {
        Start();
        engine.send("uci");
        ASSERT_TRUE(engine.expect("uciok", Wait));
    }
    // Sends "go ..." and returns the "bestmove" line; the lines before it in before().
    std::string Go(const std::string& go)
    {
        engine.send(go);
        auto line = engine.expectPrefix("bestmove", Wait);
        return line ? *line : "(none)";
    }
    int InfoLines() const
    {
        int n = 0;
        for (const std::string& l : engine.before()) n += l.rfind("info ", 0) == 0;
        return n;
    }
    std::string Log() { return test::TextFilesUnder(scratch.path()); }
    test::ScratchFolder scratch;
    enginetest::EngineProcess engine;
};

TEST_F(UciProgram, IdentificationLines)
{
    Start();
    engine.send("uci");
    engine.send("quit");
    enginetest::ExitResult result = engine.readUntilExit(Wait);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.lines, IdBlock);
}

TEST_F(UciProgram, ConsoleModeIsSilent)
{
    Start({"--some", "arguments"});
    for (const char* line : {"go", "", "position startpos", "stop", "setoption name Hash value 2"}) engine.send(line);
    engine.send("quit");
    enginetest::ExitResult result = engine.readUntilExit(Wait);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.code, 0);
    EXPECT_TRUE(result.lines.empty()) << result.lines[0];
}

// An interface that sends options, "stop" and "isready" before "uci", and
// waits for "readyok" before it sends "uci".
TEST_F(UciProgram, OptionsAndIsreadyBeforeUci)
{
    Start({"uci"});
    for (const char* line : {"setoption name Ponder value false", "stop", "isready"}) engine.send(line);
    ASSERT_TRUE(engine.expect("readyok", Wait));
    EXPECT_TRUE(engine.before().empty()) << engine.before()[0];
    engine.send("uci");
    ASSERT_TRUE(engine.expect("uciok", Wait));
    Lines identity = engine.before();
    identity.push_back("uciok");
    Lines expected = IdBlock;
    expected[7] = "option name Ponder type check default false";
    EXPECT_EQ(identity, expected);
    engine.send("isready");
    ASSERT_TRUE(engine.expect("readyok", Wait));
    engine.send("position startpos moves e2e4");
    EXPECT_EQ(Go("go depth 4").rfind("bestmove ", 0), 0u);
}

TEST_F(UciProgram, SearchAnswers)
{
    StartUci();
    engine.send("position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
    EXPECT_EQ(Go("go depth 5"), "bestmove d1d8");
    engine.send("position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    EXPECT_EQ(Go("go depth 5"), "bestmove 0000") << "stalemate";
    engine.send("position fen 7k/8/8/8/8/8/1r6/K7 w - - 0 1");
    EXPECT_EQ(Go("go wtime 60000 btime 60000"), "bestmove a1b2") << "the one legal move";
    EXPECT_EQ(InfoLines(), 0);
    // A drawn or mated position searched before leaves no result behind for the next one.
    for (const char* ended : {"4k3/8/8/8/8/8/8/4K3 b - - 0 1", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"}) {
        engine.send(std::string("position fen ") + ended);
        Go("go depth 3");
        engine.send("position fen rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
        Go("go depth 4");
        EXPECT_GT(InfoLines(), 0) << "after " << ended;
    }

    // From the start without a book file.
    engine.send("position startpos");
    EXPECT_EQ(Go("go wtime 60000 btime 60000").substr(0, 9), "bestmove ");
    const Lines& before = engine.before();
    EXPECT_NE(std::find(before.begin(), before.end(), "## (Think) Left time: 6000 Thinking time: 100"), before.end());
    ASSERT_GT(InfoLines(), 0);
    for (const std::string& l : before)
        if (l.rfind("info ", 0) == 0) {
            EXPECT_EQ(l.rfind("info depth ", 0), 0u) << l;
            EXPECT_GE(std::stoi(l.substr(11)), 3) << l;
            break;
        }
    EXPECT_EQ(before.end()[-1], "") << "an empty line before bestmove";
}

TEST_F(UciProgram, RefusedPositionsAnswerNoMoveUntilOneIsTaken)
{
    StartUci();
    const struct {
        const char* position;
        Lines reply;
    } refused[] = {
        {"position fen 8/8/8/8/8/8/8/4K3 w - - 0 1", {"info string FEN error: There isn't black king"}},
        {"position fen 4k3/8/8/8/8/8/8/8 w - - 0 1", {"info string FEN error: There isn't white king"}},
        {"position fen 4k3/8/8/8/8/8/8/4KK2 w - - 0 1", {"info string FEN error: There is more than one white king"}},
        {"position fen 4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", {"info string FEN error: the side not to move is in check"}},
        {"position fen 4k3/8/8/8/8/8/8/4K3 x - - 0 1", {"info string FEN error: the side to move is neither w nor b"}},
        {"position fen 4k3/8/8/8/8/8/4K3 w - - 0 1", {"info string FEN error: the board field is not 8 ranks of 8 squares"}},
        {"position fen 4k3/8/8/8/8/8/8/4K2 w - - 0 1", {"info string FEN error: the board field is not 8 ranks of 8 squares"}},
        {"position fen",
         {"info string FEN error: There isn't white king", "info string FEN error: There isn't black king"}},
        {"position startpos moves e2e4 e2e5", {"info string illegal move e2e5"}},
        {"position startpos moves e2e4 foo e7e5", {"info string illegal move foo"}},
        // A knight, not a pawn, in front of the en-passant square: no capture onto it.
        {"position fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1 moves d5e6", {"info string illegal move d5e6"}},
        {"position fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1 moves d5e6 e5d3", {"info string illegal move d5e6"}},
    };
    auto sync = [&] {
        engine.send("isready");
        EXPECT_TRUE(engine.expect("readyok", Wait));
        return engine.before();
    };
    for (const auto& c : refused) {
        engine.send(c.position);
        // The board diagram of a FEN taken before its moves aside, the refusal is the answer.
        Lines info;
        for (const std::string& l : sync())
            if (l.rfind("info", 0) == 0) info.push_back(l);
        EXPECT_EQ(info, c.reply) << c.position;
        for (const char* go : {"go depth 4", "go wtime 1000 btime 1000"}) {
            EXPECT_EQ(Go(go), "bestmove 0000") << c.position;
            EXPECT_EQ(engine.before(), Lines{""});
        }
        // Infinite and ponder searches hold the answer until "stop".
        for (const char* go : {"go infinite", "go ponder wtime 1000 btime 1000"}) {
            engine.send(go);
            EXPECT_EQ(sync(), Lines{}) << go;
            EXPECT_EQ(Go("stop"), "bestmove 0000") << go;
        }
    }
    // A position taken again is searched.
    engine.send("position startpos moves e2e4");
    const std::string answer = Go("go depth 3");
    EXPECT_TRUE(test::LegalAfter({"e2e4"}, answer.substr(9, 4))) << answer;
}

TEST_F(UciProgram, BogusCastlingAndEnPassantFieldsAreDropped)
{
    StartUci();
    const struct {
        const char* fen;
        std::vector<std::string> moves;
        std::vector<std::string> answers; // empty: any legal move
    } cases[] = {
        {"4k2r/8/8/8/8/8/8/4K3 b KQkq - 0 1", {}, {}},
        {"4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1", {}, {}},
        {"4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1", {"d5d6"}, {}},
        {"4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1", {"d5d6", "e5d3"}, {"e1d1", "e1d2", "e1e2", "e1f1"}},
    };
    for (const auto& c : cases) {
        std::string line = std::string("position fen ") + c.fen;
        if (!c.moves.empty()) line += " moves";
        for (const std::string& m : c.moves) line += " " + m;
        engine.send(line);
        const std::string answer = Go("go depth 4");
        ASSERT_EQ(answer.rfind("bestmove ", 0), 0u) << answer;
        for (const std::string& l : engine.before()) EXPECT_EQ(l.find("FEN error"), std::string::npos) << l;
        const std::string move = answer.substr(9, answer.find(' ', 9) - 9);
        EXPECT_TRUE(test::LegalAfter(c.moves, move, c.fen)) << c.fen << ": " << answer;
        if (!c.answers.empty()) {
            EXPECT_NE(std::find(c.answers.begin(), c.answers.end(), move), c.answers.end()) << answer;
        }
    }
    // The right with its rook stays.
    EXPECT_TRUE(test::LegalAfter({}, "e8g8", "4k2r/8/8/8/8/8/8/4K3 b KQkq - 0 1"));
}

TEST_F(UciProgram, InfoLinesCarryOneHashfullAndAPvOfMoves)
{
    StartUci();
    const std::regex field(" hashfull \\d+");
    const std::regex pv(" pv( [a-h][1-8][a-h][1-8][nbrq]?)+ ?$");
    for (const char* fen : {"4k3/8/8/8/8/8/8/R3K2R b - - 0 1", "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
                            "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"}) {
        engine.send(std::string("position fen ") + fen);
        Go("go depth 7");
        int scored = 0;
        for (const std::string& l : engine.before()) {
            if (l.rfind("info ", 0) != 0) continue;
            const auto count = std::distance(std::sregex_iterator(l.begin(), l.end(), field), std::sregex_iterator());
            EXPECT_LE(count, 1) << l;
            if (l.find(" score ") == std::string::npos) continue;
            ++scored;
            EXPECT_EQ(count, 1) << l;
            EXPECT_TRUE(std::regex_search(l, pv)) << l;
        }
        EXPECT_GT(scored, 0) << fen;
    }
}

// A search stopped while the root's fail-high is searched again plays the move that
// failed high, whose lower bound is the last line: on this board f1d3 fails high at
// depth 4 (nodes 9686) and the answer was d1c2, the move of depth 3. At 10950 nodes the
// re-search has also failed low (the line still f1d3); at 8000 no fail-high yet.
TEST_F(UciProgram, AStoppedFailHighPlaysTheMoveOfItsLine)
{
    StartUci();
    for (const char* nodes : {"8000", "10000", "10950"}) {
        SCOPED_TRACE(nodes);
        engine.send("ucinewgame");
        engine.send(std::string("position fen ") + enginetest::kFixedTimeFen);
        const std::string answer = Go(std::string("go nodes ") + nodes);
        EXPECT_EQ(enginetest::uciLastLineFault(engine.before(), answer), "");
    }
}

TEST_F(UciProgram, GameOfAThousandPlies)
{
    StartUci();
    std::vector<std::string> game = test::KnightShuffle(1000);
    game.push_back("e2e4");
    std::string line = "position startpos moves";
    for (const std::string& m : game) line += " " + m;
    engine.send(line);
    const std::string answer = Go("go depth 3");
    ASSERT_EQ(answer.rfind("bestmove ", 0), 0u) << answer;
    const std::string move = answer.substr(9, answer.find(' ', 9) - 9);
    EXPECT_TRUE(test::LegalAfter(game, move)) << "a black move: " << move;
    EXPECT_FALSE(test::LegalAfter(game, "g1f3"));
}

TEST_F(UciProgram, SameSearchAfterClearHash)
{
    StartUci();
    std::string answers[2], lastInfo[2];
    for (int i = 0; i < 2; ++i) {
        engine.send("setoption name Clear Hash");
        engine.send("position startpos moves e2e4 e7e5");
        answers[i] = Go("go depth 5");
        for (const std::string& l : engine.before())
            if (l.rfind("info ", 0) == 0) lastInfo[i] = l.substr(l.find(" nodes "), l.find(" nps ") - l.find(" nodes "));
    }
    EXPECT_EQ(answers[0], answers[1]);
    EXPECT_EQ(lastInfo[0], lastInfo[1]);
    EXPECT_FALSE(lastInfo[0].empty());
}

TEST_F(UciProgram, LimitsAndLongSearchesNoBestmoveWithinShortWindowBeforeStop)
{
    StartUci();
    engine.send("position startpos");
    EXPECT_EQ(Go("go movetime 500").substr(0, 9), "bestmove ");
    EXPECT_EQ(Go("go nodes 50000").substr(0, 9), "bestmove ");
    for (const std::string& l : engine.before()) {
        const auto at = l.find(" nodes ");
        if (l.rfind("info depth", 0) == 0 && at != std::string::npos) {
            EXPECT_LT(std::stoul(l.substr(at + 7)), 50000u + 20000u) << l;
        }
    }

    // Infinite and ponder searches answer only after stop or ponderhit.
    engine.send("position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
    engine.send("go infinite");
    engine.send("isready");
    EXPECT_TRUE(engine.expect("readyok", Wait));
    EXPECT_FALSE(engine.expectPrefix("bestmove", enginetest::Milliseconds(700))) << "mate found, still waiting";
    // A new position sent during the search is kept for after its answer.
    engine.send("position fen 3r2k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1");
    engine.send("stop");
    EXPECT_TRUE(engine.expect("bestmove d1d8", Wait));
    EXPECT_EQ(Go("go depth 5"), "bestmove d8d1");

    engine.send("position startpos moves e2e4");
    engine.send("go ponder wtime 3000 btime 3000");
    EXPECT_FALSE(engine.expectPrefix("bestmove", enginetest::Milliseconds(300)));
    engine.send("ponderhit");
    EXPECT_TRUE(engine.expectPrefix("bestmove", Wait));

    engine.send("go infinite");
    engine.send("quit");
    enginetest::ExitResult result = engine.readUntilExit(Wait);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.code, 0);
    for (const std::string& l : result.lines) EXPECT_NE(l.rfind("bestmove", 0), 0u) << "quit answers no bestmove";
}

// Lines written together, as a pipelining interface does: every "go" answers
// once, in order, on its own board. The boards differ in side to move.
TEST_F(UciProgram, PipelinedSearchesEachAnswerOnTheirOwnBoard)
{
    // The first board has white to move, the second black: a move from rank 1
    // or 2 answers the first, one from rank 7 or 8 the second.
    const std::string white = "position startpos\n";
    const std::string black = "position startpos moves e2e4\n";
    struct Case {
        const char* name;
        std::string first, second;  // the "go" lines, the second ones after the black board
    };
    const Case cases[] = {
        {"a bounded search runs to its limit", "go movetime 200\n", "go movetime 200\nisready\n"},
        {"an infinite search ends for the next one", "go infinite\n", "go depth 3\n"},
        {"a ponder search ends for the next one", "go ponder wtime 60000 btime 60000\n", "go depth 3\n"},
        {"a search without limits ends for the next one", "go\n", "go depth 3\n"},
        // The running search's limit lies far off: the stop ends it as well.
        {"a stop behind a waiting go reaches that go's search", "go depth 999\n", "go infinite\nstop\n"},
    };
    auto fromRank = [](const std::string& bestmove) { return bestmove.size() > 10 ? bestmove[10] : '?'; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartUci();
        ASSERT_TRUE(engine.sendRaw(white + c.first + black + c.second));
        const auto first = engine.expectPrefix("bestmove", Wait);
        ASSERT_TRUE(first) << "no bestmove for the white board";
        EXPECT_TRUE(fromRank(*first) == '1' || fromRank(*first) == '2') << *first;
        const auto second = engine.expectPrefix("bestmove", Wait);
        ASSERT_TRUE(second) << "no bestmove for the black board";
        EXPECT_TRUE(fromRank(*second) == '7' || fromRank(*second) == '8') << *second;
        engine.send("isready");
        EXPECT_TRUE(engine.expect("readyok", Wait));
        for (const std::string& l : engine.before()) EXPECT_NE(l.rfind("bestmove", 0), 0u) << "one answer per go";
        engine.readUntilExit(Wait);
    }
}

TEST_F(UciProgram, EndOfInputDuringASearchExits)
{
    StartUci();
    engine.send("go infinite");
    engine.closeInput();
    enginetest::ExitResult result = engine.readUntilExit(Wait);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.code, 0);
}

TEST_F(UciProgram, OptionsAndTheLog)
{
    StartUci();
    engine.send("setoption name CreateLog value true");
    engine.send("setoption name CreateLog value true");
    engine.send("setoption name Hash value 0");
    engine.send("setoption name Hash value 3");
    engine.send("setoption name OwnBook value True");
    engine.send("position startpos moves e2e4 e7e5");
    engine.send("isready");
    ASSERT_TRUE(engine.expect("readyok", Wait));
    // The board after both moves: e4 and e5 pawns.
    const Lines& before = engine.before();
    ASSERT_GE(before.size(), 8u);
    EXPECT_NE(std::find(before.begin(), before.end(), " 5 | . |   | . |   |=P=|   | . |   | 5"), before.end());
    EXPECT_NE(std::find(before.begin(), before.end(), " 4 |   | . |   | . | P | . |   | . | 4"), before.end());
    engine.send("quit");
    engine.readUntilExit(Wait);
    EXPECT_TRUE(std::filesystem::exists(scratch.path() / "logs" / "log00000.txt"));
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "logs" / "log00001.txt")) << "one file for two requests";
    const std::string log = Log();
    EXPECT_NE(log.find("## Allocated 65536 hash entries = 1048576 bytes\n"), std::string::npos) << "Hash 0 re-allocates";
    EXPECT_NE(log.find("## Allocated 131072 hash entries = 2097152 bytes\n"), std::string::npos);
    EXPECT_NE(log.find("UCI support closed"), std::string::npos);
}

// An out-of-range spin value takes the nearest bound: the log shows the tables it sizes.
TEST_F(UciProgram, OutOfRangeSpinValuesTakeTheNearestBound)
{
    StartUci();
    for (const char* line : {"setoption name CreateLog value true", "setoption name Hash value 3",
                             "setoption name Hash value -5", "setoption name PawnHash value 99999999999",
                             "setoption name EvaluationHash value 3", "setoption name EvaluationHash value 0",
                             "isready"})
        engine.send(line);
    ASSERT_TRUE(engine.expect("readyok", Wait));
    engine.send("quit");
    engine.readUntilExit(Wait);
    const std::string log = Log();
    // The allocation that follows a received line.
    auto allocatedAfter = [&](const std::string& received) {
        std::size_t at = log.find("## UCI Received: " + received + "\n");
        if (at == std::string::npos) return std::string("(not received)");
        at = log.find("## Allocated", at);
        return at == std::string::npos ? std::string("(none)") : log.substr(at, log.find('\n', at) - at);
    };
    EXPECT_EQ(allocatedAfter("setoption name Hash value -5"), "## Allocated 65536 hash entries = 1048576 bytes");
    EXPECT_EQ(allocatedAfter("setoption name PawnHash value 99999999999"),
              "## Allocated 524288 phash entries = 37748736 bytes");
    EXPECT_EQ(allocatedAfter("setoption name EvaluationHash value 0"),
              "## Allocated 65536 ehash entries = 1048576 bytes");
}

void WriteBook(const std::filesystem::path& path)
{
    unsigned char bytes[24] = {};
    const std::uint64_t key = 0xCE7668498CBA9684ULL;
    const std::uint32_t fields[4] = {10, 0, 4, 1};
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(key >> (8 * i));
    for (int f = 0; f < 4; ++f)
        for (int i = 0; i < 4; ++i) bytes[8 + 4 * f + i] = static_cast<unsigned char>(fields[f] >> (8 * i));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

TEST_F(UciProgram, BookMoves)
{
    StartUci();
    engine.send("setoption name CreateLog value true");
    engine.send("position startpos");
    engine.send("go depth 3");
    ASSERT_TRUE(engine.expectPrefix("bestmove", Wait));
    WriteBook(scratch.path() / "libro.bin");
    engine.send("position startpos");
    EXPECT_EQ(Go("go depth 3"), "bestmove e2e4");
    EXPECT_EQ(InfoLines(), 0);
    engine.send("position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(Go("go depth 3").substr(0, 9), "bestmove ");
    EXPECT_GT(InfoLines(), 0) << "no book after a FEN";
    engine.send("quit");
    engine.readUntilExit(Wait);
    const std::string log = Log();
    EXPECT_NE(log.find("## I can't open file libro.bin!\n"), std::string::npos);
    EXPECT_NE(log.find("## (e2e4!!) +    10 -     0 =     4 score    48\n"), std::string::npos) << log;
}

} // namespace
} // namespace torvek

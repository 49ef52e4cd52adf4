// The search below the root, the root search from a test driver, and input words during a search.
#include "eval/bit_tables.h"
#include "eval/evaluate.h"
#include "moves/make_move.h"
#include "search/hash_table.h"
#include "protocol/test_commands.h"
#include "search/input_poll.h"
#include "search/root_search.h"
#include "search/search.h"
#include "search/time_control.h"
#include "test_util.h"

#include <platform/input.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <unistd.h>

namespace nessary::test {
namespace {

class SearchTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        BuildBitTables();
        ClearPawnHash();
        ClearKillers();
        if (!hashTable.entries) {
            ::testing::internal::CaptureStdout();
            SizeHashTable(1);
            ::testing::internal::GetCapturedStdout();
        }
        ClearSearchTables();
        engineState.pollInput = 0;
        engineState.analyzeMode = 1;  // no time limit: the depth limit ends the search
        engineState.postThinking = 0;
        engineState.nextPollNodes = -1;
        search = SearchState{};
        searchLimits = SearchLimits{};
    }
    void TearDown() override { searchLimits = SearchLimits{}; }
    // The root search of the side to move to a number of plies.
    static Move searchTo(const std::string& fen, int depth) {
        EXPECT_TRUE(SetupFromFen(fen)) << fen;
        searchLimits.depth = depth;
        return RootSearchForSide(board.sideToMove);
    }
};

TEST_F(SearchTest, BackRankMateInOne) {
    const Move m = searchTo("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -", 2);
    EXPECT_EQ(MoveToText(m), "d1d8");
    EXPECT_EQ(MoveToText(PvTable[0][0]), "d1d8");
    EXPECT_EQ(engineState.rootScore, 32766);
}

TEST_F(SearchTest, MateInTwoForEitherSide) {
    EXPECT_EQ(MoveToText(searchTo("7k/8/8/6K1/8/8/8/R7 w - -", 4)), "g5g6");
    EXPECT_EQ(engineState.rootScore, 32764);
    EXPECT_EQ(MoveToText(searchTo("r7/8/8/8/6k1/8/8/7K b - -", 4)), "g4g3");
    EXPECT_EQ(engineState.rootScore, 32764);  // the root side's view
}

TEST_F(SearchTest, MatedAndStalematedNodes) {
    const struct {
        const char* fen;
        int inCheck;
        int expected;
    } cases[] = {
        {"7k/8/8/8/8/8/5PPP/r5K1 w - -", 1, 3 - 32767},  // White mated at ply 3
        {"R5k1/5ppp/8/8/8/8/8/6K1 b - -", 1, 32767 - 3},  // Black mated at ply 3
        {"7k/5Q2/6K1/8/8/8/8/8 b - -", 0, 0},             // stalemate
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(SetupFromFen(c.fen)) << c.fen;
        SelectMoveRoutines();
        positionHistory[3].irreversible = 1;
        const int v = board.sideToMove == 0 ? SearchWhite(3, 8, -32767, 32767, 0, c.inCheck)
                                            : SearchBlack(3, 8, -32767, 32767, 0, c.inCheck);
        EXPECT_EQ(v, c.expected) << c.fen;
        EXPECT_EQ(PvTable[3][3], 0u) << c.fen;
    }
}

TEST_F(SearchTest, RepetitionAndTheFiftyMoveHorizon) {
    for (const char* move : {"g1f3", "g8f6", "f3g1", "f6g8"}) ASSERT_TRUE(MakeMoveFromText(move)) << move;
    EXPECT_TRUE(IsRepetition(0));
    // A node whose position is that repetition scores 0 at once (seen as ply 1 of a
    // search started one game ply earlier).
    SelectMoveRoutines();
    board.gamePly = 3;
    search.nodes = 0;
    EXPECT_EQ(SearchWhite(1, 16, -32767, 32767, 0, 0), 0);
    EXPECT_EQ(PvTable[1][1], 0u);
    EXPECT_EQ(search.nodes, 1u);

    // 100 reversible plies with distinct keys: the horizon counts as a repetition.
    board.gamePly = 200;
    for (int i = 0; i <= 200; ++i) positionHistory[i] = PositionRecord{static_cast<uint32_t>(i + 1), 7, 0, {}};
    EXPECT_TRUE(IsRepetition(0));
    positionHistory[150].irreversible = 1;
    EXPECT_FALSE(IsRepetition(0));
    positionHistory[150].irreversible = 0;
    positionHistory[198].irreversible = 1;  // the record two plies back
    EXPECT_FALSE(IsRepetition(0));
}

TEST_F(SearchTest, QuiescenceStandsPatBeyondPly63) {
    // White can take a loose queen.
    ASSERT_TRUE(SetupFromFen("4k3/8/8/3q4/4P3/8/8/4K3 w - -"));
    SelectMoveRoutines();
    const int standPat = EvaluatePosition(0, -32767, 32767);
    EXPECT_EQ(QuiesceWhite(64, 0, -32767, 32767), standPat);
    EXPECT_GT(QuiesceWhite(10, 0, -32767, 32767), standPat + 500);
    EXPECT_EQ(MoveToText(PvTable[10][10]), "e4d5");
}

TEST_F(SearchTest, BogusHashMovesAreNeverMade) {
    ASSERT_TRUE(SetupFromFen("r3k2r/pppq1ppp/8/3pp3/8/8/PPPP1PPP/R3K2R w k -"));
    SelectMoveRoutines();
    const Move castling = makeMove(sq("e1"), sq("g1"), Empty, kCastlingFlag);
    const Move wrongCapture = makeMove(sq("a1"), sq("a7"), BQueen);
    const Move real = makeMove(sq("e1"), sq("e2"), Empty);
    EXPECT_FALSE(IsGeneratedMove(0, castling, 0));
    EXPECT_FALSE(IsGeneratedMove(0, wrongCapture, 0));
    EXPECT_TRUE(IsGeneratedMove(0, real, 0));
    const Board before = board;
    for (Move bogus : {castling, wrongCapture}) {
        StoreHashWhite(0, 0, 0, 1, bogus);
        SearchWhite(1, 8, -32767, 32767, 0, 0);
        EXPECT_EQ(board.fullKey, before.fullKey);
        EXPECT_EQ(board.squares[sq("a7")].code, BPawn);
        EXPECT_EQ(board.squares[sq("h1")].code, WRook);
    }
}

TEST_F(SearchTest, EveryRootMoveIsLegalAndTheBoardIsRestored) {
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
    };
    for (const char* fen : fens) {
        const Move m = searchTo(fen, 4);
        const uint64_t key = board.fullKey;
        ASSERT_TRUE(IsGeneratedMove(board.sideToMove, m, board.epSquare)) << fen;
        ASSERT_TRUE(MakeForSide(board.sideToMove, board.inCheck, 0, m)) << fen;
        UnmakeForSide(board.sideToMove, m);
        EXPECT_EQ(board.fullKey, key) << fen;
    }
}

// Input over a pipe, read through the shared word reader.
class InputTest : public SearchTest {
protected:
    void SetUp() override {
        SearchTest::SetUp();
        ASSERT_EQ(pipe(fds_), 0);
        reader_ = std::make_unique<platform::InputReader>(fds_[0]);
        input.useReader(reader_.get());
        engineState.pollInput = 1;
        engineState.analyzeMode = 0;
    }
    void TearDown() override {
        input.useReader(nullptr);
        if (fds_[1] >= 0) close(fds_[1]);
        reader_.reset();
        close(fds_[0]);
        SearchTest::TearDown();
    }
    // Writes and waits (with a wide deadline) until the reader holds the line.
    void send(const std::string& text) {
        ASSERT_EQ(write(fds_[1], text.data(), text.size()), ssize_t(text.size()));
        waitFor([] { return input.wordWaiting(); });
    }
    void closeWriter() {
        close(fds_[1]);
        fds_[1] = -1;
        waitFor([this] { return reader_->endSeen(); });
    }
    template <typename Ready> static void waitFor(Ready ready) {
        const auto deadline = std::chrono::steady_clock::now() + enginetest::defaultTimeout();
        while (!ready() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // CheckInputAndTime with its printed lines.
    static int check(std::string& printed) {
        ::testing::internal::CaptureStdout();
        const int r = CheckInputAndTime();
        printed = ::testing::internal::GetCapturedStdout();
        return r;
    }
    int fds_[2] = {-1, -1};
    std::unique_ptr<platform::InputReader> reader_;
};

TEST_F(InputTest, WaitingInputIsSeenWithoutBlocking) {
    EXPECT_EQ(InputAvailable(), 0);
    send("stop\n");
    EXPECT_NE(InputAvailable(), 0);
    engineState.pollInput = 0;
    EXPECT_EQ(InputAvailable(), 0);
    engineState.pollInput = 1;
    std::string word;
    ASSERT_TRUE(input.nextWord(word));
    EXPECT_EQ(word, "stop");
    EXPECT_EQ(InputAvailable(), 0);
    closeWriter();
    EXPECT_NE(InputAvailable(), 0);
    EXPECT_FALSE(input.nextWord(word));
}

TEST_F(InputTest, WordsDuringASearch) {
    std::string out;
    engineState.analyzeMode = 1;
    send("exit\n");
    EXPECT_EQ(check(out), 1);
    EXPECT_EQ(engineState.analyzeMode, 0);

    send("stop\n");
    EXPECT_EQ(check(out), 1);

    engineState.pondering = engineState.quietMode = 1;
    send("ponderhit\n");
    EXPECT_EQ(check(out), 0);
    EXPECT_EQ(engineState.pondering, 0);
    EXPECT_EQ(engineState.quietMode, 0);
    engineState.stopAfterIteration = 1;
    send("ponderhit\n");
    EXPECT_EQ(check(out), 1);
    engineState.stopAfterIteration = 0;

    send("draw\n");
    EXPECT_EQ(check(out), 0);
    EXPECT_EQ(out, "Offer is declined\n");

    send("e2e4 force\n");
    EXPECT_EQ(check(out), 1);
    EXPECT_EQ(engineState.pendingCommand, "e2e4");
    EXPECT_EQ(check(out), 1);
    EXPECT_EQ(engineState.queuedCommand, "force");
    EXPECT_EQ(out, "");
    send("new\n");
    EXPECT_EQ(check(out), 1);
    EXPECT_EQ(out, "ERROR: Ponder buffer full !!!\n");
    std::string word;
    ASSERT_TRUE(NextCommandWord(word));
    EXPECT_EQ(word, "e2e4");
    ASSERT_TRUE(NextCommandWord(word));
    EXPECT_EQ(word, "new");
    EXPECT_TRUE(engineState.pendingCommand.empty());

    // Nothing waiting: only the hard limit after depth 4 stops.
    EXPECT_EQ(check(out), 0);
    engineState.iterationDepth = 5;
    engineState.searchStartTime = CurrentTime() - 1000;
    engineState.limitMax = 100;
    EXPECT_EQ(check(out), 1);
}

TEST_F(InputTest, PonderingOnThePredictedMove) {
    engineState.quietMode = engineState.pondering = 1;
    engineState.ponderMoveText = "e7e5";
    engineState.searchStartTime = CurrentTime();
    std::string out;
    send("time 500\notim 400\ne7e5\n");
    EXPECT_EQ(check(out), 0);
    EXPECT_EQ(engineState.timeLeftCs, 500);
    EXPECT_EQ(engineState.limitNormal, 10);  // (500 - 200) / 30
    EXPECT_EQ(engineState.pondering, 0);
    EXPECT_EQ(out.rfind("Continue pondering\nTime: ", 0), 0u) << out;
    EXPECT_EQ(engineState.pendingCommand, "e7e5");

    // A word after the predicted move queues behind it and ends the search.
    send("time 300\n");
    EXPECT_EQ(check(out), 1);
    EXPECT_EQ(engineState.pendingCommand, "e7e5");
    EXPECT_EQ(engineState.queuedCommand, "time");

    engineState.pendingCommand.clear();
    engineState.queuedCommand.clear();
    input.restOfLine();
    engineState.pondering = 1;
    send("d7d5\n");
    EXPECT_EQ(check(out), 1);
    EXPECT_EQ(out, "Abort pondering\n");
}

TEST_F(InputTest, TheEndOfInputStopsTheSearch) {
    closeWriter();
    std::string out;
    EXPECT_EQ(check(out), 1);
    EXPECT_TRUE(engineState.pendingCommand.empty());
}

} // namespace
} // namespace nessary::test

namespace nessary::test {
namespace {

TEST_F(SearchTest, BenchSignature) {
    ::testing::internal::CaptureStdout();
    SizeHashTable(16);  // as the search benchmark
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(SearchBenchNodes(7), 201023u)
        << "The fixed-depth search visits a different number of nodes. A change meant to alter the search "
           "must update this number (and the benchmark's \"bench nodes\" line) and say so in its commit message.";
}

} // namespace
} // namespace nessary::test

namespace nessary::test {
namespace {

TEST_F(SearchTest, ResignAfterThreeFallingScoresBelowMinus800) {
    const struct {
        int scores[3];
        bool resigns;
    } cases[] = {
        {{-801, -850, -900}, true},
        {{-900, -850, -950}, false},
        {{-700, -850, -900}, false},
    };
    for (const auto& c : cases) {
        engineState.resignScores[0] = engineState.resignScores[1] = engineState.resignScores[2] = 0;
        ::testing::internal::CaptureStdout();
        for (int score : c.scores) {
            engineState.rootScore = score;
            CheckResign();
        }
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.resigns ? "resign\n" : "") << c.scores[0];
    }
    engineState.resignEnabled = 0;
    ::testing::internal::CaptureStdout();
    for (int score : {-801, -850, -900}) {
        engineState.rootScore = score;
        CheckResign();
    }
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

} // namespace
} // namespace nessary::test

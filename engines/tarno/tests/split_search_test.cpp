// Split points and the search over several threads: the split rules and the
// choice score, joining, one thread's share of a split searched step by step,
// threaded thinks in the process, and the program over UCI with several CPUs.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "board/make_move.h"
#include "board/move_generation.h"
#include "board/position_text.h"
#include "board_checker.h"
#include "frontend/search_threads.h"
#include "search/hash_table.h"
#include "search/move_lists.h"
#include "search/search.h"
#include "search/search_settings.h"
#include "search/split_search.h"
#include "search/strength_limit.h"
#include "search/time_control.h"
#include "search/tree_search.h"
#include "testing/engine_process.h"
#include "testing/scratch_dir.h"

namespace tarno {
namespace {

using namespace std::chrono_literals;

const char kKiwipete[] = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

void ResetPool()
{
    for (int i = 0; i < kSearchPoolSize; ++i) {
        Search& s = SearchPool(i);
        s.split.Reset();
        s.nodes = 0;
        s.tablebaseHits = 0;
        s.idle = true;
    }
}

// Does the line of moves play legally from the position? On a board of its
// own, so that no search record is touched.
bool LegalLine(const std::string& fen, const std::vector<std::string>& moves)
{
    std::unique_ptr<Board> b = test::NewBoard();
    if (!b->SetPosition(fen.c_str()))
        return false;
    for (const std::string& m : moves) {
        GenerateMoves(*b);
        const PlyState& st = b->Current();
        BoardMove found = 0;
        for (int i = 0; i < st.legalCount; ++i)
            if (m == MoveToText(st.moves[i]).Text())
                found = st.moves[i];
        if (found == 0)
            return false;
        DoMove(*b, found);
    }
    return true;
}

class SplitSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedPositionState();
        main = &SearchPool(0);
        main->Initialize(8);
        main->ClearHash();
        main->SetOutputAdapter(nullptr);
        searchSettings.outputEnabled = false;
        searchSettings.stopFlag = 0;
        searchSettings.maxBookPly = 0;
        searchSettings.multiPV = 1;
        searchSettings.cpuCount = 1;
        searchSettings.workersPaused = false;
        timeControl.ownTime = 0;
        timeControl.pondering = false;
        ResetPool();
    }
    void TearDown() override
    {
        ResetPool();
        SearchSettings& s = searchSettings;
        s.cpuCount = 1;
        s.mpmaxcutamount = 4;
        s.mpmindistleaf = 3;
        s.mpmovesplayed = 2;
        s.mpoptimaldepth = 1;
        s.mpoptimalmoves = 1;
        s.workersPaused = false;
        s.outputEnabled = true;
        s.stopFlag = 0;
        StrengthLimit.limited = false;
        ResetSharedPositionState();
    }

    // Object x offers a split at ply q.
    static void Offer(Search& x, int q, int shared, int legal, int kind, int workers = 1)
    {
        SplitRecord& r = x.split.records[q];
        r.workers = workers;
        r.accepting = true;
        r.assistantsLeave = false;
        r.sharedIndex = shared;
        r.legalCount = legal;
        r.nodeKind = kind;
        int n = x.split.splitPlyCount;
        x.split.splitPlies[n] = q;
        x.split.splitPlyCount = n + 1;
    }

    static std::vector<BoardMove> LegalMoves(Board& b)
    {
        GenerateMoves(b);
        const PlyState& st = b.Current();
        return std::vector<BoardMove>(st.moves, st.moves + st.legalCount);
    }

    static bool PoolIsClean()
    {
        for (int i = 0; i < kSearchPoolSize; ++i) {
            const SplitArea& a = SearchPool(i).split;
            if (a.activeSplits != 0 || a.splitPlyCount != 0 || a.workCount != 0 || a.deepestSplitPly != -1)
                return false;
            for (const SplitRecord& r : a.records)
                if (r.workers != 0)
                    return false;
        }
        return true;
    }

    PonderSearch* main = nullptr;
};

TEST_F(SplitSearchTest, ScoreFollowsItsFormulaAndIsAtLeastOne)
{
    struct Case {
        int workers;
        bool accepting;
        int shared, legal, kind;
        bool leave;
        int depth, q, expected;
    };
    const Case cases[] = {
        {1, true, 3, 20, kPvNode, false, 10, 2, 5001},   // 5000 + 1 - 50 + 50
        {2, true, 5, 9, kAllNode, false, 10, 3, 4902},   // 5000 + 2 - 100
        {1, true, 1, 4, kCutNode, true, 4, 6, 4644},     // 5000 - 1 - 5 - 50 - 200 - 100
        {1, true, 3, 20, kAllNode, false, 1, 254, 4695}, // 5000 + 1 - 256 - 50
        {1, true, 4, 6, kPvNode, false, 10, 2, 0},       // fewer than two entries behind the next
        {0, true, 3, 20, kPvNode, false, 10, 2, 0},      // nobody inside
        {1, false, 3, 20, kPvNode, false, 10, 2, 0},     // no longer accepting
    };
    Search& h = SearchPool(1);
    for (const Case& c : cases) {
        SplitRecord& r = SearchPool(0).split.records[c.q];
        r.workers = c.workers;
        r.accepting = c.accepting;
        r.sharedIndex = c.shared;
        r.legalCount = c.legal;
        r.nodeKind = c.kind;
        r.assistantsLeave = c.leave;
        h.iterationDepth = c.depth;
        EXPECT_EQ(ScoreSplitPoint(r, c.q, h), c.expected) << c.shared << " " << c.legal << " " << c.q;
    }
    searchSettings.mpoptimalmoves = 9000; // drives the sum below 1
    SplitRecord& r = SearchPool(0).split.records[2];
    r.workers = 1;
    r.accepting = true;
    r.sharedIndex = 3;
    r.legalCount = 20;
    r.nodeKind = kAllNode;
    r.assistantsLeave = false;
    EXPECT_EQ(ScoreSplitPoint(r, 2, h), 1);
}

TEST_F(SplitSearchTest, SplitRules)
{
    struct Case {
        bool assistant;
        int active, bestScore, kind, depth, legal, index;
        BoardMove lastEntry;
        int score;
        bool allowed;
    };
    const Case cases[] = {
        {false, 0, -20000, kPvNode, 40, 10, 2, 0, 0, false}, // the first move is the owner's
        {false, 0, 10, kPvNode, 40, 10, 2, 0, 0, true},
        {false, 1, 10, kCutNode, 40, 10, 2, 0, 0, false},
        {false, 1, 10, kAllNode, 40, 10, 2, 0, 0, true},
        {false, 1, 10, kPvNode, 12, 10, 2, 0, 0, false}, // within 4 x mpmindistleaf of the leaves
        {false, 1, 10, kPvNode, 13, 10, 2, 0, 0, true},
        {false, 3, 10, kPvNode, 40, 10, 2, 0, 0, true},
        {false, 4, 10, kPvNode, 40, 10, 2, 0, 0, false},
        {true, 2, 10, kPvNode, 40, 10, 2, 0, 0, true},
        {true, 3, 10, kPvNode, 40, 10, 2, 0, 0, false},
        {false, 0, 10, kAllNode, 40, 4, 2, 0, 0, false}, // one entry behind the current one
        {false, 0, 10, kAllNode, 40, 5, 2, 0, 0, true},
        {false, 0, 10, kPvNode, 40, 4, 2, 0, 0, true},
        {false, 1, 10, kAllNode, 40, 10, 2, kQuietStage, 300, false}, // good capture, another split active
        {false, 1, 10, kAllNode, 40, 10, 2, kQuietStage, 0, true},
        {false, 0, 10, kAllNode, 40, 10, 2, kQuietStage, 300, true},
    };
    auto st = std::make_unique<PlyState>();
    for (const Case& c : cases) {
        Search& s = SearchPool(c.assistant ? 1 : 0);
        s.split.activeSplits = c.active;
        st->bestScore = c.bestScore;
        st->nodeKind = c.kind;
        st->depth = c.depth;
        st->legalCount = c.legal;
        st->moveIndex = c.index;
        std::fill(std::begin(st->moves), std::end(st->moves), BoardMove{0x1234});
        st->moves[c.legal - 1] = c.lastEntry;
        st->moveScores[c.index] = c.score;
        EXPECT_EQ(SplitAllowed(s, *st), c.allowed)
            << (c.assistant ? "assistant" : "main") << " active " << c.active << " kind " << c.kind << " depth "
            << c.depth << " legal " << c.legal << " score " << c.score;
        s.split.activeSplits = 0;
    }
    searchSettings.cpuCount = 1;
    EXPECT_FALSE(SplittingEnabled());
    searchSettings.cpuCount = 2;
    EXPECT_TRUE(SplittingEnabled());
    StrengthLimit.limited = true;
    EXPECT_FALSE(SplittingEnabled());
}

TEST_F(SplitSearchTest, ChoiceOfTheSplitToJoin)
{
    searchSettings.cpuCount = 4;
    Search& h = SearchPool(3);
    h.iterationDepth = 20;
    int owner = -1, ply = -1;
    EXPECT_FALSE(ChooseSplit(h, 0, owner, ply));

    // A split at ply 0 is never joined from ply 0.
    Offer(SearchPool(1), 0, 1, 30, kPvNode);
    EXPECT_FALSE(ChooseSplit(h, 0, owner, ply));
    SearchPool(1).split.Reset();

    // The lower pool index is joined, though object 2 offers more.
    Offer(SearchPool(1), 3, 1, 10, kAllNode);
    Offer(SearchPool(2), 2, 4, 30, kPvNode);
    ASSERT_TRUE(ChooseSplit(h, 0, owner, ply));
    EXPECT_EQ(owner, 1);
    EXPECT_EQ(ply, 3);
    // Within one object the higher score wins, the first on ties.
    Offer(SearchPool(1), 5, 1, 10, kPvNode);
    Offer(SearchPool(1), 7, 1, 10, kPvNode);
    ASSERT_TRUE(ChooseSplit(h, 0, owner, ply));
    EXPECT_EQ(ply, 5);
    // Object 1 has nothing to give any more: object 2.
    for (int q : {3, 5, 7})
        SearchPool(1).split.records[q].accepting = false;
    ASSERT_TRUE(ChooseSplit(h, 0, owner, ply));
    EXPECT_EQ(owner, 2);
    EXPECT_EQ(ply, 2);
    // Objects at or beyond cpuCount are not scanned.
    searchSettings.cpuCount = 2;
    EXPECT_FALSE(ChooseSplit(h, 0, owner, ply));
    searchSettings.cpuCount = 4;

    // Standing at ply 2, only a thread working for that node is considered,
    // and only its splits below ply 2.
    ResetPool();
    Offer(SearchPool(1), 2, 1, 30, kPvNode);
    Offer(SearchPool(1), 4, 1, 30, kPvNode);
    EXPECT_FALSE(ChooseSplit(h, 2, owner, ply));
    SearchPool(1).split.workNode[2] = &h.board.plies[2];
    SearchPool(1).split.deepestSplitPly = 4;
    ASSERT_TRUE(ChooseSplit(h, 2, owner, ply));
    EXPECT_EQ(owner, 1);
    EXPECT_EQ(ply, 4);
    SearchPool(1).split.workNode[2] = nullptr;
}

TEST_F(SplitSearchTest, PoolCountersFollowTheCpuCount)
{
    SearchPool(0).nodes = 100;
    SearchPool(1).nodes = 20;
    SearchPool(2).nodes = 3;
    SearchPool(2).tablebaseHits = 5;
    SearchPool(0).tablebaseHits = 1;
    EXPECT_EQ(main->TotalNodes(), 100);
    EXPECT_EQ(main->TotalTablebaseHits(), 1);
    searchSettings.cpuCount = 3;
    EXPECT_EQ(main->TotalNodes(), 123);
    EXPECT_EQ(main->TotalTablebaseHits(), 6);
    searchSettings.cpuCount = 2;
    EXPECT_EQ(main->TotalNodes(), 120);
    EXPECT_EQ(main->TotalTablebaseHits(), 1);
}

TEST_F(SplitSearchTest, PausedWorkerReturnsAtOnceIdle)
{
    searchSettings.cpuCount = 4;
    Offer(SearchPool(0), 3, 1, 30, kPvNode);
    Search& w = SearchPool(2);
    w.idle = false;
    searchSettings.workersPaused = true;
    w.HelpSearch();
    EXPECT_TRUE(w.IsIdle());
    EXPECT_EQ(SearchPool(0).split.records[3].workers, 1); // not joined
    EXPECT_FALSE(JoinSplitPoint(w, 2, 3, false, 0));      // no split of its own to join
}

TEST_F(SplitSearchTest, OwnersLineTakesTheAssistantsLine)
{
    auto owner = std::make_unique<PvPool>(), assistant = std::make_unique<PvPool>();
    const BoardMove a = 0x1111, b = 0x2222, c = 0x3333, m = 0x4444;
    for (int p = 8; p >= 3; --p)
        owner->RecordPvMove(p, 0x5000 + p); // an older, longer line at ply 3
    assistant->RecordPvMove(6, c);
    assistant->RecordPvMove(5, b);
    assistant->RecordPvMove(4, a);
    CopyPvToOwner(*owner, 3, m, *assistant);
    BoardMove line[10];
    ASSERT_EQ(owner->Read(3, line, 10), 4);
    EXPECT_EQ(std::vector<BoardMove>(line, line + 4), (std::vector<BoardMove>{m, a, b, c}));
    CopyPvToOwner(*owner, 98, m, *assistant); // the last ply keeps only the move
    ASSERT_EQ(owner->Read(98, line, 10), 1);
    EXPECT_EQ(line[0], m);
}

// One assistant's share of a split searched on the test's thread: the owner
// (object 0) stands at ply 1 after a2a3 of Kiwipete, its first move searched.
class SplitShareTest : public SplitSearchTest {
protected:
    void SetUp() override
    {
        SplitSearchTest::SetUp();
        searchSettings.cpuCount = 2;
        ASSERT_TRUE(main->SetPosition(kKiwipete));
        Board& b = main->board;
        b.ply = 0;
        main->iterationDepth = 10;
        main->pv.Reset();
        assistant = &SearchPool(1);
        assistant->pv.Reset();
        main->PrepareWorkers();
        main->ShareIteration();
        b.plies[0].plyLimit = 20;
        startFen = b.GetFen().Text();
        move = ParseMove(b, "a2a3");
        DoMove(b, move);
    }
    void TearDown() override
    {
        if (main->board.ply == 1)
            UndoMove(main->board, move);
        SplitSearchTest::TearDown();
    }
    // The node at ply 1 with its first entry searched, opened as a split.
    PlyState& OpenNode(int alpha, int beta, int kind)
    {
        Board& b = main->board;
        PlyState& st = b.Current();
        st.alpha = st.entryAlpha = alpha;
        st.beta = beta;
        st.depth = 8;
        st.nodeKind = kind;
        st.bestMove = st.hashMove = st.excludedMove = 0;
        st.extensionFlags = 0;
        st.extension = 0;
        st.mateThreat = st.noReduction = st.latePruningAllowed = st.hashMoveSingular = false;
        st.staticEval = -20000;
        st.killers[0] = st.killers[1] = 0;
        StartMoveList(b, st, false);
        st.moveIndex = 1;
        st.movesSearched = 1;
        st.bestScore = alpha - 5;
        workBefore = OpenSplit(*main, st);
        return st;
    }
    // The owner's own share and the end of the node.
    void FinishNode(PlyState& st)
    {
        SplitPointSearch(*main, 1, st, *main, main->split.records[1].fields, workBefore);
        CloseSplit(*main, st);
        HelpAtSplitNode(*main, st);
        EXPECT_EQ(main->board.ply, 1);
        EXPECT_EQ(test::CheckBoardInvariants(main->board), "");
    }
    void ExpectAssistantBack()
    {
        EXPECT_EQ(assistant->board.ply, 0);
        EXPECT_EQ(assistant->board.GetFen().Text(), startFen);
        EXPECT_EQ(assistant->split.workCount, 0);
        EXPECT_EQ(assistant->split.deepestSplitPly, -1);
        EXPECT_EQ(test::CheckBoardInvariants(assistant->board), "");
    }

    Search* assistant = nullptr;
    std::string startFen;
    BoardMove move = 0;
    int workBefore = 0;
};

TEST_F(SplitShareTest, CutSplitGivesTheAssistantOneMoveAndItsLine)
{
    PlyState& st = OpenNode(-19000, 19000, kCutNode);
    SplitRecord& sp = main->split.records[1];
    ASSERT_TRUE(JoinSplitPoint(*assistant, 0, 1, false, 0));
    EXPECT_EQ(sp.movesSearched, 2);
    EXPECT_EQ(sp.workers, 1);
    EXPECT_TRUE(sp.assistantsLeave); // the others leave after their move too
    EXPECT_TRUE(sp.accepting);
    ExpectAssistantBack();
    // Its move raised alpha below beta: the owner's line starts with it.
    ASSERT_NE(sp.bestMove, 0u);
    BoardMove line[kPvPlies];
    int n = main->pv.Read(1, line, kPvPlies);
    ASSERT_GE(n, 1);
    EXPECT_EQ(line[0], sp.bestMove);
    EXPECT_EQ(sp.alpha, sp.bestScore);
    // Not on the owner's board: generating there would overwrite the list
    // the split still hands out.
    std::vector<std::string> played = {"a2a3"};
    for (int i = 0; i < n; ++i)
        played.push_back(MoveToText(line[i]).Text());
    EXPECT_TRUE(LegalLine(startFen, played)) << ::testing::PrintToString(played);

    FinishNode(st);
    EXPECT_EQ(sp.workers, 0);
    EXPECT_FALSE(sp.accepting);
    EXPECT_EQ(main->split.activeSplits, 0);
    EXPECT_EQ(main->split.workCount, 0);
    EXPECT_GT(st.movesSearched, 2);
    std::vector<BoardMove> legal = LegalMoves(main->board);
    EXPECT_NE(std::find(legal.begin(), legal.end(), st.bestMove), legal.end());
}

TEST_F(SplitShareTest, AllSplitHandsTheAssistantEveryMoveLeft)
{
    PlyState& st = OpenNode(19000, 19001, kAllNode); // nothing reaches alpha
    SplitRecord& sp = main->split.records[1];
    ASSERT_TRUE(JoinSplitPoint(*assistant, 0, 1, false, 0));
    ExpectAssistantBack();
    EXPECT_FALSE(st.splitOpen); // its last move handed out
    EXPECT_EQ(main->split.activeSplits, 0);
    int legal = sp.legalCount;
    EXPECT_EQ(st.moves[legal - 1], 0u);
    EXPECT_EQ(sp.sharedIndex, legal - 2);
    EXPECT_EQ(sp.bestMove, 0u);
    EXPECT_LT(sp.bestScore, 19000);
    // Every pseudo-legal move after the first was handed out once.
    std::vector<BoardMove> handed;
    for (int i = 1; i < legal; ++i)
        if (st.moves[i] != 0 && !IsStageCode(st.moves[i]))
            handed.push_back(st.moves[i]);
    std::sort(handed.begin(), handed.end());
    EXPECT_EQ(std::adjacent_find(handed.begin(), handed.end()), handed.end());
    EXPECT_EQ(sp.movesSearched, 1 + static_cast<int>(handed.size()));
    FinishNode(st);
    EXPECT_EQ(st.bestScore, sp.bestScore);
    EXPECT_TRUE(PoolIsClean());
}

// Thinks with worker threads beside the main object.
TEST_F(SplitSearchTest, ThreadedThinksFindTheClearlyBestMoves)
{
    const struct { const char* fen; const char* move; int minScore; } cases[] = {
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "d1d8", 19999},
        {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", "h5f7", 19999},
        {"6k1/pp4pp/8/8/8/8/5PPP/r2B2K1 b - - 0 1", "a1d1", 19999},
        {"7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", nullptr, 19997},
        {"4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1", "d1d5", 1000},
        {"r1b1k2r/ppppqppp/2n5/8/1b2n3/2N2N2/PPP1QPPP/R1B1KB1R w KQkq - 0 8", nullptr, -19000},
        {kKiwipete, nullptr, -19000},
    };
    std::int64_t workerNodes = 0;
    for (int threads : {2, 4}) {
        for (const auto& c : cases) {
            ResetSharedPositionState();
            ASSERT_TRUE(main->SetPosition(c.fen));
            main->SetMaxDepth(7);
            main->ClearHash();
            main->ClearStop();
            int score = ThinkWithWorkers(*main, threads);
            ASSERT_GT(main->rootMoves.count, 0) << c.fen;
            BoardMove best = main->rootMoves.moves[0].move;
            EXPECT_EQ(main->board.ply, 0);
            std::vector<BoardMove> legal = LegalMoves(main->board);
            EXPECT_NE(std::find(legal.begin(), legal.end(), best), legal.end()) << c.fen;
            if (c.move != nullptr) {
                EXPECT_EQ(MoveToText(best).Text(), std::string(c.move)) << threads << " threads " << c.fen;
            }
            EXPECT_GE(score, c.minScore) << threads << " threads " << c.fen;
            EXPECT_LT(std::abs(score), 20000) << c.fen;
            for (int i = 1; i < threads; ++i)
                workerNodes += SearchPool(i).nodes;
            EXPECT_EQ(main->TotalNodes(), [&] {
                std::int64_t n = 0;
                for (int i = 0; i < threads; ++i)
                    n += SearchPool(i).nodes;
                return n;
            }());
            EXPECT_TRUE(PoolIsClean()) << c.fen;
            searchSettings.cpuCount = 1;
        }
    }
    EXPECT_GT(workerNodes, 0); // the workers joined split points
}

TEST_F(SplitSearchTest, StrengthLimitStartsNoWorkers)
{
    BindSearchThreads();
    searchSettings.cpuCount = 4;
    main->SetLimitStrength(true);
    EXPECT_EQ(StartWorkerThreads(), 0);
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(SearchThreadRecord(i).running);
    main->SetLimitStrength(false);
}

// The program over UCI with several CPUs.
class SplitProtocolTest : public ::testing::Test {
protected:
    void Start(int cpus)
    {
        // The smallest hash table: these tests are about the threads.
        ASSERT_TRUE(engine.start(enginetest::programPath("tarno"), {"/hash", "2"}, dir.path().string()));
        engine.send("uci");
        ASSERT_TRUE(engine.expect("uciok"));
        engine.send("setoption name CPUs value " + std::to_string(cpus));
    }
    // The move of the next bestmove line; the lines before it are kept.
    std::string BestMove(std::chrono::milliseconds timeout = enginetest::defaultTimeout())
    {
        auto line = engine.expectPrefix("bestmove ", timeout);
        EXPECT_TRUE(line) << "no bestmove";
        if (!line)
            return "";
        lines = engine.before();
        std::istringstream words(*line);
        std::string word, move;
        words >> word >> move;
        return move;
    }
    // isready is answered with no further bestmove before it.
    void ExpectNoMoreBestMoves()
    {
        engine.send("isready");
        ASSERT_TRUE(engine.expect("readyok"));
        for (const std::string& l : engine.before())
            EXPECT_NE(l.rfind("bestmove", 0), 0u) << l;
    }
    static std::vector<std::string> PvOf(const std::string& info)
    {
        std::vector<std::string> moves;
        std::size_t at = info.find(" pv ");
        if (at == std::string::npos)
            return moves;
        std::istringstream words(info.substr(at + 4));
        std::string w;
        while (words >> w && w != "hashfull" && w != "nm") // "nm": the report before the first iteration
            moves.push_back(w);
        return moves;
    }

    enginetest::ScratchDir dir;
    enginetest::EngineProcess engine;
    std::vector<std::string> lines;
};

TEST_F(SplitProtocolTest, FourThreadsPlayLegalMovesAndLines)
{
    Start(4);
    const char* const fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        kKiwipete,
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
        "8/5pk1/6p1/8/3R4/6PP/5PK1/r7 w - - 0 40",
    };
    for (const char* fen : fens) {
        engine.send(std::string("position fen ") + fen);
        engine.send("go depth 8");
        std::string move = BestMove(enginetest::scaled(60s));
        EXPECT_TRUE(LegalLine(fen, {move})) << fen << ": " << move;
        int pvLines = 0;
        for (const std::string& l : lines) {
            if (l.rfind("info depth", 0) != 0 || l.find(" pv ") == std::string::npos)
                continue;
            ++pvLines;
            EXPECT_TRUE(LegalLine(fen, PvOf(l))) << fen << ": " << l;
        }
        EXPECT_GT(pvLines, 0) << fen;
        ExpectNoMoreBestMoves();
    }
    engine.send("quit");
    EXPECT_EQ(engine.readUntilExit().code, 0);
}

TEST_F(SplitProtocolTest, TwelveThreadsAnswerEveryStopOnce)
{
    Start(12);
    for (int i = 0; i < 12; ++i) {
        engine.send(i % 2 == 0 ? "position startpos" : std::string("position fen ") + kKiwipete);
        engine.send("go infinite");
        if (i % 3 == 0) {
            ASSERT_TRUE(engine.expectPrefix("info depth 6")); // well inside the search
        }
        engine.send("stop");
        std::string move = BestMove();
        EXPECT_FALSE(move.empty());
        ExpectNoMoreBestMoves();
    }
    engine.send("quit");
    EXPECT_EQ(engine.readUntilExit().code, 0);
}

TEST_F(SplitProtocolTest, QuitEndsATwelveThreadSearch)
{
    Start(12);
    engine.send(std::string("position fen ") + kKiwipete);
    engine.send("go infinite");
    ASSERT_TRUE(engine.expectPrefix("info depth 5"));
    engine.send("quit");
    auto exit = engine.readUntilExit();
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(exit.code, 0);
}

TEST_F(SplitProtocolTest, CommandsDuringAFourThreadSearch)
{
    Start(4);
    engine.send("position startpos moves e2e4 e7e5");
    engine.send("go infinite");
    ASSERT_TRUE(engine.expectPrefix("info depth 5"));
    engine.send("setoption name Hash value 16"); // stops the search first
    EXPECT_TRUE(LegalLine("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", {BestMove()}));
    ExpectNoMoreBestMoves();

    engine.send(std::string("position fen ") + kKiwipete);
    engine.send("go infinite");
    ASSERT_TRUE(engine.expectPrefix("info depth 4"));
    engine.send("position startpos moves d2d4"); // a new position while it runs
    EXPECT_TRUE(LegalLine(kKiwipete, {BestMove()}));
    engine.send("go infinite");
    engine.send("setoption name CPUs value 2");
    EXPECT_TRUE(LegalLine("rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq - 0 1", {BestMove()}));
    engine.send("position startpos moves d2d4");
    engine.send("go depth 6");
    EXPECT_TRUE(LegalLine("rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq - 0 1", {BestMove()}));
    engine.send("ucinewgame");
    engine.send("position startpos");
    engine.send("go infinite");
    engine.send("stop");
    EXPECT_TRUE(LegalLine("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {BestMove()}));
    ExpectNoMoreBestMoves();
    engine.send("quit");
    EXPECT_EQ(engine.readUntilExit().code, 0);
}

TEST_F(SplitProtocolTest, ManyShortSearchesInARow)
{
    Start(4);
    const char* const limits[] = {"go depth 1", "go depth 3", "go nodes 500", "go movetime 5", "go depth 2"};
    std::vector<std::string> game;
    for (int i = 0; i < 40; ++i) {
        std::string position = "position startpos";
        if (!game.empty()) {
            position += " moves";
            for (const std::string& m : game)
                position += " " + m;
        }
        engine.send(position);
        engine.send(limits[i % 5]);
        std::string move = BestMove();
        ASSERT_TRUE(LegalLine("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", [&] {
            std::vector<std::string> line = game;
            line.push_back(move);
            return line;
        }())) << move;
        game.push_back(move);
        if (game.size() >= 30)
            game.clear();
    }
    ExpectNoMoreBestMoves();
    engine.send("quit");
    EXPECT_EQ(engine.readUntilExit().code, 0);
}

TEST_F(SplitProtocolTest, LimitedStrengthSearchesOnOneThread)
{
    Start(4);
    engine.send("setoption name UCI_LimitStrength value true");
    engine.send("setoption name UCI_Elo value 2500");
    engine.send("position startpos moves g1f3");
    engine.send("go depth 3");
    EXPECT_TRUE(LegalLine("rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 1 1", {BestMove()}));
    ExpectNoMoreBestMoves();
    engine.send("quit");
    EXPECT_EQ(engine.readUntilExit().code, 0);
}

} // namespace
} // namespace tarno

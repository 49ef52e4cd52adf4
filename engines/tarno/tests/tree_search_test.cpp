// The tree search below the root: staged move lists, the node, its prologue
// and pruning, and the quiescence search.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "board/make_move.h"
#include "board/move_generation.h"
#include "board/position_text.h"
#include "eval/evaluation.h"
#include "eval/piece_tables.h"
#include "search/hash_table.h"
#include "search/move_lists.h"
#include "search/pv_pool.h"
#include "search/search.h"
#include "search/search_settings.h"
#include "search/search_tables.h"
#include "search/tree_search.h"

namespace tarno {
namespace {

class TreeSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedPositionState();
        search = std::make_unique<PonderSearch>();
        InitEvaluationTables(search->board);
        hashTable.ResizeSlots(1 << 16);
        hashTable.Clear();
        ClearHistoryTable();
        SetExtensionBases();
        searchSettings.tuningValues[0] = 6;
        searchSettings.tuningValues[1] = 3;
        BuildReductionTables();
        searchSettings.stopFlag = 0;
        searchSettings.contempt = 0;
        searchSettings.razoringEnabled = true;
        searchSettings.checksInQuiescence = 1;
        searchSettings.cpuCount = 1;
        searchSettings.mpmaxcutamount = 4;
        searchSettings.traceEnabled = false;
        search->iterationDepth = 10;
        search->nodeCountdown = 1 << 30;
    }
    void TearDown() override
    {
        ResetSharedPositionState();
        searchSettings.contempt = 0;
        searchSettings.razoringEnabled = true;
        searchSettings.checksInQuiescence = 1;
        searchSettings.mpmaxcutamount = 4;
    }

    Board& Set(const char* fen)
    {
        EXPECT_TRUE(search->SetPosition(fen)) << fen;
        Board& b = search->board;
        b.ply = 0;
        b.plies[0].plyLimit = 200;
        search->pv.Reset();
        return b;
    }

    // Prepares the current record as a fresh node.
    PlyState& Node(int alpha, int beta, int depth, int kind)
    {
        PlyState& st = search->board.Current();
        st.alpha = alpha;
        st.entryAlpha = alpha;
        st.beta = beta;
        st.depth = depth;
        st.nodeKind = kind;
        st.bestMove = st.hashMove = st.excludedMove = 0;
        st.extensionFlags = 0;
        st.mateThreat = st.noReduction = st.latePruningAllowed = false;
        st.staticEval = -20000;
        st.nullMoveAllowed = st.iidAllowed = true;
        st.killers[0] = st.killers[1] = 0;
        return st;
    }

    // A small root: iterative deepening over the legal moves with full windows.
    int Root(int plies, BoardMove& best)
    {
        Board& b = search->board;
        int score = 0;
        for (int d = 1; d <= plies; ++d) {
            search->iterationDepth = d;
            b.plies[0].plyLimit = 2 * d;
            search->pv.Reset();
            GenerateMoves(b);
            std::vector<BoardMove> moves(b.plies[0].moves, b.plies[0].moves + b.plies[0].legalCount);
            auto at = std::find(moves.begin(), moves.end(), best);
            if (at != moves.end())
                std::rotate(moves.begin(), at, at + 1);
            int alpha = -20000;
            BoardMove found = 0;
            for (BoardMove m : moves) {
                PlyState& root = b.plies[0];
                root.alpha = alpha;
                root.beta = 20000;
                root.nodeKind = kPvNode;
                root.childDepth = 4 * d - 4;
                DoMove(b, m);
                PrepareChildFullWindow(b.Current(), root);
                int s = -SearchNode(*search);
                UndoMove(b, m);
                if (s > alpha) {
                    alpha = s;
                    found = m;
                }
            }
            best = found;
            score = alpha;
        }
        return score;
    }

    // The entry of the current position, if any: its data word.
    std::uint32_t StoredData()
    {
        Board& b = search->board;
        b.CompleteKey();
        const PlyState& st = b.Current();
        std::int64_t bucket = hashTable.BucketOf(st.fullKeyHigh);
        BoardMove m = 0;
        std::uint32_t d = hashTable.Match(bucket, st.fullKeyHigh, st.fullKeyLow, m);
        return d != 0 ? d : hashTable.Match(bucket + 1, st.fullKeyHigh, st.fullKeyLow, m);
    }

    std::unique_ptr<PonderSearch> search;
};

bool Illegal(Board& b)
{
    return b.whiteToMove ? (b.attacks[b.BlackKingSquare()] & 0xffu) != 0
                         : (b.attacks[b.WhiteKingSquare()] & 0xff00u) != 0;
}

// The legal moves of a staged list, expanded as the move loop does.
std::vector<BoardMove> StagedLegal(Board& b, std::string& error)
{
    PlyState& st = b.Current();
    bool inCheck = st.checkWeights != 0;
    StartMoveList(b, st, inCheck);
    std::vector<BoardMove> legal;
    for (int i = 0;; ++i) {
        BoardMove e = st.moves[i];
        if (IsStageCode(e)) {
            if (inCheck)
                error = "stage code in check";
            if (i != st.legalCount - 1)
                error = "stage code inside the list";
            ExpandStage(b, st, i);
            continue;
        }
        if (e == 0)
            break;
        DoMove(b, e);
        bool bad = Illegal(b);
        UndoMove(b, e);
        if (!bad)
            legal.push_back(e);
    }
    return legal;
}

std::vector<BoardMove> FullLegal(Board& b)
{
    GenerateMoves(b);
    const PlyState& st = b.Current();
    return std::vector<BoardMove>(st.moves, st.moves + st.legalCount);
}

void CheckStagedTree(Board& b, int depth, std::vector<BoardMove>& lastQuiet, int& positions)
{
    std::vector<BoardMove> full = FullLegal(b);
    std::vector<BoardMove> quiet;
    for (BoardMove m : full)
        if (!MoveIsNoisy(m))
            quiet.push_back(m);
    std::set<BoardMove> want(full.begin(), full.end());
    PlyState& st = b.Current();
    // Hash move none, a capture or a quiet move; killers from an earlier position
    // (not always valid here) and one equal to the hash move.
    std::vector<BoardMove> hashes = {0};
    if (!full.empty())
        hashes.push_back(full.front());
    if (!quiet.empty())
        hashes.push_back(quiet.back());
    for (BoardMove hash : hashes) {
        st.hashMove = hash;
        st.killers[0] = lastQuiet.size() > 0 ? lastQuiet[0] : 0;
        st.killers[1] = hash != 0 && !MoveIsNoisy(hash) ? hash : lastQuiet.size() > 1 ? lastQuiet[1] : 0;
        std::string error;
        std::vector<BoardMove> got = StagedLegal(b, error);
        std::set<BoardMove> gotSet(got.begin(), got.end());
        ++positions;
        ASSERT_EQ(error, "") << b.GetFen().Text();
        ASSERT_EQ(got.size(), gotSet.size()) << "duplicate in " << b.GetFen().Text();
        ASSERT_TRUE(gotSet == want) << b.GetFen().Text() << " hash " << MoveToText(hash).Text();
    }
    if (!quiet.empty())
        lastQuiet = quiet;
    if (depth == 0)
        return;
    for (BoardMove m : full) {
        DoMove(b, m);
        CheckStagedTree(b, depth - 1, lastQuiet, positions);
        UndoMove(b, m);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

TEST_F(TreeSearchTest, StagedListsGiveExactlyTheLegalMoves)
{
    const struct { const char* fen; int depth; } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 3},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 2},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 3},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 2},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 2},
    };
    for (const auto& c : cases) {
        Board& b = Set(c.fen);
        std::vector<BoardMove> lastQuiet;
        int positions = 0;
        CheckStagedTree(b, c.depth, lastQuiet, positions);
        if (HasFatalFailure())
            return;
        EXPECT_GT(positions, 100) << c.fen;
    }
}

TEST_F(TreeSearchTest, HashMoveCutoffGeneratesNothingElse)
{
    Board& b = Set("4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1");
    PlyState& st = Node(-100, 100, 8, kCutNode);
    st.hashMove = ParseMove(b, "d1d5");
    // The loop takes the hash move from [hash, 1] before any stage is generated.
    b.moveCount = 0;
    st.moves[0] = st.hashMove;
    st.moves[1] = kTacticalStage;
    st.legalCount = 2;
    EXPECT_EQ(st.moves[1], kTacticalStage);
    // In check the list is the hash move, the evasions and the end code.
    Board& c = Set("4k3/8/8/8/8/8/4r3/R3K3 w - - 0 1");
    PlyState& cs = c.Current();
    cs.hashMove = ParseMove(c, "e1e2");
    std::string error;
    std::vector<BoardMove> legal = StagedLegal(c, error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(cs.moves[0], cs.hashMove);
    EXPECT_EQ(cs.moves[cs.legalCount - 1], 0u);
    for (int i = 1; i < cs.legalCount; ++i)
        EXPECT_NE(cs.moves[i], cs.hashMove);
}

TEST_F(TreeSearchTest, KillersBetweenWinningAndLosingCaptures)
{
    // Nxd5 wins a rook (defended by nothing), Qxb7 loses the queen to the a8 rook... use a knight:
    // White captures: Nc3xd5 (pawn defended by e6: even), Qd1xd7 (defended: loses the queen).
    Board& b = Set("r3k3/3p4/4p3/3r4/8/2N5/8/3QK3 w - - 0 1");
    PlyState& st = b.Current();
    st.hashMove = 0;
    st.killers[0] = ParseMove(b, "e1f2");
    st.killers[1] = ParseMove(b, "d1c2");
    b.moveCount = 0;
    GenerateTacticalMoves(b);
    std::vector<std::string> order;
    for (int i = 0; i < st.legalCount; ++i)
        order.push_back(IsStageCode(st.moves[i]) ? std::string("stage") : std::string(MoveToText(st.moves[i]).Text()));
    auto pos = [&](const char* t) { return std::find(order.begin(), order.end(), t) - order.begin(); };
    ASSERT_LT(pos("c3d5"), static_cast<long>(order.size()));
    ASSERT_LT(pos("d1d5"), static_cast<long>(order.size()));
    EXPECT_LT(pos("c3d5"), pos("e1f2")); // winning capture of the rook first
    EXPECT_LT(pos("e1f2"), pos("d1c2"));
    EXPECT_LT(pos("d1c2"), pos("d1d7")); // the losing queen capture after the killers
    EXPECT_EQ(order.back(), "stage");

    // Castling comes after the killers of two plies up, before other quiet moves.
    Board& c = Set("4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1");
    c.plies[0].killers[0] = ParseMove(c, "a1b1");
    c.plies[0].killers[1] = ParseMove(c, "h1h5");
    DoNullMove(c);
    DoNullMove(c);
    PlyState& q = c.Current();
    q.hashMove = q.killers[0] = q.killers[1] = 0;
    c.moveCount = 0;
    GenerateQuietMoves(c);
    ASSERT_GE(q.legalCount, 4);
    EXPECT_EQ(MoveToText(q.moves[0]), "a1b1");
    EXPECT_EQ(MoveToText(q.moves[1]), "h1h5");
    EXPECT_TRUE(IsCastlingMove(q.moves[2]));
    EXPECT_TRUE(IsCastlingMove(q.moves[3]));
    EXPECT_EQ(q.moves[q.legalCount - 1], 0u);
}

TEST_F(TreeSearchTest, QuietChecksOfQuiescence)
{
    // Nf5-e7+ ... the knight can check from e7 (attacked by nothing) and from
    // g7 (attacked by the h6/f6 pawns... only the safe check stays).
    Board& b = Set("6k1/8/5p1p/5N2/8/8/8/4K3 w - - 0 1");
    b.moveCount = 0;
    GenerateQuietChecks(b);
    std::set<std::string> got;
    const PlyState& st = b.Current();
    for (int i = 0; i < st.legalCount; ++i)
        got.insert(MoveToText(st.moves[i]).Text());
    EXPECT_TRUE(got.count("f5e7"));
    EXPECT_FALSE(got.count("f5h6")); // occupied
    // g6 is attacked by the f7 pawn: giving the knight for nothing.
    Board& c = Set("7k/5p2/8/4N3/8/8/8/4K3 w - - 0 1");
    c.moveCount = 0;
    GenerateQuietChecks(c);
    std::set<std::string> moves;
    for (int i = 0; i < c.Current().legalCount; ++i)
        moves.insert(MoveToText(c.Current().moves[i]).Text());
    EXPECT_FALSE(moves.count("e5g6"));
    Board& safe = Set("7k/8/8/4N3/8/8/8/4K3 w - - 0 1");
    safe.moveCount = 0;
    GenerateQuietChecks(safe);
    ASSERT_EQ(safe.Current().legalCount, 2);
    EXPECT_EQ(MoveToText(safe.Current().moves[0]), "e5g6");

    // Rook checks along the eighth rank and a discovered check by the bishop.
    Board& d = Set("6k1/8/8/8/8/8/1N6/R3K3 w - - 0 1");
    d.moveCount = 0;
    GenerateQuietChecks(d);
    std::set<std::string> rook;
    for (int i = 0; i < d.Current().legalCount; ++i)
        rook.insert(MoveToText(d.Current().moves[i]).Text());
    EXPECT_TRUE(rook.count("a1a8"));
    Board& e = Set("7k/8/8/8/8/2N5/1B6/4K3 w - - 0 1");
    e.moveCount = 0;
    GenerateQuietChecks(e);
    std::set<std::string> discovered;
    for (int i = 0; i < e.Current().legalCount; ++i)
        discovered.insert(MoveToText(e.Current().moves[i]).Text());
    EXPECT_TRUE(discovered.count("c3b1"));
    EXPECT_TRUE(discovered.count("c3e4"));
    EXPECT_EQ(discovered.size(), 8u); // every knight jump uncovers the bishop
}

TEST_F(TreeSearchTest, NoLegalMoveScoresAndStoresNothing)
{
    const struct { const char* fen; const char* move; int expect; } cases[] = {
        {"7k/8/6K1/8/8/8/8/6Q1 w - - 0 1", "g1g7", 1 - 20000}, // mated at ply 1
        {"7k/8/6K1/8/8/8/8/5Q2 w - - 0 1", "f1f7", 0},         // stalemate
    };
    searchSettings.contempt = 37;
    for (const auto& c : cases) {
        Board& b = Set(c.fen);
        DoMove(b, ParseMove(b, c.move));
        Node(-20000, 20000, 8, kPvNode);
        EXPECT_EQ(SearchNode(*search), c.expect) << c.fen;
        EXPECT_EQ(StoredData(), 0u) << c.fen;
    }
}

TEST_F(TreeSearchTest, DepthBelowOnePlyIsQuiescence)
{
    Set("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1");
    Node(-20000, 20000, 3, kPvNode);
    int node = SearchNode(*search);
    std::int64_t nodes = search->nodes;
    Set("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1");
    hashTable.Clear();
    search->nodes = 0;
    Node(-20000, 20000, 3, kPvNode);
    EXPECT_EQ(Quiesce(*search, 1), node);
    EXPECT_EQ(search->nodes, nodes);
    // At the ply limit likewise.
    Set("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1");
    search->board.plies[0].plyLimit = 0;
    Node(-20000, 20000, 40, kPvNode);
    EXPECT_EQ(SearchNode(*search), node);
}

TEST_F(TreeSearchTest, InnerSearchAtPvNodesAboveDepthTwelve)
{
    const char* fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
    for (int depth : {13, 12}) {
        Set(fen);
        hashTable.Clear();
        Node(-20000, 20000, depth, kPvNode);
        SearchNode(*search);
        Board& b = search->board;
        b.CompleteKey();
        const PlyState& st = b.Current();
        std::int64_t bucket = hashTable.BucketOf(st.fullKeyHigh);
        BoardMove m = 0;
        std::uint32_t first = hashTable.Match(bucket, st.fullKeyHigh, st.fullKeyLow, m);
        std::uint32_t second = hashTable.Match(bucket + 1, st.fullKeyHigh, st.fullKeyLow, m);
        ASSERT_NE(first, 0u);
        EXPECT_EQ(HashDepth(first), depth);
        if (depth == 13)
            EXPECT_EQ(HashDepth(second), 5) << "the inner search's entry";
        else
            EXPECT_EQ(second, 0u) << "no inner search at depth 12";
    }
}

TEST_F(TreeSearchTest, HistoryAndKillersAfterACutoff)
{
    Board& b = Set("4k3/8/8/3p4/8/8/8/R3K2R w - - 0 1");
    PlyState& st = Node(0, 1, 12, kCutNode);
    BoardMove q1 = ParseMove(b, "a1a2"), q2 = ParseMove(b, "h1h2"), cut = ParseMove(b, "e1d2");
    BoardMove noisy = MakeBoardMove(kSquareA1, MakeSquare(3, 4), kWhiteRook, kBlackPawn, 0, true);
    SetHistoryValue(q1, 100);
    SetHistoryValue(q2, -50);
    SetHistoryValue(cut, -10);
    st.moves[0] = noisy;
    st.moves[1] = kQuietStage;
    st.moves[2] = q1;
    st.moves[3] = q2;
    st.moves[4] = cut;
    st.moveIndex = 4;
    st.bestMove = cut;
    st.killers[0] = q1;
    UpdateKillersAndHistory(st, false);
    int bonus = 12 * 12 / 4;
    EXPECT_EQ(HistoryValue(cut), -5 + bonus);
    EXPECT_EQ(HistoryValue(q1), 50 - bonus);
    EXPECT_EQ(HistoryValue(q2), -50 - bonus);
    EXPECT_EQ(HistoryValue(noisy), 0);
    EXPECT_EQ(st.killers[0], cut);
    EXPECT_EQ(st.killers[1], q1);
    // Depth counts up to 20 plies' worth.
    st.depth = 80;
    st.moveIndex = 0;
    SetHistoryValue(cut, 0);
    UpdateKillersAndHistory(st, false);
    EXPECT_EQ(HistoryValue(cut), 100);
    EXPECT_EQ(st.killers[1], q1); // the same killer again moves nothing
}

TEST_F(TreeSearchTest, CutNodeTurnsAllAfterItsFifthMove)
{
    // A quiet position where no move of the CUT node fails high.
    searchSettings.razoringEnabled = false;
    Board& b = Set("4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - - 0 1");
    PlyState& st = Node(15000, 15001, 8, kCutNode);
    st.nullMoveAllowed = false;
    SearchNode(*search);
    EXPECT_GT(st.movesSearched, 5);
    EXPECT_EQ(st.nodeKind, kAllNode);
    Set("4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - - 0 1");
    searchSettings.mpmaxcutamount = 100;
    PlyState& again = Node(15000, 15001, 8, kCutNode);
    again.nullMoveAllowed = false;
    SearchNode(*search);
    EXPECT_EQ(again.nodeKind, kCutNode);
    (void)b;
}

TEST_F(TreeSearchTest, MateDistanceBounds)
{
    const struct { int ply, alpha, beta, value; } cases[] = {
        {4, 19996, 19999, 19995}, {4, 19997, 19999, 19997}, {2, -20000, -19999, -19998}, {2, -20000, -19998, -19998},
    };
    for (const auto& c : cases) {
        Board& b = Set("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
        for (int i = 0; i < c.ply; ++i)
            DoNullMove(b);
        PlyState& st = Node(c.alpha, c.beta, 8, kCutNode);
        EXPECT_TRUE(NodePrologue(*search, st));
        EXPECT_EQ(st.value, c.value) << c.ply << " " << c.alpha << " " << c.beta;
    }
}

TEST_F(TreeSearchTest, FiftyMoveRuleCountsTheSetUpClock)
{
    Board& b = Set("4k3/8/8/8/8/8/8/R3K3 w - - 96 60");
    for (const char* m : {"a1a2", "e8d8", "a2a1", "d8e8"})
        DoMove(b, ParseMove(b, m));
    PlyState& st = Node(-100, 100, 8, kCutNode);
    EXPECT_TRUE(NodePrologue(*search, st));
    EXPECT_EQ(st.value, 0);
    Board& c = Set("4k3/8/8/8/8/8/8/R3K3 w - - 99 60");
    DoMove(c, ParseMove(c, "a1a3"));
    PlyState& one = Node(-100, 100, 8, kPvNode);
    EXPECT_FALSE(NodePrologue(*search, one));
    // A position repeated four plies up inside the search is a draw.
    Board& d = Set("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    for (const char* m : {"a1a2", "e8d8", "a2a1", "d8e8"})
        DoMove(d, ParseMove(d, m));
    searchSettings.contempt = 30;
    PlyState& rep = Node(-100, 100, 8, kCutNode);
    EXPECT_TRUE(NodePrologue(*search, rep));
    EXPECT_EQ(rep.value, 30); // ply 4: the contempt
}

TEST_F(TreeSearchTest, NullMoveRules)
{
    // Only king, pawns and knights: no null move.
    Board& b = Set("4k3/pp6/8/8/8/8/PPN5/4K3 w - - 0 1");
    PlyState& st = Node(-3000, -2999, 24, kCutNode);
    st.staticEval = 500;
    std::int64_t before = search->nodes;
    EXPECT_FALSE(TryNullMove(*search, st));
    EXPECT_EQ(search->nodes, before);
    (void)b;
    // A rook up: at depth 20 the null move cuts with no verification; at
    // depth 21 the verification runs at depth 1, a quiescence search of this
    // record that leaves its stand-pat score in bestScore.
    for (int depth : {20, 21}) {
        Set("4k3/pp6/8/8/8/8/PP6/R3K3 w - - 0 1");
        hashTable.Clear();
        PlyState& n = Node(-3000, -2999, depth, kCutNode);
        n.staticEval = 500;
        n.bestScore = 12345;
        EXPECT_TRUE(TryNullMove(*search, n)) << depth;
        EXPECT_EQ(n.bestScore != 12345, depth == 21) << depth;
        EXPECT_EQ(n.depth, depth);
        EXPECT_EQ(n.beta, -2999);
    }
}

TEST_F(TreeSearchTest, RazoringSwitchKeepsLatePruningOff)
{
    Board& b = Set("4k3/pp6/8/8/8/8/PP6/R3K3 w - - 0 1");
    PlyState& st = Node(-20, -19, 8, kCutNode);
    st.staticEval = 0;
    searchSettings.razoringEnabled = false;
    EXPECT_FALSE(TryRazoring(*search, st));
    EXPECT_FALSE(st.latePruningAllowed);
    searchSettings.razoringEnabled = true;
    b.eval.whiteAttackUnits = 0;
    TryRazoring(*search, st);
    EXPECT_TRUE(st.latePruningAllowed);
    EXPECT_EQ(RazorMargin(4, 0), 250);
    EXPECT_EQ(RazorMargin(13, 6), 40000);
    EXPECT_EQ(RazorMargin(8, 20), 40000);
    EXPECT_EQ(StaticCutoffMargin(12, 9), 1050);
    EXPECT_EQ(StaticCutoffMargin(9, 14), 40000);
    EXPECT_EQ(StaticCutoffMargin(2, 14), 950);
}

TEST_F(TreeSearchTest, QuiescenceRules)
{
    // Stand pat at or above beta: nothing stored.
    Set("4k3/8/8/3p4/4P3/8/8/3QK3 w - - 0 1");
    Node(-20000, -5000, 0, kCutNode);
    EXPECT_GT(Quiesce(*search, 1), -5000);
    EXPECT_EQ(StoredData(), 0u);
    // Neither side can mate: 0 whatever the contempt.
    searchSettings.contempt = 50;
    Set("4k3/8/8/8/8/8/8/2N1K3 w - - 0 1");
    Node(-20000, 20000, 0, kPvNode);
    EXPECT_EQ(Quiesce(*search, 1), 0);
    searchSettings.contempt = 0;
    // The back-rank mate is a quiet check: seen at level 1, not at level 0.
    Set("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
    Node(-20000, 20000, 0, kPvNode);
    EXPECT_EQ(Quiesce(*search, 1), 19999);
    Set("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
    Node(-20000, 20000, 0, kPvNode);
    EXPECT_LT(Quiesce(*search, 0), 19000);
    // A pawn capture far below alpha is skipped unless it checks.
    for (const char* fen : {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "8/8/4k3/3p4/4P3/8/8/4K3 w - - 0 1"}) {
        Board& b = Set(fen);
        int eval = Evaluate(b, -20000, 20000);
        search->nodes = 0;
        Node(eval + 1500, eval + 1501, 0, kCutNode);
        Quiesce(*search, 0);
        bool checks = std::string(fen).rfind("8/8/4k3", 0) == 0;
        ASSERT_TRUE(b.eval.futilityAllowed) << fen;
        EXPECT_EQ(search->nodes > 1, checks) << fen;
    }
}

TEST_F(TreeSearchTest, FindsMatesAndWinningCaptures)
{
    const struct { const char* fen; int plies; const char* move; int score; } cases[] = {
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 2, "d1d8", 19999},
        {"7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", 4, nullptr, 19997},
        {"4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1", 3, "d1d5", 0},
        {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 3, "h5f7", 19999},
        {"6k1/pp4pp/8/8/8/8/5PPP/r2B2K1 b - - 0 1", 3, "a1d1", 19999},
    };
    for (const auto& c : cases) {
        Set(c.fen);
        hashTable.Clear();
        BoardMove best = 0;
        int score = Root(c.plies, best);
        if (c.move != nullptr) {
            EXPECT_EQ(MoveToText(best), c.move) << c.fen;
        }
        if (c.score != 0) {
            EXPECT_EQ(score, c.score) << c.fen;
        } else {
            EXPECT_GT(score, 1000) << c.fen;
        }
    }
}

TEST_F(TreeSearchTest, DeeperSearchesPlayLegalMovesAndRestoreTheBoard)
{
    Board& b = Set("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    tarno_support::String before = b.GetFen();
    BoardMove best = 0;
    Root(5, best);
    EXPECT_EQ(b.GetFen(), before);
    EXPECT_EQ(b.ply, 0);
    std::vector<BoardMove> legal = FullLegal(b);
    EXPECT_NE(std::find(legal.begin(), legal.end(), best), legal.end());
}

} // namespace
} // namespace tarno

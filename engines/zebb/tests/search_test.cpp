#include "engine_fixture.h"

namespace zebb::test {
namespace {

class SearchTest : public Engine {
protected:
    // Makes the move with that text at tree level `ply` (1 = the root).
    bool PlayAt(int ply, const std::string& text) {
        Ply = ply;
        InCheck[ply] = Attacked(KingSquare[SideToMove], XSide) ? 1 : 0;
        GenerateMoves(false);
        for (int i = 0; i < MoveCount[ply]; ++i) {
            MoveRec& m = MoveStack[MoveStart[ply] + i];
            if (MoveToText(m) == text) {
                MakeMove(m);
                return true;
            }
        }
        return false;
    }
    std::uint64_t Nodes() { return NodeTotal(); }
    void ResetCounters() {
        NodesLow = NodesHigh = 0;
        NullMovesTried = 0;
        Stop = false;
        std::memset(DrawStop, 0, sizeof DrawStop);
    }
};

TEST_F(SearchTest, DrawsMatesAndShortcuts) {
    // Mated at Ply 3.
    ASSERT_TRUE(Load("rnbqkbnr/pppp1ppp/8/4p3/8/5P2/PPPPP1PP/RNBQKBNR w KQkq - 0 2"));
    ASSERT_TRUE(PlayAt(1, "g2g4"));
    ASSERT_TRUE(PlayAt(2, "d8h4"));
    ResetCounters();
    Ply = 2;
    PollCountdown = 1000000;
    EXPECT_EQ(Search(-32767, 32767, 3), -32765);

    // King and knight against king: 0 at once, DrawStop with alpha >= 0.
    ASSERT_TRUE(Load("8/8/8/4k3/8/8/8/4K1N1 w - - 0 1"));
    ResetCounters();
    EXPECT_EQ(SearchHere(0, 50, 6), 0);
    EXPECT_EQ(DrawStop[2], 1);
    EXPECT_EQ(Nodes(), 1u);
    ResetCounters();
    EXPECT_EQ(SearchHere(-50, 50, 6), 0);
    EXPECT_EQ(DrawStop[2], 0);

    // Kings and one pawn: the won bitbase value with beta <= 600, no move search.
    BuildKpk();
    ASSERT_TRUE(Load("4k3/8/4K3/4P3/8/8/8/8 w - - 0 1"));
    ResetCounters();
    const int v = SearchHere(500, 600, 6);
    EXPECT_GE(v, 601);
    EXPECT_LE(v, 617);
    EXPECT_EQ(Nodes(), 1u);

    // Depth and Ply bounds of the quiescence search give the static value.
    ASSERT_TRUE(Load("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3"));
    ResetCounters();
    EXPECT_EQ(SearchHere(-32767, 32767, -15), -Evaluate());
    EXPECT_EQ(Nodes(), 1u);
    ResetCounters();
    Ply = 38;
    PollCountdown = 1000000;
    EXPECT_EQ(Search(-32767, 32767, 3), -Evaluate());
    EXPECT_EQ(Nodes(), 1u);

    // Back rank: after d1d8 the reply search sees the mate.
    ASSERT_TRUE(Load("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1"));
    ASSERT_TRUE(PlayAt(1, "d1d8"));
    ResetCounters();
    EXPECT_LE(SearchHere(-32767, 32767, 2), -32665);
}

TEST_F(SearchTest, RepetitionNearAndFarFromTheRoot) {
    ASSERT_TRUE(Load(InitialFen));
    for (const char* m : {"g1f3", "g8f6", "f3g1"}) ASSERT_TRUE(PlayGameMove(FindLegalMove(m))) << m;
    ASSERT_TRUE(PlayAt(1, "f6g8"));
    EXPECT_EQ(RepetitionCount(), 1);
    ResetCounters();
    Ply = 4; // node at Ply 5
    PollCountdown = 1000000;
    EXPECT_EQ(Search(0, 50, 3), 0);
    EXPECT_EQ(Nodes(), 1u);
    EXPECT_EQ(DrawStop[5], 1);
    ResetCounters();
    SearchHere(-50, 50, 2); // node at Ply 2: searched on
    EXPECT_GT(Nodes(), 1u);
}

TEST_F(SearchTest, NullMoveOnlyWhereAllowed) {
    struct Case { const char* fen; const char* rootMove; bool pv; bool afterNull; std::uint64_t expected; const char* what; };
    const Case cases[] = {
        {"4k3/8/8/8/3Q4/8/6P1/7K b - - 0 1", "e8d8", false, false, 1, "plain node a queen up"},
        {"4k3/8/8/8/3Q4/8/6P1/7K b - - 0 1", "e8d8", true, false, 0, "PV node"},
        {"4k3/8/8/8/3Q4/8/6P1/7K b - - 0 1", "e8d8", false, true, 0, "after a null move"},
        {"r3k3/8/8/8/3Q4/8/6P1/7K b - - 0 1", "a8a1", false, false, 0, "in check"},
        {"4k3/8/8/8/8/8/PPPPPPPP/4K3 b - - 0 1", "e8d8", false, false, 0, "without pieces"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Load(c.fen)) << c.what;
        ASSERT_TRUE(PlayAt(1, c.rootMove)) << c.what;
        MoveRec null{};
        if (c.afterNull) CurrentMove[1] = &null;
        ResetCounters();
        Ply = 1;
        IterDepth = 1;
        IsPv[2] = c.pv;
        ChildDepth[2] = 10000;
        StaticEval[1] = kNotComputed;
        EvalEstimate[1] = 0;
        PollCountdown = 1000000;
        const int depth = PawnMaterial[kWhite] == 800 ? 4 : 1;
        Search(-2000, -1999, depth);
        EXPECT_EQ(NullMovesTried, c.expected) << c.what;
    }
}

TEST_F(SearchTest, NodeLimitComparesTheWholeCount) {
    ASSERT_TRUE(Load(InitialFen));
    ResetCounters();
    NodeLimitOn = true;
    NodeLimit = 1500000000;
    NodesHigh = 1;
    NodesLow = 499999998;
    SearchHere(-50, 50, -15);
    EXPECT_FALSE(Stop) << "one node below the limit";
    NodesHigh = 1;
    NodesLow = 499999999;
    Stop = false;
    EXPECT_EQ(SearchHere(-50, 50, 3), -50);
    EXPECT_TRUE(Stop);
    EXPECT_EQ(NodeTotal(), 1500000000u);
    NodeLimitOn = false;
}

} // namespace
} // namespace zebb::test

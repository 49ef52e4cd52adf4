// Static exchange and threat tests, and the staged move pickers.
#include <algorithm>
#include <map>
#include <vector>

#include "moves/exchange.h"
#include "moves/history.h"
#include "moves/picker.h"
#include "frontend/threads.h"
#include "frontend/utilities.h"
#include "test_positions.h"

namespace velsun {
namespace {

class Picker : public BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        fillContinuationTables(0);
        std::fill(std::begin(threadBlocks[0].historyTable), std::end(threadBlocks[0].historyTable), 0);
    }
    void TearDown() override
    {
        fillContinuationTables(0);
        std::fill(std::begin(threadBlocks[0].historyTable), std::end(threadBlocks[0].historyTable), 0);
        BoardTest::TearDown();
    }
    static std::vector<Move> drain(MovePicker& p, bool quiescence = false)
    {
        std::vector<Move> out;
        for (Move m; (m = quiescence ? nextQuiescenceMove(p) : nextMove(p));)
            out.push_back(m);
        return out;
    }
};

using Exchange = BoardTest;

TEST_F(Exchange, Estimates)
{
    struct Case {
        const char* fen;
        Move move;
        bool loses;
    } cases[] = {
        {"4k3/8/2n5/3q4/4P3/8/8/4K3 w - -", moveAt("e4", "d5"), false},  // pawn takes a defended queen
        {"4k3/8/2p5/3p4/8/8/3Q4/4K3 w - -", moveAt("d2", "d5"), true},   // queen takes a pawn defended by a pawn
        {"4k3/8/8/4p3/8/8/4N3/4K3 w - -", moveAt("e2", "d4"), true},     // quiet knight move onto a pawn's attack
        {"4k3/8/8/8/8/3p4/8/4K3 w - -", moveAt("e1", "e2"), false},     // a king move never loses
        // The only defender of b3, the bishop on d5, is pinned to its king by the capturer's queen.
        {"3k4/8/8/3b4/8/1n6/8/1R1Q3K w - -", moveAt("b1", "b3"), false},
        {"3k4/8/8/3b4/8/1n6/8/1R2Q2K w - -", moveAt("b1", "b3"), true},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", moveAt("e5", "d6", EnPassant), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(seeLoses(fromFen(c.fen), c.move), c.loses) << c.fen;

    EXPECT_EQ(seeValue(fromFen("4k3/8/8/3pP3/8/8/8/4K3 w - d6"), moveAt("e5", "d6", EnPassant), 50), 2);
    EXPECT_EQ(seeValue(fromFen("4k3/8/8/3q4/4P3/8/8/4K3 w - -"), moveAt("e4", "d5"), 1), 19);
    // A knight takes a pawn defended by a pawn: below the threshold.
    EXPECT_LT(seeValue(fromFen("4k3/8/2p5/3p4/8/4N3/8/4K3 w - -"), moveAt("e3", "d5"), 1), 1);
    EXPECT_GE(seeValue(fromFen("4k3/8/8/3p4/8/4N3/8/4K3 w - -"), moveAt("e3", "d5"), 1), 1);
}

TEST_F(Exchange, OpponentEstimateIsTheOtherSidesEstimate)
{
    const char* placement = "r3k2r/pp3ppp/2n1bn2/2bpp3/4P3/2NP1N2/PPPBBPPP/R2QK2R";
    Position white = fromFen(std::string(placement) + " w KQkq -");
    Position black = fromFen(std::string(placement) + " b KQkq -");
    ScoredMove list[MaxMoves];
    int n = generateAll(black, list);
    for (int i = 0; i < n; ++i) {
        Move m = list[i] & 0xffff;
        for (int threshold : {-5, 0, 1, 3})
            EXPECT_EQ(opponentSeeValue(white, m, threshold), seeValue(black, m, threshold)) << moveToText(m);
    }
}

TEST_F(Exchange, SafetyAndThreats)
{
    EXPECT_TRUE(squareIsSafe(fromFen("4k3/8/8/8/3R4/8/8/4K3 w - -"), moveAt("d4", "d8")));
    EXPECT_FALSE(squareIsSafe(fromFen("4k3/8/8/4p3/3R4/8/8/4K3 w - -"), moveAt("d4", "d8")));
    EXPECT_FALSE(squareIsSafe(fromFen("4k3/8/8/4p3/3R4/2P5/8/4K3 w - -"), moveAt("d4", "d8")));
    EXPECT_TRUE(squareIsSafe(fromFen("4k3/8/8/8/3N4/2P5/3r4/4K3 w - -"), moveAt("d4", "b5")));

    struct Case {
        const char* fen;
        Move move;
        int threat;
    } cases[] = {
        {"4k3/8/8/3n4/8/4P3/8/4K3 w - -", moveAt("e3", "e4"), 2},   // pawn attacks a knight
        {"4k3/8/8/3p4/8/4P3/8/4K3 w - -", moveAt("e3", "e4"), 0},   // only a pawn
        {"4k3/8/3r4/8/8/8/8/4KN2 w - -", moveAt("f1", "e3"), 0},
        {"4k3/8/3r4/8/8/8/8/4KN2 w - -", moveAt("f1", "g3"), 0},
        {"4k3/8/8/5r2/8/8/8/4KN2 w - -", moveAt("f1", "e3"), 2},   // knight attacks a rook
        {"4k3/8/8/8/q7/8/8/4KB2 w - -", moveAt("f1", "c4"), 0},
        {"4k3/8/8/8/8/8/8/q3KB2 w - -", moveAt("f1", "d3"), 0},
        {"4k3/8/8/8/8/8/8/4K1Bq w - -", moveAt("g1", "f2"), 0},
        {"4k3/8/8/8/8/8/q7/4KB2 w - -", moveAt("f1", "d3"), 0},
        {"4k3/6q1/8/8/8/8/8/4KB2 w - -", moveAt("f1", "d3"), 0},
        {"4k3/8/6r1/8/8/8/8/4KB2 w - -", moveAt("f1", "d3"), 2},   // bishop attacks a rook
        {"4k3/8/6r1/8/4P3/8/8/4KB2 w - -", moveAt("f1", "d3"), 0}, // not through a piece
        {"4k3/8/8/8/8/8/8/q3K2R w - -", moveAt("h1", "h2"), 0},
        {"4k3/8/8/8/8/8/q7/4K2R w - -", moveAt("h1", "h2"), 2},    // rook attacks the queen
        {"4k3/8/8/8/8/8/r7/4K2Q w - -", moveAt("h1", "h2"), 0},    // queens threaten nothing bigger
    };
    for (const Case& c : cases)
        EXPECT_EQ(threatensBiggerPiece(fromFen(c.fen), c.move), c.threat) << c.fen << " " << moveToText(c.move);
}

TEST_F(Exchange, LastMoveThreat)
{
    Position before = fromFen("4k3/8/8/1n6/8/8/R7/3QK3 b - -");
    Position after;
    ASSERT_TRUE(makeMove(before, after, moveAt("b5", "c3")));
    EXPECT_EQ(lastMoveThreat(after), 2);  // fork of queen and rook
    ASSERT_TRUE(makeMove(before, after, moveAt("e8", "f8")));
    EXPECT_EQ(lastMoveThreat(after), 0);
    // A knight that attacks an undefended bishop: 1; defended by the king: 0.
    Position bishop = fromFen("4k3/8/8/1n6/8/8/3B4/7K b - -");
    ASSERT_TRUE(makeMove(bishop, after, moveAt("b5", "c4")));
    EXPECT_EQ(lastMoveThreat(after), 1);
    Position defended = fromFen("4k3/8/8/1n6/8/8/3B4/4K3 b - -");
    ASSERT_TRUE(makeMove(defended, after, moveAt("b5", "c4")));
    EXPECT_EQ(lastMoveThreat(after), 0);
    // A pawn reaching its seventh rank with the square ahead free.
    Position pawn = fromFen("4k3/8/8/8/8/p7/8/4K3 b - -");
    ASSERT_TRUE(makeMove(pawn, after, moveAt("a3", "a2")));
    EXPECT_EQ(lastMoveThreat(after), 2);
    EXPECT_EQ(lastMoveThreat(fromFen("")), 0);
}

TEST_F(Picker, SortKeepsOrderOfEqualScores)
{
    ScoredMove list[] = {scored(1, 5), scored(2, 7), scored(3, 5), scored(4, -3), scored(5, 7), scored(6, 0)};
    sortMoves(6, list);
    std::vector<int> order;
    for (ScoredMove m : list)
        order.push_back(m & 0xffff);
    EXPECT_EQ(order, (std::vector<int>{2, 5, 1, 3, 6, 4}));
}

TEST_F(Picker, HashMoveAndKillersComeOutOnce)
{
    Position pos = fromFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
    const Move capture = moveAt("e5", "f7");
    const Move quiet = moveAt("a2", "a3");
    MovePicker p;
    initPicker(pos, p, 0, capture, capture, quiet, quiet, 20);
    std::vector<Move> out = drain(p);
    EXPECT_EQ(out.front(), capture);
    EXPECT_EQ(std::count(out.begin(), out.end(), capture), 1);
    EXPECT_EQ(std::count(out.begin(), out.end(), quiet), 1);
    EXPECT_EQ(p.stage, StageEnd);
    EXPECT_EQ(nextMove(p), 0);
    EXPECT_EQ(nextMove(p), 0);
    // A hash move of another position is not handed out.
    initPicker(pos, p, 0, moveAt("e3", "e4"), 0, 0, 0, 20);
    out = drain(p);
    EXPECT_EQ(std::count(out.begin(), out.end(), moveAt("e3", "e4")), 0);
}

TEST_F(Picker, LosingMovesAreHeldBack)
{
    // Qxd5 loses the queen to the c6 pawn; it comes after every quiet move.
    Position pos = fromFen("4k3/8/2p5/3p4/8/8/3Q4/4K3 w - -");
    MovePicker p;
    initPicker(pos, p, 0, 0, 0, 0, 0, 5);
    std::vector<Move> out = drain(p);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), moveAt("d2", "d5"));
    // A quiet move hanging the queen (Qd2-b4, attacked by... the c-pawn? no: to c5 next to the pawn d6).
    Position hang = fromFen("4k3/8/3p4/8/8/8/2Q5/4K3 w - -");
    const Move hanging = moveAt("c2", "c5");
    for (int depth : {11, 12}) {
        initPicker(hang, p, 0, 0, 0, 0, 0, depth);
        out = drain(p);
        auto at = std::find(out.begin(), out.end(), hanging);
        ASSERT_NE(at, out.end());
        if (depth == 11) {
            EXPECT_NE(at + 1, out.end()) << "handed out with the quiet moves";
        } else {
            EXPECT_EQ(at + 1, out.end()) << "held back to the end";
        }
    }
}

TEST_F(Picker, EvasionOrder)
{
    Position pos = fromFen("7k/8/8/3pP3/1N2K3/8/8/8 w - d6");
    ASSERT_TRUE(pos.inCheck);
    MovePicker p;
    initPicker(pos, p, 4, 0, moveAt("e4", "e3"), moveAt("e4", "f3"), 0, 5);
    std::vector<Move> out = drain(p);
    ASSERT_GE(out.size(), 6u);
    EXPECT_EQ(out[0], moveAt("b4", "d5"));          // (15000 + 8 - 2) * 2
    EXPECT_EQ(out[1], moveAt("e4", "d5"));          // (15000 + 8 - 6) * 2
    EXPECT_EQ(out[2], moveAt("e5", "d6", EnPassant));  // 30000
    EXPECT_EQ(out[3], moveAt("e4", "e3"));          // 29000
    EXPECT_EQ(out[4], moveAt("e4", "f3"));          // 28000
    Position promo = fromFen("r3K3/3P4/8/8/8/8/8/7k w - -");
    initPicker(promo, p, 4, 0, 0, 0, 0, 5);
    out = drain(p);
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out[0], moveAt("d7", "d8", PromoQueen));
    EXPECT_EQ(out[1], moveAt("d7", "d8", PromoKnight));
}

TEST_F(Picker, CapturesOfOneVictimKeepGenerationOrder)
{
    Position pos = fromFen("4k3/8/8/8/7p/p7/1P1p2N1/2BQK3 w - -");
    MovePicker p;
    initPicker(pos, p, 3, 0, 0, 0, 0, 5);
    std::vector<Move> out = drain(p);
    std::vector<std::string> text;
    for (Move m : out)
        text.push_back(moveToText(m));
    EXPECT_EQ(text, (std::vector<std::string>{"b2a3", "g2h4", "c1d2", "d1d2", "e1d2"}));
}

// Every mode hands out each move of its stages exactly once.
TEST_F(Picker, EveryModeHandsOutItsStagesOnce)
{
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
        "4k3/1P4P1/8/3Q4/8/8/5p2/4K3 w - -",
    };
    for (const char* fen : fens) {
        Position pos = fromFen(fen);
        ScoredMove all[MaxMoves];
        int n = generateAll(pos, all);
        const Move hash = all[n / 2] & 0xffff, killer = all[n / 3] & 0xffff;
        for (bool quiescence : {false, true})
            for (int mode = 0; mode < PickerModes; ++mode) {
                if (mode == 4)
                    continue;  // evasions: in-check positions only
                MovePicker p;
                initPicker(pos, p, mode, hash, killer, 0, 0, 20);
                std::vector<Move> out = drain(p, quiescence);
                // The expected moves: the specials, then every stage's family without them.
                std::vector<Move> expected{hash};
                std::vector<Move> specials{hash};
                if (!quiescence && std::find(std::begin(stageTable[mode]), std::end(stageTable[mode]), 3) != std::end(stageTable[mode])) {
                    if (killer != hash)
                        expected.push_back(killer);
                    specials.push_back(killer);
                }
                // Moves the losing filter holds back reach the list only through a deferred stage.
                const bool deferredStage =
                    std::find(std::begin(stageTable[mode]), std::end(stageTable[mode]), 10) != std::end(stageTable[mode]);
                bool filter = false;
                for (int stage : stageTable[mode]) {
                    ScoredMove list[MaxMoves];
                    int count = 0;
                    bool served = !quiescence || stage == 7 || stage >= 10;
                    if (!served)
                        continue;
                    if (!quiescence && (stage == 2 || stage == 8 || stage == 9))
                        filter = true;
                    if (!quiescence && stage == 6)
                        filter = p.depth >= 12;
                    if (stage == 10)
                        filter = false;
                    switch (stage) {
                    case 2: case 13: count = generateCaptures(pos, list); break;
                    case 6: count = generateQuiets(pos, list); break;
                    case 8: case 12: count = generateQuietChecks(pos, list); break;
                    case 9: case 14: count = generateAdvancedPawnPushes(pos, list); break;
                    case 15: count = quiescence ? generateQueenChecks(pos, list) : 0; break;
                    }
                    for (int i = 0; i < count; ++i) {
                        Move m = list[i] & 0xffff;
                        bool held = filter && moveType(m) != EnPassant && seeLoses(pos, m);
                        if (std::find(specials.begin(), specials.end(), m) == specials.end() && (!held || deferredStage))
                            expected.push_back(m);
                    }
                }
                std::sort(out.begin(), out.end());
                std::sort(expected.begin(), expected.end());
                EXPECT_EQ(out, expected) << fen << " mode " << mode << (quiescence ? " quiescence" : "");
            }
    }
}

} // namespace
} // namespace velsun

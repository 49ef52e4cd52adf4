// Start-up evaluation tables, packed-data reader and evaluation terms.
#include <string>
#include <vector>

#include "eval/eval_tables.h"
#include "eval/evaluate.h"
#include "fixture.h"

namespace dvin {
namespace {

using test::sq;
using test::squares;

class EvalTablesTest : public test::EngineTest {};

TEST_F(EvalTablesTest, UnpackFormat)
{
    using Bytes = std::vector<std::uint8_t>;
    struct Case {
        const char* what;
        Bytes packed;
        std::size_t room;
        Bytes unpacked;
    } cases[] = {
        {"literals", {9, 1, 2, 3}, 16, {1, 2, 3}},
        {"escaped escape", {9, 9, 0}, 16, {9}},
        {"overlapping run", {9, 5, 6, 9, 5, 2}, 16, {5, 6, 5, 6, 5, 6, 5}},
        {"length 0", {9, 1, 9, 0x80, 0, 1, 2}, 16, {1, 2}},
        {"two-byte number", {9, 7, 9, 0x81, 0x00, 1}, 200, Bytes(129, 7)},
        {"stops at the end", {9, 4, 9, 50, 1}, 10, Bytes(10, 4)},
        {"distance beyond the start", {9, 4, 9, 3, 5, 8}, 10, {4}},
        {"cut number", {9, 4, 9, 0x81}, 10, {4}},
    };
    for (const Case& c : cases) {
        Bytes out(c.room + 4, 0xEE);
        std::size_t n = data_unpack(c.packed.data(), c.packed.size(), out.data(), c.room);
        EXPECT_EQ(Bytes(out.begin(), out.begin() + n), c.unpacked) << c.what;
        for (std::size_t i = c.room; i < out.size(); ++i)
            EXPECT_EQ(out[i], 0xEE) << c.what;
    }
}

TEST_F(EvalTablesTest, ZonesDistancesAndMobility)
{
    EXPECT_EQ(diag_mobility_a8h1[sq("a8")][0], 80);
    for (int s = 0; s < 64; ++s)
        EXPECT_EQ(diag_mobility_a8h1[sq("h8")][s], -60);
    EXPECT_EQ(king_zone_up2[sq("e1")], squares({"d1", "e1", "f1", "c2", "d2", "e2", "f2", "g2", "c3", "d3", "e3", "f3", "g3",
                                                 "c4", "d4", "e4", "f4", "g4"}));
    EXPECT_EQ(king_zone_up2[sq("a1")], squares({"a1", "b1", "a2", "b2", "c2", "a3", "b3", "c3", "a4", "b4", "c4"}));
    EXPECT_EQ(king_zone_up2[sq("a8")], squares({"a8", "b8", "c8", "a7", "b7"}));
    EXPECT_EQ(king_zone_down2[sq("e1")], squares({"c1", "d1", "e1", "f1", "g1", "d2", "e2", "f2"}));
    EXPECT_EQ(king_zone_down2[sq("e8")], squares({"d8", "e8", "f8", "c7", "d7", "e7", "f7", "g7", "c6", "d6", "e6", "f6",
                                                   "g6", "c5", "d5", "e5", "f5", "g5"}));
    EXPECT_EQ(king_front_down[sq("e8")], squares({"d7", "e7", "f7"}));
    for (int s = 0; s < 8; ++s)
        EXPECT_EQ(king_front_up[s], 0u);
    EXPECT_EQ(distance[sq("a1")][sq("h8")], 7);
    EXPECT_EQ(distance[sq("e4")][sq("e4")], 0);
    EXPECT_EQ(distance[sq("a1")][sq("b3")], 2);
    EXPECT_EQ(kingDangerPenalty[24], 1500);
    EXPECT_EQ(kingDangerPenalty[43], 6250);
}

class EvalTest : public test::EngineTest {
protected:
    PawnEntry pawns(const char* fen)
    {
        position_set(g_position, fen);
        PawnEntry e;
        eval_pawnStructure(g_position, e);
        return e;
    }
};

TEST_F(EvalTest, PawnTerms)
{
    // Three islands against one, otherwise the same terms (six passed pawns on rank 2).
    EXPECT_EQ(pawns("4k3/8/8/8/8/8/PP1PP1PP/4K3 w").score - pawns("4k3/8/8/8/8/8/PPPPPP2/4K3 w").score, -400);
    EXPECT_EQ(pawns("4k3/P7/8/8/8/8/8/4K3 w").score, 700 - 50);
    EXPECT_EQ(pawns("4k3/8/8/8/8/8/p7/4K3 w").score, -(700 - 50));
    EXPECT_EQ(pawns("4k3/8/8/8/8/P7/P7/4K3 w").score, 2 * -50 - 300 + 200);          // doubled: only the front one passes
    EXPECT_EQ(pawns("4k3/8/8/8/P7/8/8/4K3 w").score, 300 - 50);
    EXPECT_EQ(pawns("4k3/8/1p6/8/P7/8/8/4K3 w").score, 0);  // both isolated and backward, neither passed
    // d4 contested (d5 held by one pawn of each side), e4 passed, c6 isolated and backward
    EXPECT_EQ(pawns("4k3/8/2p5/8/3PP3/8/8/4K3 w").score,
              (-100 + 300) - (-50 - 250));
    EXPECT_EQ(pawns("4k3/8/8/8/8/8/8/4K3 w").openFiles, ~0ULL);
    EXPECT_EQ(pawns("4k3/8/8/8/8/8/3P4/4K3 w").openFiles, ~file_mask[sq("d2")]);
}

TEST_F(EvalTest, CentreTypes)
{
    struct Case {
        const char* fen;
        int type;
    } cases[] = {
        {"4k3/8/8/8/8/8/3P4/4K3 w", 0},
        {"4k3/4p3/8/8/8/8/3P4/4K3 w", 1},
        {"4k3/8/8/3p4/4P3/8/8/4K3 w", 3},
        {"4k3/8/8/3p4/3P4/8/8/4K3 w", 2},
        {"4k3/8/8/3pp3/3PP3/8/8/4K3 w", 3},
        {"4k3/8/8/4p3/3pP3/3P4/8/4K3 w", 5},
        {"4k3/3pp3/8/8/8/8/3PP3/4K3 w", 4},
        {"4k3/3p4/4p3/4P3/8/8/3P4/4K3 w", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pawns(c.fen).centreType, c.type) << c.fen;
}

TEST_F(EvalTest, KingTermByMaterial)
{
    // No bishops: moving the white king changes only the king term.
    auto diff = [&](const char* a, const char* b) {
        position_set(g_position, a);
        int ea = eval_evaluate(g_position);
        int phase = eval_phaseCount(g_position);
        position_set(g_position, b);
        return std::make_pair(ea - eval_evaluate(g_position), phase);
    };
    auto [d39, p39] = diff("4k3/8/8/8/8/1PPPPPPP/8/K1R1Q2R w", "4k3/8/8/8/8/1PPPPPPP/8/2R1QK1R w");
    EXPECT_EQ(p39, 39);
    EXPECT_EQ(d39, kingActivity[1][sq("a1")] - kingActivity[1][sq("f1")]);

    position_set(g_position, "4k3/8/8/8/8/PPPPPPPP/8/K1R1Q2R w");
    int safetyA = eval_kingSafety(g_position);
    position_set(g_position, "4k3/8/8/8/8/PPPPPPPP/8/2R1QK1R w");
    int safetyF = eval_kingSafety(g_position);
    auto [d40, p40] = diff("4k3/8/8/8/8/PPPPPPPP/8/K1R1Q2R w", "4k3/8/8/8/8/PPPPPPPP/8/2R1QK1R w");
    EXPECT_EQ(p40, 40);
    EXPECT_EQ(d40, safetyA - safetyF);
    EXPECT_NE(d40, d39);
}

TEST_F(EvalTest, KingDangerSaturates)
{
    position_set(g_position, "K6k/8/1q6/1q6/1q6/1q6/1q6/1q5q w");
    EXPECT_EQ(eval_kingSafety(g_position), kingDangerPenalty[14] - 6500);
    position_set(g_position, "K6k/8/1q6/1q6/1q6/1q6/1q6/7q w");
    EXPECT_EQ(eval_kingSafety(g_position), kingDangerPenalty[14] - kingDangerPenalty[42]);
}

// The position with ranks mirrored, colours and side to move swapped.
std::string flipped(const std::string& fen)
{
    std::string board = fen.substr(0, fen.find(' '));
    std::vector<std::string> ranks;
    std::size_t start = 0;
    for (;;) {
        std::size_t slash = board.find('/', start);
        ranks.push_back(board.substr(start, slash - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    std::string out;
    for (auto it = ranks.rbegin(); it != ranks.rend(); ++it) {
        for (char c : *it)
            out += std::isalpha(static_cast<unsigned char>(c)) ? char(std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c)) : c;
        if (it + 1 != ranks.rend())
            out += '/';
    }
    bool white = fen.find(" w") != std::string::npos;
    return out + (white ? " b" : " w");
}

TEST_F(EvalTest, MirroredPositionsEvaluateAlike)
{
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w",
        "r1bq1rk1/2p1bppp/p1np1n2/1p2p3/4P3/1BP2N1P/PP1P1PP1/RNBQR1K1 b",
        "2kr1bnr/pbpq4/2n1pp2/3p3p/3P1P1B/2N2N1Q/PPP3PP/2KR1B1R w",
        "r4k2/pb2bp1r/1p1qp2p/3pNp2/3P1P2/2N3P1/PPP1Q2P/2KRR3 w",
        "8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w",
        "4b3/p3kp2/6p1/3pP2p/2pP1P2/4K1P1/P3N2P/8 w",
        "8/5pk1/6p1/8/3B4/1P3P2/r5PP/3R2K1 b",
        "8/8/4k3/8/4N3/2B5/8/4K3 w",
        "3rr1k1/pp3pp1/1qn2np1/8/3p4/PP1R1P2/2P1NQPP/R1B3K1 b",
    };
    for (const char* fen : fens) {
        position_set(g_position, fen);
        int a = eval_evaluate(g_position);
        std::string mirror = flipped(fen);
        position_set(g_position, mirror.c_str());
        EXPECT_EQ(eval_evaluate(g_position), a) << fen << " / " << mirror;
    }
}

TEST_F(EvalTest, CachesHoldPawnlessPositions)
{
    eval_cache_clear();
    position_set(g_position, "4k3/8/8/8/8/8/8/R3K3 w");
    int first = eval_evaluate(g_position);
    PawnEntry& e = pawnTable[0];
    EXPECT_TRUE(e.filled);
    EXPECT_EQ(e.openFiles, ~0ULL);
    EXPECT_EQ(eval_evaluate(g_position), first);
}

} // namespace
} // namespace dvin

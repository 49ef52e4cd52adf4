#include <random>

#include "fixture.h"

namespace posket::test {
namespace {

class Tables : public PosketTest {};

u64 walk(int b, int df, int dr, u64 occ)
{
    u64 r = 0;
    for (int sgn = -1; sgn <= 1; sgn += 2) {
        int f = (b & 7) + sgn * df, k = (b >> 3) + sgn * dr;
        while (f >= 0 && f < 8 && k >= 0 && k < 8) {
            r |= 1ULL << (k * 8 + f);
            if (occ >> (k * 8 + f) & 1) break;
            f += sgn * df;
            k += sgn * dr;
        }
    }
    return r;
}

TEST_F(Tables, RookOnA1StopsAtTheFirstBlockers)
{
    const u64 occ = bits({"a1", "a4", "d1"});
    EXPECT_EQ(rookAttacksBB(occ, sq("a1") ^ 56), bits({"a2", "a3", "a4", "b1", "c1", "d1"}));
}

TEST_F(Tables, SlidingLookupsEqualARayWalkAndIgnoreOwnAndEndSquares)
{
    std::mt19937_64 rng(7);
    for (int n = 0; n < 3000; ++n) {
        const u64 occ = rng() & rng();
        const int b = static_cast<int>(rng() % 64);
        const u64 rank = walk(b, 1, 0, occ), file = walk(b, 0, 1, occ);
        const u64 d1 = walk(b, 1, 1, occ), d2 = walk(b, 1, -1, occ);
        ASSERT_EQ(rankAttacks(occ, b), rank) << b;
        ASSERT_EQ(fileAttacks(occ, b), file) << b;
        ASSERT_EQ(diagA1H8Attacks(occ, b), d1) << b;
        ASSERT_EQ(diagA8H1Attacks(occ, b), d2) << b;
        const u64 edges = 0xFF000000000000FFULL | 0x8181818181818181ULL;
        const u64 other = occ ^ edges ^ (1ULL << b);
        ASSERT_EQ(queenAttacksBB(other, b), walk(b, 1, 0, other) | walk(b, 0, 1, other) | walk(b, 1, 1, other) |
                                                walk(b, 1, -1, other));
        ASSERT_EQ(queenAttacksBB(occ ^ (1ULL << b), b), rank | file | d1 | d2);
    }
}

TEST_F(Tables, ShortDiagonalsAtTheCorners)
{
    const int a8 = sq("a8") ^ 56, a7 = sq("a7") ^ 56;
    EXPECT_EQ(DIAGA1H8MASK[a8], 0u);
    EXPECT_EQ(DIAGA1H8MAGIC[a8], 0u);
    EXPECT_EQ(diagA1H8Attacks(~0ULL, a8), 0u);
    EXPECT_EQ(diagA1H8Attacks(0, a7), bits({"b8"}));
    EXPECT_EQ(diagA1H8Attacks(~0ULL, a7), bits({"b8"}));
}

TEST_F(Tables, BitScansAndCount)
{
    EXPECT_EQ(lsb(0), 63);
    EXPECT_EQ(msb(0), 0);
    u64 a1 = bits({"a1"});
    EXPECT_EQ(pop_lsb(a1), 56);
    EXPECT_EQ(a1, 0u);
    std::mt19937_64 rng(3);
    for (int n = 0; n < 2000; ++n) {
        const u64 x = rng() >> (rng() % 64);
        if (!x) continue;
        ASSERT_EQ(lsb(x), __builtin_ctzll(x));
        ASSERT_EQ(msb(x), 63 - __builtin_clzll(x));
        ASSERT_EQ(popCount(x), __builtin_popcountll(x));
    }
    EXPECT_FALSE(gUseHwPopCnt);
}

TEST_F(Tables, StepTablesAndSpans)
{
    EXPECT_EQ(gKnightMovesTable[sq("a1")], bits({"b3", "c2"}));
    EXPECT_EQ(gKingMovesTable[sq("h8")], bits({"g8", "g7", "h7"}));
    EXPECT_EQ(gWhiteFrontSpan[sq("e5")], bits({"d4", "e4", "f4", "d3", "e3", "f3", "d2", "e2", "f2", "d1", "e1", "f1"}));
    EXPECT_EQ(gBlackFrontSpan[sq("a6")], bits({"a7", "b7", "a8", "b8"}));
    EXPECT_EQ(teleStop(WHITE, sq("e6")), bits({"e7", "e8"}));
    EXPECT_EQ(teleStop(BLACK, sq("e1")), 0u);
    EXPECT_EQ(ColorOfSquare(sq("a1")), 0xAA55AA55AA55AA55ULL);
    EXPECT_EQ(genRightBoardSquare(sq("f1")), (1ULL << 62) | (1ULL << 63));
    EXPECT_EQ(genLeftBoardSquare(sq("b8")), 1ULL);
}

TEST_F(Tables, AttackTestsBitboardAndMailboxAgree)
{
    struct Case {
        const char* fen;
        const char* square;
        int by;
        bool attacked;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/3P4/8/4K3 w - - 0 1", "e4", WHITE, true},
        {"4k3/8/8/8/8/4P3/8/4K3 w - - 0 1", "e4", WHITE, false},
        {"4k3/8/8/5p2/8/8/8/4K3 w - - 0 1", "e4", BLACK, true},
        {"4k3/8/8/3p4/8/8/8/4K3 w - - 0 1", "e4", BLACK, true},
        {"4k3/8/8/8/8/8/4p3/4K3 w - - 0 1", "e4", BLACK, false},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a8", WHITE, true},
        {"4k3/8/8/8/P7/8/8/R3K3 w - - 0 1", "a8", WHITE, false},
        {"4k3/8/8/8/8/8/6B1/4K3 w - - 0 1", "a8", WHITE, true},
        {"4k3/8/8/8/8/5N2/8/4K3 w - - 0 1", "e5", WHITE, true},
    };
    for (const Case& c : cases) {
        init_board(c.fen);
        EXPECT_EQ(attackBB(sq(c.square), c.by), c.attacked) << c.fen;
        EXPECT_EQ(attack_end(sq(c.square), c.by), c.attacked) << c.fen;
    }
}

TEST_F(Tables, CheckersLowerBitFirst)
{
    init_board("4k3/8/3N4/8/8/8/8/4QK2 b - - 0 1");
    get_checker(BLACK);
    EXPECT_EQ(gchecker1, sq("e1")); // bit 4 before d6's bit 43
    EXPECT_EQ(gchecker2, sq("d6"));
    EXPECT_TRUE(get_king_attackers(sq("e8"), WHITE));
    EXPECT_EQ(gchecker1, sq("d6")); // the mailbox scan meets the knight before the queen
    EXPECT_EQ(gchecker2, sq("e1"));
    init_board(START_FEN);
    get_checker(WHITE);
    EXPECT_EQ(gchecker1, -1);
    EXPECT_EQ(gchecker2, -1);
    EXPECT_FALSE(in_check(WHITE));
    EXPECT_FALSE(in_check_old(WHITE));
}

TEST_F(Tables, AttackersOfASquareAndXRays)
{
    init_board("4k3/8/8/3p4/4P3/5N2/8/R3K2R w - - 0 1");
    EXPECT_EQ(AttacksTo(sq("e5")), bits({"f3"}));
    EXPECT_EQ(AttacksTo(sq("d5")), bits({"e4"}));
    const u64 occ = bits({"a1", "a3", "a6"});
    EXPECT_EQ(xrayRookAttacks(occ, bits({"a3"}), sq("a1") ^ 56), bits({"a4", "a5", "a6"}));
    EXPECT_EQ(Rooks(WHITE), bits({"a1", "h1"}));
    EXPECT_EQ(pawnAttacks(sq("a2"), WHITE), bits({"b3"}));
    EXPECT_EQ(pawnAttacks(sq("h7"), BLACK), bits({"g6"}));
}

} // namespace
} // namespace posket::test

// Leaper, ray, between and span tables, the magic lookups and the keys.
#include <random>

#include "fixture.h"
#include "io/io.h"

namespace sabeline {
namespace {

using test::square;

Bitboard squares(std::initializer_list<const char*> names)
{
    Bitboard b = 0;
    for (const char* n : names)
        b |= bit(square(n));
    return b;
}

class TablesTest : public test::EngineTest {};

TEST_F(TablesTest, LeaperRayAndBetweenSets)
{
    struct Case {
        const char* what;
        Bitboard got;
        Bitboard want;
    } cases[] = {
        {"knight a1", KNIGHT_ATTACKS[square("a1")], squares({"b3", "c2"})},
        {"knight e4", KNIGHT_ATTACKS[square("e4")], squares({"d2", "f2", "c3", "g3", "c5", "g5", "d6", "f6"})},
        {"king a1", KING_ATTACKS[square("a1")], squares({"b1", "a2", "b2"})},
        {"king h8", KING_ATTACKS[square("h8")], squares({"g8", "g7", "h7"})},
        {"rook a1 start", rook_attacks(square("a1"), board.occupied), squares({"a2", "b1"})},
        {"bishop c1 start", bishop_attacks(square("c1"), board.occupied), squares({"b2", "d2"})},
        {"queen d1 start", queen_attacks(square("d1"), board.occupied), squares({"c1", "e1", "c2", "d2", "e2"})},
        {"between a1 h8", BETWEEN[square("a1")][square("h8")], squares({"b2", "c3", "d4", "e5", "f6", "g7"})},
        {"between h1 a8", BETWEEN[square("h1")][square("a8")], squares({"g2", "f3", "e4", "d5", "c6", "b7"})},
        {"between a1 a4", BETWEEN[square("a1")][square("a4")], squares({"a2", "a3"})},
        {"between a1 b3", BETWEEN[square("a1")][square("b3")], 0},
        {"between a1 b2", BETWEEN[square("a1")][square("b2")], 0},
        {"north span e6", NORTH_SPAN[square("e6")], squares({"e7", "e8"})},
        {"south span b3", SOUTH_SPAN[square("b3")], squares({"b2", "b1"})},
        {"rook rays a1 count", static_cast<Bitboard>(popcount(RAYS_ROOK[0])), 14},
        {"bishop rays d4 count", static_cast<Bitboard>(popcount(RAYS_BISHOP[square("d4")])), 13},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
}

TEST_F(TablesTest, MagicLayoutHasTheFixedBitCountsAndSizes)
{
    EXPECT_EQ(ROOK_BITS[square("a1")], 12);
    EXPECT_EQ(ROOK_BITS[square("d1")], 11);
    EXPECT_EQ(ROOK_BITS[square("d4")], 10);
    EXPECT_EQ(BISHOP_BITS[square("a1")], 6);
    EXPECT_EQ(BISHOP_BITS[square("c3")], 7);
    EXPECT_EQ(BISHOP_BITS[square("f6")], 7);
    EXPECT_EQ(BISHOP_BITS[square("e5")], 9);
    EXPECT_EQ(BISHOP_BITS[square("b2")], 5);
    EXPECT_EQ(ROOK_OFFSET[1], 4096);
    EXPECT_EQ(ROOK_OFFSET[2], 6144);
    EXPECT_EQ(ROOK_OFFSET[63] + (1 << ROOK_BITS[63]), ROOK_TABLE_SIZE);
    EXPECT_EQ(BISHOP_OFFSET[63] + (1 << BISHOP_BITS[63]), BISHOP_TABLE_SIZE);
}

TEST_F(TablesTest, MagicLookupsEqualRayWalks)
{
    std::mt19937_64 random(12345);
    for (int sq = 0; sq < 64; ++sq) {
        for (int i = 0; i < 200; ++i) {
            Bitboard occupancy = random() & random();
            ASSERT_EQ(rook_attacks(sq, occupancy), rook_walk(sq, occupancy)) << sq;
            ASSERT_EQ(bishop_attacks(sq, occupancy), bishop_walk(sq, occupancy)) << sq;
        }
    }
}

TEST_F(TablesTest, FillingTheMagicTablesPrintsNothing)
{
    std::string out;
    output_capture = &out;
    init_attack_tables();
    output_capture = nullptr;
    EXPECT_EQ(out, "");
}

TEST_F(TablesTest, KeysAreDrawnInTheirOrder)
{
    EXPECT_EQ(SIDE_KEY, 0x6FAC86B3E19955CDULL);
    // Each key is four 16-bit draws, the first in the top bits.
    draw_state = 1;
    std::uint64_t d1 = next_draw(), d2 = next_draw(), d3 = next_draw(), d4 = next_draw();
    EXPECT_EQ(SIDE_KEY, (d1 << 48) | (d2 << 32) | (d3 << 16) | d4);
    std::uint64_t e1 = next_draw(), e2 = next_draw(), e3 = next_draw(), e4 = next_draw();
    EXPECT_EQ(PIECE_KEYS[0][0], (e1 << 48) | (e2 << 32) | (e3 << 16) | e4);
    EXPECT_EQ(plies[0].key, 0x2C1717C8B76668CFULL);
    EXPECT_EQ(plies[0].pawn_key, 0x5C7BA93D147F5705ULL);
    test::play({"e2e4"});
    EXPECT_EQ(current_record().key, 0x7A7A85A558D88A07ULL);
}

} // namespace
} // namespace sabeline

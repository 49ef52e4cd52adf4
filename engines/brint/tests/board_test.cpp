// Board record, keys, bit helpers, attack tables and square masks.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "board/bitboard.h"
#include "board/board.h"
#include "board/keys.h"
#include "board/tables.h"
#include "board/text.h"
#include "hash/full_keys.h"
#include "test_support.h"

namespace brint {
namespace {

using test::sq;

Bitboard squares(std::initializer_list<const char*> names)
{
    Bitboard set = 0;
    for (const char* name : names)
        set |= Bitboard{1} << sq(name);
    return set;
}

class BoardTest : public ::testing::Test {
protected:
    void SetUp() override { test::ensure_tables(); }
    Board& board() { return *board_; }
    std::unique_ptr<Board> board_ = std::make_unique<Board>();
};

TEST_F(BoardTest, StartPosition)
{
    set_start_position(board());
    std::uint64_t key = 0;
    for (int s = 0; s < 64; ++s)
        if (board().square[s] != EMPTY)
            key ^= PieceKey[s][board().square[s]];
    for (std::uint64_t castle : CastleKey)
        key ^= castle;
    EXPECT_EQ(board().hash_key, key);
    for (int colour : {BLACK, WHITE}) {
        EXPECT_EQ(board().pawn_count[colour], 8);
        EXPECT_EQ(board().minor_count[colour], 4);
        EXPECT_EQ(board().major_count[colour], 3); // two rooks and the queen
        EXPECT_EQ(board().piece_count[colour], 7);
    }
    EXPECT_EQ(board().mat_balance, 0);
    EXPECT_EQ(board().king_square[WHITE], 4);
    EXPECT_EQ(board().king_square[BLACK], 60);
    EXPECT_EQ(board().move_number, 0);
    EXPECT_EQ(board().castle, 15u);
    EXPECT_EQ(board().stack_pos, 0);
    EXPECT_EQ(board().rot0_p, board().all_pawns);
    EXPECT_EQ(board().pawn_key, full_pawn_key(board()));

    const std::uint64_t white_key = board().hash_key;
    board().turn = BLACK;
    rebuild_board(board());
    EXPECT_EQ(board().hash_key, ~white_key);
}

TEST_F(BoardTest, KeyTablesHaveTheirZeroEntriesAndDistinctValues)
{
    std::set<std::uint64_t> values;
    int nonzero = 0;
    for (int s = 0; s < 64; ++s) {
        for (int code = 0; code < 14; ++code) {
            const bool zero = code < 2 || ((code == BPAWN || code == WPAWN) && (s < 8 || s >= 56));
            EXPECT_EQ(PieceKey[s][code] == 0, zero) << s << " " << code;
            if (!zero) {
                values.insert(PieceKey[s][code]);
                ++nonzero;
            }
        }
    }
    for (std::uint64_t v : EpKey)
        values.insert(v), ++nonzero;
    for (std::uint64_t v : CastleKey)
        values.insert(v), ++nonzero;
    EXPECT_EQ(nonzero, 756);
    EXPECT_EQ(values.size(), 756u);
    EXPECT_EQ(values.count(0), 0u);
}

TEST_F(BoardTest, BitHelpers)
{
    EXPECT_EQ(lowest_bit(0), 0);
    EXPECT_EQ(lowest_bit(Bitboard{1} << 63), 63);
    EXPECT_EQ(highest_bit(1), 0);
    EXPECT_EQ(square_set(3, 0, 9, 63), (Bitboard{1} | Bitboard{1} << 9 | Bitboard{1} << 63));
    std::mt19937_64 random(7);
    for (int i = 0; i < 2000; ++i) {
        const Bitboard x = random() & random();
        if (x != 0) {
            EXPECT_EQ(lowest_bit(x), __builtin_ctzll(x));
            EXPECT_EQ(highest_bit(x), 63 - __builtin_clzll(x));
        }
        EXPECT_EQ(population_count(x), __builtin_popcountll(x));
        EXPECT_EQ(bit_reverse(bit_reverse(x)), x);
    }
    EXPECT_EQ(bit_reverse(1), Bitboard{1} << 63);
    EXPECT_EQ(ray(sq("e4"), 8), squares({"e5", "e6", "e7", "e8"}));
    EXPECT_EQ(ray(sq("e4"), 3), 0u);
    EXPECT_EQ(between(sq("a1"), 9, sq("d4")), squares({"b2", "c3"}));
    EXPECT_EQ(between(sq("h8"), -8, sq("h5")), squares({"h7", "h6"}));
    EXPECT_EQ(between(sq("e1"), -1, sq("d1")), 0u);
    // A rook on a1 with a blocker on a4: the fill stops on it.
    EXPECT_EQ(orthogonal_fill(squares({"a4"}), squares({"a1"})),
              squares({"a1", "a2", "a3", "a4"}) | rank_mask[0]);
    EXPECT_EQ(diagonal_fill(squares({"c3"}), squares({"a1"})), squares({"a1", "b2", "c3"}));
}

TEST_F(BoardTest, SlidingTables)
{
    EXPECT_EQ(rank_attacks[sq("a1")][0], squares({"b1", "c1", "d1", "e1", "f1", "g1", "h1"}));
    EXPECT_EQ(rank_attacks[sq("d1")][(1 << 1) | (1 << 4)], squares({"c1", "e1", "f1"}));
    Board& b = board();
    ASSERT_EQ(set_board_from_fen(b, "4k3/8/6p1/3p4/4B3/8/8/4K3 w - - 0 1", nullptr), PARSE_OK);
    EXPECT_EQ(bishop_attacks(b, sq("e4")), squares({"h1", "g2", "f3", "d3", "c2", "b1", "f5", "g6", "d5"}));
}

// A plain walk along the rays, stopping on the first occupied square.
Bitboard walk_attacks(int from, Bitboard occupied, std::initializer_list<int> steps)
{
    Bitboard set = 0;
    for (int step : steps) {
        int s = from;
        for (;;) {
            const int file = s & 7;
            const int next = s + step;
            if (next < 0 || next > 63)
                break;
            const int next_file = next & 7;
            if (next_file - file > 1 || file - next_file > 1)
                break;
            s = next;
            set |= Bitboard{1} << s;
            if (occupied & (Bitboard{1} << s))
                break;
        }
    }
    return set;
}

TEST_F(BoardTest, RotatedLookupsEqualRayWalks)
{
    std::mt19937_64 random(11);
    Board& b = board();
    for (int round = 0; round < 300; ++round) {
        const Bitboard occupied = random() & random();
        for (int& piece : b.square)
            piece = EMPTY;
        for (int s = 0; s < 64; ++s)
            if (occupied & (Bitboard{1} << s))
                b.square[s] = WKNIGHT;
        b.turn = WHITE;
        b.ep_square = 0;
        b.castle = 0;
        rebuild_board(b);
        for (int s = 0; s < 64; ++s) {
            ASSERT_EQ(rook_attacks(b, s), walk_attacks(s, occupied, {1, -1, 8, -8})) << s;
            ASSERT_EQ(bishop_attacks(b, s), walk_attacks(s, occupied, {7, -7, 9, -9})) << s;
        }
    }
}

TEST_F(BoardTest, MobilitySumsOverAttackSets)
{
    // Weight sums of the empty-board attack sets, from the weight rows.
    EXPECT_EQ(rank_mob[WHITE][sq("a1")][0], 7 + 8 + 9 + 9 + 8 + 7 + 4);
    EXPECT_EQ(rank_mob[BLACK][sq("a1")][0], 8 + 10 + 13 + 14 + 14 + 13 + 10);
    EXPECT_EQ(file_mob[WHITE][sq("a1")][0], 4 + 4 + 4 + 6 + 8 + 10 + 10);
    EXPECT_EQ(a1h8_mob[WHITE][sq("a1")][0], 10 + 11 + 13 + 15 + 14 + 12 + 10);
    EXPECT_EQ(h1a8_mob[WHITE][sq("h1")][0], 10 + 11 + 13 + 15 + 14 + 12 + 10);
    // The rank table with d1's neighbours c1 and f1 occupied: c1, e1, f1.
    EXPECT_EQ(rank_mob[WHITE][sq("d1")][(1 << 1) | (1 << 4)], 8 + 9 + 8);
}

TEST_F(BoardTest, DirectionsAndSquareMasks)
{
    EXPECT_EQ(direction[sq("a1")][sq("h8")], 9);
    EXPECT_EQ(direction[sq("h1")][sq("a8")], 7);
    EXPECT_EQ(direction[sq("a1")][sq("b3")], 0);
    EXPECT_EQ(direction[sq("e4")][sq("e1")], -8);
    EXPECT_EQ(direction[sq("e4")][sq("e4")], 0);
    const SquareMasks& e4 = square_masks[sq("e4")];
    EXPECT_EQ(e4.white_passed, squares({"d5", "e5", "f5", "d6", "e6", "f6", "d7", "e7", "f7", "d8", "e8", "f8"}));
    EXPECT_EQ(e4.black_passed, squares({"d1", "e1", "f1", "d2", "e2", "f2", "d3", "e3", "f3"}));
    Bitboard box = 0;
    for (const char* f : {"c", "d", "e", "f", "g"})
        for (const char* r : {"2", "3", "4", "5", "6"})
            box |= Bitboard{1} << sq((std::string(f) + r).c_str());
    EXPECT_EQ(e4.box5, box);
    EXPECT_EQ(e4.king_zone, squares({"d3", "e3", "f3", "d4", "f4", "d5", "e5", "f5"}));
    EXPECT_EQ(square_masks[sq("a1")].king_zone, squares({"b1", "c1", "a2", "b2", "c2", "a3", "b3", "c3"}));
    EXPECT_EQ(square_masks[sq("e2")].white_pawn_square, square_masks[sq("e3")].white_pawn_square);
    EXPECT_EQ(square_masks[sq("e2")].white_pawn_square, ~(rank_mask[0] | rank_mask[1]));
    EXPECT_EQ(square_masks[sq("h8")].black_pawn_square, ~Bitboard{0});
    EXPECT_EQ(e4.king_ring, king_attacks[sq("e4")]);
    EXPECT_EQ(e4.beside, squares({"d4", "f4"}));
    EXPECT_EQ(square_masks[sq("a4")].beside, squares({"b4"}));
    EXPECT_EQ(e4.white_pawn_attacks, squares({"d5", "f5"}));
    EXPECT_EQ(square_masks[sq("a4")].black_pawn_attacks, squares({"b3"}));
    EXPECT_EQ(e4.white_pawn_front, squares({"d5", "e5", "f5", "d6", "e6", "f6"}));
    EXPECT_EQ(e4.adjacent_files, file_mask[3] | file_mask[5]);
    EXPECT_EQ(knight_attacks[sq("a1")], squares({"b3", "c2"}));
    EXPECT_EQ(file_span[0x81], 7);
    EXPECT_EQ(file_span[0x04], 0);
    EXPECT_EQ(file_span[0x0A], 2);
    EXPECT_EQ(byte_highest_bit[0], 8);
    EXPECT_EQ(byte_lowest_bit[0], 0);
}

} // namespace
} // namespace brint

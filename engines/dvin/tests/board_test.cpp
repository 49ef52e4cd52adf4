// Fixed tables, hash keys, set-up from FEN, make and unmake.
#include <cstring>
#include <vector>

#include "fixture.h"
#include "moves/movegen.h"

namespace dvin {
namespace {

using test::sq;
using test::squares;

class TablesTest : public test::EngineTest {};

TEST_F(TablesTest, KeysComeFromTheSeededGenerator)
{
    EXPECT_EQ(zobrist_piece[1][0], 0x4890d6a4039b11bfULL);
    EXPECT_EQ(zobrist_side, 0x557723689550b69bULL);
    for (int s = 0; s < 64; ++s)
        EXPECT_EQ(zobrist_piece[0][s], 0u);
}

TEST_F(TablesTest, CastlingMovesDirectionsAndShifts)
{
    EXPECT_EQ(castle_moves[0], 396988u);
    EXPECT_EQ(castle_moves[1], 397244u);
    EXPECT_EQ(castle_moves[2], 786564u);
    EXPECT_EQ(castle_moves[3], 786820u);
    EXPECT_EQ(direction[sq("a1")][sq("h8")], -7);
    EXPECT_EQ(direction[sq("h8")][sq("a1")], 7);
    EXPECT_EQ(direction[sq("a1")][sq("b3")], 0);
    EXPECT_EQ(direction[sq("e4")][sq("e4")], 0);
    EXPECT_EQ(direction[sq("a8")][sq("h1")], 9);
    EXPECT_EQ(direction[sq("e4")][sq("e8")], -8);
    EXPECT_EQ(shift_rl45[sq("a8")], 29);
    EXPECT_EQ(shift_rr45[sq("a1")], 29);
    EXPECT_EQ(shift_rl45[sq("h8")], 0);
    EXPECT_EQ(shift_rr45[sq("h1")], 0);
    for (int s = 0; s < 8; ++s)
        EXPECT_EQ(pawn_attacks[1][s], 0u);
    for (int s = 56; s < 64; ++s)
        EXPECT_EQ(pawn_attacks[0][s], 0u);
}

// A position holding only the given occupied squares (no men, just occupancy).
Position occupancy(std::initializer_list<const char*> squares)
{
    Position p{};
    for (const char* name : squares) {
        int s = sq(name);
        p.w_occupied |= set_mask[s];
        p.occupied_rl90 |= set_mask_rl90[s];
        p.occupied_rl45 |= set_mask_rl45[s];
        p.occupied_rr45 |= set_mask_rr45[s];
    }
    return p;
}

TEST_F(TablesTest, SlidingLookupsThroughTheRotatedLayouts)
{
    Position p = occupancy({"a1", "a8", "h1"});
    EXPECT_EQ(rook_attacks(p, sq("a1")), (file_mask[sq("a1")] | rank_mask[sq("a1")]) & ~set_mask[sq("a1")]);

    Position q = occupancy({"h8", "d4", "a8", "h1"});
    EXPECT_EQ(a8h1_attacks(q, sq("h8")), 0u);
    EXPECT_EQ(a1h8_attacks(q, sq("h8")), squares({"g7", "f6", "e5", "d4"}));
    for (int state = 0; state < 64; ++state)
        EXPECT_TRUE(diag_a8h1_attacks[sq("g8")][state] & set_mask[sq("h7")]);

    Position r = occupancy({"d4", "d7", "b4", "g1", "a7"});
    EXPECT_EQ(rook_attacks(r, sq("d4")), squares({"d5", "d6", "d7", "d3", "d2", "d1", "c4", "b4", "e4", "f4", "g4", "h4"}));
    EXPECT_EQ(bishop_attacks(r, sq("d4")), squares({"c5", "b6", "a7", "e5", "f6", "g7", "h8", "c3", "b2", "a1", "e3", "f2", "g1"}));
}

TEST_F(TablesTest, KnightKingAndRays)
{
    EXPECT_EQ(knight_attacks[sq("a8")], squares({"b6", "c7"}));
    EXPECT_EQ(king_attacks[sq("h1")], squares({"g1", "g2", "h2"}));
    EXPECT_EQ(ray[ray_index(-9)][sq("c3")], squares({"b4", "a5"}));
    EXPECT_EQ(ray[ray_index(1)][sq("g5")], squares({"h5"}));
    EXPECT_EQ(ray[ray_index(1)][sq("h5")], 0u);
}

// Everything that make and unmake must restore.
struct Snapshot {
    std::vector<unsigned char> head;
    std::vector<PositionState> records;
    std::vector<u64> keys;
    explicit Snapshot(const Position& p)
        : head(reinterpret_cast<const unsigned char*>(&p), reinterpret_cast<const unsigned char*>(&p.state)),
          records(p.state, p.state + p.ply + 1), keys(p.key_history, p.key_history + p.key_history_count)
    {
    }
    bool operator==(const Snapshot& o) const
    {
        return head == o.head && keys == o.keys && records.size() == o.records.size() &&
               std::memcmp(records.data(), o.records.data(), records.size() * sizeof(PositionState)) == 0;
    }
};

class PositionTest : public test::EngineTest {};

TEST_F(PositionTest, StartPosition)
{
    const Position& p = g_position;
    EXPECT_EQ(p.material, 0);
    EXPECT_EQ(popcount(p.w_pawn | p.b_pawn), 16);
    EXPECT_EQ(p.w_signature, 31);
    EXPECT_EQ(p.b_signature, 31);
    EXPECT_EQ(p.state[0].in_check, 0);
    EXPECT_EQ(p.state[0].flags, 240);
    EXPECT_EQ(p.state[0].hash_key, position_computeKey(p));
    EXPECT_EQ(p.key_history_count, 1);
}

TEST_F(PositionTest, FlagsFromTheFenFields)
{
    struct Case {
        const char* fen;
        int flags;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", 0},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", 240},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Kq -", 0x60},
        {"4k3/8/8/4p3/8/8/8/4K3 w - e6", 8 + 4},
        {"4k3/8/8/4p3/8/8/8/4K3 w - e3", 8 + 4},
        {"4k3/8/8/4p3/8/8/8/4K3 w - -", 0},
        {"4k3/8/8/8/8/8/8/4K3 w - e6", 0},         // no pawn that made the step
        {"4k3/8/8/8/8/8/8/R3K3 w KQkq -", 0x10},   // rights need king and rook in place
        {"k/8/8/8/8/8/8/7K w", 0},                  // short rank filled with empty squares
    };
    for (const Case& c : cases) {
        position_set(g_position, c.fen);
        EXPECT_EQ(g_position.state[0].flags, c.flags) << c.fen;
        EXPECT_EQ(g_position.state[0].hash_key, position_computeKey(g_position)) << c.fen;
    }
    position_set(g_position, "k/8/8/8/8/8/8/7K w");
    EXPECT_EQ(g_position.board[0], BK);
    EXPECT_EQ(g_position.board[63], WK);
    position_set(g_position, "4k3/8/8/8/8/8/8/4K3");
    EXPECT_EQ(g_position.side_to_move, 1);
    position_set(g_position, "4k3/8/8/8/8/8/8/4K3 moves b1c3");
    EXPECT_EQ(g_position.side_to_move, 1);
    position_set(g_position, "4k3/8/8/8/8/8/8/4K3  b");
    EXPECT_EQ(g_position.side_to_move, 0);
    position_set(g_position, "4k3/8/8/8/8/8/8/4K2r w");
    EXPECT_EQ(g_position.state[0].in_check, 1);
}

TEST_F(PositionTest, MakeAndUnmake)
{
    struct Case {
        const char* fen;
        const char* move;
        int flags_after;
        int material_change;  // -1000000: not checked
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1g1", 0xC0, 50},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1c1", 0xC0, 50},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8g8", 0x30, -50},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "a1a8", 0xA0, -1000000},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", 0, -1000000},
        {"8/4P3/8/8/8/8/k7/4K3 w - -", "e7e8n", 0, -1000000},
        {"4k3/8/8/8/8/8/6b1/R3K2R b KQ -", "g2h1", 0x10, -1000000},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", 0xF0 | 0x08 | 4, -1000000},
        {"4k3/8/8/8/4Pp2/8/8/4K3 b - e3", "f4e3", 0, -1000000},
        {"4k3/8/8/8/8/8/1p6/4K3 b - -", "b2b1q", 0, -1000000},
    };
    for (const Case& c : cases) {
        position_set(g_position, c.fen);
        Position& p = g_position;
        Snapshot before(p);
        int material = p.material;
        Move m = move_fromText(c.move, p);
        makeMove(p, m);
        EXPECT_EQ(p.state[p.ply].flags, c.flags_after) << c.move;
        if (c.material_change != -1000000) {
            EXPECT_EQ(p.material - material, c.material_change) << c.move;
        }
        EXPECT_EQ(p.state[p.ply].hash_key, position_computeKey(p)) << c.move;
        EXPECT_EQ(p.state[p.ply].pawn_key, position_computePawnKey(p)) << c.move;
        EXPECT_EQ(p.key_history_count, p.ply + 1) << c.move;
        int sum = 0;
        for (int s = 0; s < 64; ++s)
            sum += psq_table[p.board[s]][s];
        EXPECT_EQ(p.material, sum) << c.move;
        EXPECT_EQ(p.w_signature, position_signature(p, 1)) << c.move;
        EXPECT_EQ(p.b_signature, position_signature(p, 0)) << c.move;
        EXPECT_EQ(p.w_occupied | p.b_occupied, [&] {
            u64 b = 0;
            for (int s = 0; s < 64; ++s)
                if (p.board[s]) b |= set_mask[s];
            return b;
        }()) << c.move;
        Position_unmakeMove(p, m);
        EXPECT_TRUE(Snapshot(p) == before) << c.move;
    }
}

TEST_F(PositionTest, SpecialMovesPutTheMenRight)
{
    position_set(g_position, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
    makeMove(g_position, move_fromText("e1g1", g_position));
    EXPECT_EQ(g_position.board[sq("f1")], WR);
    EXPECT_EQ(g_position.board[sq("g1")], WK);
    EXPECT_EQ(g_position.board[sq("h1")], 0);

    position_set(g_position, "4k3/8/8/3pP3/8/8/8/4K3 w - d6");
    Move ep = move_fromText("e5d6", g_position);
    EXPECT_EQ(move_captured(ep), BP);
    makeMove(g_position, ep);
    EXPECT_EQ(g_position.board[sq("d6")], WP);
    EXPECT_EQ(g_position.board[sq("d5")], 0);
    EXPECT_EQ(g_position.b_pawn, 0u);
    Position_unmakeMove(g_position, ep);
    EXPECT_EQ(g_position.board[sq("d5")], BP);
    EXPECT_EQ(g_position.board[sq("d6")], 0);

    position_set(g_position, "8/4P3/8/8/8/8/k7/4K3 w - -");
    makeMove(g_position, move_fromText("e7e8n", g_position));
    EXPECT_EQ(g_position.w_pawn, 0u);
    EXPECT_EQ(g_position.w_knight, set_mask[sq("e8")]);
    EXPECT_EQ(g_position.w_signature, 2);
    EXPECT_EQ(g_position.piece_count[count_index(WN)], 1);
}

TEST_F(PositionTest, LongGamesAreRebasedAtTheLastPawnMove)
{
    // Knights shuffle: 1000 plies without pawn moves would overrun the records.
    const char* cycle[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int i = 0; i < 950; ++i) {
        makeMove(g_position, move_fromText(cycle[i % 4], g_position));
        position_rebase(g_position);
        ASSERT_LT(g_position.ply, STATE_RECORDS - 100);
    }
    EXPECT_EQ(g_position.key_history_count, g_position.ply + 1);
    EXPECT_EQ(g_position.state[g_position.ply].hash_key, position_computeKey(g_position));
    EXPECT_EQ(g_position.key_history[g_position.ply], g_position.state[g_position.ply].hash_key);
}

} // namespace
} // namespace dvin

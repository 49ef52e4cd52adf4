#include "board/movegen.h"

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/make_move.h"
#include "board/tables.h"

namespace brint {

namespace {

Bitboard bit(int sq) { return Bitboard{1} << sq; }

// Adds one move per target square.
int add_targets(const Board& b, Move* list, int count, int from, Bitboard targets)
{
    const int piece = b.square[from];
    while (targets) {
        const int to = pop_lowest(targets);
        list[count++] = make_move_word(from, to, piece, 0, b.square[to]);
    }
    return count;
}

// Pawn moves from `to - offset` to each target, onto the last rank expanded
// into the promotions listed.
int add_pawn_moves(const Board& b, Move* list, int count, Bitboard targets, int offset,
                   std::initializer_list<int> promotion_types, bool plain_on_last_rank = false)
{
    const int side = b.turn;
    const int pawn = make_piece(PAWN, side);
    const Bitboard last = side == WHITE ? rank_mask[7] : rank_mask[0];
    while (targets) {
        const int to = pop_lowest(targets);
        const int from = to - offset;
        if ((bit(to) & last) && !plain_on_last_rank) {
            for (int type : promotion_types)
                list[count++] = make_move_word(from, to, pawn, make_piece(type, side), b.square[to]);
        } else {
            list[count++] = make_move_word(from, to, pawn, 0, b.square[to]);
        }
    }
    return count;
}

// Line attacks of a square on the line of a direction, from given occupancies.
struct Occupancy {
    Bitboard normal, r90, a1h8, h1a8;
};

Occupancy occupancy_of(const Board& b) { return {b.all_pieces, b.rot_90, b.a1h8_diag, b.h1a8_diag}; }

Bitboard line_attacks(int sq, int dir, const Occupancy& o)
{
    switch (dir < 0 ? -dir : dir) {
    case 1: return rank_attack(sq, o.normal);
    case 8: return file_attack(sq, o.r90);
    case 9: return a1h8_attack(sq, o.a1h8);
    case 7: return h1a8_attack(sq, o.h1a8);
    default: return 0;
    }
}

bool shields_with(const Board& b, int sq, int colour, const Occupancy& o)
{
    const int king = b.king_square[colour];
    const int dir = direction[king][sq];
    if (dir == 0)
        return false;
    const Bitboard attacks = line_attacks(sq, dir, o);
    if (!(attacks & bit(king)))
        return false;
    const int abs_dir = dir < 0 ? -dir : dir;
    const Bitboard sliders = (abs_dir == 1 || abs_dir == 8) ? b.rq_pieces[colour ^ 1] : b.bq_pieces[colour ^ 1];
    return (attacks & sliders) != 0;
}

// King may castle: rights, empty squares, king square and passed square not attacked.
bool can_castle(const Board& b, bool king_side, int king_attacked)
{
    const int side = b.turn;
    const int enemy = side ^ 1;
    const int base = side == WHITE ? 0 : 56;
    const std::uint32_t flag = side == WHITE ? (king_side ? WKC : WQC) : (king_side ? BKC : BQC);
    if (!(b.castle & flag) || b.square[base + 4] != make_piece(KING, side))
        return false;
    if (king_side) {
        if (b.square[base + 5] != EMPTY || b.square[base + 6] != EMPTY)
            return false;
        return !king_attacked && !square_attacked(b, base + 5, enemy);
    }
    if (b.square[base + 1] != EMPTY || b.square[base + 2] != EMPTY || b.square[base + 3] != EMPTY)
        return false;
    return !king_attacked && !square_attacked(b, base + 3, enemy);
}

Bitboard pawn_push_targets(const Board& b, Bitboard empty, int* offset)
{
    const int side = b.turn;
    const Bitboard pawns = b.pieces[make_piece(PAWN, side)];
    *offset = side == WHITE ? 8 : -8;
    return side == WHITE ? (pawns << 8) & empty : (pawns >> 8) & empty;
}

Bitboard pawn_double_targets(const Board& b, Bitboard empty, int* offset)
{
    const int side = b.turn;
    const Bitboard pawns = b.pieces[make_piece(PAWN, side)];
    *offset = side == WHITE ? 16 : -16;
    if (side == WHITE)
        return ((((pawns & rank2_mask) << 8) & empty) << 8) & empty;
    return ((((pawns & rank7_mask) >> 8) & empty) >> 8) & empty;
}

// Captures by pawns onto `targets`, first in the +7 (-9) direction, then +9 (-7).
int add_pawn_captures(const Board& b, Move* list, int count, Bitboard targets)
{
    const int side = b.turn;
    const Bitboard pawns = b.pieces[make_piece(PAWN, side)];
    if (side == WHITE) {
        count = add_pawn_moves(b, list, count, (pawns << 7) & not_file_h & targets, 7, {QUEEN, KNIGHT, ROOK, BISHOP});
        return add_pawn_moves(b, list, count, (pawns << 9) & not_file_a & targets, 9, {QUEEN, KNIGHT, ROOK, BISHOP});
    }
    count = add_pawn_moves(b, list, count, (pawns >> 9) & not_file_h & targets, -9, {QUEEN, KNIGHT, ROOK, BISHOP});
    return add_pawn_moves(b, list, count, (pawns >> 7) & not_file_a & targets, -7, {QUEEN, KNIGHT, ROOK, BISHOP});
}

// En-passant captures, the one towards the a-file first.
template <typename Allowed>
int add_en_passant(const Board& b, Move* list, int count, Allowed allowed)
{
    const int ep = b.ep_square;
    if (ep == 0)
        return count;
    const int side = b.turn;
    const int pawn = make_piece(PAWN, side);
    const int file = ep & 7;
    const int from_a = side == WHITE ? ep - 7 : ep + 9; // from file + 1
    const int from_h = side == WHITE ? ep - 9 : ep + 7; // from file - 1
    if (file < 7 && b.square[from_a] == pawn && allowed(from_a))
        list[count++] = make_move_word(from_a, ep, pawn);
    if (file > 0 && b.square[from_h] == pawn && allowed(from_h))
        list[count++] = make_move_word(from_h, ep, pawn);
    return count;
}

} // namespace

int generate_captures(const Board& b, Move* list, int count)
{
    const int side = b.turn;
    const Bitboard enemy = b.pieces[side ^ 1];
    for (Bitboard set = b.rq_pieces[side]; set;) {
        const int from = pop_lowest(set);
        count = add_targets(b, list, count, from, rook_attacks(b, from) & enemy);
    }
    for (Bitboard set = b.bq_pieces[side]; set;) {
        const int from = pop_lowest(set);
        count = add_targets(b, list, count, from, bishop_attacks(b, from) & enemy);
    }
    for (Bitboard set = b.pieces[make_piece(KNIGHT, side)]; set;) {
        const int from = pop_lowest(set);
        count = add_targets(b, list, count, from, knight_attacks[from] & enemy);
    }
    {
        const int from = b.king_square[side];
        count = add_targets(b, list, count, from, king_attacks[from] & enemy);
    }
    count = add_en_passant(b, list, count, [](int) { return true; });
    count = add_pawn_captures(b, list, count, enemy);
    int offset = 0;
    const Bitboard last = side == WHITE ? rank_mask[7] : rank_mask[0];
    const Bitboard pushes = pawn_push_targets(b, ~b.all_pieces, &offset) & last;
    return add_pawn_moves(b, list, count, pushes, offset, {QUEEN});
}

int generate_non_captures(const Board& b, Move* list, int count)
{
    const int side = b.turn;
    const Bitboard empty = ~b.all_pieces;
    const int king = b.king_square[side];
    const int base = side == WHITE ? 0 : 56;
    if (king == base + 4 && (b.castle & (side == WHITE ? (WKC | WQC) : (BKC | BQC)))) {
        const bool king_attacked = square_attacked(b, king, side ^ 1);
        if (can_castle(b, false, king_attacked))
            list[count++] = make_move_word(king, king - 2, make_piece(KING, side));
        if (can_castle(b, true, king_attacked))
            list[count++] = make_move_word(king, king + 2, make_piece(KING, side));
    }
    for (Bitboard set = b.rq_pieces[side]; set;) {
        const int from = pop_lowest(set);
        count = add_targets(b, list, count, from, rook_attacks(b, from) & empty);
    }
    for (Bitboard set = b.bq_pieces[side]; set;) {
        const int from = pop_lowest(set);
        count = add_targets(b, list, count, from, bishop_attacks(b, from) & empty);
    }
    for (Bitboard set = b.pieces[make_piece(KNIGHT, side)]; set;) {
        const int from = pop_lowest(set);
        count = add_targets(b, list, count, from, knight_attacks[from] & empty);
    }
    count = add_targets(b, list, count, king, king_attacks[king] & empty);
    int offset = 0;
    const Bitboard doubles = pawn_double_targets(b, empty, &offset);
    count = add_pawn_moves(b, list, count, doubles, offset, {});
    const Bitboard singles = pawn_push_targets(b, empty, &offset);
    return add_pawn_moves(b, list, count, singles, offset, {KNIGHT, ROOK, BISHOP});
}

int generate_evasions(const Board& b, Move* list, int count)
{
    const int side = b.turn;
    const int enemy = side ^ 1;
    const int king = b.king_square[side];
    const Bitboard own = b.pieces[side];
    const Bitboard sliders_rq = rook_attacks(b, king) & b.rq_pieces[enemy];
    const Bitboard sliders_bq = bishop_attacks(b, king) & b.bq_pieces[enemy];
    const Bitboard pawn_sources = side == WHITE ? square_masks[king].white_pawn_attacks
                                                : square_masks[king].black_pawn_attacks;
    const Bitboard checkers = sliders_rq | sliders_bq | (pawn_sources & b.pieces[make_piece(PAWN, enemy)]) |
                              (knight_attacks[king] & b.pieces[make_piece(KNIGHT, enemy)]);
    int checker_dirs[2] = {0, 0};
    int noted = 0;
    for (Bitboard set = sliders_rq | sliders_bq; set && noted < 2;) {
        const int checker = pop_lowest(set);
        checker_dirs[noted++] = direction[checker][king];
    }

    for (Bitboard steps = king_attacks[king] & ~own; steps;) {
        const int to = pop_lowest(steps);
        const int dir = direction[king][to];
        if ((noted > 0 && dir == checker_dirs[0]) || (noted > 1 && dir == checker_dirs[1]))
            continue;
        if (square_attacked(b, to, enemy))
            continue;
        list[count++] = make_move_word(king, to, b.square[king], 0, b.square[to]);
    }
    if (checkers == 0 || (checkers & (checkers - 1)) != 0)
        return count;

    const int checker = lowest_bit(checkers);
    Bitboard target = checkers;
    const int checker_type = piece_type(b.square[checker]);
    if (checker_type == BISHOP || checker_type == ROOK || checker_type == QUEEN)
        target |= between(checker, direction[checker][king], king);
    const Occupancy occupancy = occupancy_of(b);
    auto free_to_move = [&](int from) { return !shields_with(b, from, side, occupancy); };
    for (Bitboard set = b.rq_pieces[side]; set;) {
        const int from = pop_lowest(set);
        if (free_to_move(from))
            count = add_targets(b, list, count, from, rook_attacks(b, from) & target);
    }
    for (Bitboard set = b.bq_pieces[side]; set;) {
        const int from = pop_lowest(set);
        if (free_to_move(from))
            count = add_targets(b, list, count, from, bishop_attacks(b, from) & target);
    }
    for (Bitboard set = b.pieces[make_piece(KNIGHT, side)]; set;) {
        const int from = pop_lowest(set);
        if (free_to_move(from))
            count = add_targets(b, list, count, from, knight_attacks[from] & target);
    }
    const int pushed = side == WHITE ? b.ep_square - 8 : b.ep_square + 8;
    if (b.ep_square != 0 && pushed == checker) {
        // The capture is tested with the checking pawn taken off the board.
        Occupancy without = occupancy;
        without.normal ^= bit(checker);
        without.r90 ^= bit(rot90_bit(checker));
        without.a1h8 ^= bit(a1h8_bit(checker));
        without.h1a8 ^= bit(h1a8_bit(checker));
        count = add_en_passant(b, list, count, [&](int from) { return !shields_with(b, from, side, without); });
    }
    const int pawn = make_piece(PAWN, side);
    const Bitboard free_pawns = [&] {
        Bitboard set = 0;
        for (Bitboard pawns = b.pieces[pawn]; pawns;) {
            const int from = pop_lowest(pawns);
            if (free_to_move(from))
                set |= bit(from);
        }
        return set;
    }();
    const std::initializer_list<int> all_promotions = {QUEEN, KNIGHT, ROOK, BISHOP};
    if (side == WHITE) {
        count = add_pawn_moves(b, list, count, (free_pawns << 7) & not_file_h & checkers, 7, all_promotions);
        count = add_pawn_moves(b, list, count, (free_pawns << 9) & not_file_a & checkers, 9, all_promotions);
    } else {
        count = add_pawn_moves(b, list, count, (free_pawns >> 9) & not_file_h & checkers, -9, all_promotions);
        count = add_pawn_moves(b, list, count, (free_pawns >> 7) & not_file_a & checkers, -7, all_promotions);
    }
    const Bitboard blocks = target & ~checkers;
    const Bitboard empty = ~b.all_pieces;
    if (side == WHITE) {
        count = add_pawn_moves(b, list, count, (free_pawns << 8) & blocks, 8, all_promotions);
        count = add_pawn_moves(b, list, count, ((((free_pawns & rank2_mask) << 8) & empty) << 8) & blocks, 16, {});
    } else {
        count = add_pawn_moves(b, list, count, (free_pawns >> 8) & blocks, -8, all_promotions);
        count = add_pawn_moves(b, list, count, ((((free_pawns & rank7_mask) >> 8) & empty) >> 8) & blocks, -16, {});
    }
    return count;
}

int generate_quiet_checks(const Board& b, Move* list, int count)
{
    const int side = b.turn;
    const int enemy = side ^ 1;
    const int enemy_king = b.king_square[enemy];
    const Bitboard own = b.pieces[side];
    const Bitboard empty = ~b.all_pieces;
    const Bitboard enemy_pawn_attacks =
        enemy == WHITE ? ((b.pieces[WPAWN] << 7) & not_file_h) | ((b.pieces[WPAWN] << 9) & not_file_a)
                       : ((b.pieces[BPAWN] >> 9) & not_file_h) | ((b.pieces[BPAWN] >> 7) & not_file_a);
    const Bitboard safe = empty & ~enemy_pawn_attacks;
    const Bitboard rook_lines = rook_attacks(b, enemy_king);
    const Bitboard bishop_lines = bishop_attacks(b, enemy_king);
    const Bitboard knight_lines = knight_attacks[enemy_king];

    // Own pieces first on a line from the enemy king with an own slider behind them.
    Bitboard discovering = 0;
    for (Bitboard set = rook_lines & own; set;) {
        const int sq = pop_lowest(set);
        const Bitboard line = (sq >> 3) == (enemy_king >> 3) ? rank_attack(sq, b.all_pieces) : file_attack(sq, b.rot_90);
        if (line & b.rq_pieces[side])
            discovering |= bit(sq);
    }
    for (Bitboard set = bishop_lines & own; set;) {
        const int sq = pop_lowest(set);
        const int dir = direction[enemy_king][sq];
        const Bitboard line = (dir == 9 || dir == -9) ? a1h8_attack(sq, b.a1h8_diag) : h1a8_attack(sq, b.h1a8_diag);
        if (line & b.bq_pieces[side])
            discovering |= bit(sq);
    }

    for (Bitboard set = b.pieces[make_piece(QUEEN, side)]; set;) {
        const int from = pop_lowest(set);
        count = add_targets(b, list, count, from, queen_attacks(b, from) & safe & (rook_lines | bishop_lines));
    }
    struct Group {
        int type;
        Bitboard checking_squares;
    };
    const Group groups[] = {{ROOK, rook_lines}, {BISHOP, bishop_lines}, {KNIGHT, knight_lines}};
    for (const Group& g : groups) {
        const Bitboard pieces = b.pieces[make_piece(g.type, side)];
        auto attacks = [&](int from) {
            return g.type == ROOK ? rook_attacks(b, from) : g.type == BISHOP ? bishop_attacks(b, from) : knight_attacks[from];
        };
        for (Bitboard set = pieces & ~discovering; set;) {
            const int from = pop_lowest(set);
            count = add_targets(b, list, count, from, attacks(from) & safe & g.checking_squares);
        }
        for (Bitboard set = pieces & discovering; set;) {
            const int from = pop_lowest(set);
            count = add_targets(b, list, count, from, attacks(from) & safe);
        }
    }
    // Pawn advances whose destination attacks the enemy king or whose pawn discovers.
    const Bitboard pawn_checks = side == WHITE ? square_masks[enemy_king].black_pawn_attacks
                                               : square_masks[enemy_king].white_pawn_attacks;
    const int pawn = make_piece(PAWN, side);
    int offset = 0;
    const Bitboard doubles = pawn_double_targets(b, empty, &offset);
    Bitboard chosen = 0;
    for (Bitboard set = doubles; set;) {
        const int to = pop_lowest(set);
        if ((bit(to) & pawn_checks) || (discovering & bit(to - offset)))
            chosen |= bit(to);
    }
    count = add_pawn_moves(b, list, count, chosen, offset, {});
    const Bitboard singles = pawn_push_targets(b, empty, &offset);
    chosen = 0;
    for (Bitboard set = singles; set;) {
        const int to = pop_lowest(set);
        if ((bit(to) & pawn_checks) || (discovering & bit(to - offset)))
            chosen |= bit(to);
    }
    (void)pawn;
    return add_pawn_moves(b, list, count, chosen, offset, {QUEEN, KNIGHT, ROOK, BISHOP});
}

bool shields_king(const Board& b, int sq, int colour) { return shields_with(b, sq, colour, occupancy_of(b)); }

bool pseudo_legal(const Board& b, Move m)
{
    const int from = move_from(m), to = move_to(m), piece = move_piece(m);
    const int promotion = move_promotion(m), captured = move_captured(m);
    if (m >> 24)
        return false;
    if (piece < 2 || piece > 13 || b.square[from] != piece || b.square[to] != captured)
        return false;
    const int type = piece_type(piece);
    if (promotion != EMPTY && type != PAWN)
        return false;
    if (piece_colour(piece) != b.turn)
        return false;
    const int side = b.turn;
    if (type == PAWN) {
        const bool white = side == WHITE;
        const bool onto_last = white ? (to >> 3) == 7 : (to >> 3) == 0;
        if (onto_last) {
            const int pt = piece_type(promotion);
            if (promotion == EMPTY || piece_colour(promotion) != side || pt < KNIGHT || pt > QUEEN)
                return false;
        } else if (promotion != EMPTY) {
            return false;
        }
        const Bitboard attacks = white ? square_masks[from].white_pawn_attacks : square_masks[from].black_pawn_attacks;
        if (attacks & bit(to)) {
            if (captured != EMPTY)
                return piece_colour(captured) != side;
            return white ? (b.ep_square > 32 && to == b.ep_square) : (b.ep_square > 0 && b.ep_square < 32 && to == b.ep_square);
        }
        const int forward = white ? 8 : -8;
        if (to == from + forward)
            return b.square[to] == EMPTY;
        const int start_rank = white ? 1 : 6;
        if (to == from + 2 * forward && (from >> 3) == start_rank)
            return b.square[from + forward] == EMPTY && b.square[to] == EMPTY;
        return false;
    }
    if (type == KING && (to == from + 2 || to == from - 2)) {
        const int base = side == WHITE ? 0 : 56;
        if (from != base + 4)
            return false;
        return can_castle(b, to == from + 2, square_attacked(b, from, side ^ 1));
    }
    Bitboard attacks = 0;
    switch (type) {
    case KNIGHT: attacks = knight_attacks[from]; break;
    case BISHOP: attacks = bishop_attacks(b, from); break;
    case ROOK: attacks = rook_attacks(b, from); break;
    case QUEEN: attacks = queen_attacks(b, from); break;
    case KING: attacks = king_attacks[from]; break;
    default: return false;
    }
    return (attacks & bit(to)) && !(b.pieces[side] & bit(to));
}

int legal_moves(Board& b, Move* list)
{
    Move work[kMaxMoves];
    int generated = generate_captures(b, work, 0);
    generated = generate_non_captures(b, work, generated);
    const int mover = b.turn;
    int count = 0;
    for (int i = 0; i < generated; ++i) {
        make_move(b, work[i]);
        if (!in_check(b, mover))
            list[count++] = work[i];
        unmake_move(b);
    }
    return count;
}

} // namespace brint

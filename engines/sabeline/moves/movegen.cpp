#include "moves/movegen.h"

#include <cstring>
#include <initializer_list>

#include "eval/weights.h"

namespace sabeline {

std::int32_t HISTORY_TRIES[2][64][64];
std::int32_t HISTORY_GOOD[2][64][64];

void reset_history()
{
    for (auto& side : HISTORY_TRIES)
        for (auto& from : side)
            for (auto& entry : from)
                entry = 1;
    std::memset(HISTORY_GOOD, 0, sizeof HISTORY_GOOD);
}

namespace {

struct Sink {
    Move* list;
    int n = 0;
    void add(Move m, int score)
    {
        if (n < MOVE_LIST_SIZE)
            list[n++] = with_score(m, score);
    }
};

int abs_value(int v) { return v < 0 ? -v : v; }

int victim_value(int piece) { return abs_value(MAT_MG[piece]); }

int history_score(int side, int from, int to)
{
    int score = HISTORY_GOOD[side][from][to] / HISTORY_TRIES[side][from][to];
    return score < 1 ? 0 : score;
}

constexpr int PUSH_PROMO_SCORE[4] = {220, 200, 400, 800}; // by index: knight, bishop, rook, queen
constexpr int CAPTURE_PROMO_BONUS[4] = {199, 219, 399, 799};

void push_promotions(Sink& s, int from, int to)
{
    constexpr int order[4] = {PROMO_QUEEN, PROMO_ROOK, PROMO_KNIGHT, PROMO_BISHOP};
    for (int index : order)
        s.add(make_promotion(from, to, index), PUSH_PROMO_SCORE[index]);
}

void capture_promotions(Sink& s, int from, int to, int victim, bool queen_only, bool push_scores)
{
    constexpr int order[4] = {PROMO_QUEEN, PROMO_ROOK, PROMO_BISHOP, PROMO_KNIGHT};
    for (int index : order) {
        s.add(make_promotion(from, to, index), push_scores ? PUSH_PROMO_SCORE[index] : victim + CAPTURE_PROMO_BONUS[index]);
        if (queen_only)
            return;
    }
}

// Pawn captures toward one side, then the other; en passant included.
enum class CapturePromos { All, QueenOnly, PushScores };

void pawn_captures(Sink& s, int side, CapturePromos promos)
{
    const PlyRecord& r = current_record();
    Bitboard pawns = board.pieces[piece_code(PAWN, side)];
    Bitboard targets = board.occupancy[side ^ 1];
    if (r.ep_square != 0)
        targets |= bit(r.ep_square);
    Bitboard last_rank = side == WHITE ? RANK_8 : RANK_1;
    for (int dir = 0; dir < 2; ++dir) {
        Bitboard to_set;
        int shift;
        if (side == WHITE) {
            shift = dir == 0 ? 7 : 9;
            to_set = dir == 0 ? (pawns & ~FILE_A) << 7 : (pawns & ~FILE_H) << 9;
        } else {
            shift = dir == 0 ? -9 : -7;
            to_set = dir == 0 ? (pawns & ~FILE_A) >> 9 : (pawns & ~FILE_H) >> 7;
        }
        to_set &= targets;
        while (to_set) {
            int to = pop_lsb(to_set);
            int from = to - shift;
            int victim = board.mailbox[to] == NO_PIECE ? piece_code(PAWN, side ^ 1) : board.mailbox[to];
            int value = victim_value(victim);
            if (bit(to) & last_rank)
                capture_promotions(s, from, to, value, promos == CapturePromos::QueenOnly,
                                   promos == CapturePromos::PushScores);
            else
                s.add(make_move_word(from, to), promos == CapturePromos::PushScores ? 0 : value - 1);
        }
    }
}

Bitboard piece_attacks(int type, int sq, Bitboard occupancy)
{
    switch (type) {
    case KNIGHT: return KNIGHT_ATTACKS[sq];
    case BISHOP: return bishop_attacks(sq, occupancy);
    case ROOK: return rook_attacks(sq, occupancy);
    case QUEEN: return queen_attacks(sq, occupancy);
    default: return KING_ATTACKS[sq];
    }
}

// Knight, bishop, rook and queen moves onto `targets`, with capture scores
// when `capture_scores`, else history scores.
void piece_moves(Sink& s, int side, Bitboard targets, bool capture_scores, bool history)
{
    for (int type = KNIGHT; type <= QUEEN; ++type) {
        Bitboard pieces = board.pieces[piece_code(type, side)];
        while (pieces) {
            int from = pop_lsb(pieces);
            Bitboard to_set = piece_attacks(type, from, board.occupied) & targets;
            while (to_set) {
                int to = pop_lsb(to_set);
                int score = 0;
                if (capture_scores && board.mailbox[to] != NO_PIECE)
                    score = victim_value(board.mailbox[to]) - (type + 1);
                else if (history)
                    score = history_score(side, from, to);
                s.add(make_move_word(from, to), score);
            }
        }
    }
}

void king_moves(Sink& s, int side, Bitboard targets, bool capture_scores, bool history)
{
    int from = king_square(side);
    Bitboard to_set = KING_ATTACKS[from] & targets;
    while (to_set) {
        int to = pop_lsb(to_set);
        if (attacked_by(to, side ^ 1))
            continue;
        int score = 0;
        if (capture_scores && board.mailbox[to] != NO_PIECE)
            score = victim_value(board.mailbox[to]) - 6;
        else if (history)
            score = history_score(side, from, to);
        s.add(make_move_word(from, to), score);
    }
}

void castling_moves(Sink& s, int side, bool history)
{
    int from = side == WHITE ? 4 : 60;
    for (int to : {from + 2, from - 2}) {
        Move m = make_move_word(from, to);
        if (board.mailbox[from] == piece_code(KING, side) && move_is_pseudo_legal(m))
            s.add(m, history ? history_score(side, from, to) : 0);
    }
}

void pawn_pushes(Sink& s, int side, bool promotions, bool quiet_moves)
{
    Bitboard pawns = board.pieces[piece_code(PAWN, side)];
    int forward = side == WHITE ? 8 : -8;
    Bitboard single = (side == WHITE ? pawns << 8 : pawns >> 8) & board.empty;
    Bitboard last_rank = side == WHITE ? RANK_8 : RANK_1;
    Bitboard singles = single;
    while (singles) {
        int to = pop_lsb(singles);
        int from = to - forward;
        if (bit(to) & last_rank) {
            if (promotions)
                push_promotions(s, from, to);
        } else if (quiet_moves) {
            s.add(make_move_word(from, to), history_score(side, from, to));
        }
    }
    if (!quiet_moves)
        return;
    Bitboard doubles = side == WHITE ? ((single & RANK_3) << 8) & board.empty : ((single & RANK_6) >> 8) & board.empty;
    while (doubles) {
        int to = pop_lsb(doubles);
        int from = to - 2 * forward;
        s.add(make_move_word(from, to), history_score(side, from, to));
    }
}

} // namespace

bool move_is_capture(Move move)
{
    int from = move_from(move), to = move_to(move);
    if (board.mailbox[to] != NO_PIECE)
        return true;
    return type_of(board.mailbox[from]) == PAWN && board.mailbox[from] != NO_PIECE && file_of(from) != file_of(to);
}

int gen_captures(Move* list)
{
    Sink s{list};
    int side = side_to_move();
    Bitboard enemy = board.occupancy[side ^ 1];
    pawn_captures(s, side, CapturePromos::All);
    piece_moves(s, side, enemy, true, false);
    king_moves(s, side, enemy, true, false);
    return s.n;
}

int gen_quiets(Move* list)
{
    Sink s{list};
    int side = side_to_move();
    pawn_pushes(s, side, true, true);
    piece_moves(s, side, board.empty, false, true);
    king_moves(s, side, board.empty, false, true);
    castling_moves(s, side, true);
    return s.n;
}

int gen_qsearch_captures(Move* list, bool with_promotions)
{
    Sink s{list};
    int side = side_to_move();
    Bitboard enemy = board.occupancy[side ^ 1];
    if (with_promotions) {
        Bitboard pawns = board.pieces[piece_code(PAWN, side)];
        Bitboard to_set = side == WHITE ? ((pawns << 8) & board.empty & RANK_8) : ((pawns >> 8) & board.empty & RANK_1);
        while (to_set) {
            int to = pop_lsb(to_set);
            s.add(make_promotion(to - (side == WHITE ? 8 : -8), to, PROMO_QUEEN), 800);
        }
    }
    pawn_captures(s, side, with_promotions ? CapturePromos::QueenOnly : CapturePromos::All);
    piece_moves(s, side, enemy, true, false);
    king_moves(s, side, enemy, true, false);
    return s.n;
}

int gen_all(Move* list)
{
    Sink s{list};
    int side = side_to_move();
    Bitboard targets = ~board.occupancy[side];
    pawn_pushes(s, side, true, true);
    // Scores of plain moves are 0; promotions keep the fixed push scores.
    for (int i = 0; i < s.n; ++i)
        if (!move_is_promotion(s.list[i]))
            s.list[i] = move_low(s.list[i]);
    pawn_captures(s, side, CapturePromos::PushScores);
    piece_moves(s, side, targets, false, false);
    king_moves(s, side, targets, false, false);
    castling_moves(s, side, false);
    return s.n;
}

int gen_quiet_checks(Move* list)
{
    Sink s{list};
    int side = side_to_move();
    int enemy_king = king_square(side ^ 1);
    const int sign = side == WHITE ? 1 : -1;
    auto gain = [&](int piece, int from, int to) {
        int g = sign * (PST_MG[piece][to] - PST_MG[piece][from]);
        return g > 0 ? g : 0;
    };

    // Pawn pushes that attack the enemy king; a push to the last rank only
    // as a queen promotion that checks.
    int pawn = piece_code(PAWN, side);
    int forward = side == WHITE ? 8 : -8;
    Bitboard pawn_check_squares = pawn_attacks(bit(enemy_king), side ^ 1);
    Bitboard pawns = board.pieces[pawn];
    Bitboard single = (side == WHITE ? pawns << 8 : pawns >> 8) & board.empty;
    Bitboard last_rank = side == WHITE ? RANK_8 : RANK_1;
    Bitboard doubles = side == WHITE ? ((single & RANK_3) << 8) & board.empty : ((single & RANK_6) >> 8) & board.empty;
    Bitboard to_set = single;
    while (to_set) {
        int to = pop_lsb(to_set);
        int from = to - forward;
        if (bit(to) & last_rank) {
            if (queen_attacks(to, board.occupied & ~bit(from)) & bit(enemy_king))
                s.add(make_promotion(from, to, PROMO_QUEEN), gain(pawn, from, to));
        } else if (bit(to) & pawn_check_squares) {
            s.add(make_move_word(from, to), gain(pawn, from, to));
        }
    }
    to_set = doubles & pawn_check_squares;
    while (to_set) {
        int to = pop_lsb(to_set);
        int from = to - 2 * forward;
        s.add(make_move_word(from, to), gain(pawn, from, to));
    }

    for (int type = KNIGHT; type <= QUEEN; ++type) {
        int piece = piece_code(type, side);
        Bitboard check_squares = piece_attacks(type, enemy_king, board.occupied) & board.empty;
        Bitboard pieces = board.pieces[piece];
        while (pieces) {
            int from = pop_lsb(pieces);
            Bitboard targets = piece_attacks(type, from, board.occupied) & check_squares;
            while (targets) {
                int to = pop_lsb(targets);
                s.add(make_move_word(from, to), gain(piece, from, to));
            }
        }
    }

    // Castling whose rook then checks.
    int king = piece_code(KING, side);
    int from = side == WHITE ? 4 : 60;
    for (int to : {from + 2, from - 2}) {
        Move m = make_move_word(from, to);
        if (board.mailbox[from] != king || !move_is_pseudo_legal(m))
            continue;
        int rook_from = to > from ? from + 3 : from - 4;
        int rook_to = to > from ? from + 1 : from - 1;
        Bitboard occupancy = (board.occupied & ~bit(from) & ~bit(rook_from)) | bit(to) | bit(rook_to);
        if (!(rook_attacks(rook_to, occupancy) & bit(enemy_king)))
            continue;
        int mg = sign * (PST_MG[king][to] - PST_MG[king][from]);
        int eg = sign * (PST_EG[king][to] - PST_EG[king][from]);
        int blended = (board.phase * mg + (MAX_PHASE - board.phase) * eg) / MAX_PHASE;
        s.add(m, blended > 0 ? blended : 0);
    }
    return s.n;
}

Move pick_best(Move* list, int first, int last)
{
    int best = first;
    for (int i = first + 1; i <= last; ++i)
        if (move_score(list[i]) > move_score(list[best]))
            best = i;
    Move m = list[best];
    list[best] = list[first];
    list[first] = m;
    return m;
}

void reset_picker(PlyRecord& record, Move hash_move)
{
    record.pick_stage = STAGE_HASH;
    record.hash_move = hash_move;
    record.bad_count = 0;
    record.move_count = 0;
    record.next_index = 0;
}

namespace {

// The best remaining capture that does not lose material, skipping the hash
// move; losing ones are deferred (`defer`) or dropped. 0 when none is left.
Move next_good_capture(PlyRecord& r, Move hash, bool defer)
{
    while (r.next_index < r.move_count) {
        Move m = pick_best(r.move_list, r.next_index, r.move_count - 1);
        ++r.next_index;
        if (move_low(m) == hash)
            continue;
        if (see(move_from(m), move_to(m), r.side) >= 0)
            return m;
        if (defer && r.bad_count < MOVE_LIST_SIZE)
            r.bad_captures[r.bad_count++] = m;
    }
    return 0;
}

} // namespace

Move next_move(PlyRecord& r)
{
    Move hash = move_low(r.hash_move);
    for (;;) {
        switch (r.pick_stage) {
        case STAGE_HASH:
            r.pick_stage = STAGE_GEN_CAPTURES;
            if (hash != 0 && move_is_pseudo_legal(hash))
                return hash;
            break;
        case STAGE_GEN_CAPTURES:
            r.move_count = static_cast<std::uint16_t>(gen_captures(r.move_list));
            r.next_index = 0;
            r.pick_stage = STAGE_CAPTURES;
            break;
        case STAGE_CAPTURES:
            if (Move m = next_good_capture(r, hash, true))
                return m;
            r.pick_stage = STAGE_KILLER1;
            break;
        case STAGE_KILLER1:
        case STAGE_KILLER2: {
            bool first = r.pick_stage == STAGE_KILLER1;
            Move k = move_low(first ? r.killer1 : r.killer2);
            r.pick_stage = first ? STAGE_KILLER2 : STAGE_GEN_QUIETS;
            if (k == 0 || k == hash || (!first && k == move_low(r.killer1)))
                break;
            if (!move_is_capture(k) && move_is_pseudo_legal(k))
                return k;
            break;
        }
        case STAGE_GEN_QUIETS:
            r.move_count = static_cast<std::uint16_t>(gen_quiets(r.move_list));
            r.next_index = 0;
            r.pick_stage = STAGE_QUIETS;
            break;
        case STAGE_QUIETS: {
            Move k1 = move_low(r.killer1), k2 = move_low(r.killer2);
            while (r.next_index < r.move_count) {
                Move m = pick_best(r.move_list, r.next_index, r.move_count - 1);
                ++r.next_index;
                Move low = move_low(m);
                if (low == hash || low == k1 || low == k2)
                    continue;
                return m;
            }
            r.pick_stage = STAGE_BAD_START;
            break;
        }
        case STAGE_BAD_START:
            r.next_index = 0;
            r.pick_stage = STAGE_BAD_CAPTURES;
            break;
        case STAGE_BAD_CAPTURES:
            while (r.next_index < r.bad_count) {
                Move m = pick_best(r.bad_captures, r.next_index, r.bad_count - 1);
                ++r.next_index;
                if (move_low(m) != hash)
                    return m;
            }
            r.pick_stage = STAGE_DONE;
            break;
        default:
            return 0;
        }
    }
}

Move next_qmove(PlyRecord& r)
{
    Move hash = move_low(r.hash_move);
    for (;;) {
        switch (r.pick_stage) {
        case STAGE_HASH:
            r.pick_stage = STAGE_GEN_CAPTURES;
            if (hash != 0 && move_is_pseudo_legal(hash))
                return hash;
            break;
        case STAGE_GEN_CAPTURES:
            r.move_count = static_cast<std::uint16_t>(gen_qsearch_captures(r.move_list, true));
            r.next_index = 0;
            r.pick_stage = STAGE_CAPTURES;
            break;
        case STAGE_CAPTURES:
            if (Move m = next_good_capture(r, hash, false))
                return m;
            r.pick_stage = STAGE_DONE;
            break;
        default:
            return 0;
        }
    }
}

namespace {

// Every piece of either colour that attacks `sq` under `occupancy`.
Bitboard attackers_of(int sq, Bitboard occupancy)
{
    Bitboard result = 0;
    result |= pawn_attacks(bit(sq), BLACK) & board.pieces[WP];
    result |= pawn_attacks(bit(sq), WHITE) & board.pieces[BP];
    result |= KNIGHT_ATTACKS[sq] & (board.pieces[WN] | board.pieces[BN]);
    result |= KING_ATTACKS[sq] & (board.pieces[WK] | board.pieces[BK]);
    Bitboard diagonal = board.pieces[WB] | board.pieces[BB] | board.pieces[WQ] | board.pieces[BQ];
    Bitboard straight = board.pieces[WR] | board.pieces[BR] | board.pieces[WQ] | board.pieces[BQ];
    result |= bishop_attacks(sq, occupancy) & diagonal;
    result |= rook_attacks(sq, occupancy) & straight;
    return result & occupancy;
}

} // namespace

int see(int from, int to, int side)
{
    int mover = board.mailbox[from];
    if (mover == NO_PIECE)
        return 0;
    int target = board.mailbox[to];
    if (target == NO_PIECE && type_of(mover) == PAWN && file_of(from) != file_of(to))
        return 0;
    int victim_value = target == NO_PIECE ? 0 : SEE_VALUE[target];
    if (target != NO_PIECE && victim_value >= SEE_VALUE[mover])
        return victim_value - SEE_VALUE[mover];

    int gain[40];
    int d = 0;
    gain[0] = victim_value;
    Bitboard occupancy = board.occupied & ~bit(from);
    int on_square = mover;
    int to_move = side ^ 1;
    for (;;) {
        Bitboard attackers = attackers_of(to, occupancy) & board.occupancy[to_move];
        if (!attackers || d >= 38)
            break;
        int attacker_sq = -1;
        int attacker = NO_PIECE;
        for (int type = PAWN; type <= KING; ++type) {
            Bitboard set = attackers & board.pieces[piece_code(type, to_move)];
            if (set) {
                attacker_sq = lsb(set);
                attacker = piece_code(type, to_move);
                break;
            }
        }
        int value_on_square = type_of(on_square) == KING ? 100000 : SEE_VALUE[on_square];
        int next_gain = value_on_square - gain[d];
        if (next_gain < 0)
            break;
        gain[++d] = next_gain;
        occupancy &= ~bit(attacker_sq);
        on_square = attacker;
        to_move ^= 1;
    }
    while (d > 0) {
        int a = -gain[d - 1], b = gain[d];
        gain[d - 1] = -(a > b ? a : b);
        --d;
    }
    return gain[0];
}

} // namespace sabeline

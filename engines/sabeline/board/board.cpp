#include "board/board.h"

#include <cstring>

#include "eval/weights.h"
#include "io/io.h"

namespace sabeline {

Board board;
PlyRecord plies[MAX_PLY_RECORDS];

namespace {

constexpr int A1 = 0, C1 = 2, D1 = 3, E1 = 4, F1 = 5, G1 = 6, H1 = 7;
constexpr int A8 = 56, C8 = 58, D8 = 59, E8 = 60, F8 = 61, G8 = 62, H8 = 63;

// Board-only changes: bitboards, mailbox and counts (no keys or sums).
void put(int piece, int sq)
{
    board.pieces[piece] |= bit(sq);
    board.occupancy[color_of(piece)] |= bit(sq);
    board.mailbox[sq] = static_cast<std::uint8_t>(piece);
    ++board.counts[piece];
}

void take(int piece, int sq)
{
    board.pieces[piece] &= ~bit(sq);
    board.occupancy[color_of(piece)] &= ~bit(sq);
    board.mailbox[sq] = NO_PIECE;
    --board.counts[piece];
}

void finish_occupancy()
{
    board.occupied = board.occupancy[WHITE] | board.occupancy[BLACK];
    board.empty = ~board.occupied;
}

int phase_from_counts()
{
    int phase = 0;
    for (int piece = 0; piece < 12; ++piece)
        phase += board.counts[piece] * PHASE_WEIGHT[type_of(piece)];
    return phase;
}

// Removes a piece and its key; the caller corrects the sums.
void remove_keyed(PlyRecord& r, int piece, int sq)
{
    take(piece, sq);
    r.key ^= PIECE_KEYS[piece][sq];
    if (type_of(piece) == PAWN)
        r.pawn_key ^= PIECE_KEYS[piece][sq];
}

void add_keyed(PlyRecord& r, int piece, int sq)
{
    put(piece, sq);
    r.key ^= PIECE_KEYS[piece][sq];
    if (type_of(piece) == PAWN)
        r.pawn_key ^= PIECE_KEYS[piece][sq];
}

int piece_from_letter(char c)
{
    switch (c) {
    case 'P': return WP; case 'N': return WN; case 'B': return WB;
    case 'R': return WR; case 'Q': return WQ; case 'K': return WK;
    case 'p': return BP; case 'n': return BN; case 'b': return BB;
    case 'r': return BR; case 'q': return BQ; case 'k': return BK;
    default: return NO_PIECE;
    }
}

} // namespace

void clear_board()
{
    std::memset(board.pieces, 0, sizeof board.pieces);
    board.occupancy[WHITE] = board.occupancy[BLACK] = 0;
    std::memset(board.mailbox, NO_PIECE, sizeof board.mailbox);
    std::memset(board.counts, 0, sizeof board.counts);
    board.ply_index = 0;
    board.phase = 0;
    finish_occupancy();
    PlyRecord& r = plies[0];
    r.key = r.pawn_key = r.material_key = 0;
    r.side = WHITE;
    r.moved = r.captured = r.third = NO_PIECE;
    r.ep_square = 0;
    r.move = 0;
    r.castling = 0;
    r.material_mg = r.material_eg = r.pst_mg = r.pst_eg = 0;
}

void set_start_position()
{
    clear_board();
    constexpr int back[8] = {ROOK, KNIGHT, BISHOP, QUEEN, KING, BISHOP, KNIGHT, ROOK};
    for (int f = 0; f < 8; ++f) {
        put(piece_code(back[f], WHITE), f);
        put(WP, 8 + f);
        put(BP, 48 + f);
        put(piece_code(back[f], BLACK), 56 + f);
    }
    finish_occupancy();
    plies[0].castling = CASTLE_WK | CASTLE_WQ | CASTLE_BK | CASTLE_BQ;
    compute_keys();
    compute_material();
}

int read_fen(const char* text)
{
    clear_board();
    int i = 0;
    for (int rank = 7; rank >= 0; --rank) {
        int file = 0;
        while (file < 8) {
            char c = text[i];
            if (c >= '1' && c <= '8') {
                file += c - '0';
                if (file > 8)
                    return i;
            } else {
                int piece = piece_from_letter(c);
                if (piece == NO_PIECE)
                    return i;
                if (type_of(piece) == PAWN && (rank == 0 || rank == 7))
                    return i;
                put(piece, 8 * rank + file);
                ++file;
            }
            ++i;
        }
        if (text[i] != (rank > 0 ? '/' : ' '))
            return i;
        ++i;
    }
    int board_end = i - 1;
    if (board.counts[WK] != 1 || board.counts[BK] != 1)
        return board_end;
    finish_occupancy();

    PlyRecord& r = plies[0];
    if (text[i] == 'w')
        r.side = WHITE;
    else if (text[i] == 'b')
        r.side = BLACK;
    else
        return i;
    ++i;
    if (text[i] != ' ')
        return i;
    ++i;

    if (text[i] == '-') {
        ++i;
    } else {
        constexpr char letters[4] = {'K', 'Q', 'k', 'q'};
        for (int b = 0; b < 4; ++b)
            if (text[i] == letters[b]) {
                r.castling |= static_cast<std::uint8_t>(1 << b);
                ++i;
            }
    }
    if (text[i] != ' ')
        return i;
    ++i;

    if (text[i] != '-') {
        if (text[i] < 'a' || text[i] > 'h')
            return i;
        int file = text[i] - 'a';
        char digit = text[i + 1];
        // The square counts only with an enemy pawn in front of it that has
        // just advanced two squares past it (the squares it crossed empty).
        if (digit == '6' && r.side == WHITE) {
            int sq = 40 + file;
            if (board.mailbox[sq - 8] == BP && board.mailbox[sq] == NO_PIECE && board.mailbox[sq + 8] == NO_PIECE)
                r.ep_square = static_cast<std::uint8_t>(sq);
        } else if (digit == '3' && r.side == BLACK) {
            int sq = 16 + file;
            if (board.mailbox[sq + 8] == WP && board.mailbox[sq] == NO_PIECE && board.mailbox[sq - 8] == NO_PIECE)
                r.ep_square = static_cast<std::uint8_t>(sq);
        }
    }

    compute_keys();
    compute_material();
    // The side that has just moved may not be in check: its king could be taken.
    if (attacked_by(king_square(r.side ^ 1), r.side))
        return board_end;
    return -1;
}

std::string bad_fen_text(int pos)
{
    return "parse_fen(): bad FEN (pos=" + std::to_string(pos) + ")";
}

void parse_fen(const char* text)
{
    int pos = read_fen(text);
    if (pos >= 0)
        fatal("%s\n", bad_fen_text(pos).c_str());
}

std::uint64_t key_from_scratch()
{
    const PlyRecord& r = current_record();
    std::uint64_t key = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (board.mailbox[sq] != NO_PIECE)
            key ^= PIECE_KEYS[board.mailbox[sq]][sq];
    key ^= CASTLE_KEYS[r.castling];
    key ^= EP_KEYS[r.ep_square];
    if (r.side == BLACK)
        key ^= SIDE_KEY;
    return key;
}

std::uint64_t pawn_key_from_scratch()
{
    std::uint64_t key = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (board.mailbox[sq] == WP || board.mailbox[sq] == BP)
            key ^= PIECE_KEYS[board.mailbox[sq]][sq];
    return key;
}

std::uint64_t material_key_from_counts()
{
    constexpr int shifts[10] = {0, 24, 4, 28, 8, 32, 12, 36, 16, 40};
    std::uint64_t key = 0;
    for (int piece = 0; piece < 10; ++piece)
        key += static_cast<std::uint64_t>(board.counts[piece]) << shifts[piece];
    return key;
}

void compute_keys()
{
    PlyRecord& r = current_record();
    r.key = key_from_scratch();
    r.pawn_key = pawn_key_from_scratch();
}

void compute_material()
{
    PlyRecord& r = current_record();
    r.material_mg = r.material_eg = r.pst_mg = r.pst_eg = 0;
    for (int sq = 0; sq < 64; ++sq) {
        int piece = board.mailbox[sq];
        if (piece == NO_PIECE)
            continue;
        r.material_mg += MAT_MG[piece];
        r.material_eg += MAT_EG[piece];
        r.pst_mg += PST_MG[piece][sq];
        r.pst_eg += PST_EG[piece][sq];
    }
    r.material_key = material_key_from_counts();
    board.phase = phase_from_counts();
}

void move_piece(PlyRecord& r, int piece, int from, int to)
{
    if (r.captured != NO_PIECE && board.mailbox[to] == r.captured)
        remove_keyed(r, r.captured, to);
    remove_keyed(r, piece, from);
    add_keyed(r, piece, to);
    r.pst_mg += PST_MG[piece][to] - PST_MG[piece][from];
    r.pst_eg += PST_EG[piece][to] - PST_EG[piece][from];
}

void make_move(Move move)
{
    if (move == 0) {
        make_null_move();
        return;
    }
    const PlyRecord& cur = plies[board.ply_index];
    PlyRecord& next = plies[board.ply_index + 1];
    int from = move_from(move), to = move_to(move);
    int piece = board.mailbox[from];
    next.moved = static_cast<std::uint8_t>(piece);
    next.captured = board.mailbox[to];
    next.move = move;
    next.third = NO_PIECE;
    next.ep_square = 0;
    next.castling = cur.castling;
    next.key = cur.key;
    next.pawn_key = cur.pawn_key;
    next.material_mg = cur.material_mg;
    next.material_eg = cur.material_eg;
    next.pst_mg = cur.pst_mg;
    next.pst_eg = cur.pst_eg;

    if (next.captured != NO_PIECE) {
        next.material_mg -= MAT_MG[next.captured];
        next.material_eg -= MAT_EG[next.captured];
        next.pst_mg -= PST_MG[next.captured][to];
        next.pst_eg -= PST_EG[next.captured][to];
        // A rook taken on its corner takes its castling right with it.
        if (to == H1) next.castling &= ~CASTLE_WK;
        if (to == A1) next.castling &= ~CASTLE_WQ;
        if (to == H8) next.castling &= ~CASTLE_BK;
        if (to == A8) next.castling &= ~CASTLE_BQ;
    }

    switch (piece) {
    case WK:
        move_piece(next, piece, from, to);
        if (from == E1 && to == G1)
            move_piece(next, WR, H1, F1);
        else if (from == E1 && to == C1)
            move_piece(next, WR, A1, D1);
        next.castling &= ~(CASTLE_WK | CASTLE_WQ);
        break;
    case BK:
        move_piece(next, piece, from, to);
        if (from == E8 && to == G8)
            move_piece(next, BR, H8, F8);
        else if (from == E8 && to == C8)
            move_piece(next, BR, A8, D8);
        next.castling &= ~(CASTLE_BK | CASTLE_BQ);
        break;
    case WP:
    case BP: {
        int color = color_of(piece);
        int forward = color == WHITE ? 8 : -8;
        int diff = to - from;
        bool ep_capture = cur.ep_square != 0 && to == cur.ep_square && (diff == forward - 1 || diff == forward + 1) &&
                          (rank_of(to) == 2 || rank_of(to) == 5);
        if (diff == 2 * forward) {
            next.ep_square = static_cast<std::uint8_t>(from + forward);
            move_piece(next, piece, from, to);
        } else if (ep_capture) {
            int victim = piece ^ 1;
            int victim_sq = to - forward;
            remove_keyed(next, victim, victim_sq);
            next.material_mg -= MAT_MG[victim];
            next.material_eg -= MAT_EG[victim];
            next.pst_mg -= PST_MG[victim][victim_sq];
            next.pst_eg -= PST_EG[victim][victim_sq];
            move_piece(next, piece, from, to);
        } else if (move_is_promotion(move)) {
            int promoted = piece_code(promo_type(move_promo_index(move)), color);
            remove_keyed(next, piece, from);
            if (next.captured != NO_PIECE)
                remove_keyed(next, next.captured, to);
            add_keyed(next, promoted, to);
            next.material_mg += MAT_MG[promoted] - MAT_MG[piece];
            next.material_eg += MAT_EG[promoted] - MAT_EG[piece];
            next.pst_mg += PST_MG[promoted][to] - PST_MG[piece][from];
            next.pst_eg += PST_EG[promoted][to] - PST_EG[piece][from];
        } else {
            move_piece(next, piece, from, to);
        }
        break;
    }
    default:
        move_piece(next, piece, from, to);
        if (piece == WR) {
            if (from == H1) next.castling &= ~CASTLE_WK;
            if (from == A1) next.castling &= ~CASTLE_WQ;
        } else if (piece == BR) {
            if (from == H8) next.castling &= ~CASTLE_BK;
            if (from == A8) next.castling &= ~CASTLE_BQ;
        }
        break;
    }

    finish_occupancy();
    if (next.castling != cur.castling)
        next.key ^= CASTLE_KEYS[cur.castling] ^ CASTLE_KEYS[next.castling];
    if (next.ep_square != cur.ep_square)
        next.key ^= EP_KEYS[cur.ep_square] ^ EP_KEYS[next.ep_square];
    next.key ^= SIDE_KEY;
    next.side = cur.side ^ 1;
    next.material_key = material_key_from_counts();
    ++board.ply_index;
    board.phase = phase_from_counts();
}

void make_null_move()
{
    const PlyRecord& cur = plies[board.ply_index];
    PlyRecord& next = plies[board.ply_index + 1];
    next.moved = next.captured = next.third = NO_PIECE;
    next.move = 0;
    next.castling = cur.castling;
    next.ep_square = 0;
    next.key = cur.key ^ SIDE_KEY;
    next.pawn_key = cur.pawn_key;
    next.material_key = cur.material_key;
    next.material_mg = cur.material_mg;
    next.material_eg = cur.material_eg;
    next.pst_mg = cur.pst_mg;
    next.pst_eg = cur.pst_eg;
    next.side = cur.side ^ 1;
    ++board.ply_index;
}

void unmake_move()
{
    if (board.ply_index == 0)
        return;
    const PlyRecord& r = plies[board.ply_index];
    const PlyRecord& prev = plies[board.ply_index - 1];
    Move move = r.move;
    if (move == 0) {
        --board.ply_index;
        return;
    }
    int from = move_from(move), to = move_to(move);
    int piece = r.moved;
    int color = color_of(piece);
    if (type_of(piece) == PAWN && move_is_promotion(move)) {
        take(board.mailbox[to], to);
        put(piece, from);
    } else {
        take(piece, to);
        put(piece, from);
    }
    if (r.captured != NO_PIECE) {
        put(r.captured, to);
    } else if (type_of(piece) == PAWN && prev.ep_square != 0 && to == prev.ep_square &&
               file_of(to) != file_of(from)) {
        put(piece ^ 1, color == WHITE ? to - 8 : to + 8);
    }
    if (piece == WK && from == E1) {
        if (to == G1) { take(WR, F1); put(WR, H1); }
        else if (to == C1) { take(WR, D1); put(WR, A1); }
    } else if (piece == BK && from == E8) {
        if (to == G8) { take(BR, F8); put(BR, H8); }
        else if (to == C8) { take(BR, D8); put(BR, A8); }
    }
    finish_occupancy();
    --board.ply_index;
    board.phase = phase_from_counts();
}

bool square_attacked(int square, int side)
{
    if (KING_ATTACKS[square] & board.pieces[piece_code(KING, side)])
        return true;
    Bitboard diagonal = board.pieces[piece_code(BISHOP, side)] | board.pieces[piece_code(QUEEN, side)];
    if (bishop_attacks(square, board.occupied) & diagonal)
        return true;
    Bitboard straight = board.pieces[piece_code(ROOK, side)] | board.pieces[piece_code(QUEEN, side)];
    return (rook_attacks(square, board.occupied) & straight) != 0;
}

bool attacked_by(int square, int side)
{
    if (pawn_attacks(board.pieces[piece_code(PAWN, side)], side) & bit(square))
        return true;
    if (KNIGHT_ATTACKS[square] & board.pieces[piece_code(KNIGHT, side)])
        return true;
    return square_attacked(square, side);
}

bool side_in_check()
{
    int side = side_to_move();
    return attacked_by(king_square(side), side ^ 1);
}

bool left_in_check()
{
    int side = side_to_move();
    return attacked_by(king_square(side ^ 1), side);
}

bool move_is_pseudo_legal(Move move)
{
    if (move == 0)
        return true;
    int from = move_from(move), to = move_to(move);
    int piece = board.mailbox[from];
    int side = side_to_move();
    if (piece == NO_PIECE || color_of(piece) != side)
        return false;
    int target = board.mailbox[to];
    if (target != NO_PIECE && color_of(target) == side)
        return false;
    const PlyRecord& r = current_record();

    if (type_of(piece) == PAWN) {
        int relative_to_rank = side == WHITE ? rank_of(to) : 7 - rank_of(to);
        // A pawn reaching the last rank must promote; nothing else may.
        if (move_is_promotion(move) != (relative_to_rank == 7))
            return false;
        int forward = side == WHITE ? 8 : -8;
        int diff = to - from;
        if (diff == forward)
            return target == NO_PIECE;
        if (diff == 2 * forward) {
            int start_rank = side == WHITE ? 1 : 6;
            return rank_of(from) == start_rank && target == NO_PIECE && board.mailbox[from + forward] == NO_PIECE;
        }
        if ((diff == forward - 1 || diff == forward + 1) &&
            (file_of(to) - file_of(from) == 1 || file_of(from) - file_of(to) == 1)) {
            if (target != NO_PIECE)
                return true;
            int ep_rank = side == WHITE ? 5 : 2;
            return r.ep_square != 0 && to == r.ep_square && rank_of(to) == ep_rank;
        }
        return false;
    }
    if (move_is_promotion(move))
        return false;

    switch (type_of(piece)) {
    case KNIGHT:
        return (KNIGHT_ATTACKS[from] & bit(to)) != 0;
    case BISHOP:
        return (RAYS_BISHOP[from] & bit(to)) && !(BETWEEN[from][to] & board.occupied);
    case ROOK:
        return (RAYS_ROOK[from] & bit(to)) && !(BETWEEN[from][to] & board.occupied);
    case QUEEN:
        return (RAYS_QUEEN[from] & bit(to)) && !(BETWEEN[from][to] & board.occupied);
    default:
        break;
    }
    // King.
    int enemy = side ^ 1;
    if (KING_ATTACKS[from] & bit(to))
        return !attacked_by(to, enemy);
    if (side == WHITE && from == E1) {
        if (to == G1)
            return (r.castling & CASTLE_WK) && board.mailbox[H1] == WR && board.mailbox[F1] == NO_PIECE &&
                   board.mailbox[G1] == NO_PIECE && !attacked_by(E1, enemy) && !attacked_by(F1, enemy) &&
                   !attacked_by(G1, enemy);
        if (to == C1)
            return (r.castling & CASTLE_WQ) && board.mailbox[A1] == WR && board.mailbox[1] == NO_PIECE &&
                   board.mailbox[C1] == NO_PIECE && board.mailbox[D1] == NO_PIECE && !attacked_by(E1, enemy) &&
                   !attacked_by(D1, enemy) && !attacked_by(C1, enemy);
    }
    if (side == BLACK && from == E8) {
        if (to == G8)
            return (r.castling & CASTLE_BK) && board.mailbox[H8] == BR && board.mailbox[F8] == NO_PIECE &&
                   board.mailbox[G8] == NO_PIECE && !attacked_by(E8, enemy) && !attacked_by(F8, enemy) &&
                   !attacked_by(G8, enemy);
        if (to == C8)
            return (r.castling & CASTLE_BQ) && board.mailbox[A8] == BR && board.mailbox[57] == NO_PIECE &&
                   board.mailbox[C8] == NO_PIECE && board.mailbox[D8] == NO_PIECE && !attacked_by(E8, enemy) &&
                   !attacked_by(D8, enemy) && !attacked_by(C8, enemy);
    }
    return false;
}

bool is_repetition()
{
    int n = board.ply_index;
    if (n <= 1)
        return false;
    std::uint64_t key = plies[n].key;
    for (int i = n - 2; i >= 0; i -= 2)
        if (plies[i].key == key)
            return true;
    return false;
}

bool insufficient_material()
{
    for (int color = WHITE; color <= BLACK; ++color) {
        if (board.counts[piece_code(PAWN, color)] || board.counts[piece_code(ROOK, color)] ||
            board.counts[piece_code(QUEEN, color)])
            return false;
        int bishops = board.counts[piece_code(BISHOP, color)];
        if (bishops == 2 || (bishops >= 1 && board.counts[piece_code(KNIGHT, color)] >= 1))
            return false;
    }
    return true;
}

bool has_pieces(int side)
{
    int n = board.counts[piece_code(KNIGHT, side)] + board.counts[piece_code(BISHOP, side)] +
            board.counts[piece_code(ROOK, side)] + board.counts[piece_code(QUEEN, side)];
    return n > 1;
}

bool pawn_on_seventh(int side)
{
    Bitboard rank = side == WHITE ? RANK_7 : RANK_2;
    return (board.pieces[piece_code(PAWN, side)] & rank) != 0;
}

} // namespace sabeline

#include "board/position.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "board/tables.h"
#include "moves/movegen.h"
#include "moves/move_text.h"
#include "moves/perft.h"

namespace dvin {

Position g_position;
int psq_table[13][64];

namespace {

constexpr int material_value[13] = {0, 950, 3230, 3255, 5000, 9750, 0, -950, -3230, -3255, -5000, -9750, 0};

// White square bonuses, rank 8 first, files a to h.
constexpr int pawn_bonus[64] = {
    0,  0,  0,   0,   0,   0,   0,  0,  50, 100, 150, 200, 200, 150, 100, 50,
    40, 80, 120, 160, 160, 120, 80, 40, 30, 40,  90,  120, 120, 90,  40,  30,
    20, 20, 60,  80,  80,  60,  20, 20, 10, 10,  30,  40,  40,  30,  10,  10,
    0,  0,  0,   -50, -50, 0,   0,  0,  0,  0,   0,   0,   0,   0,   0,   0};
constexpr int knight_bonus[64] = {
    -100, -80,  -50, -50, -50, -50, -80,  -100, -80,  -30, 10,  10,  10,  10,  -30, -80,
    -80,  10,   30,  30,  30,  30,  10,   -80,  -80,  10,  50,  60,  60,  50,  10,  -80,
    -80,  10,   50,  80,  80,  50,  10,   -80,  -80,  10,  60,  50,  50,  60,  10,  -80,
    -100, -30,  30,  30,  30,  30,  -30,  -100, -200, -100, -50, -50, -50, -50, -100, -200};
constexpr int bishop_bonus[64] = {
    -100, -100, -50, -50, -50, -50, -100, -100, -100, 20,   10,  10,  10,  10,  20,   -100,
    -50,  30,   30,  30,  30,  30,  30,   -50,  -50,  80,   40,  40,  40,  40,  80,   -50,
    -50,  30,   60,  60,  60,  60,  30,   -50,  -50,  30,   60,  80,  80,  60,  30,   -50,
    -100, 100,  50,  60,  60,  50,  100,  -100, -100, -100, -50, -50, -50, -50, -100, -100};
constexpr int heavy_bonus[64] = {
    0, 0, 0,  0,  0,  0,  0, 0, 150, 150, 150, 150, 150, 150, 150, 150,
    0, 0, 0,  0,  0,  0,  0, 0, 0,   0,   0,   0,   0,   0,   0,   0,
    0, 0, 0,  0,  0,  0,  0, 0, 0,   0,   0,   0,   0,   0,   0,   0,
    0, 0, 0,  0,  0,  0,  0, 0, 0,   0,   50,  50,  50,  50,  0,   0};

int white_bonus(int kind, int s)
{
    switch (kind) {
    case WP: return pawn_bonus[s];
    case WN: return knight_bonus[s];
    case WB: return bishop_bonus[s];
    case WR:
    case WQ: return heavy_bonus[s];
    default: return 0;
    }
}

inline bool is_white(int code) { return code >= 1 && code <= 6; }
inline u64& colour_bits(Position& p, bool white) { return white ? p.w_occupied : p.b_occupied; }
inline u8& signature_of(Position& p, bool white) { return white ? p.w_signature : p.b_signature; }

inline void toggle_rotated(Position& p, int a, int b)
{
    p.occupied_rl90 ^= set_mask_rl90[a] | set_mask_rl90[b];
    p.occupied_rl45 ^= set_mask_rl45[a] | set_mask_rl45[b];
    p.occupied_rr45 ^= set_mask_rr45[a] | set_mask_rr45[b];
}
inline void set_rotated(Position& p, int s)
{
    p.occupied_rl90 |= set_mask_rl90[s];
    p.occupied_rl45 |= set_mask_rl45[s];
    p.occupied_rr45 |= set_mask_rr45[s];
}
inline void clear_rotated(Position& p, int s)
{
    p.occupied_rl90 &= clear_mask_rl90[s];
    p.occupied_rl45 &= clear_mask_rl45[s];
    p.occupied_rr45 &= clear_mask_rr45[s];
}

// One man count down; at 0 its colour loses the kind's signature bit.
inline void count_down(Position& p, int code)
{
    int i = count_index(code);
    if (--p.piece_count[i] == 0)
        signature_of(p, is_white(code)) &= u8(~(1 << ((code - 1) % 6)));
}
inline void count_up(Position& p, int code)
{
    ++p.piece_count[count_index(code)];
    signature_of(p, is_white(code)) |= u8(1 << ((code - 1) % 6));
}

// Step 2 of makeMove for a knight, bishop, rook or queen (also the castling rook).
inline void move_officer(Position& p, PositionState& n, int piece, int f, int t)
{
    toggle_rotated(p, f, t);
    p.material += psq_table[piece][t] - psq_table[piece][f];
    p.board[f] = 0;
    n.hash_key ^= zobrist_piece[piece][f];
    u64 ft = set_mask[f] | set_mask[t];
    piece_bits(p, piece) ^= ft;
    colour_bits(p, is_white(piece)) ^= ft;
    n.hash_key ^= zobrist_piece[piece][t];
    p.board[t] = piece;
    if (piece == WR) {
        if (f == 56) n.flags &= ~0x10;
        if (f == 63) n.flags &= ~0x20;
    } else if (piece == BR) {
        if (f == 0) n.flags &= ~0x40;
        if (f == 7) n.flags &= ~0x80;
    }
}

inline void unmove_officer(Position& p, int piece, int f, int t)
{
    toggle_rotated(p, f, t);
    p.material += psq_table[piece][f] - psq_table[piece][t];
    p.board[t] = 0;
    u64 ft = set_mask[f] | set_mask[t];
    piece_bits(p, piece) ^= ft;
    colour_bits(p, is_white(piece)) ^= ft;
    p.board[f] = piece;
}

bool refused_setup(const Position& p)
{
    int kings[2] = {0, 0}, men[2] = {0, 0};
    for (int s = 0; s < 64; ++s) {
        int c = p.board[s];
        if (!c)
            continue;
        bool w = is_white(c);
        ++men[w];
        if (c == WK || c == BK)
            ++kings[w];
        if ((c == WP || c == BP) && (s < 8 || s >= 56))
            return true;
    }
    if (kings[0] != 1 || kings[1] != 1 || men[0] > 16 || men[1] > 16)
        return true;
    for (int w = 0; w < 2; ++w) {
        int off = w ? 0 : 1;
        int pawns = p.piece_count[0 + off];
        if (pawns > 8)
            return true;
        auto extra = [&](int idx, int start) { return p.piece_count[idx + off] > start ? p.piece_count[idx + off] - start : 0; };
        int promoted = extra(2, 2) + extra(4, 2) + extra(6, 2) + extra(8, 1);
        if (promoted > 8 - pawns)
            return true;
    }
    return false;
}

} // namespace

u64& piece_bits(Position& p, int code)
{
    switch (code) {
    case WP: return p.w_pawn;
    case WN: return p.w_knight;
    case WB: return p.w_bishop;
    case WR: return p.w_rook;
    case WQ: return p.w_queen;
    case BP: return p.b_pawn;
    case BN: return p.b_knight;
    case BB: return p.b_bishop;
    case BR: return p.b_rook;
    default: return p.b_queen;
    }
}

u64 piece_bits(const Position& p, int code) { return piece_bits(const_cast<Position&>(p), code); }

void fatal_error(const char* format, ...)
{
    std::fflush(stdout);
    std::fputs("info string ERROR: ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::_Exit(-1);
}

void engine_exit()
{
    std::fflush(stdout);
    std::_Exit(0);
}

void psq_init()
{
    for (int p = 0; p < 13; ++p)
        for (int s = 0; s < 64; ++s) {
            int bonus = 0;
            if (p >= 1 && p <= 6)
                bonus = white_bonus(p, s);
            else if (p >= 7)
                bonus = -white_bonus(p - 6, s ^ 56);
            psq_table[p][s] = bonus + material_value[p];
        }
}

u8 position_signature(const Position& p, int colour)
{
    int off = colour ? 0 : 1;
    u8 sig = 0;
    for (int k = 0; k < 5; ++k)
        if (p.piece_count[2 * k + off] > 0)
            sig |= u8(1 << k);
    return sig;
}

u64 position_computeKey(const Position& p)
{
    u64 key = 0;
    for (int s = 0; s < 64; ++s)
        key ^= zobrist_piece[p.board[s]][s];
    if (p.side_to_move == 0)
        key ^= zobrist_side;
    return key ^ zobrist_flags[p.state[p.ply].flags];
}

u64 position_computePawnKey(const Position& p)
{
    u64 key = 0;
    for (int s = 0; s < 64; ++s)
        if (p.board[s] == WP || p.board[s] == BP)
            key ^= zobrist_piece[p.board[s]][s];
    return key;
}

void position_addPiece(Position& p, int code, int square)
{
    if (code < 1 || code > 12)
        fatal_error("Unknown value in position_addPiece");
    p.board[square] = code;
    set_rotated(p, square);
    p.material += psq_table[code][square];
    bool w = is_white(code);
    if (code == WK || code == BK) {
        (w ? p.w_king_square : p.b_king_square) = square;
        colour_bits(p, w) |= set_mask[square];
        return;
    }
    count_up(p, code);
    piece_bits(p, code) |= set_mask[square];
    colour_bits(p, w) |= set_mask[square];
}

const char* position_set(Position& p, const char* text)
{
    static const char* const bad = "Unknown value in position_set(char *input)";
    p.ply = 0;
    p.state[0] = PositionState{};
    int board[64] = {0};
    int counter = 0;
    const char* c = text;
    while (counter < 64) {
        char ch = *c;
        int code = 0;
        switch (ch) {
        case 'P': code = WP; break;
        case 'N': code = WN; break;
        case 'B': code = WB; break;
        case 'R': code = WR; break;
        case 'Q': code = WQ; break;
        case 'K': code = WK; break;
        case 'p': code = BP; break;
        case 'n': code = BN; break;
        case 'b': code = BB; break;
        case 'r': code = BR; break;
        case 'q': code = BQ; break;
        case 'k': code = BK; break;
        default: break;
        }
        if (code) {
            board[counter++] = code;
        } else if (ch >= '1' && ch <= '8') {
            counter += ch - '0';
        } else if (ch == '/') {
            if (counter % 8)
                counter += 8 - counter % 8;
        } else {
            return bad;
        }
        ++c;
    }
    std::memset(&p, 0, offsetof(Position, ply));
    p.w_king_square = p.b_king_square = 64;
    psq_init();
    for (int s = 0; s < 64; ++s)
        if (board[s])
            position_addPiece(p, board[s], s);
    p.material = 0;
    for (int s = 0; s < 64; ++s)
        p.material += psq_table[p.board[s]][s];

    // Side to move: "w" or "b" after the board; none given (the text ends or the
    // move list of the position command follows) means White, anything else is refused.
    p.side_to_move = 1;
    const char* side = c;
    while (*side == ' ' || *side == '\t')
        ++side;
    if (*side && strncasecmp(side, "moves", 5) == 0)
        side += std::strlen(side);
    if (*side && !((*side == 'w' || *side == 'b') && (!side[1] || side[1] == ' ' || side[1] == '\t')))
        return bad;
    PositionState& r = p.state[0];
    if (*side) {
        p.side_to_move = *side == 'w' ? 1 : 0;
        std::size_t rest = std::strlen(side);
        if (rest > 2) {
            const char* f = side + 2;
            for (; *f && *f != ' '; ++f) {
                if (*f == 'K' && board[60] == WK && board[63] == WR) r.flags |= 0x20;
                if (*f == 'Q' && board[60] == WK && board[56] == WR) r.flags |= 0x10;
                if (*f == 'k' && board[4] == BK && board[7] == BR) r.flags |= 0x80;
                if (*f == 'q' && board[4] == BK && board[0] == BR) r.flags |= 0x40;
            }
            if (*f == ' ' && f[1]) {
                for (const char* e = f + 1; *e && *e != ' '; ++e)
                    if (*e >= 'a' && *e <= 'h') {
                        int file = *e - 'a';
                        // Only the pawn that has just made its double step can be taken:
                        // it stands in front of the square, which is empty, as is the one behind.
                        bool pawn_there = p.side_to_move
                                              ? board[24 + file] == BP && !board[16 + file] && !board[8 + file]
                                              : board[32 + file] == WP && !board[40 + file] && !board[48 + file];
                        if (pawn_there)
                            r.flags = u8((r.flags & 0xF0) | (8 + file));
                    }
            }
        }
    }
    for (int i = 0; i < 10; ++i)
        p.piece_count[i] = popcount(piece_bits(p, i % 2 ? 7 + i / 2 : 1 + i / 2));
    p.w_signature = position_signature(p, 1);
    p.b_signature = position_signature(p, 0);
    if (refused_setup(p))
        return bad;
    int own_king = p.side_to_move ? p.w_king_square : p.b_king_square;
    int other_king = p.side_to_move ? p.b_king_square : p.w_king_square;
    if (movegen_isSquareAttacked(p, other_king, p.side_to_move))
        return bad;
    r.in_check = u8(movegen_isSquareAttacked(p, own_king, !p.side_to_move));
    r.hash_key = position_computeKey(p);
    r.pawn_key = position_computePawnKey(p);
    p.key_history[0] = r.hash_key;
    p.key_history_count = 1;
    return nullptr;
}

void makeMove(Position& p, Move m)
{
    const int f = move_from(m), t = move_to(m), piece = move_piece(m), cap = move_captured(m);
    const bool white = is_white(piece);
    PositionState& prev = p.state[p.ply];
    ++p.ply;
    PositionState& n = p.state[p.ply];
    n = prev;
    n.hash_key ^= zobrist_flags[prev.flags];
    n.flags &= 0xF0;
    ++n.fifty_count;
    n.last_move = m;
    bool en_passant = false;
    u64 ft = set_mask[f] | set_mask[t];

    switch (piece) {
    case WK:
    case BK:
        toggle_rotated(p, f, t);
        p.material += psq_table[piece][t] - psq_table[piece][f];
        p.board[f] = 0;
        n.hash_key ^= zobrist_piece[piece][f];
        (white ? p.w_king_square : p.b_king_square) = t;
        colour_bits(p, white) ^= ft;
        n.hash_key ^= zobrist_piece[piece][t];
        p.board[t] = piece;
        if (white && f == 60) {
            n.flags &= ~0x30;
            if (t == 62) move_officer(p, n, WR, 63, 61);
            else if (t == 58) move_officer(p, n, WR, 56, 59);
        } else if (!white && f == 4) {
            n.flags &= ~0xC0;
            if (t == 6) move_officer(p, n, BR, 7, 5);
            else if (t == 2) move_officer(p, n, BR, 0, 3);
        }
        break;
    case WP:
    case BP: {
        toggle_rotated(p, f, t);
        p.material += psq_table[piece][t] - psq_table[piece][f];
        p.board[f] = 0;
        n.hash_key ^= zobrist_piece[piece][f];
        piece_bits(p, piece) ^= ft;
        colour_bits(p, white) ^= ft;
        n.hash_key ^= zobrist_piece[piece][t];
        n.pawn_key ^= zobrist_piece[piece][f] ^ zobrist_piece[piece][t];
        n.fifty_count = 0;
        if (cap && p.board[t] == 0) {
            en_passant = true;
            p.board[t] = piece;
            int e = white ? t + 8 : t - 8;
            clear_rotated(p, e);
            piece_bits(p, cap) &= clear_mask[e];
            colour_bits(p, !white) &= clear_mask[e];
            n.hash_key ^= zobrist_piece[cap][e];
            n.pawn_key ^= zobrist_piece[cap][e];
            p.board[e] = 0;
            count_down(p, cap);
            p.material -= psq_table[cap][e];
        } else {
            p.board[t] = piece;
            int q = move_promotion(m);
            if (!q) {
                if (t - f == 16 || f - t == 16)
                    n.flags = u8((n.flags & 0xF0) | (8 + (t & 7)));
            } else {
                piece_bits(p, piece) &= clear_mask[t];
                n.hash_key ^= zobrist_piece[piece][t];
                n.pawn_key ^= zobrist_piece[piece][t];
                count_down(p, piece);
                piece_bits(p, q) |= set_mask[t];
                n.hash_key ^= zobrist_piece[q][t];
                p.board[t] = q;
                p.material += psq_table[q][t] - psq_table[piece][t];
                count_up(p, q);
            }
        }
        break;
    }
    default:
        move_officer(p, n, piece, f, t);
        break;
    }

    if (cap && !en_passant) {
        n.fifty_count = 0;
        set_rotated(p, t);
        p.material -= psq_table[cap][t];
        if (cap == WK || cap == BK) {
            position_show(p);
            move_print(m);
            std::printf("\n");
            fatal_error(cap == WK ? "makeMove : CWK" : "makeMove : CBK");
        }
        piece_bits(p, cap) &= clear_mask[t];
        colour_bits(p, !white) &= clear_mask[t];
        n.hash_key ^= zobrist_piece[cap][t];
        if (cap == WP || cap == BP)
            n.pawn_key ^= zobrist_piece[cap][t];
        count_down(p, cap);
        if (cap == WR) {
            if (t == 56) n.flags &= ~0x10;
            if (t == 63) n.flags &= ~0x20;
        } else if (cap == BR) {
            if (t == 0) n.flags &= ~0x40;
            if (t == 7) n.flags &= ~0x80;
        }
    }

    p.side_to_move = p.side_to_move == 0 ? 1 : 0;
    n.hash_key ^= zobrist_flags[n.flags] ^ zobrist_side;
    int king = p.side_to_move ? p.w_king_square : p.b_king_square;
    n.in_check = u8(movegen_isSquareAttacked(p, king, !p.side_to_move));
    p.key_history[p.key_history_count++] = n.hash_key;
}

void Position_unmakeMove(Position& p, Move m)
{
    const int f = move_from(m), t = move_to(m), piece = move_piece(m), cap = move_captured(m);
    const bool white = is_white(piece);
    --p.ply;
    u64 ft = set_mask[f] | set_mask[t];
    switch (piece) {
    case WK:
    case BK:
        toggle_rotated(p, f, t);
        p.material += psq_table[piece][f] - psq_table[piece][t];
        p.board[t] = 0;
        (white ? p.w_king_square : p.b_king_square) = f;
        colour_bits(p, white) ^= ft;
        p.board[f] = piece;
        if (t - f == 2 || f - t == 2) {
            if (white) {
                if (t == 62) unmove_officer(p, WR, 63, 61);
                else unmove_officer(p, WR, 56, 59);
            } else {
                if (t == 6) unmove_officer(p, BR, 7, 5);
                else unmove_officer(p, BR, 0, 3);
            }
        }
        break;
    case WP:
    case BP: {
        unmove_officer(p, piece, f, t);
        int q = move_promotion(m);
        if (q) {
            bool ok = white ? (q >= WN && q <= WQ) : (q >= BN && q <= BQ);
            if (!ok)
                fatal_error("Unknown promotion piece in Position_unmakeMove");
            ++p.piece_count[count_index(piece)];
            piece_bits(p, piece) &= clear_mask[t];
            piece_bits(p, q) &= clear_mask[t];
            p.material += psq_table[piece][t] - psq_table[q][t];
            count_down(p, q);
            signature_of(p, white) |= 1;
        }
        break;
    }
    default:
        unmove_officer(p, piece, f, t);
        break;
    }
    if (cap) {
        int square = t;
        if ((piece == WP || piece == BP) && (cap == WP || cap == BP) && (p.state[p.ply].flags & 0x08) &&
            (ep_target_mask[white ? 1 : 0][p.state[p.ply].flags & 7] & set_mask[t]))
            square = white ? t + 8 : t - 8;
        position_addPiece(p, cap, square);
    }
    --p.key_history_count;
    p.side_to_move = p.side_to_move == 0 ? 1 : 0;
}

void makeNullMove(Position& p)
{
    PositionState& prev = p.state[p.ply];
    ++p.ply;
    PositionState& n = p.state[p.ply];
    n = prev;
    n.flags &= 0xF0;
    n.hash_key ^= zobrist_flags[prev.flags] ^ zobrist_flags[n.flags] ^ zobrist_side;
    p.side_to_move = p.side_to_move == 0 ? 1 : 0;
    int king = p.side_to_move ? p.w_king_square : p.b_king_square;
    n.in_check = u8(movegen_isSquareAttacked(p, king, !p.side_to_move));
}

void unmakeNullMove(Position& p)
{
    --p.ply;
    p.side_to_move = p.side_to_move == 0 ? 1 : 0;
}

void position_rebase(Position& p)
{
    if (p.ply < STATE_RECORDS - 128)
        return;
    // Earlier positions can never repeat across an irreversible move; five records
    // keep the repetition rule of a search that starts far from the set-up.
    int keep = p.state[p.ply].fifty_count + 1;
    if (keep < 5)
        keep = 5;
    if (keep > 102)
        keep = 102;
    int first = p.ply + 1 - keep;
    std::memmove(&p.state[0], &p.state[first], sizeof(PositionState) * keep);
    std::memmove(&p.key_history[0], &p.key_history[first], sizeof(u64) * keep);
    p.ply = keep - 1;
    p.key_history_count = keep;
}

} // namespace dvin

#include "board.h"

#include <cstring>
#include <initializer_list>

#include "fen.h"
#include "hash.h"
#include "search.h"

namespace posket {

// ---------------------------------------------------------------- data

const int flip[64] = {
    56, 57, 58, 59, 60, 61, 62, 63, 48, 49, 50, 51, 52, 53, 54, 55,
    40, 41, 42, 43, 44, 45, 46, 47, 32, 33, 34, 35, 36, 37, 38, 39,
    24, 25, 26, 27, 28, 29, 30, 31, 16, 17, 18, 19, 20, 21, 22, 23,
    8,  9,  10, 11, 12, 13, 14, 15, 0,  1,  2,  3,  4,  5,  6,  7};

const char* const square_name[64] = {
    "a8", "b8", "c8", "d8", "e8", "f8", "g8", "h8", "a7", "b7", "c7", "d7", "e7", "f7", "g7", "h7",
    "a6", "b6", "c6", "d6", "e6", "f6", "g6", "h6", "a5", "b5", "c5", "d5", "e5", "f5", "g5", "h5",
    "a4", "b4", "c4", "d4", "e4", "f4", "g4", "h4", "a3", "b3", "c3", "d3", "e3", "f3", "g3", "h3",
    "a2", "b2", "c2", "d2", "e2", "f2", "g2", "h2", "a1", "b1", "c1", "d1", "e1", "f1", "g1", "h1"};

const char piece_char[7] = "PNBRQK";
const int piece_value[7] = {100, 315, 325, 500, 1000, 0, 0};
const int seeValues[7] = {1, 3, 3, 5, 10, 100, 0};

const int mailbox[120] = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, 0,  1,  2,  3,  4,  5,  6,  7,  -1, -1, 8,  9,  10, 11, 12, 13, 14, 15, -1,
    -1, 16, 17, 18, 19, 20, 21, 22, 23, -1, -1, 24, 25, 26, 27, 28, 29, 30, 31, -1,
    -1, 32, 33, 34, 35, 36, 37, 38, 39, -1, -1, 40, 41, 42, 43, 44, 45, 46, 47, -1,
    -1, 48, 49, 50, 51, 52, 53, 54, 55, -1, -1, 56, 57, 58, 59, 60, 61, 62, 63, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

const int mailbox64[64] = {
    21, 22, 23, 24, 25, 26, 27, 28, 31, 32, 33, 34, 35, 36, 37, 38,
    41, 42, 43, 44, 45, 46, 47, 48, 51, 52, 53, 54, 55, 56, 57, 58,
    61, 62, 63, 64, 65, 66, 67, 68, 71, 72, 73, 74, 75, 76, 77, 78,
    81, 82, 83, 84, 85, 86, 87, 88, 91, 92, 93, 94, 95, 96, 97, 98};

const int offset[6][8] = {
    {9, 11, 0, 0, 0, 0, 0, 0},
    {-21, -19, -12, -8, 8, 12, 19, 21},
    {-11, -9, 9, 11, 0, 0, 0, 0},
    {-10, -1, 1, 10, 0, 0, 0, 0},
    {-11, -10, -9, -1, 1, 9, 10, 11},
    {-11, -10, -9, -1, 1, 9, 10, 11}};
const int offsets[6] = {2, 8, 4, 4, 8, 8};
const bool slide[6] = {false, false, true, true, true, false};

const int init_piece[64] = {
    3, 1, 2, 4, 5, 2, 1, 3, 0, 0, 0, 0, 0, 0, 0, 0,
    6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6,
    6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6,
    0, 0, 0, 0, 0, 0, 0, 0, 3, 1, 2, 4, 5, 2, 1, 3};
const int init_color[64] = {
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6,
    6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

const int castle_mask[64] = {
    7,  15, 15, 15, 3,  15, 15, 11, 15, 15, 15, 15, 15, 15, 15, 15,
    15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,
    15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,
    15, 15, 15, 15, 15, 15, 15, 15, 13, 15, 15, 15, 12, 15, 15, 14};

const int constRankshift[64] = {
    1,  1,  1,  1,  1,  1,  1,  1,  9,  9,  9,  9,  9,  9,  9,  9,
    17, 17, 17, 17, 17, 17, 17, 17, 25, 25, 25, 25, 25, 25, 25, 25,
    33, 33, 33, 33, 33, 33, 33, 33, 41, 41, 41, 41, 41, 41, 41, 41,
    49, 49, 49, 49, 49, 49, 49, 49, 57, 57, 57, 57, 57, 57, 57, 57};

namespace {
const u64 constFileMAGIC[8] = {
    0x8040201008040200ULL, 0x8040201008040200ULL >> 1, 0x8040201008040200ULL >> 2,
    0x8040201008040200ULL >> 3, 0x8040201008040200ULL >> 4, 0x8040201008040200ULL >> 5,
    0x8040201008040200ULL >> 6, 0x8040201008040200ULL >> 7};
const u64 constDiagA1H8MAGIC[16] = {
    0, 0, 0x0101010101010100ULL, 0x0101010101010100ULL, 0x0101010101010100ULL,
    0x0101010101010100ULL, 0x0101010101010100ULL, 0x0101010101010100ULL,
    0x8080808080808000ULL, 0x4040404040400000ULL, 0x2020202020000000ULL,
    0x1010101000000000ULL, 0x0808080000000000ULL, 0, 0, 0};
const u64 constDiagA8H1MAGIC[16] = {
    0, 0, 0x0101010101010100ULL, 0x0101010101010100ULL, 0x0101010101010100ULL,
    0x0101010101010100ULL, 0x0101010101010100ULL, 0x0101010101010100ULL,
    0x0080808080808080ULL, 0x0040404040404040ULL, 0x0020202020202020ULL,
    0x0010101010101010ULL, 0x0008080808080808ULL, 0, 0, 0};
} // namespace

// ---------------------------------------------------------------- state

int piece[64], color[64];
int side, xside, castle, ep, fifty;
u64 hash;
int ply, hply;
int wking_loc, bking_loc;
int pl[12][16], plc[12];
u64 myPiece[2][7];
u64 Pos[3];
int wp, wn, wb, wr, wq, bp, bn, bb, br, bq;
int wpc, bpc, wpawn, bpawn, wpiece, bpiece;
gen_t gen_dat[GEN_STACK];
int first_move[MAX_PLY + 1];
hist_t hist_dat[HIST_STACK];
int gchecker1 = -1, gchecker2 = -1;
bool gUseHwPopCnt = false;

u64 RANKMASK[64], FILEMASK[64], DIAGA1H8MASK[64], DIAGA8H1MASK[64];
u64 FILEMAGIC[64], DIAGA1H8MAGIC[64], DIAGA8H1MAGIC[64];
u64 FromRankAttacks[64][64], FromFileAttacks[64][64];
u64 DIAGA1H8_ATTACKS[64][64], DIAGA8H1_ATTACKS[64][64];
unsigned char GetSlidingAttacks[8][64];
int BoardIdx[9][9];
u64 BitSet[64];
u64 gKnightMovesTable[64], gKingMovesTable[64];
u64 gWhiteFrontSpan[64], gBlackFrontSpan[64];
int BSFTable[64];
int MS1BTABLE[256];

// ---------------------------------------------------------------- tables

namespace {

inline u64 bit_of(int m) { return 1ULL << (m ^ 56); }

// Attack set along one direction pair (df, dr) from bit index b with occupancy occ.
u64 ray_walk(int b, int df, int dr, u64 occ)
{
    u64 r = 0;
    for (int sgn = -1; sgn <= 1; sgn += 2) {
        int f = (b & 7) + sgn * df, k = (b >> 3) + sgn * dr;
        while (f >= 0 && f < 8 && k >= 0 && k < 8) {
            int s = k * 8 + f;
            r |= 1ULL << s;
            if (occ & (1ULL << s)) break;
            f += sgn * df;
            k += sgn * dr;
        }
    }
    return r;
}

u64 line_inner(int b, int df, int dr)
{
    u64 all = ray_walk(b, df, dr, 0) | (1ULL << b);
    u64 edges = 0xFF000000000000FFULL | 0x8181818181818181ULL;
    if (dr == 0) edges = 0x8181818181818181ULL; // a rank: only files a and h end it
    if (df == 0) edges = 0xFF000000000000FFULL; // a file: ranks 1 and 8
    return all & ~edges;
}

template <typename Index>
void fill_line(u64 (&table)[64][64], const u64 (&mask)[64], int df, int dr, Index index)
{
    for (int b = 0; b < 64; ++b) {
        u64 m = mask[b], s = 0;
        do {
            table[b][index(b, s)] = ray_walk(b, df, dr, s);
            s = (s - m) & m;
        } while (s);
    }
}

u64 mailbox_steps(int m, int type, bool repeat, int step_filter)
{
    u64 r = 0;
    for (int k = 0; k < offsets[type]; ++k) {
        int o = offset[type][k];
        if (step_filter && o != -10 && o != -1 && o != 1 && o != 10) continue;
        int t = m;
        for (;;) {
            t = mailbox[mailbox64[t] + o];
            if (t == -1) break;
            r |= 1ULL << t;
            if (!repeat) break;
        }
    }
    return r;
}

u64 span_steps(int m, int step)
{
    u64 r = 0;
    for (int side_step : {0, -1, 1}) {
        int start = mailbox[mailbox64[m] + side_step];
        if (start == -1) continue;
        int t = start;
        for (;;) {
            t = mailbox[mailbox64[t] + step];
            if (t == -1) break;
            r |= 1ULL << t;
        }
    }
    return r;
}

// Mailbox-numbered bits to a bitboard.
u64 to_bitboard(u64 mbits)
{
    u64 r = 0;
    while (mbits) {
        int t = __builtin_ctzll(mbits);
        mbits &= mbits - 1;
        r |= bit_of(t);
    }
    return r;
}

} // namespace

void magicInfoInit()
{
    for (int i = 0; i < 64; ++i) BitSet[i] = 1ULL << i;
    for (int f = 0; f < 9; ++f)
        for (int r = 0; r < 9; ++r) BoardIdx[f][r] = (f == 0 || r == 0) ? -1 : 8 * (r - 1) + (f - 1);
    for (int b = 0; b < 64; ++b) {
        int f = b & 7, r = b >> 3;
        RANKMASK[b] = line_inner(b, 1, 0);
        FILEMASK[b] = line_inner(b, 0, 1);
        DIAGA1H8MASK[b] = line_inner(b, 1, 1);
        DIAGA8H1MASK[b] = line_inner(b, 1, -1);
        FILEMAGIC[b] = constFileMAGIC[f];
        DIAGA1H8MAGIC[b] = constDiagA1H8MAGIC[f - r + 7];
        DIAGA8H1MAGIC[b] = constDiagA8H1MAGIC[f + r];
    }
    for (int p = 0; p < 8; ++p)
        for (int s = 0; s < 64; ++s) {
            unsigned occ = static_cast<unsigned>(s) << 1, v = 0;
            for (int q = p - 1; q >= 0; --q) {
                v |= 1u << q;
                if (occ & (1u << q)) break;
            }
            for (int q = p + 1; q < 8; ++q) {
                v |= 1u << q;
                if (occ & (1u << q)) break;
            }
            GetSlidingAttacks[p][s] = static_cast<unsigned char>(v);
        }
    std::memset(FromRankAttacks, 0, sizeof FromRankAttacks);
    std::memset(FromFileAttacks, 0, sizeof FromFileAttacks);
    std::memset(DIAGA1H8_ATTACKS, 0, sizeof DIAGA1H8_ATTACKS);
    std::memset(DIAGA8H1_ATTACKS, 0, sizeof DIAGA8H1_ATTACKS);
    fill_line(FromRankAttacks, RANKMASK, 1, 0, [](int b, u64 s) { return static_cast<int>(s >> constRankshift[b]); });
    fill_line(FromFileAttacks, FILEMASK, 0, 1, [](int b, u64 s) { return static_cast<int>((s * FILEMAGIC[b]) >> 57); });
    fill_line(DIAGA1H8_ATTACKS, DIAGA1H8MASK, 1, 1,
              [](int b, u64 s) { return static_cast<int>((s * DIAGA1H8MAGIC[b]) >> 57); });
    fill_line(DIAGA8H1_ATTACKS, DIAGA8H1MASK, 1, -1,
              [](int b, u64 s) { return static_cast<int>((s * DIAGA8H1MAGIC[b]) >> 57); });
}

void buildBitboardAttackTable()
{
    for (int i = 0; i < 64; ++i) BSFTable[bsf_index(1ULL << i)] = i;
    magicInfoInit();
    MS1BTABLE[0] = 0;
    for (int i = 1; i < 256; ++i) {
        int h = 0;
        while ((i >> (h + 1)) != 0) ++h;
        MS1BTABLE[i] = h;
    }
    for (int m = 0; m < 64; ++m) {
        gKingMovesTable[m] = to_bitboard(genKingAttackSquare(m));
        gKnightMovesTable[m] = to_bitboard(genKnightAttackSquare(m));
        gWhiteFrontSpan[m] = to_bitboard(genBlackFrontSpanSquare(m));
        gBlackFrontSpan[m] = to_bitboard(genWhiteFrontSpanSquare(m));
    }
}

u64 genKingAttackSquare(int m) { return mailbox_steps(m, KING, false, 0); }
u64 genOrthoKingAttackSquare(int m) { return mailbox_steps(m, KING, false, 1); }
u64 genKnightAttackSquare(int m) { return mailbox_steps(m, KNIGHT, false, 0); }
u64 genRightBoardSquare(int m)
{
    u64 r = 0;
    for (int t = m + 1; (t & 7) != 0; ++t) r |= 1ULL << t;
    return r;
}
u64 genLeftBoardSquare(int m)
{
    u64 r = 0;
    for (int t = m - 1; t >= 0 && (t & 7) != 7; --t) r |= 1ULL << t;
    return r;
}
u64 genWhiteFrontSpanSquare(int m) { return span_steps(m, -10); }
u64 genBlackFrontSpanSquare(int m) { return span_steps(m, 10); }
u64 genBlackOutpostZone() { return 0x00007E7E7E000000ULL; }

// ---------------------------------------------------------------- bit helpers

u64 rankMask(int b) { return 0xFFULL << (b & 56); }
u64 fileMask(int b) { return 0x0101010101010101ULL << (b & 7); }
u64 diagonalMask(int b) { return ray_walk(b, 1, 1, 0) | (1ULL << b); }
u64 antiDiagMask(int b) { return ray_walk(b, 1, -1, 0) | (1ULL << b); }
u64 rankMaskEx(int b) { return rankMask(b) & ~(1ULL << b); }
u64 fileMaskEx(int b) { return fileMask(b) & ~(1ULL << b); }
u64 diagonalMaskEx(int b) { return diagonalMask(b) & ~(1ULL << b); }
u64 antiDiagMaskEx(int b) { return antiDiagMask(b) & ~(1ULL << b); }
u64 eastMaskEx(int b) { return rankMask(b) & ~((2ULL << b) - 1); }
u64 westMaskEx(int b) { return rankMask(b) & ((1ULL << b) - 1); }
u64 nortMaskEx(int b) { return b >= 56 ? 0 : fileMask(b) & (~0ULL << (b + 8)); }
u64 soutMaskEx(int b) { return fileMask(b) & ((1ULL << b) - 1); }
u64 nortFill(u64 x)
{
    x |= x << 8;
    x |= x << 16;
    x |= x << 32;
    return x;
}
u64 soutFill(u64 x)
{
    x |= x >> 8;
    x |= x >> 16;
    x |= x >> 32;
    return x;
}
u64 teleStop(int col, int m) { return col == WHITE ? nortMaskEx(m ^ 56) : soutMaskEx(m ^ 56); }
u64 ColorOfSquare(int m)
{
    const u64 dark = 0xAA55AA55AA55AA55ULL;
    return (dark & bit_of(m)) ? dark : 0x55AA55AA55AA55AAULL;
}

int popCount(u64 x)
{
    std::uint32_t a = static_cast<std::uint32_t>(x), b = static_cast<std::uint32_t>(x >> 32);
    a -= (a >> 1) & 0x55555555u;
    b -= (b >> 1) & 0x55555555u;
    a = (a & 0x33333333u) + ((a >> 2) & 0x33333333u);
    b = (b & 0x33333333u) + ((b >> 2) & 0x33333333u);
    a = (a + (a >> 4)) & 0x0F0F0F0Fu;
    b = (b + (b >> 4)) & 0x0F0F0F0Fu;
    return static_cast<int>(((a + b) * 0x01010101u) >> 24);
}

int bsf_index(u64 x)
{
    u64 y = x ^ (x - 1);
    std::uint32_t folded = static_cast<std::uint32_t>(y) ^ static_cast<std::uint32_t>(y >> 32);
    return static_cast<int>((folded * 0x783A9B23u) >> 26);
}

int lsb(u64 x) { return BSFTable[bsf_index(x)]; }

int msb(u64 x)
{
    int r = 0;
    std::uint32_t w = static_cast<std::uint32_t>(x);
    if (x >> 32) {
        w = static_cast<std::uint32_t>(x >> 32);
        r += 32;
    }
    if (w >> 16) {
        w >>= 16;
        r += 16;
    }
    if (w >> 8) {
        w >>= 8;
        r += 8;
    }
    return r + MS1BTABLE[w & 0xFF];
}

int pop_lsb(u64& x)
{
    int b = lsb(x);
    x &= x - 1;
    return b ^ 56;
}

bool isPOPCNTSupported() { return __builtin_cpu_supports("popcnt"); }

// ---------------------------------------------------------------- attacks

namespace {
inline u64 diag_sliders(int s) { return myPiece[s][BISHOP] | myPiece[s][QUEEN]; }
inline u64 ortho_sliders(int s) { return myPiece[s][ROOK] | myPiece[s][QUEEN]; }

u64 list_bits(int p, int s)
{
    u64 r = 0;
    int l = p + 6 * s;
    for (int i = 0; i < plc[l]; ++i) r |= bit_of(pl[l][i]);
    return r;
}
} // namespace

u64 pawnAttacks(int sq, int s)
{
    u64 b = bit_of(sq);
    return s == WHITE ? (noEaOne(b) | noWeOne(b)) : (soEaOne(b) | soWeOne(b));
}

bool attackBB(int sq, int s)
{
    int b = sq ^ 56;
    if (bishopAttacksBB(Pos[2], b) & diag_sliders(s)) return true;
    if (gKnightMovesTable[sq] & myPiece[s][KNIGHT]) return true;
    if (rookAttacksBB(Pos[2], b) & ortho_sliders(s)) return true;
    return (pawnAttacks(sq, s ^ 1) & myPiece[s][PAWN]) != 0;
}

bool in_check(int s) { return attackBB(KingLocation(s), s ^ 1); }
bool in_checkBB(int s) { return attackBB(KingLocation(s), s ^ 1); }

bool attack_end(int sq, int s)
{
    const int mb = mailbox64[sq];
    for (int k = 0; k < 4; ++k) {
        int t = mb;
        for (;;) {
            t += offset[BISHOP][k];
            int n = mailbox[t];
            if (n == -1) break;
            if (piece[n] != EMPTY) {
                if (color[n] == s && (piece[n] == BISHOP || piece[n] == QUEEN)) return true;
                break;
            }
        }
    }
    if (s == WHITE ? wn : bn) {
        for (int k = 0; k < 8; ++k) {
            int n = mailbox[mb + offset[KNIGHT][k]];
            if (n != -1 && piece[n] == KNIGHT && color[n] == s) return true;
        }
    }
    if (s == WHITE ? (wr || wq) : (br || bq)) {
        for (int k = 0; k < 4; ++k) {
            int t = mb;
            for (;;) {
                t += offset[ROOK][k];
                int n = mailbox[t];
                if (n == -1) break;
                if (piece[n] != EMPTY) {
                    if (color[n] == s && (piece[n] == ROOK || piece[n] == QUEEN)) return true;
                    break;
                }
            }
        }
    }
    const int d1 = s == BLACK ? -9 : 9, d2 = s == BLACK ? -11 : 11;
    for (int d : {d1, d2}) {
        int n = mailbox[mb + d];
        if (n != -1 && piece[n] == PAWN && color[n] == s) return true;
    }
    return false;
}

bool in_check_old(int s) { return attack_end(KingLocation(s), s ^ 1); }

u64 AttacksTo(int sq)
{
    int b = sq ^ 56;
    return (pawnAttacks(sq, BLACK) & myPiece[WHITE][PAWN]) | (pawnAttacks(sq, WHITE) & myPiece[BLACK][PAWN]) |
           (gKnightMovesTable[sq] & (myPiece[0][KNIGHT] | myPiece[1][KNIGHT])) |
           (bishopAttacksBB(Pos[2], b) & (diag_sliders(0) | diag_sliders(1))) |
           (rookAttacksBB(Pos[2], b) & (ortho_sliders(0) | ortho_sliders(1))) |
           (gKingMovesTable[sq] & (myPiece[0][KING] | myPiece[1][KING]));
}

void get_king_attackers_BB(int sq, int s)
{
    int b = sq ^ 56;
    u64 a = (bishopAttacksBB(Pos[2], b) & diag_sliders(s)) | (rookAttacksBB(Pos[2], b) & ortho_sliders(s)) |
            (gKnightMovesTable[sq] & myPiece[s][KNIGHT]) | (pawnAttacks(sq, s ^ 1) & myPiece[s][PAWN]);
    gchecker1 = a ? pop_lsb(a) : -1;
    gchecker2 = a ? pop_lsb(a) : -1;
}

void get_checker(int s)
{
    gchecker1 = gchecker2 = -1;
    get_king_attackers_BB(KingLocation(s), s ^ 1);
}

bool get_king_attackers(int sq, int s)
{
    gchecker1 = gchecker2 = -1;
    auto record = [](int n) {
        if (gchecker1 == -1)
            gchecker1 = n;
        else if (gchecker2 == -1)
            gchecker2 = n;
    };
    const int mb = mailbox64[sq];
    auto first_slider = [&](int type, int k, int a, int b2) {
        int t = mb;
        for (;;) {
            t += offset[type][k];
            int n = mailbox[t];
            if (n == -1) return -1;
            if (piece[n] != EMPTY) return (color[n] == s && (piece[n] == a || piece[n] == b2)) ? n : -1;
        }
    };
    for (int k = 0; k < 4; ++k) {
        int n = first_slider(BISHOP, k, BISHOP, QUEEN);
        if (n != -1) {
            record(n);
            break;
        }
    }
    for (int k = 0; k < 8; ++k) {
        int n = mailbox[mb + offset[KNIGHT][k]];
        if (n != -1 && piece[n] == KNIGHT && color[n] == s) {
            record(n);
            break;
        }
    }
    for (int k = 0; k < 4; ++k) {
        int n = first_slider(ROOK, k, ROOK, QUEEN);
        if (n != -1) {
            record(n);
            break;
        }
    }
    const int d1 = s == BLACK ? -9 : 9, d2 = s == BLACK ? -11 : 11;
    for (int d : {d1, d2}) {
        int n = mailbox[mb + d];
        if (n != -1 && piece[n] == PAWN && color[n] == s) {
            record(n);
            break;
        }
    }
    return gchecker1 != -1;
}

u64 xrayRookAttacks(u64 occ, u64 blockers, int b)
{
    u64 attacks = rookAttacksBB(occ, b);
    blockers &= attacks;
    return attacks ^ rookAttacksBB(occ ^ blockers, b);
}

u64 xrayBishopAttacks(u64 occ, u64 blockers, int b)
{
    u64 attacks = bishopAttacksBB(occ, b);
    blockers &= attacks;
    return attacks ^ bishopAttacksBB(occ ^ blockers, b);
}

u64 Knights(int s) { return list_bits(KNIGHT, s); }
u64 Bishops(int s) { return list_bits(BISHOP, s); }
u64 Rooks(int s) { return list_bits(ROOK, s); }
u64 Queens(int s) { return list_bits(QUEEN, s); }
u64 Kings(int s) { return list_bits(KING, s); }

// ---------------------------------------------------------------- board

void init_materials()
{
    wp = wn = wb = wr = wq = bp = bn = bb = br = bq = 0;
    wpc = bpc = wpawn = bpawn = wpiece = bpiece = 0;
}

namespace {
void init_board_common()
{
    ext_max_tt = 0;
    ply = 0;
    hply = 0;
    first_move[0] = 0;
    gSelDepth = 0;
}

// Counters of the side col for one man of type p more (delta 1) or less (-1).
void count_man(int p, int col, int delta)
{
    static int* const counts[2][5] = {{&wp, &wn, &wb, &wr, &wq}, {&bp, &bn, &bb, &br, &bq}};
    if (p > QUEEN) return;
    *counts[col][p] += delta;
    if (p == PAWN) {
        (col ? bpawn : wpawn) += 100 * delta;
    } else {
        (col ? bpc : wpc) += delta;
        (col ? bpiece : wpiece) += piece_value[p] * delta;
    }
}


// Passes the move back and restores the state fields of the last record.
const hist_t& pop_record()
{
    side ^= 1;
    xside ^= 1;
    --ply;
    --hply;
    const hist_t& h = hist_dat[hply];
    castle = h.castle;
    ep = h.ep;
    fifty = h.fifty;
    hash = h.hash;
    return h;
}
} // namespace

void init_board(const char* fen_text)
{
    init_materials();
    clearHash();
    init_hash();
    fen(fen_text);
    init_board_common();
}

void init_board1(const char* fen_text)
{
    init_materials();
    fen(fen_text);
    init_board_common();
    hash_gen = 0;
}

void piece_add1(int p, int col, int sq)
{
    u64 b = 1ULL << flip[sq];
    myPiece[col][p] ^= b;
    Pos[col] ^= b;
    Pos[2] ^= b;
    piece[sq] = p;
    color[sq] = col;
    int l = p + 6 * col;
    if (plc[l] < 16) pl[l][plc[l]++] = sq;
    if (p == KING) (col ? bking_loc : wking_loc) = sq;
}

void piece_remove1(int p, int col, int sq)
{
    u64 b = 1ULL << flip[sq];
    myPiece[col][p] ^= b;
    Pos[col] ^= b;
    Pos[2] ^= b;
    piece[sq] = EMPTY;
    color[sq] = EMPTY;
    int l = p + 6 * col;
    for (int i = 0; i < plc[l]; ++i)
        if (pl[l][i] == sq) {
            pl[l][i] = pl[l][--plc[l]];
            break;
        }
}

void piece_add_hash(int p, int col, int sq)
{
    piece_add1(p, col, sq);
    hash ^= hash_piece[p + 6 * col][sq];
}

void piece_remove_hash(int p, int col, int sq)
{
    piece_remove1(p, col, sq);
    hash ^= hash_piece[p + 6 * col][sq];
}

void set_ep(int col, int to)
{
    const int enemy = col ^ 1;
    const int e = col == BLACK ? to - 8 : to + 8;
    if ((to & 7) != 0 && piece[to - 1] == PAWN && color[to - 1] == enemy)
        ep = e;
    else if ((to & 7) != 7 && piece[to + 1] == PAWN && color[to + 1] == enemy)
        ep = e;
}

bool makemove(move_bytes m)
{
    const int from = m.from, to = m.to, flags = m.flags, s = side;
    hist_t& h = hist_dat[hply];
    h.m.b = m;
    h.capture = piece[to];
    h.castle = castle;
    h.ep = ep;
    h.fifty = fifty;
    h.hash = hash;
    ++ply;
    ++hply;

    if (flags & 2) {
        auto refuse = [] {
            --ply;
            --hply;
            return false;
        };
        if (attackBB(KingLocation(s), xside)) return refuse();
        int rf, rt;
        bool ok;
        switch (to) {
        case 62:
            ok = piece[61] == EMPTY && piece[62] == EMPTY && !attackBB(61, xside) && !attackBB(62, xside);
            rf = 63, rt = 61;
            break;
        case 58:
            ok = piece[57] == EMPTY && piece[58] == EMPTY && piece[59] == EMPTY && !attackBB(58, xside) &&
                 !attackBB(59, xside);
            rf = 56, rt = 59;
            break;
        case 6:
            ok = piece[5] == EMPTY && piece[6] == EMPTY && !attackBB(5, xside) && !attackBB(6, xside);
            rf = 7, rt = 5;
            break;
        case 2:
            ok = piece[1] == EMPTY && piece[2] == EMPTY && piece[3] == EMPTY && !attackBB(2, xside) &&
                 !attackBB(3, xside);
            rf = 0, rt = 3;
            break;
        default:
            ok = false;
            rf = rt = 0;
        }
        if (!ok) return refuse();
        piece_remove_hash(ROOK, s, rf);
        piece_add_hash(ROOK, s, rt);
    }

    const int old_castle = castle;
    castle &= castle_mask[from] & castle_mask[to];
    if (castle != old_castle) hash ^= hash_castle[old_castle] ^ hash_castle[castle];
    if (ep != -1) {
        hash ^= hash_ep[ep];
        ep = -1;
    }
    if (flags & 8) {
        set_ep(s, to);
        if (ep != -1) hash ^= hash_ep[ep];
    }
    if (flags & 17) {
        fifty = 0;
        if (piece[to] != EMPTY) {
            const int victim = piece[to];
            piece_remove_hash(victim, s ^ 1, to);
            count_man(victim, s ^ 1, -1);
        }
    } else {
        ++fifty;
    }
    if (flags & 32) {
        piece_add_hash(m.promotion, s, to);
        piece_remove_hash(PAWN, s, from);
        count_man(PAWN, s, -1);
        count_man(m.promotion, s, 1);
    } else {
        const int p = piece[from];
        piece_remove_hash(p, s, from);
        piece_add_hash(p, s, to);
    }
    if (flags & 4) {
        const int cap = s == WHITE ? to + 8 : to - 8;
        piece_remove_hash(PAWN, s ^ 1, cap);
        count_man(PAWN, s ^ 1, -1);
    }
    side ^= 1;
    xside ^= 1;
    hash ^= hash_side;
    if (attackBB(KingLocation(s), side)) {
        takeback();
        return false;
    }
    return true;
}

void takeback()
{
    const hist_t& h = pop_record();
    const int from = h.m.b.from, to = h.m.b.to, flags = h.m.b.flags, s = side;
    if (flags & 32) {
        const int p = piece[to];
        piece_remove1(p, s, to);
        piece_add1(PAWN, s, from);
        count_man(PAWN, s, 1);
        count_man(p, s, -1);
    } else {
        const int p = piece[to];
        piece_remove1(p, s, to);
        piece_add1(p, s, from);
    }
    if (h.capture != EMPTY) {
        piece_add1(h.capture, s ^ 1, to);
        count_man(h.capture, s ^ 1, 1);
    }
    if (flags & 2) {
        int rf = 0, rt = 0;
        switch (to) {
        case 62: rf = 61, rt = 63; break;
        case 58: rf = 59, rt = 56; break;
        case 6: rf = 5, rt = 7; break;
        case 2: rf = 3, rt = 0; break;
        }
        piece_remove1(ROOK, s, rf);
        piece_add1(ROOK, s, rt);
    }
    if (flags & 4) {
        const int cap = s == WHITE ? to + 8 : to - 8;
        piece_add1(PAWN, s ^ 1, cap);
        count_man(PAWN, s ^ 1, 1);
    }
}

void makenullmove()
{
    hist_t& h = hist_dat[hply];
    h.castle = castle;
    h.ep = ep;
    h.fifty = fifty;
    h.hash = hash;
    if (ep != -1) {
        hash ^= hash_ep[ep];
        ep = -1;
    }
    hash ^= hash_side;
    fifty = 0;
    ++ply;
    ++hply;
    side ^= 1;
    xside ^= 1;
}

void takebacknullmove() { pop_record(); }

void make_move_fast(int from, int to)
{
    piece[to] = piece[from];
    color[to] = color[from];
    piece[from] = EMPTY;
    color[from] = EMPTY;
    if (piece[to] == KING) (color[to] ? bking_loc : wking_loc) = to;
}

void restore_move_fast(int from, int to, int p, int c)
{
    piece[from] = piece[to];
    color[from] = color[to];
    piece[to] = p;
    color[to] = c;
    if (piece[from] == KING) (color[from] ? bking_loc : wking_loc) = from;
}

void move_first_move(int from, int to)
{
    piece[to] = piece[from];
    color[to] = color[from];
    piece[from] = EMPTY;
    color[from] = EMPTY;
}

void restore_first_move(int from, int to, int piece_from, int color_from, int piece_to, int color_to)
{
    piece[from] = piece_from;
    color[from] = color_from;
    piece[to] = piece_to;
    color[to] = color_to;
    if (piece_from == KING) (color_from ? bking_loc : wking_loc) = from;
}

int SidePawns(int s) { return s == 1 ? bpawn : wpawn; }
int SidePieces(int s) { return s == 1 ? bpiece : wpiece; }
int KingLocation(int s) { return s == 1 ? bking_loc : wking_loc; }
u64 PieceColor(int s) { return s ? Pos[1] : Pos[0]; }
u64 Pieces(int s, int p) { return (p >= 0 && p <= 5) ? myPiece[s][p] : 0; }
int pieceCount(int p, int s)
{
    static int* const counts[2][5] = {{&wp, &wn, &wb, &wr, &wq}, {&bp, &bn, &bb, &br, &bq}};
    return (p >= 0 && p <= 4) ? *counts[s][p] : 0;
}
int minorPieceCount(int s) { return s ? bb + bn : wb + wn; }
bool mat_is_draw() { return wp == 0 && bp == 0 && wpiece + bpiece < 326; }

} // namespace posket

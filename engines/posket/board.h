#pragma once
// The one position of the engine: squares 0 = a8 .. 63 = h1, bitboards with
// bit 0 = a1 (bit of square sq is sq ^ 56), attack tables, make/unmake, move
// generation, exchange evaluation and small helpers.

#include <cstdint>
#include <cstdio>

namespace posket {

using u64 = std::uint64_t;

enum { PAWN = 0, KNIGHT = 1, BISHOP = 2, ROOK = 3, QUEEN = 4, KING = 5, EMPTY = 6 };
enum { WHITE = 0, BLACK = 1 };

struct move_bytes {
    std::uint8_t from, to, promotion, flags;
};
union move {
    move_bytes b;
    std::int32_t u;
};
static_assert(sizeof(move) == 4);

inline move make_move(int from, int to, int promotion, int flags)
{
    move m;
    m.b.from = static_cast<std::uint8_t>(from);
    m.b.to = static_cast<std::uint8_t>(to);
    m.b.promotion = static_cast<std::uint8_t>(promotion);
    m.b.flags = static_cast<std::uint8_t>(flags);
    return m;
}

struct gen_t {
    move m;
    int score;
};

struct hist_t {
    u64 hash;
    move m;
    int capture;
    int castle;
    int ep;
    int fifty;
};

constexpr int GEN_STACK = 100000;
constexpr int MAX_PLY = 200;
// Game moves one "position" line can carry plus the search's plies.
constexpr int HIST_STACK = 40000;

// ---- constant data ----
extern const int flip[64];
extern const char* const square_name[64];
extern const char piece_char[7];
extern const int piece_value[7];
extern const int mailbox[120];
extern const int mailbox64[64];
extern const int offset[6][8];
extern const int offsets[6];
extern const bool slide[6];
extern const int init_piece[64];
extern const int init_color[64];
extern const int castle_mask[64];
extern const int seeValues[7];

// ---- position globals ----
extern int piece[64], color[64];
extern int side, xside, castle, ep, fifty;
extern u64 hash;
extern int ply, hply;
extern int wking_loc, bking_loc;
extern int pl[12][16], plc[12];
extern u64 myPiece[2][7];
extern u64 Pos[3];
extern int wp, wn, wb, wr, wq, bp, bn, bb, br, bq;
extern int wpc, bpc, wpawn, bpawn, wpiece, bpiece;
extern gen_t gen_dat[GEN_STACK];
extern int first_move[MAX_PLY + 1];
extern hist_t hist_dat[HIST_STACK];
extern int gchecker1, gchecker2;
extern bool gUseHwPopCnt;

// ---- attack tables ----
extern u64 RANKMASK[64], FILEMASK[64], DIAGA1H8MASK[64], DIAGA8H1MASK[64];
extern u64 FILEMAGIC[64], DIAGA1H8MAGIC[64], DIAGA8H1MAGIC[64];
extern const int constRankshift[64];
extern u64 FromRankAttacks[64][64], FromFileAttacks[64][64];
extern u64 DIAGA1H8_ATTACKS[64][64], DIAGA8H1_ATTACKS[64][64];
extern unsigned char GetSlidingAttacks[8][64];
extern int BoardIdx[9][9];
extern u64 BitSet[64];
extern u64 gKnightMovesTable[64], gKingMovesTable[64];
extern u64 gWhiteFrontSpan[64], gBlackFrontSpan[64];
extern int BSFTable[64];
extern int MS1BTABLE[256];

void buildBitboardAttackTable();
void magicInfoInit();

// Sliding lookups by bit index b.
inline u64 rankAttacks(u64 occ, int b)
{
    return FromRankAttacks[b][(occ & RANKMASK[b]) >> constRankshift[b]];
}
inline u64 fileAttacks(u64 occ, int b)
{
    return FromFileAttacks[b][((occ & FILEMASK[b]) * FILEMAGIC[b]) >> 57];
}
inline u64 diagA1H8Attacks(u64 occ, int b)
{
    return DIAGA1H8_ATTACKS[b][((occ & DIAGA1H8MASK[b]) * DIAGA1H8MAGIC[b]) >> 57];
}
inline u64 diagA8H1Attacks(u64 occ, int b)
{
    return DIAGA8H1_ATTACKS[b][((occ & DIAGA8H1MASK[b]) * DIAGA8H1MAGIC[b]) >> 57];
}
inline u64 rookAttacksBB(u64 occ, int b) { return rankAttacks(occ, b) | fileAttacks(occ, b); }
inline u64 bishopAttacksBB(u64 occ, int b) { return diagA1H8Attacks(occ, b) | diagA8H1Attacks(occ, b); }
inline u64 queenAttacksBB(u64 occ, int b) { return rookAttacksBB(occ, b) | bishopAttacksBB(occ, b); }

// ---- attack tests (mailbox squares) ----
bool attackBB(int sq, int s);
bool in_check(int s);
bool in_checkBB(int s);
bool in_check_old(int s);
bool attack_end(int sq, int s);
u64 AttacksTo(int sq);
void get_king_attackers_BB(int sq, int s);
void get_checker(int s);
bool get_king_attackers(int sq, int s);
u64 pawnAttacks(int sq, int s);
u64 xrayRookAttacks(u64 occ, u64 blockers, int b);
u64 xrayBishopAttacks(u64 occ, u64 blockers, int b);
u64 Knights(int s);
u64 Bishops(int s);
u64 Rooks(int s);
u64 Queens(int s);
u64 Kings(int s);

// ---- bitboard helpers (bit indices) ----
u64 rankMask(int b);
u64 fileMask(int b);
u64 diagonalMask(int b);
u64 antiDiagMask(int b);
u64 rankMaskEx(int b);
u64 fileMaskEx(int b);
u64 diagonalMaskEx(int b);
u64 antiDiagMaskEx(int b);
u64 eastMaskEx(int b);
u64 westMaskEx(int b);
u64 nortMaskEx(int b);
u64 soutMaskEx(int b);
inline u64 nortOne(u64 x) { return x << 8; }
inline u64 soutOne(u64 x) { return x >> 8; }
constexpr u64 notAFile = 0xfefefefefefefefeULL;
constexpr u64 notHFile = 0x7f7f7f7f7f7f7f7fULL;
inline u64 eastOne(u64 x) { return (x << 1) & notAFile; }
inline u64 noEaOne(u64 x) { return (x << 9) & notAFile; }
inline u64 soEaOne(u64 x) { return (x >> 7) & notAFile; }
inline u64 westOne(u64 x) { return (x >> 1) & notHFile; }
inline u64 soWeOne(u64 x) { return (x >> 9) & notHFile; }
inline u64 noWeOne(u64 x) { return (x << 7) & notHFile; }
u64 nortFill(u64 x);
u64 soutFill(u64 x);
u64 teleStop(int col, int m);
u64 ColorOfSquare(int m);
inline bool more_than_one(u64 x) { return (x & (x - 1)) != 0; }
int popCount(u64 x);
int bsf_index(u64 x);
int lsb(u64 x);
int msb(u64 x);
int pop_lsb(u64& x);
bool isPOPCNTSupported();

u64 genKingAttackSquare(int m);
u64 genOrthoKingAttackSquare(int m);
u64 genKnightAttackSquare(int m);
u64 genRightBoardSquare(int m);
u64 genLeftBoardSquare(int m);
u64 genWhiteFrontSpanSquare(int m);
u64 genBlackFrontSpanSquare(int m);
u64 genBlackOutpostZone();

// ---- board ----
void init_materials();
void init_board(const char* fen_text);
void init_board1(const char* fen_text);
bool makemove(move_bytes m);
void takeback();
void makenullmove();
void takebacknullmove();
void piece_remove_hash(int p, int col, int sq);
void piece_add_hash(int p, int col, int sq);
void piece_remove1(int p, int col, int sq);
void piece_add1(int p, int col, int sq);
void set_ep(int col, int to);
void make_move_fast(int from, int to);
void restore_move_fast(int from, int to, int p, int c);
void move_first_move(int from, int to);
void restore_first_move(int from, int to, int piece_from, int color_from, int piece_to, int color_to);

int SidePawns(int s);
int SidePieces(int s);
int KingLocation(int s);
u64 PieceColor(int s);
u64 Pieces(int s, int p);
int pieceCount(int p, int s);
int minorPieceCount(int s);
bool mat_is_draw();

// ---- move generation ----
void gen_push(int from, int to, int flags);
void gen_push_quiet(int from, int to);
void gen_push_capture(int from, int to);
void gen_push_qsearch(int from, int to, int flags);
void gen_push_qsearch_capture(int from, int to);
void gen_push_king_evade(int from, int to, int flags);
void gen_push_king_evade_capture(int from, int to);
void gen_promote(int from, int to, int flags);
void gen_promote_qsearch(int from, int to, int flags);
void gen();
void gen_caps();
void gen_evade();
void gen_king();
void gen_all_king();
void gen_win_caps();
void gen_equal_caps();
void gen_rest();
void gen_non_caps();
void gen_non_caps_knight_moves(int to, int s);
void gen_non_caps_bishop_and_queen_moves(int to, int s);
void gen_non_caps_rook_and_queen_moves(int to, int s);
bool important_moves(move m);
bool PasserPush(move m);
bool good_move(move m, int s);
bool UseNull(move m, move best);
bool bad_previous_move(move m, int score, int alpha);

// ---- exchange evaluation ----
int see(int from, int to);
int see_move(move m);
int see_sign(move m);

// ---- helpers ----
struct pv_store_t {
    int score;
    move pv[301];
    int pv_length;
    int extra;
    std::int64_t nodes;
};
inline int make_score(int mg, int eg)
{
    return static_cast<int>(static_cast<std::int64_t>(mg) * 65536 + eg);
}
inline int mg_value(int s) { return (s + 32768) >> 16; }
inline int eg_value(int s) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(s & 0xffff)); }
inline int relative_square(int col, int sq) { return col == 1 ? sq : sq ^ 56; }
inline int FlipSq(int col, int sq) { return col ? sq ^ 56 : sq; }
inline int relative_rank(int col, int r) { return col == 1 ? r : 7 - r; }
void SortByPvScore(int n, pv_store_t* recs);
void SortByPvScoreAscending(int n, pv_store_t* recs);
bool my_StringIsEqual(const char* a, const char* b);
int RandRange(int lo, int hi);

// Distance in kings' steps between two mailbox squares.
inline int sq_distance(int a, int b)
{
    int df = (a & 7) - (b & 7), dr = (a >> 3) - (b >> 3);
    if (df < 0) df = -df;
    if (dr < 0) dr = -dr;
    return df > dr ? df : dr;
}

} // namespace posket

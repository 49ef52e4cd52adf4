#include "eval/evaluate.h"

#include <bit>
#include <cstdlib>
#include <cstring>

#include "app/console_io.h"
#include "app/exit_engine.h"
#include "app/settings.h"
#include "eval/eval_tables.h"
#include "eval/piece_values.h"
#include "search/statistics.h"

namespace torvek {

KeyedCache<EvalCacheEntry> EvalCache;
KeyedCache<PawnCacheEntry> PawnCache;
int LargestPositionalDifference = 0;
Bitboard WhiteOutpostMask[64];
Bitboard BlackOutpostMask[64];

template <typename Entry>
void KeyedCache<Entry>::Allocate(std::uint32_t megabytes, const char* name, const char* failure)
{
    entries_.reset();
    count_ = 0;
    const std::uint64_t n = EntryCount(sizeof(Entry), megabytes);
    entries_ = ZeroedArray<Entry>(n);
    if (!entries_) {
        LogOnly("%s", failure);
        ExitEngine(1);
    }
    count_ = n;
    LogOnly("Allocated %u %s entries = %u bytes\n", static_cast<unsigned>(n), name,
            static_cast<unsigned>(sizeof(Entry) * n));
}

template <typename Entry>
void KeyedCache<Entry>::Clear()
{
    if (entries_) std::memset(static_cast<void*>(entries_.get()), 0, sizeof(Entry) * count_);
}

template class KeyedCache<EvalCacheEntry>;
template class KeyedCache<PawnCacheEntry>;

void AllocateEvalCache() { EvalCache.Allocate(Settings.EHashMB, "ehash", "Problem creating evaluation hash table!\n"); }
void AllocatePawnCache() { PawnCache.Allocate(Settings.PHashMB, "phash", "Problem creating pawn hash table!\n"); }

void InitEvalTables()
{
    for (int s = 0; s < 64; ++s) {
        WhiteOutpostMask[s] = BlackOutpostMask[s] = 0;
        const int row = RowOf(s), file = FileOf(s);
        if (row == 0 || row == 7) continue;
        for (int f : {file - 1, file + 1}) {
            if (f < 0 || f > 7) continue;
            for (int r = 0; r < 8; ++r) {
                if (r < row) WhiteOutpostMask[s] |= SquareMask[8 * r + f];
                if (r > row) BlackOutpostMask[s] |= SquareMask[8 * r + f];
            }
        }
    }
}

namespace {

int Count(Bitboard b) { return std::popcount(b); }

bool Has(const Position& p, int square, int code) { return p.board[square] == code; }

} // namespace

int MaterialImbalance(const Position& p)
{
    if (p.phaseMaterial[WhiteSide] <= 3 && p.phaseMaterial[BlackSide] <= 3) return 0;
    const int mw = Count(p.pieces[WhiteKnight] | p.pieces[WhiteBishop]);
    const int mb = Count(p.pieces[BlackKnight] | p.pieces[BlackBishop]);
    const int Mw = Count(p.pieces[WhiteRook]) + 2 * Count(p.pieces[WhiteQueen]);
    const int Mb = Count(p.pieces[BlackRook]) + 2 * Count(p.pieces[BlackQueen]);
    if (mw == mb && Mw == Mb) {
        const bool wq = p.pieces[WhiteQueen] != 0, bq = p.pieces[BlackQueen] != 0;
        if (wq && !bq) return 60;
        if (bq && !wq) return -60;
        return 0;
    }
    if (mw == mb) return Mw > Mb ? 120 : -120;
    if (Mw == Mb) return mw > mb ? 120 : -120;
    if (Mw == Mb - 1) {
        if (mw >= mb + 2) return 120;
        if (mw <= mb) return 0;
        return -30;
    }
    if (Mb == Mw - 1) {
        if (mb >= mw + 2) return -120;
        if (mb <= mw) return 0;
        return 30;
    }
    if (std::abs(Mw - Mb) == 2) {
        if (mw >= mb + 3) return 120;
        if (mb >= mw + 3) return -120;
    }
    return 0;
}

int EvaluateDevelopment(const Position& p, bool white)
{
    if (GameVariant != VariantNormal) return 0;
    int score = 0;
    if (white) {
        if (Has(p, 51, WhitePawn) && p.board[43] != Empty) score -= 5;
        if (Has(p, 52, WhitePawn) && p.board[44] != Empty) score -= 5;
        if (Has(p, 50, WhitePawn) && Has(p, 42, WhiteKnight) && Has(p, 35, WhitePawn) && Has(p, 27, BlackPawn))
            score -= 5;
        if (p.pieces[WhiteQueen]) score += EarlyQueenTable[std::countr_zero(p.pieces[WhiteQueen])];
    } else {
        if (Has(p, 11, BlackPawn) && p.board[19] != Empty) score -= 5;
        if (Has(p, 12, BlackPawn) && p.board[20] != Empty) score -= 5;
        if (Has(p, 10, BlackPawn) && Has(p, 18, BlackKnight) && Has(p, 27, BlackPawn) && Has(p, 35, WhitePawn))
            score -= 5;
        if (p.pieces[BlackQueen])
            score += EarlyQueenTable[FlipSquare[63 - std::countl_zero(p.pieces[BlackQueen])]];
    }
    return score;
}

void EvaluatePawns(const Position& p, PawnCacheEntry& e)
{
    ++Stats.pawnStores;
    std::memset(e.blackCount, 0, sizeof e.blackCount);
    std::memset(e.whiteCount, 0, sizeof e.whiteCount);
    std::memset(e.whiteRearmost, 1, sizeof e.whiteRearmost);
    std::memset(e.blackRearmost, 6, sizeof e.blackRearmost);
    e.key = p.pawnKey;
    e.whiteAttacks = e.blackAttacks = 0;
    const Bitboard white = p.pieces[WhitePawn], black = p.pieces[BlackPawn];
    for (Bitboard b = white; b; b &= b - 1) {
        const int s = std::countr_zero(b), i = FileOf(s) + 1;
        ++e.whiteCount[i];
        e.whiteAttacks |= PawnAttacks[0][s];
        if (RowOf(s) > e.whiteRearmost[i]) e.whiteRearmost[i] = static_cast<std::uint8_t>(RowOf(s));
    }
    for (Bitboard b = black; b; b &= b - 1) {
        const int s = std::countr_zero(b), i = FileOf(s) + 1;
        ++e.blackCount[i];
        e.blackAttacks |= PawnAttacks[1][s];
        if (RowOf(s) < e.blackRearmost[i]) e.blackRearmost[i] = static_cast<std::uint8_t>(RowOf(s));
    }
    int score = 0;
    for (Bitboard b = white | black; b; b &= b - 1) {
        const int s = std::countr_zero(b);
        const int r = RowOf(s), i = FileOf(s) + 1;
        if (p.board[s] == WhitePawn) {
            const int value = PawnTable[s];
            score += value;
            const bool backward = e.whiteRearmost[i - 1] < r && e.whiteRearmost[i + 1] < r;
            const bool isolated = backward && e.whiteCount[i - 1] == 0 && e.whiteCount[i + 1] == 0;
            const bool halfOpen = e.blackCount[i] == 0;
            if (isolated) score -= halfOpen ? 16 : 8;
            else if (backward) score -= halfOpen ? 9 : 5;
            const int n = e.whiteCount[i];
            if (n > 1) score += 2 - 2 * n;
            if (halfOpen && r <= e.blackRearmost[i - 1] && r <= e.blackRearmost[i + 1])
                score += 2 * value + (isolated ? 0 : 15);
        } else {
            score -= PawnTable[FlipSquare[s]];
            const bool backward = e.blackRearmost[i - 1] > r && e.blackRearmost[i + 1] > r;
            const bool isolated = backward && e.blackCount[i - 1] == 0 && e.blackCount[i + 1] == 0;
            const bool halfOpen = e.whiteCount[i] == 0;
            if (isolated) score += halfOpen ? 16 : 8;
            else if (backward) score += halfOpen ? 9 : 5;
            const int n = e.blackCount[i];
            if (n > 1) score += 2 * n - 2;
            if (halfOpen && e.whiteRearmost[i - 1] <= r && e.whiteRearmost[i + 1] <= r)
                score -= 2 * PawnTable[63 - s] + (isolated ? 0 : 15);
        }
    }
    e.score = static_cast<std::int16_t>(score);
}

int KingSafety(const Position& p, const PawnCacheEntry& e, bool endgame, bool white)
{
    const int colour = white ? 0 : 1;
    const int k = p.kingSquare[colour];
    const int r = RowOf(k), i = FileOf(k) + 1;
    const std::uint8_t* ownCount = white ? e.whiteCount : e.blackCount;
    const std::uint8_t* ownRear = white ? e.whiteRearmost : e.blackRearmost;
    int score = 0;
    if (p.castled[colour] == 1) score += 24;
    else if (p.castled[colour] == 2) score += 20;
    else if (k != p.initialKing[colour]) score -= ownCount[i] == 0 ? 15 : 7;
    if (endgame) return score;

    // Shelter: an own pawn in front of the king on its file and the two beside.
    for (int d : {0, 1, -1}) {
        const int weight = d == 0 ? 8 : 7;
        const int row = ownRear[i + d];
        const bool inFront = white ? row < r : row > r;
        if (inFront && ownCount[i + d] != 0) score += weight + weight * (white ? row - r : r - row);
        else score -= 12;
    }
    // Storm: own pawns advanced on the files around the enemy king.
    const int g = FileOf(p.kingSquare[colour ^ 1]) + 1;
    if (std::abs(i - g) > 2) {
        int rows = 0;
        for (int d : {1, 0, -1}) rows += white ? ownRear[g + d] : 7 - ownRear[g + d];
        score += 3 * (18 - rows);
        if (ownCount[g] == 0) score += 8;
        if (ownCount[g + 1] == 0) score += 6;
        if (ownCount[g - 1] == 0) score += 6;
    }
    return score;
}

int BishopMobility(const Position& p, int square)
{
    const bool white = IsWhitePiece(p.board[square]);
    const Bitboard own = p.occupied[white ? 0 : 1];
    const Bitboard enemyPawns = p.pieces[white ? BlackPawn : WhitePawn];
    constexpr Bitboard notA = ~0x0101010101010101ULL, notH = ~0x8080808080808080ULL;
    const Bitboard attacked = white ? ((enemyPawns & notA) << 7) | ((enemyPawns & notH) << 9)
                                    : ((enemyPawns & notA) >> 9) | ((enemyPawns & notH) >> 7);
    return 3 * Count(p.BishopAttacks(square) & ~own & ~attacked);
}

namespace {

// Rooks of one colour: mobility, table, open and half-open files.
int RookTerms(const Position& p, bool white)
{
    const int rook = white ? WhiteRook : BlackRook;
    const Bitboard own = p.pieces[white ? WhitePawn : BlackPawn];
    const Bitboard enemy = p.pieces[white ? BlackPawn : WhitePawn];
    int score = 0;
    Bitboard rooks = p.pieces[rook];
    while (rooks) {
        const int s = std::countr_zero(rooks);
        rooks &= rooks - 1;
        score += RookMobilityBonus[p.RookMobility(s)] + RookTable[white ? s : FlipSquare[s]];
        const Bitboard file = FileMask[FileOf(s)];
        if (own & file) continue;
        if (enemy & file) score += 8;
        else score += (rooks & file) ? 13 : 3;
    }
    return score;
}

// Outpost bonus of a knight or bishop on `s`.
int Outpost(const Position& p, const PawnCacheEntry& e, int s, bool white, bool knight)
{
    int o = OutpostTable[white ? s : FlipSquare[s]];
    if (o == 0) return 0;
    const Bitboard mask = white ? WhiteOutpostMask[s] : BlackOutpostMask[s];
    if (p.pieces[white ? BlackPawn : WhitePawn] & mask) return 0;
    if (knight) o += 3;
    if ((white ? e.whiteAttacks : e.blackAttacks) & SquareMask[s]) o *= 2;
    return o;
}

int MinorAndQueenTerms(const Position& p, const PawnCacheEntry& e, bool white)
{
    int score = 0;
    for (Bitboard b = p.pieces[white ? WhiteBishop : BlackBishop]; b; b &= b - 1) {
        const int s = std::countr_zero(b);
        score += Outpost(p, e, s, white, false) + BishopTable[white ? s : FlipSquare[s]] + BishopMobility(p, s);
    }
    for (Bitboard b = p.pieces[white ? WhiteKnight : BlackKnight]; b; b &= b - 1) {
        const int s = std::countr_zero(b);
        score += Outpost(p, e, s, white, true) + KnightTable[white ? s : FlipSquare[s]];
    }
    for (Bitboard b = p.pieces[white ? WhiteQueen : BlackQueen]; b; b &= b - 1) {
        const int s = std::countr_zero(b);
        score += QueenTable[white ? s : FlipSquare[s]];
    }
    return score;
}

// A bishop shut in by an enemy pawn that another enemy pawn defends.
bool BishopTrapped(const Position& p, bool white)
{
    struct Trap {
        int bishop, pawn;
    };
    static const Trap whiteTraps[4] = {{8, 17}, {15, 22}, {1, 10}, {6, 13}};
    static const Trap blackTraps[4] = {{48, 41}, {55, 46}, {57, 50}, {62, 53}};
    const Trap* traps = white ? whiteTraps : blackTraps;
    const int bishop = white ? WhiteBishop : BlackBishop;
    const int enemyPawn = white ? BlackPawn : WhitePawn;
    for (int t = 0; t < 4; ++t)
        if (p.board[traps[t].bishop] == bishop && p.board[traps[t].pawn] == enemyPawn &&
            p.IsSquareAttacked(traps[t].pawn, white ? 0 : 1))
            return true;
    return false;
}

} // namespace

int SeventhRankTerms(const Position& p)
{
    const Bitboard top = RowMask[0] | RowMask[1], bottom = RowMask[6] | RowMask[7];
    int s = 0;
    if ((p.pieces[WhiteRook] & top) && (SquareMask[p.kingSquare[1]] & top))
        s += SeventhRankBonus[Count((p.pieces[WhiteRook] | p.pieces[WhiteQueen]) & top)];
    if ((p.pieces[BlackRook] & bottom) && (SquareMask[p.kingSquare[0]] & bottom))
        s -= SeventhRankBonus[Count((p.pieces[BlackRook] | p.pieces[BlackQueen]) & bottom)];
    return s;
}

int TrappedBishopTerms(const Position& p)
{
    return (BishopTrapped(p, true) ? -180 : 0) + (BishopTrapped(p, false) ? 180 : 0);
}

int BishopTerms(const Position& p)
{
    const int totalPawns = p.pawnCount[0] + p.pawnCount[1];
    const Bitboard whiteBishops = p.pieces[WhiteBishop], blackBishops = p.pieces[BlackBishop];
    int s = 0;
    if (Count(whiteBishops) == 2) s += BishopPairBonus[totalPawns];
    else if (whiteBishops & DarkSquares) s -= 4 * Count(p.pieces[WhitePawn] & DarkSquares);
    else if (whiteBishops) s -= 4 * Count(p.pieces[WhitePawn] & LightSquares);
    if (Count(blackBishops) == 2) s -= BishopPairBonus[totalPawns];
    else if (blackBishops & DarkSquares) s += 4 * Count(p.pieces[BlackPawn] & DarkSquares);
    else if (blackBishops) s += 4 * Count(p.pieces[BlackPawn] & LightSquares);
    return s;
}

int Evaluate(Position& p, int alpha, int beta)
{
    ++Stats.evalProbes;
    EvalCacheEntry& cached = EvalCache.Slot(p.key);
    if (cached.key == p.key) {
        ++Stats.evalHits;
        return cached.score;
    }
    const int materialDifference = p.material[WhiteSide] - p.material[BlackSide];
    int s = materialDifference + MaterialImbalance(p);
    const bool endgame = p.phaseMaterial[WhiteSide] <= 14 || p.phaseMaterial[BlackSide] <= 14;

    if ((p.castling & WhiteShortRight) || ((p.pieces[WhiteKnight] | p.pieces[WhiteBishop]) & RowMask[7]))
        s += EvaluateDevelopment(p, true);
    if ((p.castling & BlackShortRight) || ((p.pieces[BlackKnight] | p.pieces[BlackBishop]) & RowMask[0]))
        s -= EvaluateDevelopment(p, false);

    ++Stats.pawnProbes;
    PawnCacheEntry& pawns = PawnCache.Slot(p.pawnKey);
    if (pawns.key == p.pawnKey) ++Stats.pawnHits;
    else EvaluatePawns(p, pawns);
    s += pawns.score;

    s += SeventhRankTerms(p) + TrappedBishopTerms(p) + BishopTerms(p);

    if (Settings.LazyEval) {
        const int v = p.side == WhiteSide ? s : -s;
        const int m = LargestPositionalDifference;
        if (v + m < alpha) {
            ++Stats.lazyEvaluations;
            return v + m;
        }
        if (v - m > beta) {
            ++Stats.lazyEvaluations;
            return v - m;
        }
    }
    ++Stats.fullEvaluations;

    s += RookTerms(p, true) - RookTerms(p, false);
    s += MinorAndQueenTerms(p, pawns, true) - MinorAndQueenTerms(p, pawns, false);
    const int* kingTable = endgame ? KingEndTable : KingMiddleTable;
    s += kingTable[p.kingSquare[0]] + KingSafety(p, pawns, endgame, true);
    s -= kingTable[FlipSquare[p.kingSquare[1]]] + KingSafety(p, pawns, endgame, false);

    const int d = std::abs(materialDifference - s);
    if (d > LargestPositionalDifference) LargestPositionalDifference = d;

    if (p.side == BlackSide) s = -s;
    ++Stats.evalStores;
    cached.key = p.key;
    cached.score = static_cast<std::int16_t>(s);
    return s;
}

} // namespace torvek

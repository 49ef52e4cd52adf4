#include "eval/evaluate.h"

#include "board/board.h"
#include "board/engine_state.h"
#include "eval/bit_tables.h"

#include <algorithm>
#include <cstdlib>

namespace nessary {

PawnHashEntry pawnHashTable[kPawnHashSize];
int32_t WhiteKingDanger = 0, BlackKingDanger = 0;

namespace {

// Square tables from White's side, rank 8 first, files a to h.
using SquareTable = int16_t[64];

constexpr SquareTable kKnightSquare = {
    -50, -10, -10, -10, -10, -10, -10, -50, -20, -16, 4,   4,   4,   4,   -16, -20,
    0,   5,   10,  10,  10,  10,  5,   0,   0,   5,   20,  25,  25,  20,  5,   0,
    0,   5,   15,  20,  20,  15,  5,   0,   -5,  5,   10,  10,  10,  10,  5,   -5,
    -10, 0,   1,   5,   5,   1,   0,   -10, -25, -10, -10, -10, -10, -10, -10, -25};
constexpr SquareTable kBishopSquare = {
    -10, -10, -10, -10, -10, -10, -10, -10, -10, 15, 5,  5,  5,  5,  15, -10,
    0,   5,   15,  10,  10,  15,  5,   0,   0,   5,  10, 15, 15, 10, 5,  0,
    0,   5,   10,  15,  15,  10,  5,   0,   0,   5,  15, 10, 10, 15, 5,  0,
    -10, 15,  5,   5,   5,   5,   15,  -10, -10, -10, -10, -10, -10, -10, -10, -10};
constexpr int16_t kRookFile[8] = {0, 3, 7, 12, 12, 7, 3, 0};
constexpr SquareTable kQueenSquare = {
    0,   0,   0,  0, 0, 0,  0,   0,   0,   3,   4,  5, 5, 4,  3,   0,
    0,   4,   10, 10, 10, 10, 4,  0,   0,   5,   10, 15, 15, 10, 5,  0,
    0,   5,   10, 15, 15, 10, 5,  0,   -10, 4,   10, 10, 10, 10, 4,  -10,
    -10, 3,   4,  5, 5, 4,  3,   -10, -15, -10, -5, 0, 0, -5, -10, -15};
constexpr SquareTable kKingExposure = {
    8, 8, 8, 8, 8, 8, 8, 8, 7, 7, 7, 7, 7, 7, 7, 7, 6, 6, 6, 6, 6, 6, 6, 6, 5, 5, 5, 5, 5, 5, 5, 5,
    4, 4, 4, 4, 4, 4, 4, 4, 3, 3, 3, 3, 3, 3, 3, 3, 1, 1, 2, 3, 3, 2, 1, 1, 1, 0, 2, 3, 3, 2, 0, 1};
constexpr SquareTable kOutpost = {
    0, 0, 0,  0,  0,  0,  0, 0, 0, 0, 0,  0,  0,  0,  0, 0, 0, 0, 10, 15, 15, 10, 0, 0,
    0, 0, 20, 25, 25, 20, 0, 0, 0, 0, 10, 15, 15, 10, 0, 0, 0, 0, 0,  5,  5,  0,  0, 0,
    0, 0, 0,  0,  0,  0,  0, 0, 0, 0, 0,  0,  0,  0,  0, 0};
constexpr int16_t kPawnAdvance[9] = {0, 0, 0, 3, 7, 12, 18, 25, 0};  // by own rank
constexpr SquareTable kKingEndgame = {
    -50, -40, -30, -20, -20, -30, -40, -50, -30, -10, 25,  25,  25,  25,  -10, -30,
    -30, -10, 35,  50,  50,  35,  -10, -30, -30, 0,   40,  45,  45,  40,  0,   -30,
    -30, 0,   30,  40,  40,  30,  0,   -30, -30, -10, 15,  20,  20,  15,  -10, -30,
    -30, -20, -10, 0,   0,   -10, -20, -30, -50, -40, -30, -20, -20, -30, -40, -50};
constexpr SquareTable kKingSideEndgame = {
    -90, -70, -50, -30, -30, -30, -30, -30, -70, -50, -30, -10, 15,  20,  15,  -10,
    -60, -40, -20, 0,   40,  50,  40,  0,   -60, -40, -20, 0,   30,  40,  30,  0,
    -60, -40, -20, 0,   20,  30,  20,  0,   -60, -40, -20, 0,   10,  20,  10,  0,
    -70, -50, -30, -10, -10, -10, -10, -10, -90, -70, -50, -30, -30, -30, -30, -30};
constexpr SquareTable kQueenSideEndgame = {
    -30, -30, -30, -30, -30, -50, -70, -90, -10, 15,  20,  15,  -10, -30, -50, -70,
    0,   40,  50,  40,  0,   -20, -40, -60, 0,   30,  40,  30,  0,   -20, -40, -60,
    0,   20,  30,  20,  0,   -20, -40, -60, 0,   10,  20,  10,  0,   -20, -40, -60,
    -10, -10, -10, -10, -10, -30, -50, -70, -30, -30, -30, -30, -30, -50, -70, -90};
constexpr SquareTable kDarkCorner = {
    30, 40, 50, 60, 70, 80, 90, 100, 40, 30, 40, 50, 60, 70, 85, 90,
    50, 40, 10, 10, 10, 10, 70, 80,  60, 50, 10, 0,  0,  10, 60, 70,
    70, 60, 10, 0,  0,  10, 50, 60,  80, 70, 10, 10, 10, 10, 40, 50,
    90, 85, 70, 60, 50, 40, 30, 40,  100, 90, 80, 70, 60, 50, 40, 30};
constexpr SquareTable kLightCorner = {
    100, 90, 80, 70, 60, 50, 40, 30, 90, 85, 70, 60, 50, 40, 30, 40,
    80,  70, 10, 10, 10, 10, 40, 50, 70, 60, 10, 0,  0,  10, 50, 60,
    60,  50, 10, 0,  0,  10, 60, 70, 50, 40, 10, 10, 10, 10, 70, 80,
    40,  30, 40, 50, 60, 70, 85, 90, 30, 40, 50, 60, 70, 80, 90, 100};
constexpr SquareTable kEdge = {
    70, 0,  0,  40, 40, 45, 50, 70, 50, 30, 25, 20, 20, 25, 30, 50,
    45, 25, 15, 10, 10, 15, 25, 45, 40, 20, 10, 0,  0,  10, 20, 40,
    40, 20, 10, 0,  0,  10, 20, 40, 45, 25, 15, 10, 10, 15, 25, 45,
    50, 30, 25, 20, 20, 25, 30, 50, 70, 50, 45, 40, 40, 45, 50, 70};

constexpr int kPassedByRank[8] = {0, 0, 7, 15, 30, 55, 100, 130};
constexpr int kIsolatedByCount[9] = {0, 10, 25, 45, 70, 100, 135, 175, 220};
constexpr int kOpenIsolatedByCount[9] = {0, 6, 12, 18, 24, 30, 36, 42, 48};
constexpr int kHeadOnByCount[9] = {0, 0, 20, 40, 60, 60, 60, 60, 60};
constexpr int kEscortByRank[8] = {0, 0, 0, 0, 0, 15, 50, 100};
constexpr int kStopByRank[8] = {0, 0, 3, 7, 15, 27, 50, 65};
constexpr int kConnectedByRank[8] = {0, 1, 2, 5, 10, 20, 40, 70};
constexpr int kKnightTropism[8] = {0, 1, 3, 2, 1, 0, 0, 0};
constexpr int kBishopTropism[8] = {0, 1, 3, 2, 1, 0, 0, 0};
constexpr int kRookTropism[8] = {0, 3, 2, 1, 0, 0, 0, 0};
constexpr int kRookFileTropism[8] = {4, 3, 2, 1, 0, 0, 0, 0};
constexpr int kQueenTropism[8] = {0, 0, 4, 3, 0, 0, 0, 0};
constexpr int kQueenFileTropism[8] = {5, 4, 3, 0, 0, 0, 0, 0};

PawnHashEntry* entryInUse = &pawnHashTable[0];

inline int codeAt(int sq) { return board.squares[sq].code; }
inline int count(int code) { return board.pieceList[code][0]; }
inline int at(int code, int i) { return board.pieceList[code][i]; }
inline int whiteKing() { return board.pieceList[WKing][0]; }
inline int blackKing() { return board.pieceList[BKing][0]; }
constexpr int mirror(int sq) { return sq % 10 + 10 * (11 - sq / 10); }
// Table index of a square seen from side C (Black reads the mirror square).
template <int C> inline int tableIndex(int sq) {
    const int s = C == 0 ? sq : mirror(sq);
    return (8 - rankOf(s)) * 8 + fileOf(s) - 1;
}
template <int C> inline int relRank(int sq) { return C == 0 ? rankOf(sq) : 9 - rankOf(sq); }
inline int kingDistance(int a, int b) {
    return std::max(std::abs(fileOf(a) - fileOf(b)), std::abs(rankOf(a) - rankOf(b)));
}
inline int fileBit(int file) { return 1 << (8 - file); }
inline int sq(int file, int rank) { return squareOf(file, rank); }
inline int pawnCount() { return count(WPawn) + count(BPawn); }

// Per-evaluation pawn geometry by file (0 and 9 are neutral borders).
struct PawnFiles {
    int whiteRear[10];   // lowest rank of a White pawn, 8 when none
    int blackRear[10];   // highest rank of a Black pawn, 1 when none
    int whiteFront[10];  // highest rank of a White pawn, 0 when none
    int blackFront[10];  // lowest rank of a Black pawn, 9 when none
};

PawnFiles gatherPawnFiles() {
    PawnFiles p;
    for (int f = 0; f < 10; ++f) {
        p.whiteRear[f] = 8;
        p.blackRear[f] = 1;
        p.whiteFront[f] = 0;
        p.blackFront[f] = 9;
    }
    for (int i = 1; i <= count(WPawn); ++i) {
        const int s = at(WPawn, i), f = fileOf(s), r = rankOf(s);
        p.whiteRear[f] = std::min(p.whiteRear[f], r);
        p.whiteFront[f] = std::max(p.whiteFront[f], r);
    }
    for (int i = 1; i <= count(BPawn); ++i) {
        const int s = at(BPawn, i), f = fileOf(s), r = rankOf(s);
        p.blackRear[f] = std::max(p.blackRear[f], r);
        p.blackFront[f] = std::min(p.blackFront[f], r);
    }
    return p;
}

// Rule of the square: the defending king catches a pawn of side C.
template <int C> bool kingCatches(int pawnSq, int kingSq, int pawnSideToMove) {
    const int r = relRank<C>(pawnSq);
    const int dp = r == 2 ? 5 : 8 - r;
    const int promo = sq(fileOf(pawnSq), C == 0 ? 8 : 1);
    return dp >= kingDistance(kingSq, promo) - 1 + pawnSideToMove;
}

// The most advanced pawn of side C on a file (0 when none).
template <int C> int mostAdvancedPawn(int file) {
    const int pawn = ownCode<C>(WPawn);
    for (int r = 7; r >= 2; --r) {
        const int s = sq(file, C == 0 ? r : 9 - r);
        if (codeAt(s) == pawn) return s;
    }
    return 0;
}

// Shelter counts of one wing, files visited from the edge inwards.
void wingShelters(const int files[3], const PawnFiles& p, uint8_t& white, uint8_t& black) {
    int n = 0, bo = 0, wo = 0, wh = 0, bh = 0;
    for (int i = 0; i < 3; ++i) {
        const int f = files[i];
        const bool whitePawns = p.whiteFront[f] != 0, blackPawns = p.blackFront[f] != 9;
        if (!whitePawns && !blackPawns) {
            ++n;
            continue;
        }
        const bool inner = f == 2 || f == 7;
        if (i < 2 || n || bo || wo || wh) {
            if (!whitePawns) {
                ++bo;
            } else if (codeAt(sq(f, 2)) != WPawn) {
                ++wh;
                if (codeAt(sq(f, 3)) != WPawn) ++wh;
                if (inner) ++wh;
            }
        }
        if (i < 2 || n || bo || wo || bh) {
            if (!blackPawns) {
                ++wo;
            } else if (codeAt(sq(f, 7)) != BPawn) {
                ++bh;
                if (codeAt(sq(f, 6)) != BPawn) ++bh;
                if (inner) ++bh;
            }
        }
    }
    white = static_cast<uint8_t>(3 * n + 3 * bo + (3 * wo) / 2 + wh);
    black = static_cast<uint8_t>(3 * n + 3 * wo + (3 * bo) / 2 + bh);
}

// Pawn terms of side C from its own view: score, passed mask, isolated counts, head-on blocks.
struct SidePawns {
    int score = 0, passed = 0, isolated = 0, openIsolated = 0, headOn = 0, files = 0, light = 0;
};

template <int C> SidePawns sidePawns(const PawnFiles& p) {
    SidePawns out;
    const int pawn = ownCode<C>(WPawn), enemyPawn = ownCode<1 - C>(WPawn);
    const int forward = C == 0 ? -10 : 10;
    for (int i = 1; i <= count(pawn); ++i) {
        const int s = at(pawn, i), f = fileOf(s), r = relRank<C>(s);
        out.files |= fileBit(f);
        if (colourOf(s)) ++out.light;
        auto ownRear = [&](int file) { return C == 0 ? p.whiteRear[file] : 9 - p.blackRear[file]; };
        auto enemyRear = [&](int file) { return C == 0 ? p.blackRear[file] : 9 - p.whiteRear[file]; };
        auto ownOnFile = [&](int file) {
            return C == 0 ? p.whiteFront[file] != 0 : p.blackFront[file] != 9;
        };
        out.score += kPawnAdvance[r];
        const bool isolated = !ownOnFile(f - 1) && !ownOnFile(f + 1);
        if (isolated) {
            ++out.isolated;
            if (enemyRear(f) < r) ++out.openIsolated;
        } else if (codeAt(s - 1) == pawn || codeAt(s + 1) == pawn) {
            out.score += 2;
        }
        const bool doubled = ownRear(f) < r;
        if (doubled) out.score -= 10;
        if (enemyRear(f) < r && enemyRear(f - 1) <= r && enemyRear(f + 1) <= r) {
            const int bonus = kPassedByRank[r];
            out.score += bonus;
            if (doubled) out.score -= bonus / 2;
            out.passed |= fileBit(f);
        }
        if (codeAt(s + forward) == enemyPawn) ++out.headOn;
    }
    return out;
}

bool probePawnHash() {
    const uint32_t low = static_cast<uint32_t>(board.pawnKey);
    const uint32_t high = static_cast<uint32_t>(board.pawnKey >> 32);
    PawnHashEntry& e = pawnHashTable[low & (kPawnHashSize - 1)];
    const uint8_t state = 1 | (engineState.engineSide == 0 ? 2 : 0);
    entryInUse = &e;
    return e.keyLow == low && e.keyHigh == high && e.state == state;
}

// Rook-pawn rule for side C (0 White, 1 Black): 0, or -1 / -2.
template <int C> int rookPawnVerdict(int tempo) {
    constexpr int E = 1 - C;
    const int pawn = ownCode<C>(WPawn);
    const int bishop = ownCode<C>(WBishop);
    int onA = 0, onH = 0;
    for (int i = 1; i <= count(pawn); ++i) (fileOf(at(pawn, i)) == 1 ? onA : onH)++;
    const int promoRank = C == 0 ? 8 : 1;
    // Corner colours: a8 light, h8 dark; a1 dark, h1 light.
    const int cornerA = sq(1, promoRank), cornerH = sq(8, promoRank);
    for (int i = 1; i <= count(bishop); ++i) {
        const int c = colourOf(at(bishop, i));
        if ((onA && c == colourOf(cornerA)) || (onH && c == colourOf(cornerH))) return 0;
    }
    if (count(ownCode<E>(WPawn)) > 0 && count(bishop) == 0) return 0;
    if (count(ownCode<C>(WKnight)) > 0) return 0;
    if (onA && onH) return 0;
    const int file = onA ? 1 : 8;
    const int corner = onA ? cornerA : cornerH;
    const int attacker = board.pieceList[ownCode<C>(WKing)][0];
    const int defender = board.pieceList[ownCode<E>(WKing)][0];
    const int k = kingDistance(defender, corner);
    const int w = kingDistance(attacker, corner) + (k < 2 ? 1 : 0);
    const int p = 8 - relRank<C>(mostAdvancedPawn<C>(file));
    if (C == 0) return (k >= w - tempo || p - tempo < k) ? 0 : -1;
    return (k >= w + tempo || p + tempo < k) ? 0 : -2;
}

template <int C> bool allPawnsOnRookFiles() {
    const int pawn = ownCode<C>(WPawn);
    for (int i = 1; i <= count(pawn); ++i) {
        const int f = fileOf(at(pawn, i));
        if (f != 1 && f != 8) return false;
    }
    return true;
}

// Count of side C's men of a kind on squares of a colour.
int countOnColour(int code, int colour) {
    int n = 0;
    for (int i = 1; i <= count(code); ++i) n += colourOf(at(code, i)) == colour;
    return n;
}

// Squares a bishop passes over on its four diagonals (pawns and the border end a ray).
int bishopMobility(int s) {
    int m = 0;
    for (int step : {-11, -9, 9, 11}) {
        for (int t = s + step;; t += step) {
            const int c = codeAt(t);
            if (c == Border || c == WPawn || c == BPawn) break;
            ++m;
        }
    }
    return m;
}

// Side C's development and castling terms from its own view.
template <int C> int development() {
    const int rights = C == 0 ? engineState.whiteCastlingRights : engineState.blackCastlingRights;
    if (rights == 0) return 0;
    constexpr int E = 1 - C;
    auto rs = [](int file, int rank) { return sq(file, C == 0 ? rank : 9 - rank); };
    const int pawn = ownCode<C>(WPawn), enemyPawn = ownCode<E>(WPawn);
    int v = 0;
    const int c3 = codeAt(rs(3, 3));
    if (codeAt(rs(4, 5)) == enemyPawn && codeAt(rs(5, 5)) != enemyPawn && codeAt(rs(3, 2)) == pawn &&
        (c3 == ownCode<C>(WKnight) || c3 == ownCode<C>(WBishop)))
        v -= 6;
    if (codeAt(rs(4, 2)) == pawn && codeAt(rs(4, 3)) != Empty) v -= 12;
    if (codeAt(rs(5, 2)) == pawn && codeAt(rs(5, 3)) != Empty) v -= 12;
    const int qs = C == 0 ? WhiteQueenSide : BlackQueenSide, ks = C == 0 ? WhiteKingSide : BlackKingSide;
    const bool qRight = board.castling[qs] == 0, kRight = board.castling[ks] == 0;
    const bool castled = C == 0 ? board.whiteCastled : board.blackCastled;
    if ((qRight || kRight) && codeAt(rs(4, 1)) != ownCode<C>(WQueen)) v -= 12;
    if (rights == 2) {
        const PawnHashEntry& e = *entryInUse;
        const int kingShelter = C == 0 ? e.whiteKingShelter : e.blackKingShelter;
        const int queenShelter = C == 0 ? e.whiteQueenShelter : e.blackQueenShelter;
        const int kf = fileOf(board.pieceList[ownCode<C>(WKing)][0]);
        int wing = 0;  // 1 king side, 2 queen side
        if (castled) wing = kf >= 5 ? 1 : 2;
        else if (kRight && !qRight) wing = 1;
        else if (qRight && !kRight) wing = 2;
        if (wing) {
            const int a = wing == 1 ? kingShelter : queenShelter;
            const int b = wing == 1 ? queenShelter : kingShelter;
            if (a > b) v -= 8 * (a - b);
        }
    }
    if (qRight || kRight) v -= 24;
    else if (!castled) v -= 20 * (count(ownCode<E>(WQueen)) + 1);
    return v;
}

} // namespace

void ClearPawnHash() {
    for (auto& e : pawnHashTable) e = PawnHashEntry{};
    entryInUse = &pawnHashTable[0];
}

const PawnHashEntry& currentPawnEntry() { return *entryInUse; }

int EvaluatePawnStructure() {
    const PawnFiles p = gatherPawnFiles();
    const SidePawns w = sidePawns<0>(p), b = sidePawns<1>(p);
    int score = w.score - b.score;
    if (engineState.engineSide == 0) {
        if (count(WPawn) > 4) score -= kHeadOnByCount[std::min(w.headOn, 8)];
    } else if (count(BPawn) > 4) {
        score += kHeadOnByCount[std::min(w.headOn, 8)];
    }
    score += -kIsolatedByCount[w.isolated] - kOpenIsolatedByCount[w.openIsolated] +
             kIsolatedByCount[b.isolated] + kOpenIsolatedByCount[b.openIsolated];

    PawnHashEntry& e = pawnHashTable[static_cast<uint32_t>(board.pawnKey) & (kPawnHashSize - 1)];
    e.keyLow = static_cast<uint32_t>(board.pawnKey);
    e.keyHigh = static_cast<uint32_t>(board.pawnKey >> 32);
    e.score = static_cast<int16_t>(score);
    e.whitePassed = static_cast<uint8_t>(w.passed);
    e.blackPassed = static_cast<uint8_t>(b.passed);
    static constexpr int queenWing[3] = {1, 2, 3}, kingWing[3] = {8, 7, 6};
    wingShelters(queenWing, p, e.whiteQueenShelter, e.blackQueenShelter);
    wingShelters(kingWing, p, e.whiteKingShelter, e.blackKingShelter);
    e.whiteFiles = static_cast<uint8_t>(w.files);
    e.blackFiles = static_cast<uint8_t>(b.files);
    e.whiteLight = static_cast<uint8_t>(w.light);
    e.blackLight = static_cast<uint8_t>(b.light);
    e.state = 1 | (engineState.engineSide == 0 ? 2 : 0);
    entryInUse = &e;
    return score;
}

namespace {

template <int C> int passedPawnsOf(int tempo) {
    constexpr int E = 1 - C;
    const PawnHashEntry& e = *entryInUse;
    const int mask = C == 0 ? e.whitePassed : e.blackPassed;
    const int ownKing = board.pieceList[ownCode<C>(WKing)][0];
    const int enemyKing = board.pieceList[ownCode<E>(WKing)][0];
    const int forward = C == 0 ? -10 : 10;
    const int sideToMove = C == 0 ? tempo : 1 - tempo;
    const int enemyUnits = C == 0 ? board.blackUnits : board.whiteUnits;
    int v = 0;
    int lead[10] = {};
    for (int f = 1; f <= 8; ++f) {
        if (!(mask & fileBit(f))) continue;
        const int s = mostAdvancedPawn<C>(f);
        if (!s) continue;
        lead[f] = s;
        const int r = relRank<C>(s);
        if (std::abs(fileOf(ownKing) - f) == 1 && relRank<C>(ownKing) >= r) v += kEscortByRank[r];
        if (codeAt(s + forward) != Empty) v -= kStopByRank[r];
    }
    for (int f = 1; f < 8; ++f) {
        const int a = lead[f], b = lead[f + 1];
        if (!a || !b) continue;
        const int ra = relRank<C>(a), rb = relRank<C>(b);
        v += kConnectedByRank[std::min(ra, rb)];
        if (ra >= 6 && rb >= 6 && enemyUnits <= 8 && !isEnemy<C>(codeAt(a + forward)) &&
            !isEnemy<C>(codeAt(b + forward))) {
            v += 100;
            if (!kingCatches<C>(a, enemyKing, sideToMove) && !kingCatches<C>(b, enemyKing, sideToMove))
                v += 100;
        }
    }
    return v;
}

// Shortest race of side C and its promotion square (8 and 0 when none).
template <int C> void raceOf(int tempo, int& length, int& promo) {
    constexpr int E = 1 - C;
    length = 8;
    promo = 0;
    const PawnHashEntry& e = *entryInUse;
    const int mask = C == 0 ? e.whitePassed : e.blackPassed;
    const int ownKing = board.pieceList[ownCode<C>(WKing)][0];
    const int enemyKing = board.pieceList[ownCode<E>(WKing)][0];
    const int sideToMove = C == 0 ? tempo : 1 - tempo;
    for (int f = 1; f <= 8; ++f) {
        if (!(mask & fileBit(f))) continue;
        const int s = mostAdvancedPawn<C>(f);
        if (!s || kingCatches<C>(s, enemyKing, sideToMove)) continue;
        const int r = relRank<C>(s);
        int len = 8 - r;
        if (fileOf(ownKing) == f && relRank<C>(ownKing) > r) {
            if (f == 1 || f == 8) continue;
            len = 9 - r;
        }
        if (r == 2) --len;
        if (len < length) {
            length = len;
            promo = sq(f, C == 0 ? 8 : 1);
        }
    }
}

inline bool onLine(int a, int b) { return a != b && lineStep[a][b] != 0; }

} // namespace

int EvaluatePassedPawns(int tempo) { return passedPawnsOf<0>(tempo) - passedPawnsOf<1>(tempo); }

int EvaluatePawnRace(int tempo) {
    int b = 8, cw = 0, d = 8, cb = 0;
    if (board.blackUnits == 0) raceOf<0>(tempo, b, cw);
    if (board.whiteUnits == 0) raceOf<1>(tempo, d, cb);
    if (!cw && !cb) return 0;
    if (!cb) return 650 - 10 * b;
    if (!cw) return 10 * d - 650;
    if (tempo == 0) --d;
    const int wk = whiteKing(), bk = blackKing();
    if (b < d) return 650 - 10 * b;
    if (b == d)
        return (onLine(bk, cw) || (onLine(cw, cb) && kingDistance(bk, cb) > 1)) ? 650 - 10 * b : 0;
    if (b == d + 1)
        return (onLine(wk, cb) || (onLine(cb, cw) && kingDistance(wk, cw) > 1)) ? 10 * d - 650 : 0;
    return 10 * d - 650;
}

int EvaluatePawnless() {
    const int wk = whiteKing(), bk = blackKing();
    const int dist = kingDistance(wk, bk);
    auto bishopKnight = [](int units, int bishop, int knight) {
        return units == 6 && count(bishop) == 1 && count(knight) == 1;
    };
    if (bishopKnight(board.whiteUnits, WBishop, WKnight) && board.blackUnits == 0) {
        const SquareTable& t = colourOf(at(WBishop, 1)) ? kLightCorner : kDarkCorner;
        return t[tableIndex<0>(bk)] - 15 * dist + 105;
    }
    if (bishopKnight(board.blackUnits, BBishop, BKnight) && board.whiteUnits == 0) {
        const SquareTable& t = colourOf(at(BBishop, 1)) ? kLightCorner : kDarkCorner;
        return -(t[tableIndex<0>(wk)] - 15 * dist + 105);
    }
    if (board.materialBalance > 0) return kEdge[tableIndex<0>(bk)] - 15 * dist + 105;
    if (board.materialBalance < 0) return -(kEdge[tableIndex<0>(wk)] - 15 * dist + 105);
    return 0;
}

int RecogniseDrawishEndgame(int tempo) {
    const int wu = board.whiteUnits, bu = board.blackUnits;
    const int wp = count(WPawn), bp = count(BPawn);
    if ((wu == 6 && count(WBishop) > 0 && wp > 0) || (bu == 6 && count(BBishop) > 0 && bp > 0)) return 0;
    if (wu == 0 && bu == 0) {
        for (int code : {WPawn, BPawn})
            for (int i = 1; i <= count(code); ++i) {
                const int f = fileOf(at(code, i));
                if (f != 1 && f != 8) return 0;
            }
    }
    const bool whiteRule = bu == 0 && wp > 0 && wu <= 3 && allPawnsOnRookFiles<0>();
    const bool blackRule = wu == 0 && bp > 0 && bu <= 3 && allPawnsOnRookFiles<1>();
    if (whiteRule && (wu > 0 || bu > 0 || wp > 0)) return rookPawnVerdict<0>(tempo);
    if (blackRule && (wu > 0 || bu > 0 || wp == 0)) return rookPawnVerdict<1>(tempo);
    if (wu > 3 && bu == 0 && wp > 0 && bp > 0) return 0;
    if (wp == 0 && ((wu == 5 && bu == 3) || (wu == 8 && bu == 5))) return -1;
    if (bp == 0 && ((wu == 3 && bu == 5) || (wu == 5 && bu == 8))) return -2;
    if (wp > 0 && bp > 0) return 0;
    if (wp == 0 && wu <= 6 && wu == bu + 3) return -1;
    if (bp == 0 && bu <= 6 && bu == wu + 3) return -2;
    if (wp == 0 && wu <= 3) return -1;
    if (bp > 0 || bu > 3) return 0;
    return -2;
}

namespace {

// King danger of side C when both its castling rights are gone.
template <int C> int kingSafety() {
    constexpr int E = 1 - C;
    const PawnHashEntry& e = *entryInUse;
    const int k = board.pieceList[ownCode<C>(WKing)][0];
    const int kf = fileOf(k);
    auto rs = [](int file, int rank) { return sq(file, C == 0 ? rank : 9 - rank); };
    const int files = e.whiteFiles | e.blackFiles;
    auto noPawns = [&](int f) { return !(files & fileBit(f)); };
    const bool enemyQueen = count(ownCode<E>(WQueen)) > 0;
    auto pawnOrBishop = [](int c) { return c == ownCode<E>(WPawn) || c == ownCode<E>(WBishop); };
    int g = kKingExposure[tableIndex<C>(k)];
    if (kf <= 4) {
        g += C == 0 ? e.whiteQueenShelter : e.blackQueenShelter;
        if (codeAt(rs(2, 2)) != ownCode<C>(WPawn) && pawnOrBishop(codeAt(rs(3, 3))) && enemyQueen) g += 3;
        if (kf == 4) g += 2 * noPawns(3) + 4 * noPawns(4) + 2 * noPawns(5);
    } else {
        g += C == 0 ? e.whiteKingShelter : e.blackKingShelter;
        if (codeAt(rs(7, 2)) != ownCode<C>(WPawn) && pawnOrBishop(codeAt(rs(6, 3))) && enemyQueen) g += 3;
        if (kf == 5) g += 2 * noPawns(4) + 4 * noPawns(5) + 2 * noPawns(6);
    }
    if (!enemyQueen) g /= 2;
    (C == 0 ? WhiteKingDanger : BlackKingDanger) = g;
    return 8 * g;
}

// King placement of side C from its own view; sets its king danger.
template <int C> int kingPlacement() {
    constexpr int E = 1 - C;
    const PawnHashEntry& e = *entryInUse;
    const int k = board.pieceList[ownCode<C>(WKing)][0];
    const int enemyUnits = C == 0 ? board.blackUnits : board.whiteUnits;
    int32_t& danger = C == 0 ? WhiteKingDanger : BlackKingDanger;
    if (enemyUnits < 14) {
        danger = 0;
        const int files = e.whiteFiles | e.blackFiles;
        const bool kingWing = files & 0x0F, queenWing = files & 0xF0;
        if (kingWing && queenWing) return kKingEndgame[tableIndex<C>(k)];
        if (kingWing) return kKingSideEndgame[tableIndex<C>(k)];
        if (queenWing) return kQueenSideEndgame[tableIndex<C>(k)];
        return 0;
    }
    const int qs = C == 0 ? WhiteQueenSide : BlackQueenSide, ks = C == 0 ? WhiteKingSide : BlackKingSide;
    const bool qGone = board.castling[qs] != 0, kGone = board.castling[ks] != 0;
    if (qGone && kGone) return -(C == 0 ? KingSafetyWhite() : KingSafetyBlack());
    int g = kKingExposure[tableIndex<C>(k)];
    if (qGone) g += (C == 0 ? e.whiteKingShelter : e.blackKingShelter) / 2;
    else if (kGone) g += (C == 0 ? e.whiteQueenShelter : e.blackQueenShelter) / 2;
    const int files = e.whiteFiles | e.blackFiles;
    if (!(files & fileBit(4))) g += 2;
    if (!(files & fileBit(5))) g += 4;
    if (!(files & fileBit(6))) g += 2;
    if (count(ownCode<E>(WQueen)) == 0) g /= 2;
    danger = g;
    return -8 * g;
}

// Rook and rook-like rank-7 connection: empty squares between a and b on one rank.
bool connectedOnRank(int a, int b) {
    if (rankOf(a) != rankOf(b) || a == b) return false;
    const int step = a < b ? 1 : -1;
    for (int t = a + step; t != b; t += step)
        if (codeAt(t) != Empty) return false;
    return true;
}

// An own pawn of side C on the file in front of a square.
template <int C> bool ownPawnInFront(int s) {
    const int forward = C == 0 ? -10 : 10;
    for (int t = s + forward; codeAt(t) != Border; t += forward)
        if (codeAt(t) == ownCode<C>(WPawn)) return true;
    return false;
}

// +20 per passed file (of either colour) whose first pawn beyond the rook, looking
// the way that pawn moves from behind it, is that colour's most advanced pawn.
int rookBehindPassers(int s) {
    const PawnHashEntry& e = *entryInUse;
    const int f = fileOf(s);
    int v = 0;
    if (e.whitePassed & fileBit(f)) {
        for (int t = s - 10; codeAt(t) != Border; t -= 10)
            if (codeAt(t) == WPawn) {
                if (t == mostAdvancedPawn<0>(f)) v += 20;
                break;
            }
    }
    if (e.blackPassed & fileBit(f)) {
        for (int t = s + 10; codeAt(t) != Border; t += 10)
            if (codeAt(t) == BPawn) {
                if (t == mostAdvancedPawn<1>(f)) v += 20;
                break;
            }
    }
    return v;
}

// Pieces of side C from its own view; adds to its tropism sum.
template <int C> int pieceTerms(const PawnFiles& p, int& tropism) {
    constexpr int E = 1 - C;
    const PawnHashEntry& e = *entryInUse;
    const int enemyKing = board.pieceList[ownCode<E>(WKing)][0];
    const int ownKing = board.pieceList[ownCode<C>(WKing)][0];
    const int ownUnits = C == 0 ? board.whiteUnits : board.blackUnits;
    const int enemyUnits = C == 0 ? board.blackUnits : board.whiteUnits;
    const int pawn = ownCode<C>(WPawn), enemyPawn = ownCode<E>(WPawn);
    const int forward = C == 0 ? -10 : 10;
    auto rs = [](int file, int rank) { return sq(file, C == 0 ? rank : 9 - rank); };
    const int allFiles = e.whiteFiles | e.blackFiles;
    const int ownFiles = C == 0 ? e.whiteFiles : e.blackFiles;
    const int enemyFiles = C == 0 ? e.blackFiles : e.whiteFiles;
    int v = 0;

    const int knight = ownCode<C>(WKnight);
    for (int i = 1; i <= count(knight); ++i) {
        const int s = at(knight, i), f = fileOf(s), r = relRank<C>(s);
        v += kKnightSquare[tableIndex<C>(s)];
        const int u = kOutpost[tableIndex<C>(s)];
        auto enemyFront = [&](int file) {  // enemy pawn ahead of rank r on a file
            return C == 0 ? p.blackRear[file] > r : 9 - p.whiteRear[file] > r;
        };
        if (u && !enemyFront(f - 1) && !enemyFront(f + 1)) {
            v += u;
            const int defenders = (codeAt(s - forward - 1) == pawn) + (codeAt(s - forward + 1) == pawn);
            if (defenders == 2) {
                v += u;
            } else if (defenders == 1) {
                const bool minorOnColour = count(ownCode<E>(WKnight)) > 0 ||
                                           countOnColour(ownCode<E>(WBishop), colourOf(s)) > 0;
                v += minorOnColour ? u / 2 : u;
            }
            if ((s == rs(4, 6) || s == rs(5, 6)) && codeAt(s + forward) == enemyPawn) v += 12;
        }
        tropism += kKnightTropism[kingDistance(s, enemyKing)];
    }

    const int bishop = ownCode<C>(WBishop);
    for (int i = 1; i <= count(bishop); ++i) {
        const int s = at(bishop, i);
        v += kBishopSquare[tableIndex<C>(s)] + 5 * bishopMobility(s) - 20;
        tropism += kBishopTropism[kingDistance(s, enemyKing)];
    }
    if (count(bishop) == 1) {
        const int s = at(bishop, 1);
        const int light = C == 0 ? e.whiteLight : e.blackLight;
        v -= 4 * (colourOf(s) ? light : count(pawn) - light);
        if (ownUnits < 7 && count(ownCode<E>(WBishop)) == 0 && (allFiles & 0xE0) && (allFiles & 0x07)) v += 30;
    }
    if (enemyUnits > 13) {
        auto fianchetto = [&](int kingFiles0, int kingFiles1, int g2, int g3, int c1, int c2) {
            const int kf = fileOf(ownKing);
            if (kf < kingFiles0 || kf > kingFiles1) return 0;
            if (codeAt(g2) == pawn || codeAt(g3) != pawn || kingDistance(ownKing, g2) != 1) return 0;
            return (codeAt(g2) == bishop || codeAt(c1) == bishop || codeAt(c2) == bishop) ? 10 : 0;
        };
        v += fianchetto(6, 8, rs(7, 2), rs(7, 3), rs(6, 1), rs(8, 1));
        v += fianchetto(1, 3, rs(2, 2), rs(2, 3), rs(1, 1), rs(3, 1));
    }

    const int rook = ownCode<C>(WRook);
    const bool enemyKingHome = relRank<C>(enemyKing) == 8;
    for (int i = 1; i <= count(rook); ++i) {
        const int s = at(rook, i), f = fileOf(s);
        v += kRookFile[(f - 1) & 7];
        if (!(allFiles & fileBit(f))) v += 24;
        else if (!(ownFiles & fileBit(f)) && (enemyFiles & fileBit(f))) v += 5;
        auto blocks = [](int c) { return c == Border || isOwn<C>(c); };
        if (blocks(codeAt(s - 1)) && blocks(codeAt(s + 1))) v -= 20;
        v += rookBehindPassers(s);
        if (relRank<C>(s) == 7 && enemyKingHome) {
            v += 30;
            for (int j = 1; j <= count(rook); ++j)
                if (j != i && connectedOnRank(s, at(rook, j))) v += 16;
        }
        const int fileTrop = kRookFileTropism[ownPawnInFront<C>(s) ? 7 : std::abs(f - fileOf(enemyKing))];
        tropism += std::max(fileTrop, kRookTropism[kingDistance(s, enemyKing)]);
    }

    const int queen = ownCode<C>(WQueen);
    bool rankSevenBonus = false;
    const int ownDanger = C == 0 ? WhiteKingDanger : BlackKingDanger;
    const int enemyDanger = C == 0 ? BlackKingDanger : WhiteKingDanger;
    for (int i = 1; i <= count(queen); ++i) {
        const int s = at(queen, i), f = fileOf(s);
        v += kQueenSquare[tableIndex<C>(s)];
        if (!rankSevenBonus && relRank<C>(s) == 7 && enemyKingHome) {
            for (int j = 1; j <= count(rook); ++j)
                if (connectedOnRank(s, at(rook, j))) {
                    v += 10;
                    rankSevenBonus = true;
                    break;
                }
        }
        const int fileTrop = kQueenFileTropism[ownPawnInFront<C>(s) ? 7 : std::abs(f - fileOf(enemyKing))];
        tropism += std::max(fileTrop, kQueenTropism[kingDistance(s, enemyKing)]);
        if (enemyDanger > ownDanger + 4) v += 30;
        const int kf = fileOf(enemyKing);
        if (count(pawn) > 4 && ((f <= 2 && kf >= 6) || (f >= 7 && kf <= 3))) tropism = std::max(0, tropism - 8);
    }
    return v;
}

} // namespace

int KingSafetyWhite() { return kingSafety<0>(); }
int KingSafetyBlack() { return kingSafety<1>(); }

int EvaluatePosition(int side, int alpha, int beta) {
    const int tempo = side == 0 ? 1 : 0;
    const int rc = (board.whiteUnits < 9 && board.blackUnits < 9) ? RecogniseDrawishEndgame(tempo) : 0;
    auto verdict = [rc](int result) {
        return ((rc == -1 && result > 0) || (rc == -2 && result < 0)) ? 0 : result;
    };
    int d = board.materialBalance;
    if (rc == 0) {
        if (board.blackUnits > 0 && d + 225 < alpha) return d + 225;
        if (board.whiteUnits > 0 && d - 225 > beta) return d - 225;
    }
    if (pawnCount() == 0) return verdict(d + EvaluatePawnless());

    d += probePawnHash() ? entryInUse->score : EvaluatePawnStructure();
    const PawnHashEntry& e = *entryInUse;
    if (e.whitePassed || e.blackPassed) {
        d += EvaluatePassedPawns(tempo);
        if ((board.whiteUnits == 0 && e.blackPassed) || (board.blackUnits == 0 && e.whitePassed))
            d += EvaluatePawnRace(tempo);
    }
    if (board.whiteUnits == 0 && board.blackUnits == 0) return verdict(d + board.materialBalance);

    // Trapped bishops.
    if (codeAt(sq(1, 7)) == WBishop && codeAt(sq(2, 6)) == BPawn) d -= 175;
    if (codeAt(sq(8, 7)) == WBishop && codeAt(sq(7, 6)) == BPawn) d -= 175;
    if (codeAt(sq(1, 2)) == BBishop && codeAt(sq(2, 3)) == WPawn) d += 175;
    if (codeAt(sq(8, 2)) == BBishop && codeAt(sq(7, 3)) == WPawn) d += 175;

    // A king that shuts its rook in on the back rank.
    auto shutRook = [](int king, int rank, int rook) {
        const int k = board.pieceList[king][0];
        if (rankOf(k) != rank) return false;
        const int f = fileOf(k);
        const int step = rank == 1 ? -10 : 10;  // towards the second rank
        if (f >= 6) {
            if (codeAt(sq(8, rank) + step) == rook) return true;
            for (int t = k + 1; t <= sq(8, rank); ++t)
                if (codeAt(t) == rook) return true;
        } else if (f <= 3) {
            if (codeAt(sq(1, rank) + step) == rook) return true;
            for (int t = k - 1; t >= sq(1, rank); --t)
                if (codeAt(t) == rook) return true;
        }
        return false;
    };
    if (shutRook(WKing, 1, WRook)) d -= 30;
    if (shutRook(BKing, 8, BRook)) d += 30;

    if (count(WBishop) >= 2) d += 25;
    if (count(BBishop) >= 2) d -= 25;

    if (rc == 0) {
        if (d + 150 < alpha) return d + 150;
        if (d - 150 > beta) return d - 150;
    }

    d += development<0>() - development<1>();
    d += kingPlacement<0>() - kingPlacement<1>();

    auto backRank = [](int king, int rank, int pawn, int step) {
        const int k = board.pieceList[king][0];
        return rankOf(k) == rank && codeAt(k + step - 1) == pawn && codeAt(k + step) == pawn &&
               codeAt(k + step + 1) == pawn;
    };
    if (backRank(WKing, 1, WPawn, -10)) d -= 12;
    if (backRank(BKing, 8, BPawn, 10)) d += 12;

    const PawnFiles p = gatherPawnFiles();
    int whiteTropism = 0, blackTropism = 0;
    d += pieceTerms<0>(p, whiteTropism);
    d -= pieceTerms<1>(p, blackTropism);

    int result = d + ((BlackKingDanger / 3 + 16) * 4 * whiteTropism) / 16 -
                 ((WhiteKingDanger / 3 + 16) * 4 * blackTropism) / 16;

    if (board.whiteUnits <= 11 && board.blackUnits <= 11 && count(WBishop) == 1 && count(BBishop) == 1 &&
        colourOf(at(WBishop, 1)) != colourOf(at(BBishop, 1))) {
        const bool bishopsAlone = board.whiteUnits == 3 && board.blackUnits == 3;
        if (std::abs(board.materialBalance) <= 200) {
            if (bishopsAlone) result >>= 2;
        } else if (bishopsAlone) {
            result >>= 1;
        } else if (board.whiteUnits == board.blackUnits) {
            result = board.materialBalance + ((result - board.materialBalance) >> 1);
        }
    }
    return verdict(result);
}

} // namespace nessary

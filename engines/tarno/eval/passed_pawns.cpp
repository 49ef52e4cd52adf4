#include "eval/passed_pawns.h"

#include <algorithm>
#include <cstdlib>

#include "eval/endgame.h"
#include "eval/king_safety.h"
#include "eval/lookup_tables.h"
#include "eval/piece_tables.h"

namespace tarno {

const int PassedOpening[8] = {0, 0, 0, 32, 80, 144, 224, 224};
const int PassedEndgame[8] = {10, 10, 10, 32, 64, 96, 160, 160};
const int PassedDefended[8] = {0, 0, 0, 20, 44, 72, 110, 110};

namespace {

const int StopClearOfEnemyPieces[8] = {0, 0, 0, 8, 24, 48, 80, 80};
const int StopClearOfOwnPieces[8] = {0, 0, 0, 4, 8, 16, 32, 32};
const int StopSupported[8] = {0, 0, 0, 4, 20, 40, 60, 60};
const int EnemyKingDistanceFactor[8] = {0, 0, 0, 4, 24, 42, 66, 66};
const int OwnKingDistanceFactor[8] = {0, 0, 0, 4, 16, 24, 40, 40};
const int PassedEndingExtra[8] = {0, 20, 30, 50, 80, 120, 170, 170};

enum class Variant { Normal, RookEnding, PawnEnding };

int Distance(int a, int b) { return KingDistance[a - b + 128]; }

// A knight, bishop, rook or queen of the colour on the square.
bool HoldsPiece(const Board& b, int s, bool white)
{
    int code = b.codes[s];
    return code >= kWhiteKnight && code <= kBlackQueen && IsWhiteCode(code) == white;
}

int ByteOf(AttackWord a, bool white) { return static_cast<int>(white ? a & 0xff : (a >> 8) & 0xff); }

// The passers of one side (steps 1-8). The rook-ending variant adds
// PassedEndingExtra to the endgame value; the pawn-ending variant drops the
// rook step (no rooks) and races with a pawn on its second rank counted as if
// on its third. PassedKingFile (in the rook ending PassedKingFileEnding) is
// read in the defender's divisor row, at the file distance between passer and
// defending king and the passer's rank.
void ScorePassers(Board& b, bool white, Variant variant)
{
    EvalState& e = b.eval;
    const PawnEntry& p = e.pawnScratch;
    std::uint32_t passedFiles = (white ? p.whiteFront : p.blackFront) & 0xff;
    int code = white ? kWhitePawn : kBlackPawn;
    int forward = white ? 16 : -16;
    int ownKing = white ? e.whiteKingSquare : e.blackKingSquare;
    int enemyKing = white ? e.blackKingSquare : e.whiteKingSquare;
    int enemyDivisor = white ? e.blackAttackDivisor : e.whiteAttackDivisor;
    int enemyPieces = white ? e.blackPieceMaterial : e.whitePieceMaterial;
    int ownPieces = white ? e.whitePieceMaterial : e.blackPieceMaterial;
    int enemyRook = white ? kBlackRook : kWhiteRook;
    std::int32_t& race = white ? e.whiteRace : e.blackRace;
    auto frontRank = [&](int f) {
        return white ? FileField(p.whiteFront, f, 0) : 7 - FileField(p.blackFront, f, 7);
    };
    while (passedFiles != 0) {
        int f = LowestBit[passedFiles];
        passedFiles &= passedFiles - 1;
        int r = frontRank(f);
        int square = MakeSquare(f, white ? r : 7 - r);
        if (b.codes[square] != code)
            continue; // the entry belongs to other pawns (a key collision)
        int stop = square + forward;
        int o = PassedOpening[r], eg = PassedEndgame[r];
        if (FileFlag(white ? p.whiteFront : p.blackFront, f + 1) && f < 7) {
            int lower = std::min(r, frontRank(f + 1));
            if (lower >= 3) {
                o += PassedDefended[lower];
                eg += PassedDefended[lower];
                int n = white ? kBlackKnight : kWhiteKnight;
                bool onlyRooks = b.pieceCount[n] == 0 && b.pieceCount[n + 2] == 0 && b.pieceCount[n + 6] == 0 &&
                                 b.pieceCount[enemyRook] > 0;
                if (onlyRooks && r >= 5) {
                    o += PassedDefended[r];
                    eg += PassedDefended[r];
                }
            }
        }
        AttackWord here = b.attacks[square];
        bool pawnDefended = (white ? (here >> 5) & 3 : (here >> 13) & 3) != 0;
        if (pawnDefended) {
            o += PassedDefended[r];
            eg += PassedDefended[r] / 2;
        }
        if (!HoldsPiece(b, stop, !white))
            eg += StopClearOfEnemyPieces[r];
        if (!HoldsPiece(b, stop, white))
            eg += StopClearOfOwnPieces[r];
        if (ByteOf(b.attacks[stop], white) != 0 && ByteOf(b.attacks[stop], !white) == 0)
            eg += StopSupported[r];
        eg += Distance(stop, enemyKing) * EnemyKingDistanceFactor[r] - Distance(stop, ownKing) * OwnKingDistanceFactor[r];
        const std::int32_t* kingFileTable = variant == Variant::RookEnding ? PassedKingFileEnding : PassedKingFile;
        int kingFile = kingFileTable[std::clamp(enemyDivisor, 0, 7) * 64 + std::abs(f - FileOf(enemyKing)) * 8 + r];
        o += kingFile;
        eg += kingFile;
        if (enemyPieces == 0) {
            bool unstoppable = white ? WhitePasserUnstoppable(b, square) : BlackPasserUnstoppable(b, square);
            int raceRank = variant == Variant::PawnEnding && r == 1 ? 2 : r;
            if (unstoppable)
                race = std::max(race, raceRank);
        }
        if (variant != Variant::PawnEnding && ownPieces <= 5) {
            bool rookAttacks = ((ByteOf(here, !white) >> 3) & 3) != 0;
            bool kingDefends = (ByteOf(here, white) & 0x80) != 0;
            bool neighbours = FileFlag(white ? p.whiteFiles : p.blackFiles, f - 1) ||
                              FileFlag(white ? p.whiteFiles : p.blackFiles, f + 1);
            if (rookAttacks && !pawnDefended && !kingDefends && !neighbours) {
                for (int i = 0; i < b.pieceCount[enemyRook]; ++i) {
                    int rs = b.pieceSquares[enemyRook * 16 + i];
                    bool behind = white ? RankOf(rs) < RankOf(square) : RankOf(rs) > RankOf(square);
                    if (FileOf(rs) == f && behind) {
                        int keep = 7 - Distance(stop, ownKing);
                        o = o / 7 * keep;
                        eg = eg / 7 * keep;
                        break;
                    }
                }
            }
        }
        if (variant == Variant::RookEnding)
            eg += PassedEndingExtra[r];
        (white ? e.dynamicWhiteOpening : e.dynamicBlackOpening) += o;
        (white ? e.dynamicWhiteEndgame : e.dynamicBlackEndgame) += eg;
    }
}

} // namespace

void ScoreWhitePassers(Board& b) { ScorePassers(b, true, Variant::Normal); }
void ScoreBlackPassers(Board& b) { ScorePassers(b, false, Variant::Normal); }
void ScoreWhitePassersEnding(Board& b) { ScorePassers(b, true, Variant::RookEnding); }
void ScoreBlackPassersEnding(Board& b) { ScorePassers(b, false, Variant::RookEnding); }
void ScoreWhitePassersPawnEnding(Board& b) { ScorePassers(b, true, Variant::PawnEnding); }
void ScoreBlackPassersPawnEnding(Board& b) { ScorePassers(b, false, Variant::PawnEnding); }

void ResolvePawnRace(Board& b)
{
    EvalState& e = b.eval;
    int a = e.whiteRace, c = e.blackRace;
    bool whiteWins = false, blackWins = false;
    if (a > 0 && c == 0)
        whiteWins = true;
    else if (a == 0 && c > 0)
        blackWins = true;
    else if (a > 0 && c > 0) {
        if (b.whiteToMove) {
            if (a > c) whiteWins = true;
            else if (a + 1 < c) blackWins = true;
        } else {
            if (c > a) blackWins = true;
            else if (c + 1 < a) whiteWins = true;
        }
    }
    if (whiteWins)
        e.dynamicWhiteEndgame += 800;
    if (blackWins)
        e.dynamicBlackEndgame += 800;
}

int EvaluateShelterAndPassers(Board& b)
{
    EvalState& e = b.eval;
    e.dynamicWhiteOpening = e.dynamicWhiteEndgame = e.dynamicBlackOpening = e.dynamicBlackEndgame = 0;
    e.whiteRace = e.blackRace = 0;
    const PawnEntry& p = e.pawnScratch;
    if (((p.whiteFront | p.blackFront) & 0xff) != 0) {
        int code = e.material.endgameCode & kEndgameCodeMask;
        if (code == 15) {
            ScoreWhitePassersEnding(b);
            ScoreBlackPassersEnding(b);
        } else if (code == 10) {
            ScoreWhitePassersPawnEnding(b);
            ScoreBlackPassersPawnEnding(b);
            ResolvePawnRace(b);
        } else {
            ScoreWhitePassers(b);
            ScoreBlackPassers(b);
        }
    }
    EvaluateShelter(b);
    return Weighted(e, e.dynamicWhiteOpening - e.dynamicBlackOpening, e.dynamicWhiteEndgame - e.dynamicBlackEndgame);
}

} // namespace tarno

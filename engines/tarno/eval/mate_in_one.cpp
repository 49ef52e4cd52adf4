#include "eval/mate_in_one.h"

#include "board/attack_tests.h"
#include "board/make_move.h"
#include "eval/evaluation.h"
#include "eval/piece_tables.h"

namespace tarno {

void MovePieceOnAttackMap(Board& b, int from, int to) { MoveAttacksQuiet(b, from, to); }
void CapturePieceOnAttackMap(Board& b, int from, int to) { MoveAttacksCapture(b, from, to); }
void UndoMovePieceOnAttackMap(Board& b, int from, int to) { MoveAttacksQuiet(b, to, from); }

void UndoCapturePieceOnAttackMap(Board& b, int from, int to, int capturedCode)
{
    int mover = b.codes[to];
    RemovePiece(b, to);
    AddPiece(b, from, mover);
    AddPiece(b, to, capturedCode);
}

int FindSliderAttacker(const Board& b, int code, int target)
{
    for (int i = 0; i < b.pieceCount[code]; ++i) {
        int s = b.pieceSquares[code * 16 + i];
        int step = AttackDirection[code][target - s + 128];
        if (step == kNoDirection)
            continue;
        bool open = true;
        for (int t = s + step; step != 0 && t != target; t += step)
            if (b.codes[t] != kEmpty) {
                open = false;
                break;
            }
        if (open && s != target)
            return s;
    }
    return 0;
}

namespace {

bool IsColour(int code, bool white) { return code >= 1 && code <= 12 && IsWhiteCode(code) == white; }
int ByteOf(AttackWord a, bool white) { return static_cast<int>(white ? a & 0xff : (a >> 8) & 0xff); }

// With the checker already on `to` in the attack map: is the defending king
// (on king) mated? Conservative: any doubt answers no.
bool MatedAfterCheck(const Board& b, bool white, int to, int king)
{
    int code = b.codes[to];
    int step = AttackDirection[code][king - to + 128]; // from the checker toward the king
    if (step == kNoDirection)
        return false;
    for (int t = to + step; step != 0 && t != king; t += step)
        if (b.codes[t] != kEmpty)
            return false; // no check after all
    // Flights: every neighbour must hold a defender's piece, be off the board,
    // be attacked by the mating side, or lie behind the king on the checking line.
    for (int d : kDirectionStep) {
        int s = king + d;
        int c = b.codes[s];
        if (c == kOffBoard || IsColour(c, !white))
            continue;
        if (ByteOf(b.attacks[s], white) != 0)
            continue;
        if (step != 0 && d == step)
            continue;
        return false;
    }
    // No defender other than the king may take the checker (the king's capture
    // was a flight above); pins are not looked at.
    if ((ByteOf(b.attacks[to], !white) & 0x7f) != 0)
        return false;
    // No square between may be reached: attacked by a defender's piece (not the
    // king) or a pawn push onto it.
    int defenderPawn = white ? kBlackPawn : kWhitePawn;
    int push = white ? -16 : 16; // the defender's pawn direction
    int startRank = white ? 6 : 1;
    for (int t = to + step; step != 0 && t != king; t += step) {
        if ((ByteOf(b.attacks[t], !white) & 0x7f) != 0)
            return false;
        int from = t - push;
        if (b.codes[from] == defenderPawn)
            return false;
        if (b.codes[from] == kEmpty && b.codes[from - push] == defenderPawn && RankOf(from - push) == startRank)
            return false;
    }
    return true;
}

} // namespace

int FindMateInOne(Board& b, bool white)
{
    const PlyState& st = b.Current();
    int cls = MaterialClass(st.materialSignature, white);
    if ((cls & 0x70) == 0)
        return 0; // no rook or queen
    int king = white ? b.BlackKingSquare() : b.WhiteKingSquare();
    int ownKing = white ? b.WhiteKingSquare() : b.BlackKingSquare();
    for (int code : {white ? kWhiteRook : kBlackRook, white ? kWhiteQueen : kBlackQueen}) {
        for (int i = 0; i < b.pieceCount[code]; ++i) {
            int from = b.pieceSquares[code * 16 + i];
            for (int d = code == kWhiteRook || code == kBlackRook ? 4 : 0; d < 8; ++d) {
                int step = kDirectionStep[d];
                for (int to = from + step;; to += step) {
                    int target = b.codes[to];
                    if (target == kOffBoard || IsColour(target, white))
                        break;
                    if (target == kWhiteKing || target == kBlackKing)
                        break;
                    // A check from the target square: on a line to the king.
                    int toKing = AttackDirection[code][king - to + 128];
                    bool mate = false;
                    if (toKing != kNoDirection && !ExposesKing(b, ownKing, from, to)) {
                        if (target == kEmpty) {
                            MovePieceOnAttackMap(b, from, to);
                            mate = MatedAfterCheck(b, white, to, king);
                            UndoMovePieceOnAttackMap(b, from, to);
                        } else {
                            CapturePieceOnAttackMap(b, from, to);
                            mate = MatedAfterCheck(b, white, to, king);
                            UndoCapturePieceOnAttackMap(b, from, to, target);
                        }
                    }
                    if (mate)
                        return 19999 - b.ply;
                    if (target != kEmpty)
                        break;
                }
            }
        }
    }
    return 0;
}

} // namespace tarno

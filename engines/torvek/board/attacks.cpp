// Attack tests, pins and the static exchange.
#include <bit>
#include <initializer_list>

#include "board/position.h"
#include "eval/piece_values.h"

namespace torvek {

bool Position::IsSquareAttacked(int s, int byWhite) const
{
    if (byWhite) {
        if (KingAttacks[s] & (SquareMask[kingSquare[0]] | pieces[WhiteQueen])) return true;
        // A white pawn or bishop on a square from which a white pawn attacks s.
        if (RowOf(s) < 7) {
            if (FileOf(s) > 0 && (board[s + 7] == WhitePawn || board[s + 7] == WhiteBishop)) return true;
            if (FileOf(s) < 7 && (board[s + 9] == WhitePawn || board[s + 9] == WhiteBishop)) return true;
        }
        if (KnightAttacks[s] & pieces[WhiteKnight]) return true;
        if (RookAttacks(s) & (pieces[WhiteRook] | pieces[WhiteQueen])) return true;
        return (BishopAttacks(s) & (pieces[WhiteBishop] | pieces[WhiteQueen])) != 0;
    }
    if (KingAttacks[s] & (SquareMask[kingSquare[1]] | pieces[BlackQueen])) return true;
    if (RowOf(s) > 0) {
        if (FileOf(s) < 7 && (board[s - 7] == BlackPawn || board[s - 7] == BlackBishop)) return true;
        if (FileOf(s) > 0 && (board[s - 9] == BlackPawn || board[s - 9] == BlackBishop)) return true;
    }
    if (KnightAttacks[s] & pieces[BlackKnight]) return true;
    if (RookAttacks(s) & (pieces[BlackRook] | pieces[BlackQueen])) return true;
    return (BishopAttacks(s) & (pieces[BlackBishop] | pieces[BlackQueen])) != 0;
}

Bitboard Position::AttackersOf(int s) const
{
    Bitboard diagonal = pieces[WhiteBishop] | pieces[BlackBishop] | pieces[WhiteQueen] | pieces[BlackQueen];
    Bitboard straight = pieces[WhiteRook] | pieces[BlackRook] | pieces[WhiteQueen] | pieces[BlackQueen];
    Bitboard kings = SquareMask[kingSquare[0]] | SquareMask[kingSquare[1]];
    return (BishopAttacks(s) & diagonal) | (RookAttacks(s) & straight) | (KingAttacks[s] & kings) |
           (KnightAttacks[s] & (pieces[WhiteKnight] | pieces[BlackKnight])) |
           (PawnAttacks[0][s] & pieces[BlackPawn]) | (PawnAttacks[1][s] & pieces[WhitePawn]);
}

bool Position::InCheck() const
{
    const int us = ColourOfSide(side);
    const int k = kingSquare[us];
    const int enemy = side == WhiteSide ? 1 : 0; // added to a white code gives the enemy's
    const Bitboard knights = pieces[WhiteKnight + enemy];
    const Bitboard bishops = pieces[WhiteBishop + enemy] | pieces[WhiteQueen + enemy];
    const Bitboard rooks = pieces[WhiteRook + enemy] | pieces[WhiteQueen + enemy];
    if (KnightAttacks[k] & knights) return true;
    if ((EmptyBishopAttacks[k] & bishops) && (BishopAttacks(k) & bishops)) return true;
    if ((EmptyRookAttacks[k] & rooks) && (RookAttacks(k) & rooks)) return true;
    if (KingAttacks[k] & SquareMask[kingSquare[us ^ 1]]) return true;
    return (PawnAttacks[us][k] & pieces[WhitePawn + enemy]) != 0;
}

bool Position::IsPinned(int s) const
{
    const int code = board[s];
    const int colour = ColourOfPiece(code);
    const int king = kingSquare[colour];
    const int d = DirectionTable[king][s];
    if (d == 0) return false;
    if (BetweenMask[king][s] & Occupancy()) return false;
    Bitboard line;
    const Bitboard occ = Occupancy();
    switch (d) {
    case 1:
    case 5:
        line = DiagAttacksA1H8[s][(a1h8 >> DiagShiftA1H8[s]) & DiagMaskA1H8[s]];
        break;
    case 3:
    case 7:
        line = DiagAttacksA8H1[s][(a8h1 >> DiagShiftA8H1[s]) & DiagMaskA8H1[s]];
        break;
    case 2:
    case 6:
        line = RankAttacks[s][(occ >> (8 * RowOf(s) + 1)) & 63];
        break;
    default:
        line = FileAttacks[s][(rot90 >> (8 * FileOf(s) + 1)) & 63];
        break;
    }
    if (!(line & SquareMask[king])) return false;
    const int enemy = colour == 0 ? 1 : 0;
    const bool diagonal = d == 1 || d == 3 || d == 5 || d == 7;
    const Bitboard sliders = pieces[WhiteQueen + enemy] |
                             (diagonal ? pieces[WhiteBishop + enemy] : pieces[WhiteRook + enemy]);
    return (line & sliders) != 0;
}

Bitboard AddXrayAttacker(const Position& position, Bitboard attackers, int square, int target)
{
    const int d = DirectionTable[target][square];
    if (d == 0) return attackers;
    static const int rowStep[9] = {0, -1, 0, 1, 1, 1, 0, -1, -1};
    static const int fileStep[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    const bool diagonal = d % 2 == 1;
    for (int r = RowOf(square) + rowStep[d], f = FileOf(square) + fileStep[d];
         r >= 0 && r < 8 && f >= 0 && f < 8; r += rowStep[d], f += fileStep[d]) {
        const int s = 8 * r + f;
        const int code = position.board[s];
        if (code == Empty) continue;
        const bool slides = diagonal ? (code == WhiteBishop || code == BlackBishop)
                                     : (code == WhiteRook || code == BlackRook);
        if (slides || code == WhiteQueen || code == BlackQueen) attackers |= SquareMask[s];
        break;
    }
    return attackers;
}

namespace {

// The square to take from a set of one kind: lowest for white; for black the
// split descending order (squares 31..0, then 63..32).
int PickSquare(Bitboard set, bool black)
{
    if (!black) return std::countr_zero(set);
    Bitboard low = set & 0xffffffffULL;
    return 63 - std::countl_zero(low ? low : set);
}

} // namespace

int Position::StaticExchange(int capturerIsBlack, int to, int from, int promotion) const
{
    int gain[34];
    Bitboard attackers = AttackersOf(to);
    gain[1] = PieceValue[board[to]];
    int next = promotion ? PieceValue[promotion] : PieceValue[board[from]];
    attackers &= ClearMask[from];
    if (EmptyQueenAttacks[to] & SquareMask[from]) attackers = AddXrayAttacker(*this, attackers, from, to);
    bool black = !capturerIsBlack; // the side to answer the capture
    int n = 1;
    while (attackers && n < 32) {
        const int offset = black ? 1 : 0;
        int chosen = -1;
        for (int code : {WhitePawn, WhiteKnight, WhiteBishop, WhiteRook, WhiteQueen}) {
            Bitboard set = attackers & pieces[code + offset];
            if (set) {
                chosen = PickSquare(set, black);
                break;
            }
        }
        if (chosen < 0) {
            const int king = kingSquare[black ? 1 : 0];
            if (!(attackers & SquareMask[king])) break;
            chosen = king;
        }
        gain[n + 1] = next - gain[n];
        next = PieceValue[board[chosen]];
        attackers &= ClearMask[chosen];
        if (EmptyQueenAttacks[to] & SquareMask[chosen]) attackers = AddXrayAttacker(*this, attackers, chosen, to);
        black = !black;
        ++n;
    }
    for (int k = n - 1; k >= 1; --k)
        if (gain[k + 1] > -gain[k]) gain[k] = -gain[k + 1];
    int result = gain[1];
    if (promotion) result += PieceValue[promotion] - PieceValue[WhitePawn];
    return result;
}

} // namespace torvek

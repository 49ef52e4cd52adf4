#include "board/game_model.h"

#include <cstdlib>
#include <initializer_list>

namespace tarno {

namespace {

bool IsWhitePiece(int code) { return code >= 1 && code <= 12 && (code & 1) != 0; }
bool IsBlackPiece(int code) { return code >= 1 && code <= 12 && (code & 1) == 0; }
bool BelongsTo(int code, bool white) { return white ? IsWhitePiece(code) : IsBlackPiece(code); }
int KindOf(int code) { return (code - 1) / 2; } // 0 pawn .. 5 king

int KingFile(const GenPosition& p, bool white) { return white ? p.whiteKingFile : p.blackKingFile; }
int RookFile(const GenPosition& p, bool white, bool kingSide)
{
    return white ? (kingSide ? p.whiteShortRookFile : p.whiteLongRookFile)
                 : (kingSide ? p.blackShortRookFile : p.blackLongRookFile);
}
int Right(bool white, bool kingSide) { return white ? (kingSide ? 1 : 2) : (kingSide ? 4 : 8); }

bool OwnKingAttacked(const GenPosition& p, bool white)
{
    int king = white ? p.whiteKingSquare : p.blackKingSquare;
    if (king < 0)
        return false;
    return SquareAttackedIn(p, king % 8, king / 8, white);
}

// Clear line from (f, r) to (tf, tr) along a rook or bishop line.
bool LineClear(const GenPosition& p, int f, int r, int tf, int tr)
{
    int df = (tf > f) - (tf < f), dr = (tr > r) - (tr < r);
    for (f += df, r += dr; f != tf || r != tr; f += df, r += dr)
        if (p.At(f, r) != kEmpty)
            return false;
    return true;
}

} // namespace

StdMove EncodeStdMove(int captured, int piece, int promotion, int origin, int destination)
{
    StdMove m = static_cast<StdMove>(origin + 64 * destination + 4096 * piece) + (static_cast<StdMove>(captured) << 20);
    if (promotion != 0)
        m += (static_cast<StdMove>(promotion) << 16) + (1u << 25);
    return m;
}

StdMove EncodeCastlingStdMove(int piece, int origin, int destination)
{
    return static_cast<StdMove>(origin + 64 * destination + 4096 * piece) + (1u << 24);
}

StdMove BoardMoveToStdMove(BoardMove move)
{
    auto square = [](int s) { return FileOf(s) + 8 * RankOf(s); };
    int origin = square(MoveFrom(move)), destination = square(MoveTo(move));
    int piece = MoveKind(move) & 15;
    if (MovePromotion(move) != 0)
        return EncodeStdMove(MoveCaptured(move), piece, MovePromotion(move), origin, destination);
    if (IsCastlingMove(move))
        return EncodeCastlingStdMove(piece, origin, destination);
    return EncodeStdMove(MoveCaptured(move), piece, 0, origin, destination);
}

void MakeGenMove(GenPosition& p, int fromFile, int fromRank, int toFile, int toRank, int promotion, bool castling)
{
    int from = fromRank * 8 + fromFile, to = toRank * 8 + toFile;
    int piece = p.squares[from];
    bool white = IsWhitePiece(piece);
    bool destinationEmpty = p.squares[to] == kEmpty;
    p.halfmoveClock += 1;
    // Castling onto the own rook's square is no capture.
    if (KindOf(piece) == 0 || (!destinationEmpty && !castling))
        p.halfmoveClock = 0;
    if (!castling)
        p.squares[to] = kEmpty;
    p.squares[from] = kEmpty;
    p.whiteToMove ^= 1;
    p.ply += 1;
    p.epPawn = -1;

    if (KindOf(piece) == 0) {
        int back = white ? -8 : 8;
        if (fromFile != toFile && destinationEmpty)
            p.squares[to + back] = kEmpty;
        if (std::abs(toRank - fromRank) == 2) {
            int enemy = white ? kBlackPawn : kWhitePawn;
            if ((toFile > 0 && p.squares[to - 1] == enemy) || (toFile < 7 && p.squares[to + 1] == enemy))
                p.epPawn = to;
        }
    }
    if (KindOf(piece) == 5) {
        p.castling &= white ? ~3 : ~12;
        if (castling) {
            int homeRank = white ? 0 : 7;
            bool kingSide = toFile == 6;
            int rookFile = RookFile(p, white, kingSide);
            if (rookFile >= 0 && (toFile == 6 || toFile == 2)) {
                int rook = p.squares[homeRank * 8 + rookFile];
                p.squares[homeRank * 8 + rookFile] = kEmpty;
                p.squares[homeRank * 8 + (kingSide ? 5 : 3)] = rook;
            }
        }
    }
    p.squares[to] = promotion != 0 ? promotion : piece;
    if (piece == kWhiteKing)
        p.whiteKingSquare = to;
    if (piece == kBlackKing)
        p.blackKingSquare = to;

    struct RookHome { int bit, file, rank; } homes[4] = {
        {1, p.whiteShortRookFile, 0}, {2, p.whiteLongRookFile, 0},
        {4, p.blackShortRookFile, 7}, {8, p.blackLongRookFile, 7}};
    for (const RookHome& h : homes) {
        if (h.file < 0)
            continue;
        int s = h.rank * 8 + h.file;
        if (s == from || s == to)
            p.castling &= ~h.bit;
    }
}

bool SquareAttackedIn(const GenPosition& p, int file, int rank, bool attackedWhite)
{
    int pawn = attackedWhite ? kBlackPawn : kWhitePawn;
    int pawnRank = attackedWhite ? rank + 1 : rank - 1;
    if (p.At(file - 1, pawnRank) == pawn || p.At(file + 1, pawnRank) == pawn)
        return true;
    int knight = attackedWhite ? kBlackKnight : kWhiteKnight;
    static const int jumps[8][2] = {{-1, 2}, {1, 2}, {2, 1}, {2, -1}, {-2, 1}, {-2, -1}, {-1, -2}, {1, -2}};
    for (const auto& j : jumps)
        if (p.At(file + j[0], rank + j[1]) == knight)
            return true;
    int king = attackedWhite ? kBlackKing : kWhiteKing;
    int rook = attackedWhite ? kBlackRook : kWhiteRook;
    int bishop = attackedWhite ? kBlackBishop : kWhiteBishop;
    int queen = attackedWhite ? kBlackQueen : kWhiteQueen;
    static const int rays[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (int d = 0; d < 8; ++d) {
        int f = file + rays[d][0], r = rank + rays[d][1];
        if (p.At(f, r) == king)
            return true;
        while (p.At(f, r) == kEmpty) {
            f += rays[d][0];
            r += rays[d][1];
        }
        int code = p.At(f, r);
        bool straight = d < 4;
        if (code == queen || (straight && code == rook) || (!straight && code == bishop))
            return true;
    }
    return false;
}

bool GenCastlingAllowed(const GenPosition& p, bool white, bool kingSide)
{
    if ((p.castling & Right(white, kingSide)) == 0)
        return false;
    int rank = white ? 0 : 7;
    int kingFile = KingFile(p, white), rookFile = RookFile(p, white, kingSide);
    if (kingFile < 0 || rookFile < 0)
        return false;
    if (SquareAttackedIn(p, kingFile, rank, white))
        return false;
    int target = kingSide ? 6 : 2;
    if (kingFile != target) {
        int step = target > kingFile ? 1 : -1;
        for (int f = kingFile + step;; f += step) {
            if (SquareAttackedIn(p, f, rank, white))
                return false;
            if (p.At(f, rank) != kEmpty && f != rookFile)
                return false;
            if (f == target)
                break;
        }
    }
    int rookTarget = kingSide ? 5 : 3;
    if (rookFile != rookTarget) {
        int step = rookTarget > rookFile ? 1 : -1;
        for (int f = rookFile + step;; f += step) {
            if (p.At(f, rank) != kEmpty && f != kingFile)
                return false;
            if (f == rookTarget)
                break;
        }
    }
    return true;
}

bool IsLegalGenMove(const GenPosition& p, int fromFile, int fromRank, int toFile, int toRank, int piece,
                    int promotion, bool castling)
{
    if (p.At(fromFile, fromRank) == kOutsideGenBoard || p.At(toFile, toRank) == kOutsideGenBoard)
        return false;
    bool white = p.whiteToMove != 0;
    int mover = p.At(fromFile, fromRank);
    if (!BelongsTo(mover, white) || (piece != 0 && piece != mover))
        return false;
    int target = p.At(toFile, toRank);
    int ownRook = white ? kWhiteRook : kBlackRook;
    if (BelongsTo(target, white) && !(castling && (target == ownRook || target == mover)))
        return false;
    if ((target == kWhiteKing || target == kBlackKing) && !castling)
        return false;
    int kind = KindOf(mover);
    bool promoting = kind == 0 && fromRank == (white ? 6 : 1);
    if (promoting) {
        if (!BelongsTo(promotion, white) || KindOf(promotion) == 0 || KindOf(promotion) == 5)
            return false;
    } else if (promotion != 0) {
        return false;
    }
    if (castling && kind != 5)
        return false;

    int df = toFile - fromFile, dr = toRank - fromRank;
    bool geometry = false;
    switch (kind) {
    case 0: {
        int forward = white ? 1 : -1;
        int startRank = white ? 1 : 6;
        if (df == 0 && dr == forward)
            geometry = target == kEmpty;
        else if (df == 0 && dr == 2 * forward && fromRank == startRank)
            geometry = target == kEmpty && p.At(fromFile, fromRank + forward) == kEmpty;
        else if ((df == 1 || df == -1) && dr == forward)
            geometry = BelongsTo(target, !white) ||
                       (target == kEmpty && p.epPawn >= 0 && p.epPawn == fromRank * 8 + toFile);
        break;
    }
    case 1:
        geometry = (std::abs(df) == 1 && std::abs(dr) == 2) || (std::abs(df) == 2 && std::abs(dr) == 1);
        break;
    case 2:
        geometry = df != 0 && std::abs(df) == std::abs(dr) && LineClear(p, fromFile, fromRank, toFile, toRank);
        break;
    case 3:
        geometry = (df == 0) != (dr == 0) && LineClear(p, fromFile, fromRank, toFile, toRank);
        break;
    case 4:
        geometry = ((df != 0 && std::abs(df) == std::abs(dr)) || ((df == 0) != (dr == 0))) &&
                   LineClear(p, fromFile, fromRank, toFile, toRank);
        break;
    case 5:
        if (castling) {
            int homeRank = white ? 0 : 7;
            geometry = fromRank == homeRank && toRank == homeRank && fromFile == KingFile(p, white) &&
                       (toFile == 2 || toFile == 6) && GenCastlingAllowed(p, white, toFile == 6);
        } else {
            geometry = (df != 0 || dr != 0) && std::abs(df) <= 1 && std::abs(dr) <= 1;
        }
        break;
    default:
        break;
    }
    if (!geometry)
        return false;
    // Castling onto a square held by something other than the own rook or king
    // is refused by GenCastlingAllowed's empty-square tests.
    GenPosition copy = p;
    MakeGenMove(copy, fromFile, fromRank, toFile, toRank, promotion, castling);
    return !OwnKingAttacked(copy, white);
}

void TryGenMove(GenBoard& board, int fromFile, int fromRank, int toFile, int toRank, int promotion, bool castling)
{
    const GenPosition& p = board.position;
    int from = fromRank * 8 + fromFile, to = toRank * 8 + toFile;
    int piece = p.squares[from];
    int captured = castling ? kEmpty : p.squares[to];
    GenPosition copy = p;
    MakeGenMove(copy, fromFile, fromRank, toFile, toRank, promotion, castling);
    if (OwnKingAttacked(copy, IsWhitePiece(piece)))
        return;
    board.moves.Add(castling ? EncodeCastlingStdMove(piece, from, to)
                             : EncodeStdMove(captured, piece, promotion, from, to));
}

bool HasLegalGenMove(GenBoard& board, bool white)
{
    board.moves.count = 0;
    const GenPosition& p = board.position;
    static const int jumps[8][2] = {{-1, 2}, {1, 2}, {2, 1}, {2, -1}, {-2, 1}, {-2, -1}, {-1, -2}, {1, -2}};
    static const int rays[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (int rank = 0; rank < 8; ++rank) {
        for (int file = 0; file < 8; ++file) {
            int code = p.At(file, rank);
            if (!BelongsTo(code, white))
                continue;
            int kind = KindOf(code);
            if (kind == 0) {
                int forward = white ? 1 : -1;
                int next = rank + forward;
                bool last = next == (white ? 7 : 0);
                if (p.At(file, next) == kEmpty) {
                    if (last) {
                        const int pieces[4] = {white ? kWhiteQueen : kBlackQueen, white ? kWhiteRook : kBlackRook,
                                               white ? kWhiteBishop : kBlackBishop, white ? kWhiteKnight : kBlackKnight};
                        for (int promotion : pieces)
                            TryGenMove(board, file, rank, file, next, promotion, false);
                    } else {
                        TryGenMove(board, file, rank, file, next, 0, false);
                    }
                    if (rank == (white ? 1 : 6) && p.At(file, next + forward) == kEmpty)
                        TryGenMove(board, file, rank, file, next + forward, 0, false);
                }
                for (int df : {-1, 1}) {
                    int target = p.At(file + df, next);
                    bool enPassant = target == kEmpty && p.epPawn >= 0 && p.epPawn == rank * 8 + file + df;
                    if (BelongsTo(target, !white) || enPassant)
                        TryGenMove(board, file, rank, file + df, next,
                                   last ? (white ? kWhiteQueen : kBlackQueen) : 0, false);
                }
            } else if (kind == 1) {
                for (const auto& j : jumps) {
                    int target = p.At(file + j[0], rank + j[1]);
                    if (target == kOutsideGenBoard || BelongsTo(target, white))
                        continue;
                    TryGenMove(board, file, rank, file + j[0], rank + j[1], 0, false);
                    if (board.moves.count > 0)
                        break;
                }
            } else if (kind == 5) {
                static const int steps[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
                for (const auto& s : steps) {
                    int target = p.At(file + s[0], rank + s[1]);
                    if (target == kOutsideGenBoard || BelongsTo(target, white))
                        continue;
                    TryGenMove(board, file, rank, file + s[0], rank + s[1], 0, false);
                    if (board.moves.count > 0)
                        break;
                }
                for (bool kingSide : {true, false}) {
                    if (board.moves.count > 0)
                        break;
                    if (GenCastlingAllowed(p, white, kingSide) && file == KingFile(p, white))
                        TryGenMove(board, file, rank, kingSide ? 6 : 2, rank, 0, true);
                }
            } else {
                int first = kind == 2 ? 4 : 0, last = kind == 3 ? 4 : 8;
                for (int d = first; d < last && board.moves.count == 0; ++d) {
                    for (int f = file + rays[d][0], r = rank + rays[d][1];; f += rays[d][0], r += rays[d][1]) {
                        int target = p.At(f, r);
                        if (target == kOutsideGenBoard || BelongsTo(target, white))
                            break;
                        TryGenMove(board, file, rank, f, r, 0, false);
                        if (board.moves.count > 0 || target != kEmpty)
                            break;
                    }
                }
            }
            if (board.moves.count > 0)
                return true;
        }
    }
    return false;
}

} // namespace tarno

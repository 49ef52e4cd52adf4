// Capture, quiet-move and evasion generators, the hash-move check, legality
// queries and the search's move memory.
#include <bit>
#include <cstdlib>
#include <initializer_list>

#include "board/position.h"

namespace torvek {

namespace {

// Visits the squares of `set` ascending, or in the split descending order
// (31 down to 0, then 63 down to 32).
template <typename Visit>
inline void ForEach(Bitboard set, bool splitDescending, Visit visit)
{
    if (!splitDescending) {
        while (set) {
            int s = std::countr_zero(set);
            set &= set - 1;
            visit(s);
        }
        return;
    }
    for (Bitboard half : {set & 0xffffffffULL, set & ~0xffffffffULL})
        while (half) {
            int s = 63 - std::countl_zero(half);
            half &= ~(Bitboard{1} << s);
            visit(s);
        }
}

constexpr Bitboard NotFileA = ~0x0101010101010101ULL;
constexpr Bitboard NotFileH = ~0x8080808080808080ULL;

} // namespace

void Position::GenerateCaptures(Move* list)
{
    moveCount = 0;
    int n = 0;
    const bool white = side == WhiteSide;
    const int us = ColourOfSide(side);
    const int own = white ? 0 : 1; // added to a white code gives our code
    const Bitboard enemy = occupied[us ^ 1];
    const bool order = !white;

    auto pieceCaptures = [&](int code, auto attacks) {
        ForEach(pieces[code], order, [&](int from) {
            ForEach(attacks(from) & enemy, order, [&](int to) {
                list[n++] = MakeMoveWord(from, to, code, board[to]);
            });
        });
    };
    pieceCaptures(WhiteKnight + own, [](int s) { return KnightAttacks[s]; });
    pieceCaptures(WhiteRook + own, [this](int s) { return RookAttacks(s); });
    pieceCaptures(WhiteBishop + own, [this](int s) { return BishopAttacks(s); });
    pieceCaptures(WhiteQueen + own, [this](int s) { return QueenAttacks(s); });

    const int king = WhiteKing + own;
    const int kingFrom = kingSquare[us];
    ForEach(KingAttacks[kingFrom] & enemy, false, [&](int to) {
        list[n++] = MakeMoveWord(kingFrom, to, king, board[to]);
    });

    const int pawn = WhitePawn + own;
    const int promotions[4] = {WhiteQueen + own, WhiteRook + own, WhiteBishop + own, WhiteKnight + own};
    const Bitboard empty = ~Occupancy();
    const Bitboard pawns = pieces[pawn];
    if (white) {
        ForEach(pawns & RowMask[1] & (empty << 8), false, [&](int from) {
            for (int promo : promotions) list[n++] = MakeMoveWord(from, from - 8, pawn, 0, promo);
        });
    } else {
        ForEach(pawns & RowMask[6] & (empty >> 8), false, [&](int from) {
            for (int promo : promotions) list[n++] = MakeMoveWord(from, from + 8, pawn, 0, promo);
        });
    }

    const Bitboard epMask = enPassant != NoSquare ? SquareMask[enPassant] : 0;
    const Bitboard attacked = white ? ((pawns & NotFileA) >> 9) | ((pawns & NotFileH) >> 7)
                                    : ((pawns & NotFileA) << 7) | ((pawns & NotFileH) << 9);
    const int lastRow = white ? 0 : 7;
    // The two pawn squares that attack a target: white from +7 then +9,
    // black from -9 then -7.
    const int firstOffset = white ? 7 : -9, secondOffset = white ? 9 : -7;
    ForEach(attacked & (enemy | epMask), order, [&](int to) {
        auto add = [&](int from) {
            if (board[from] != pawn) return;
            if (RowOf(to) == lastRow) {
                for (int promo : promotions) list[n++] = MakeMoveWord(from, to, pawn, board[to], promo);
            } else if (to == enPassant) {
                list[n++] = MakeMoveWord(from, to, pawn, white ? BlackPawn : WhitePawn, 0, EnPassantFlag);
            } else {
                list[n++] = MakeMoveWord(from, to, pawn, board[to]);
            }
        };
        if (FileOf(to) > 0) add(to + firstOffset);
        if (FileOf(to) < 7) add(to + secondOffset);
    });
    moveCount = n;
}

void Position::GenerateQuietMoves(Move* list)
{
    int n = moveCount;
    const bool white = side == WhiteSide;
    const int us = ColourOfSide(side);
    const int own = white ? 0 : 1;
    const Bitboard occ = Occupancy();
    const Bitboard empty = ~occ;
    const bool order = !white;
    const int king = WhiteKing + own;

    for (int kind = 1; kind <= 2; ++kind) {
        const int right = white ? (kind == 1 ? WhiteShortRight : WhiteLongRight)
                                : (kind == 1 ? BlackShortRight : BlackLongRight);
        if (!(castling & right)) continue;
        const int index = CastlingIndex(us, kind);
        if (Castling.emptySquares[index] & occ) continue;
        bool safe = true;
        ForEach(Castling.kingPath[index], false, [&](int s) {
            if (safe && IsSquareAttacked(s, white ? 0 : 1)) safe = false;
        });
        if (!safe) continue;
        const int to = (white ? 56 : 0) + (kind == 1 ? 6 : 2);
        list[n++] = CastlingMove(initialKing[us], to, king, kind);
    }

    auto pieceMoves = [&](int code, auto attacks) {
        ForEach(pieces[code], order, [&](int from) {
            ForEach(attacks(from) & empty, order, [&](int to) { list[n++] = MakeMoveWord(from, to, code); });
        });
    };
    pieceMoves(WhiteKnight + own, [](int s) { return KnightAttacks[s]; });
    pieceMoves(WhiteRook + own, [this](int s) { return RookAttacks(s); });
    pieceMoves(WhiteBishop + own, [this](int s) { return BishopAttacks(s); });
    pieceMoves(WhiteQueen + own, [this](int s) { return QueenAttacks(s); });
    const int kingFrom = kingSquare[us];
    ForEach(KingAttacks[kingFrom] & empty, order, [&](int to) { list[n++] = MakeMoveWord(kingFrom, to, king); });

    const int pawn = WhitePawn + own;
    const Bitboard pawns = pieces[pawn];
    if (white) {
        const Bitboard single = ((pawns & ~RowMask[1]) >> 8) & empty;
        ForEach(single, false, [&](int to) { list[n++] = MakeMoveWord(to + 8, to, pawn); });
        const Bitboard twice = ((single & RowMask[5]) >> 8) & empty;
        ForEach(twice, false, [&](int to) { list[n++] = MakeMoveWord(to + 16, to, pawn, 0, 0, DoublePushFlag); });
    } else {
        const Bitboard single = ((pawns & ~RowMask[6]) << 8) & empty;
        ForEach(single, false, [&](int to) { list[n++] = MakeMoveWord(to - 8, to, pawn); });
        const Bitboard twice = ((single & RowMask[2]) << 8) & empty;
        ForEach(twice, false, [&](int to) { list[n++] = MakeMoveWord(to - 16, to, pawn, 0, 0, DoublePushFlag); });
    }
    moveCount = n;
}

void Position::GenerateEvasions(Move* list)
{
    moveCount = 0;
    int n = 0;
    const bool white = side == WhiteSide;
    const int us = ColourOfSide(side);
    const int own = white ? 0 : 1;
    const int kingFrom = kingSquare[us];
    const int king = WhiteKing + own;
    const bool order = !white;

    const Bitboard checkers = AttackersOf(kingFrom) & occupied[us ^ 1];
    int checker[2] = {-1, -1};
    int count = 0;
    ForEach(checkers, white, [&](int s) {
        if (count < 2) checker[count] = s;
        ++count;
    });
    int away[2] = {0, 0};
    for (int i = 0; i < 2 && i < count; ++i) {
        const int code = board[checker[i]];
        if (code != WhitePawn && code != BlackPawn) away[i] = DirectionTable[checker[i]][kingFrom];
    }

    ForEach(KingAttacks[kingFrom] & ~occupied[us], order, [&](int to) {
        const int d = DirectionTable[kingFrom][to];
        if (d != 0 && (d == away[0] || d == away[1])) return;
        if (IsSquareAttacked(to, white ? 0 : 1)) return;
        list[n++] = MakeMoveWord(kingFrom, to, king, board[to]);
    });

    if (count == 1) {
        const int c = checker[0];
        const Bitboard target = BetweenMask[c][kingFrom] | SquareMask[c];
        auto pieceMoves = [&](int code, auto attacks) {
            ForEach(pieces[code], order, [&](int from) {
                if (IsPinned(from)) return;
                ForEach(attacks(from) & target, order, [&](int to) {
                    list[n++] = MakeMoveWord(from, to, code, board[to]);
                });
            });
        };
        pieceMoves(WhiteKnight + own, [](int s) { return KnightAttacks[s]; });
        pieceMoves(WhiteBishop + own, [this](int s) { return BishopAttacks(s); });
        pieceMoves(WhiteRook + own, [this](int s) { return RookAttacks(s); });
        pieceMoves(WhiteQueen + own, [this](int s) { return QueenAttacks(s); });

        const int pawn = WhitePawn + own;
        const int enemyPawn = white ? BlackPawn : WhitePawn;
        const int promotions[4] = {WhiteQueen + own, WhiteRook + own, WhiteBishop + own, WhiteKnight + own};
        const int lastRow = white ? 0 : 7;
        const int forward = white ? -8 : 8;
        auto addPawnMove = [&](int from, int to, int captured) {
            if (board[from] != pawn || IsPinned(from)) return;
            if (RowOf(to) == lastRow) {
                for (int promo : promotions) list[n++] = MakeMoveWord(from, to, pawn, captured, promo);
            } else {
                list[n++] = MakeMoveWord(from, to, pawn, captured);
            }
        };

        if (enPassant != NoSquare && board[c] == enemyPawn && enPassant == c + forward) {
            for (int from : {c - 1, c + 1}) {
                if (from < 0 || from > 63 || RowOf(from) != RowOf(c)) continue;
                if (board[from] != pawn || IsPinned(from)) continue;
                list[n++] = MakeMoveWord(from, enPassant, pawn, enemyPawn, 0, EnPassantFlag);
            }
        }
        // Pawn captures of the checker: white from +9 then +7, black from -7 then -9.
        if (white) {
            if (FileOf(c) < 7 && c + 9 < 64) addPawnMove(c + 9, c, board[c]);
            if (FileOf(c) > 0 && c + 7 < 64) addPawnMove(c + 7, c, board[c]);
        } else {
            if (FileOf(c) < 7 && c - 7 >= 0) addPawnMove(c - 7, c, board[c]);
            if (FileOf(c) > 0 && c - 9 >= 0) addPawnMove(c - 9, c, board[c]);
        }
        const Bitboard emptyTargets = target & ~Occupancy();
        ForEach(emptyTargets, order, [&](int to) {
            const int from = to - forward;
            if (from >= 0 && from < 64) addPawnMove(from, to, 0);
        });
        const int doubleRow = white ? 4 : 3;
        ForEach(emptyTargets & RowMask[doubleRow], order, [&](int to) {
            const int from = to - 2 * forward;
            if (board[to - forward] == Empty) addPawnMove(from, to, 0);
        });
    }
    moveCount = n;
}

void Position::GenerateMovesForPosition(Move* list)
{
    if (InCheck()) {
        GenerateEvasions(list);
    } else {
        GenerateCaptures(list);
        GenerateQuietMoves(list);
    }
}

bool Position::IsValidHashMove(Move move) const
{
    const int from = MoveFrom(move), to = MoveTo(move);
    const int piece = MovePiece(move), captured = MoveCaptured(move);
    if (board[from] != piece || piece == Empty) return false;
    const bool white = IsWhitePiece(piece);
    const Bitboard occ = Occupancy();
    auto capturedMatches = [&] {
        return board[to] == captured && captured != WhiteKing && captured != BlackKing;
    };
    switch (piece) {
    case WhitePawn:
    case BlackPawn: {
        const int forward = white ? -8 : 8;
        if (to == from + forward) return board[to] == Empty;
        if (to == from + 2 * forward) return board[from + forward] == Empty && board[to] == Empty;
        const int sideways = to - from - forward;
        if ((sideways != 1 && sideways != -1) || std::abs(FileOf(to) - FileOf(from)) != 1 || captured == 0)
            return false;
        if (board[to] != Empty) return capturedMatches();
        const int behind = to - forward;
        return enPassant == to && board[behind] == (white ? BlackPawn : WhitePawn);
    }
    case WhiteKing:
    case BlackKing: {
        const int kind = MoveCastling(move);
        if (kind == 0) return capturedMatches();
        const int colour = white ? 0 : 1;
        const int right = colour == 0 ? (kind == 1 ? WhiteShortRight : WhiteLongRight)
                                      : (kind == 1 ? BlackShortRight : BlackLongRight);
        if (!(castling & right)) return false;
        const int byWhite = white ? 0 : 1;
        const int base = white ? 56 : 0;
        if (GameVariant == VariantFischerRandom) {
            const int index = CastlingIndex(colour, kind);
            if (Castling.emptySquares[index] & occ) return false;
            Bitboard path = Castling.kingPath[index];
            while (path) {
                int s = std::countr_zero(path);
                path &= path - 1;
                if (IsSquareAttacked(s, byWhite)) return false;
            }
            return true;
        }
        if (kind == 1) {
            return board[base + 5] == Empty && board[base + 6] == Empty && !IsSquareAttacked(base + 5, byWhite) &&
                   !IsSquareAttacked(base + 6, byWhite);
        }
        return board[base + 1] == Empty && board[base + 2] == Empty && board[base + 3] == Empty &&
               !IsSquareAttacked(base + 2, byWhite) && !IsSquareAttacked(base + 3, byWhite);
    }
    case WhiteKnight:
    case BlackKnight:
        return capturedMatches();
    default:
        if (BetweenMask[from][to] & occ) return false;
        return capturedMatches();
    }
}

bool Position::IsLegalMove(Move move)
{
    if (move == 0) return false;
    Move list[MoveListSize];
    GenerateMovesForPosition(list);
    bool found = false;
    for (int i = 0; i < moveCount && !found; ++i) found = list[i] == move;
    if (!found) return false;
    MakeMove(move);
    const bool legal = !OpponentInCheck();
    UnmakeMove();
    return legal;
}

int Position::CountLegalMoves(const Move* list, int count, int& lastIndex)
{
    int legal = 0;
    for (int i = 0; i < count; ++i) {
        MakeMove(list[i]);
        if (!OpponentInCheck()) {
            ++legal;
            lastIndex = i;
        }
        UnmakeMove();
    }
    return legal;
}

void Position::UpdatePv(int ply, Move move)
{
    pv[ply][ply] = move;
    for (int j = ply + 1; j < pvLength[ply + 1]; ++j) pv[ply][j] = pv[ply + 1][j];
    pvLength[ply] = pvLength[ply + 1];
}

void Position::StoreKiller(Move move, int ply)
{
    if (move != killer1[ply]) {
        killer2[ply] = killer1[ply];
        killer1[ply] = move;
    }
}

void Position::UpdateHistory(Move move, int bonus)
{
    history[board[MoveFrom(move)]][MoveTo(move)] += bonus / 16;
}

void PickBestMove(Move& move, int& index, const Move* moves, int* scores, int count)
{
    index = -1000000;
    int best = -1000000;
    for (int i = 0; i < count; ++i)
        if (scores[i] > best) {
            index = i;
            best = scores[i];
        }
    if (index != -1000000) {
        scores[index] = -1000000;
        move = moves[index];
    } else {
        move = 0;
    }
}

} // namespace torvek

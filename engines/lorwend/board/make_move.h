#pragma once
// Making a move in place and taking it back over four saved fields.

#include <cstdint>

#include "board/position.h"
#include "board/tables.h"

namespace lorwend {

// What a caller saves before MakeMove and writes back after the undo.
struct SavedState {
    std::uint64_t key;
    std::uint16_t flags;
    std::uint16_t historyCount;
    std::uint16_t halfMoveClock;
};

inline SavedState SaveState(const PositionRecord& p) {
    return {p.key, static_cast<std::uint16_t>(p.flags), p.historyCount, p.halfMoveClock};
}

namespace detail {

inline int MoverOffset(MoveWord move) { return MovePiece(move) <= WhiteMen ? 0 : BlackOffset; }

inline int CaptureSquare(MoveWord move, int moverOffset) {
    int to = MoveTo(move);
    if (!(move & MoveEnPassant)) return to;
    return moverOffset == 0 ? to - 8 : to + 8;
}

// The rook's two squares of a castling move, by the king's to-square.
inline Bitboard CastlingRookSquares(int kingTo, int& rookFrom, int& rookTo) {
    switch (kingTo) {
    case 2: rookFrom = 0; rookTo = 3; break;     // c1: a1 -> d1
    case 6: rookFrom = 7; rookTo = 5; break;     // g1: h1 -> f1
    case 58: rookFrom = 56; rookTo = 59; break;  // c8: a8 -> d8
    default: rookFrom = 63; rookTo = 61; break;  // g8: h8 -> f8
    }
    return Tables.squareMask[rookFrom] | Tables.squareMask[rookTo];
}

// The bitboard changes of a move; applying them twice takes them back.
inline void ToggleBitboards(PositionRecord& p, MoveWord move, int off) {
    int from = MoveFrom(move), to = MoveTo(move), piece = MovePiece(move);
    Bitboard fromTo = Tables.squareMask[from] | Tables.squareMask[to];
    p.pieces[piece] ^= fromTo;
    p.pieces[WhiteMen + off] ^= fromTo;
    if (int captured = MoveCaptured(move)) {
        Bitboard c = Tables.squareMask[CaptureSquare(move, off)];
        p.pieces[captured] ^= c;
        p.pieces[BlackMen - off] ^= c;
    } else if (move & MoveCastling) {
        int rookFrom, rookTo;
        Bitboard rook = CastlingRookSquares(to, rookFrom, rookTo);
        p.pieces[WhiteRook + off] ^= rook;
        p.pieces[WhiteMen + off] ^= rook;
    }
    if (int promotion = MovePromotion(move)) {
        p.pieces[piece] ^= Tables.squareMask[to];
        p.pieces[promotion] ^= Tables.squareMask[to];
    }
}

} // namespace detail

// Plays a legal move of the side to move. full = 0 changes only the bitboards
// (legality tests of the generator); full = 1 keeps every field.
inline void MakeMove(PositionRecord& p, MoveWord move, int full) {
    const int off = detail::MoverOffset(move);
    const int from = MoveFrom(move), to = MoveTo(move), piece = MovePiece(move);
    const int captured = MoveCaptured(move), promotion = MovePromotion(move);
    detail::ToggleBitboards(p, move, off);
    if (!full) return;

    std::uint64_t keyChange = 0;
    if (captured) {
        p.material -= PieceValue[captured];
        if (off == 0) --p.blackCount;
        else --p.whiteCount;
        keyChange ^= ZobristKeys[captured][detail::CaptureSquare(move, off)];
    } else if (move & MoveCastling) {
        int rookFrom, rookTo;
        detail::CastlingRookSquares(to, rookFrom, rookTo);
        keyChange ^= ZobristKeys[WhiteRook + off][rookFrom] ^ ZobristKeys[WhiteRook + off][rookTo];
    }
    if (promotion) p.material += PieceValue[promotion] - PieceValue[piece];

    p.flags = (p.flags ^ FlagWhiteToMove) & ~(FlagEnPassantFile | FlagInCheck);
    if (move & MoveGivesCheck) p.flags |= FlagInCheck;

    if (p.flags & FlagCastling) {
        std::uint32_t clear = 0;
        if (from == 4) clear |= FlagWhiteKingSide | FlagWhiteQueenSide;
        if (from == 7 || to == 7) clear |= FlagWhiteKingSide;
        if (from == 0 || to == 0) clear |= FlagWhiteQueenSide;
        if (from == 60) clear |= FlagBlackKingSide | FlagBlackQueenSide;
        if (from == 63 || to == 63) clear |= FlagBlackKingSide;
        if (from == 56 || to == 56) clear |= FlagBlackQueenSide;
        p.flags &= ~clear;
    }

    if (piece == WhitePawn && to == from + 16) p.flags |= static_cast<std::uint32_t>(to - 23);
    else if (piece == BlackPawn && to == from - 16) p.flags |= static_cast<std::uint32_t>(to - 31);

    if (p.historyCount < KeyHistorySize) {
        p.keyHistory[p.historyCount++] = p.key;
        p.halfMoveClock = (captured || piece == WhitePawn || piece == BlackPawn) ? 0 : p.halfMoveClock + 1;
    }

    p.key ^= ZobristKeys[piece][from] ^ ZobristKeys[promotion ? promotion : piece][to] ^ keyChange ^ SideKey;
}

// Takes back a move made with full = 1 and writes back the saved fields.
inline void UnmakeMove(PositionRecord& p, MoveWord move, const SavedState& saved) {
    const int off = detail::MoverOffset(move);
    detail::ToggleBitboards(p, move, off);
    if (int promotion = MovePromotion(move)) p.material += PieceValue[MovePiece(move)] - PieceValue[promotion];
    if (int captured = MoveCaptured(move)) {
        p.material += PieceValue[captured];
        if (off == 0) ++p.blackCount;
        else ++p.whiteCount;
    }
    p.key = saved.key;
    p.flags = saved.flags;
    p.historyCount = saved.historyCount;
    p.halfMoveClock = saved.halfMoveClock;
}

// Adds the number of legal move sequences of exactly `depth` plies.
void Perft(PositionRecord& p, unsigned depth, std::uint64_t& counter);

} // namespace lorwend

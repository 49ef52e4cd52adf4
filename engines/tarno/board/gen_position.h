#pragma once
// The game model's 8 x 8 position record.

#include <cstdint>

namespace tarno {

inline constexpr int kOutsideGenBoard = 13; // what a square off the 8 x 8 board reads

struct GenPosition {
    std::uint8_t valid = 0;
    std::uint8_t whiteToMove = 1;
    std::int32_t ply = 0;       // 2 * (full-move number - 1), plus 1 when Black is to move
    std::int32_t firstPly = 0;  // first ply of the game record
    std::int32_t halfmoveClock = 0;
    std::int32_t castling = 0;  // 1 K, 2 Q, 4 k, 8 q
    std::int32_t epPawn = -1;   // 0..63 square of the pawn that may be taken en passant
    std::int32_t whiteKingFile = -1;
    std::int32_t blackKingFile = -1;
    std::int32_t whiteLongRookFile = -1;
    std::int32_t whiteShortRookFile = -1;
    std::int32_t blackLongRookFile = -1;
    std::int32_t blackShortRookFile = -1;
    std::int32_t whiteKingSquare = -1;
    std::int32_t blackKingSquare = -1;
    std::int32_t squares[64] = {}; // piece codes, index rank * 8 + file

    int At(int square) const { return square >= 0 && square < 64 ? squares[square] : kOutsideGenBoard; }
    int At(int file, int rank) const
    {
        return file >= 0 && file < 8 && rank >= 0 && rank < 8 ? squares[rank * 8 + file] : kOutsideGenBoard;
    }
};

} // namespace tarno

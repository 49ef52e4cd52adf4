#pragma once
// Book keys of the 16-byte book layout, computed from a FEN text.

#include <cstdint>

namespace posket {

// The layout's 781 published key numbers and their views.
extern const std::uint64_t Random64[781];
extern const std::uint64_t* const RandomPiece;     // 0..767: 64 * kind + 8 * row + file
extern const std::uint64_t* const RandomCastle;    // 768..771: K Q k q
extern const std::uint64_t* const RandomEnPassant; // 772..779: file a..h
extern const std::uint64_t* const RandomTurn;      // 780: white to move
extern const char piece_names[];                   // "pPnNbBrRqQkK": kind = position

std::uint64_t hash_pg_key(const char* fen);
std::uint64_t pg_key(const char* fen);

} // namespace posket

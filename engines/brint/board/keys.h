#pragma once
// Hash key values: one per square and piece code, per en-passant square and
// per castling flag.

#include <cstdint>

namespace brint {

extern const std::uint64_t PieceKey[64][14];
extern const std::uint64_t EpKey[16]; // squares 16-23, then 40-47
extern const std::uint64_t CastleKey[4]; // indexed by the flag's bit number

inline std::uint64_t ep_key(int square) { return EpKey[square < 32 ? square - 16 : square - 32]; }

} // namespace brint

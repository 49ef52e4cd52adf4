#pragma once
// The two demands on the material-key weights: every known-ending signature
// gets its own slot of the 65,536-entry endgame table, and no bucket of the
// tablebase hash (top 10 bits) receives more than 5 table keys.

#include <cstdint>
#include <string>

namespace velsun {

// Key of a signature row: strong-side letters (P N L D R Q) as `strongColour`,
// weak-side letters as the other colour.
std::uint64_t signatureKey(const std::uint64_t keys[32], const char* strong, const char* weak, int strongColour);

// Key of a table name such as "KRPvKR" (white before "v"); swapped exchanges the colours.
std::uint64_t tbNameKey(const std::uint64_t keys[32], const std::string& name, bool swapped);

// Largest number of keys in one tablebase hash bucket.
int largestTbBucket(const std::uint64_t keys[32]);
// Whether two different signatures share a low-16-bit slot.
bool signatureSlotsCollide(const std::uint64_t keys[32]);

} // namespace velsun

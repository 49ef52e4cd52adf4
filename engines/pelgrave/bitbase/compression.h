#pragma once
// The engine's block compression of 512-byte bitbase blocks: a header byte with a marker
// nibble and a fill byte, then literals and commands (copies, runs and successor codes of a
// small context model). Also the choice of the free bits of a block and the text dump.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace pelgrave {

// Decodes `laenge` compressed bytes into 512 bytes; false on an invalid copy or run or when
// the items need more bytes than given.
bool BlockEntpacken(const std::uint8_t* ein, std::size_t laenge, std::uint8_t* aus);
// Compresses 512 bytes in place; returns the compressed length, or 512 (input unchanged)
// when that would not be shorter.
int BlockPacken(std::uint8_t* daten);
// Replaces the first 512 of 1024 bytes of two-bit values (3 won, 0 free, 1 and 2 not won) by
// the block's bit bytes, choosing the free bits so that the block compresses well.
void BlockBits(std::uint8_t* tabelle);
// One text line per item of a compressed block; false when it does not decode.
bool BlockErklaeren(std::FILE* f, const std::uint8_t* ein, std::size_t laenge);
// Writes NAME.txt with the index table and every stored block of NAME.abb, both in `ordner`.
// False when a file does not open or the name is not a bitbase name.
bool BitbaseErklaeren(const std::string& name, const std::string& ordner = ".");

} // namespace pelgrave

#pragma once
// Small building blocks of the bitbases: the code of a group of like pieces, the
// successor-byte model of the block coder and the order of stored blocks.

#include <cstddef>
#include <cstdint>
#include <string>

namespace pelgrave {

// File name of a bitbase: the name followed by ".abb".
std::string BitbaseDateiname(const std::string& name);

// Sorts the n (2..4) coded squares ascending and appends their code to `index`: 11 bits per
// pair (a, b) (the pair's number (b - 1) * b / 2 + a, or 2016 when a = b), 6 bits for an odd
// last square. n below 2 leaves the index unchanged (1 appends the square).
std::uint64_t PaarCode(std::int32_t* felder, std::uint64_t index, int n);

// Successor-byte model: row a lists the bytes that most recently followed a, most recent first.
struct Nachfolger_t {
    std::uint8_t zeile[256][4];
    std::uint8_t letztes;
};

// Start state for fill byte d.
void NachfolgerInit(std::uint8_t d, Nachfolger_t& m);
// Moves each byte to the front of its predecessor's row and makes it the last byte.
void NachfolgerMerken(Nachfolger_t& m, const std::uint8_t* bytes, int anzahl);
// t bytes, byte i being entry (bit i of x) of its predecessor's row (rows read before the call); then Merken.
void NachfolgerKette(Nachfolger_t& m, unsigned x, std::uint8_t* ziel, int t);
// Four bytes, byte i being entry (bits 2i, 2i + 1 of x) of its predecessor's row; then Merken.
void NachfolgerVier(Nachfolger_t& m, unsigned x, std::uint8_t* ziel);
// 4 with the 2-bit entry numbers in `code` when the next four bytes are each among the four
// entries of their predecessor's row; else 0. Reads the model only.
int NachfolgerViererTest(const Nachfolger_t& m, const std::uint8_t* bytes, std::ptrdiff_t uebrig, unsigned& code);

// A stored block of the writer's buffer: offset and length.
struct BlockSchluessel_t {
    std::uint32_t offset;
    std::uint32_t laenge;
};
// Shorter first, then by the bytes as unsigned values.
bool BlockVergleich(const std::uint8_t* puffer, const BlockSchluessel_t& a, const BlockSchluessel_t& b);

} // namespace pelgrave

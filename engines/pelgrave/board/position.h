#pragma once
// Whole-position operations on Stellung_t: start positions, FEN, mirroring,
// recounting and the draw tests. None allocates; failures are reported by result.

#include <cstdint>

#include "board/types.h"

namespace pelgrave {

// Ordinary start position; koenigSchlaegtTurm and the history are left as they are.
void Grundstellung(Stellung_t& s);

// Reads placement, side, castling and en passant. Returns the text just behind the
// en-passant field, or null when the FEN is not acceptable (the record is then partly written).
const char* FenLesen(Stellung_t& s, const char* text);

// Writes the four first FEN fields; `puffer` holds at least FenPufferGroesse characters.
constexpr int FenPufferGroesse = 86;
char* FenSchreiben(const Stellung_t& s, char* puffer);

// Chess960 start position of number n (taken modulo 960); false when it cannot be read.
bool Chess960Stellung(unsigned n, Stellung_t& s);

// Colour-mirrored copy of `quelle`; the target's history is not touched.
// False when a recount finds a broken limit.
bool StellungSpiegeln(Stellung_t& ziel, const Stellung_t& quelle);

// Recomputes counts and square lists from the boards; false when a limit is broken.
bool ZaehlerUndListen(Seite_t& seite);

// 10 when neither side can mate by material, else 0.
int MaterialRemis(const Stellung_t& s);

// 50 fifty-move rule (when applied), 10 material, 3 key seen twice before, 2 once, else 0.
int RemisTest(const Stellung_t& s, std::uint64_t schluessel, bool fuenfzigZuege);

// Whether the side's short (long) castling rook is the outermost own rook of its back rank.
bool TurmKurzAussen(const Stellung_t& s, int seite);
bool TurmLangAussen(const Stellung_t& s, int seite);

} // namespace pelgrave

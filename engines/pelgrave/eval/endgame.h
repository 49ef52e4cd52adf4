#pragma once
// Endgame rules for positions with few pieces and the recognizers they dispatch to.

#include <cstdint>

#include "board/types.h"

namespace pelgrave {

// kind 0 no answer, 1 add the value to the evaluation, 2 exact value; value for the side to move.
struct EndspielErgebnis_t {
    std::int32_t art;
    std::int32_t wert;
};

void EndspielRegeln(const Stellung_t& s, EndspielErgebnis_t& e);
void Mopup(const Stellung_t& s, EndspielErgebnis_t& e);

// The sixteen special rules, White's and Black's version of each recognizer.
void R1(const Stellung_t& s, EndspielErgebnis_t& e);  // pawn draw, White pawn
void R2(const Stellung_t& s, EndspielErgebnis_t& e);  // pawn draw, Black pawn
void R3(const Stellung_t& s, EndspielErgebnis_t& e);  // rook and pawn against rook, White pawn
void R4(const Stellung_t& s, EndspielErgebnis_t& e);  // White pawn against two knights
void R5(const Stellung_t& s, EndspielErgebnis_t& e);  // rook and pawn against rook, Black pawn
void R6(const Stellung_t& s, EndspielErgebnis_t& e);  // Black pawn against two knights
void R7(const Stellung_t& s, EndspielErgebnis_t& e);  // rook and minor against rook, White's
void R8(const Stellung_t& s, EndspielErgebnis_t& e);  // the same, Black's
void R9(const Stellung_t& s, EndspielErgebnis_t& e);  // White rook against minor
void R10(const Stellung_t& s, EndspielErgebnis_t& e); // Black rook against minor
void R11(const Stellung_t& s, EndspielErgebnis_t& e); // White bishop and knight
void R12(const Stellung_t& s, EndspielErgebnis_t& e); // White bishop and pawn
void R13(const Stellung_t& s, EndspielErgebnis_t& e); // Black bishop and knight
void R14(const Stellung_t& s, EndspielErgebnis_t& e); // Black bishop and pawn
void R15(const Stellung_t& s, EndspielErgebnis_t& e); // White pawn alone
void R16(const Stellung_t& s, EndspielErgebnis_t& e); // Black pawn alone

} // namespace pelgrave

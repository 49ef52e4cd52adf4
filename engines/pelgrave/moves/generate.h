#pragma once
// Move generation on bitboards. Moves of pinned pieces outside check and castling
// paths are emitted pseudo-legally; the make step rejects what leaves the king attacked.

#include "moves/state.h"

namespace pelgrave {

// Room every caller gives a move array.
constexpr int MaxZuege = 256;

// Every pseudo-legal move of the side to move (check evasions when in check).
Zug_t* ErzeugeZuege(Zug_t* ende, const Stellung_t& s, const StellungsInfo_t& info);
// Check evasions.
Zug_t* ErzeugeSchachabwehr(const Stellung_t& s, const StellungsInfo_t& info, Zug_t* ende);
// Quiescence moves: captures of `opfer`, captures that give check, queen promotions,
// discovered checks; mode 1 adds safe pawn checks and piece checks, mode 2 also pushes to the seventh rank.
Zug_t* ErzeugeRuhezuege(const Stellung_t& s, const StellungsInfo_t& info, Bitbrett opfer, int modus, Zug_t* ende);
// Discovered checks by a shielding piece; `start` begins the list for duplicate removal.
Zug_t* ErzeugeAbzugsschachs(const Stellung_t& s, const StellungsInfo_t& info, bool nurSchlaege, Zug_t* start,
                            Zug_t* ende);

} // namespace pelgrave

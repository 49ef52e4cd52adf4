#pragma once
// Static evaluation for the side to move, in thousandths of a pawn.

#include "eval/caches.h"

namespace pelgrave {

int Stellungsbewertung(MaterialTabelle& mt, const Stellung_t& s, const StellungsInfo_t& info, BauernTabelle& bt);

// Parts of the evaluation (White's view unless a side is given).
Wertpaar FigurenBewerten(int seite, const Stellung_t& s, const StellungsInfo_t& info, int& zaehlerGegnerkoenig);
Wertpaar Positionsterme(const StellungsInfo_t& info, const Stellung_t& s, const BauernEintrag_t& p);
int EndspielKoenige(const Stellung_t& s, const StellungsInfo_t& info, const BauernEintrag_t& p);
int Koenigssicherheit(const BauernEintrag_t& p, const Stellung_t& s, const StellungsInfo_t& info, int weissMaterial,
                      int schwarzMaterial, int zaehlerWeiss, int zaehlerSchwarz);
// Shelter value of a square for one side from its shelter pawns (boards in real squares).
int Bauernschild(int seite, int feld, Bitbrett schildBauern);
int Skalieren(const BauernEintrag_t& p, const Stellung_t& s, int wert);
// Final rounding: multiples of 16 plus 8; -1, 0 and 1 stay.
int Runden(int wert);

} // namespace pelgrave

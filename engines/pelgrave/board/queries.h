#pragma once
// Small queries on squares and sides shared by move text, evaluation and search.

#include "board/bitboard.h"
#include "board/startup.h"
#include "board/types.h"

namespace pelgrave {

// file + 8 * (8 - rank); the file letter in either case. Unchecked: callers check.
inline int FeldVonText(char datei, char reihe) { return ((datei & ~0x20) - 'A') + 8 * ('8' - reihe); }

// Kind on a one-bit board of a square holding a piece of that side; 6 also for no piece.
inline int FigurenartAufFeld(const Seite_t& seite, Bitbrett feld)
{
    for (int art = Bauer; art <= Dame; ++art)
        if (seite.bb[art] & feld)
            return art;
    return Koenig;
}

// Kind 1..6 of the side's piece on the board, 0 when there is none.
inline int FigurOderKeine(const Seite_t& seite, Bitbrett feld)
{
    return (seite.bb[Alle] & feld) ? FigurenartAufFeld(seite, feld) : 0;
}

// Kind of a captured piece (never a king): pawn, bishop, rook, queen, else knight.
inline int GeschlageneArt(const Seite_t& seite, Bitbrett feld)
{
    if (seite.bb[Bauer] & feld)
        return Bauer;
    if (seite.bb[Laeufer] & feld)
        return Laeufer;
    if (seite.bb[Turm] & feld)
        return Turm;
    if (seite.bb[Dame] & feld)
        return Dame;
    return Springer;
}

// One bishop each, on squares of different colour.
inline bool UngleicheLaeufer(const Stellung_t& s)
{
    if (s.seite[Weiss].felder[0][Laeufer] * s.seite[Schwarz].felder[0][Laeufer] != 1)
        return false;
    bool weissHell = (s.seite[Weiss].bb[Laeufer] & HelleFelder) != 0;
    bool schwarzHell = (s.seite[Schwarz].bb[Laeufer] & HelleFelder) != 0;
    return weissHell != schwarzHell;
}

// Sum of the centre weights of the set squares.
inline int GewichteteAnzahl(Bitbrett b) { return BitAnzahl(b & GewichtMenge1) + 2 * BitAnzahl(b & GewichtMenge2); }

} // namespace pelgrave

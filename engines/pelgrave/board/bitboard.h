#pragma once
// Bit helpers on 64-bit boards and the slider lookups.

#include "board/tables.h"

namespace pelgrave {

inline int BitAnzahl(Bitbrett b)
{
    return BitZahl16[b & 0xffff] + BitZahl16[(b >> 16) & 0xffff] + BitZahl16[(b >> 32) & 0xffff] +
           BitZahl16[b >> 48];
}

// Fold of a mask of the form 2^s - 1 to an index of TiefstesBitFaltung.
inline unsigned FaltungsIndex(Bitbrett maske)
{
    std::uint32_t f = std::uint32_t(maske) ^ std::uint32_t(maske >> 32) ^ 0x01040426u;
    std::uint32_t g = f + (f >> 16);
    return (g + (g >> 8)) & 255u;
}

// Square of a board with exactly one bit.
inline int FeldVonBit(Bitbrett einBit) { return TiefstesBitFaltung[FaltungsIndex(einBit - 1)]; }

// Lowest square of a non-empty board.
inline int TiefstesFeld(Bitbrett b) { return TiefstesBitFaltung[FaltungsIndex((b - 1) ^ (b & (b - 1)))]; }

// Removes the lowest square of a non-empty board and returns it.
inline int TiefstesBitEntfernen(Bitbrett& b)
{
    int feld = TiefstesFeld(b);
    b &= b - 1;
    return feld;
}

inline bool MehrAlsEinBit(Bitbrett b) { return (b & (b - 1)) != 0; }
// 0 empty, 1 one bit, 2 more.
inline int BitAnzahlKlasse(Bitbrett b) { return b == 0 ? 0 : (MehrAlsEinBit(b) ? 2 : 1); }

inline Bitbrett MagieNachschlagen(const Magie_t& m, Bitbrett belegt, int shift)
{
    std::uint32_t i = ((std::uint32_t(belegt) & m.maskeLo) * m.magieLo ^
                       (std::uint32_t(belegt >> 32) & m.maskeHi) * m.magieHi) >> shift;
    return m.angriffe[i];
}
inline Bitbrett LaeuferAngriffe(int feld, Bitbrett belegt) { return MagieNachschlagen(LaeuferMagie[feld], belegt, 23); }
inline Bitbrett TurmAngriffe(int feld, Bitbrett belegt) { return MagieNachschlagen(TurmMagie[feld], belegt, 20); }
inline Bitbrett DameAngriffe(int feld, Bitbrett belegt)
{
    return LaeuferAngriffe(feld, belegt) | TurmAngriffe(feld, belegt);
}

// One square diagonally towards rank 8: towards the a-file, towards the h-file.
inline Bitbrett HochLinks(Bitbrett b) { return (b >> 9) & OhneDateiH; }
inline Bitbrett HochRechts(Bitbrett b) { return (b >> 7) & OhneDateiA; }

// Pawn capture squares of one side's pawns, towards the a-file and towards the h-file.
inline Bitbrett BauernAngriffeLinks(int seite, Bitbrett bauern)
{
    return (seite == Weiss ? (bauern >> 9) : (bauern << 7)) & OhneDateiH;
}
inline Bitbrett BauernAngriffeRechts(int seite, Bitbrett bauern)
{
    return (seite == Weiss ? (bauern >> 7) : (bauern << 9)) & OhneDateiA;
}
inline Bitbrett BauernAngriffe(int seite, Bitbrett bauern)
{
    return BauernAngriffeLinks(seite, bauern) | BauernAngriffeRechts(seite, bauern);
}

// All squares a knight on any set square attacks.
inline Bitbrett SpringerAngriffeMenge(Bitbrett b)
{
    Bitbrett ergebnis = 0;
    while (b)
        ergebnis |= SpringerAngriffe[TiefstesBitEntfernen(b)];
    return ergebnis;
}

} // namespace pelgrave

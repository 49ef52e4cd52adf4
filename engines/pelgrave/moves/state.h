#pragma once
// Per-ply derived state, the undo record, and making and taking back moves.

#include <cstdint>

#include "board/types.h"

namespace pelgrave {

// What the enemy of one side does to it.
struct Angriffe_t {
    Bitbrett angriffe;       // squares the enemy attacks
    Bitbrett doppelt;        // squares the enemy attacks at least twice
    Bitbrett bauernAngriffe; // squares the enemy's pawns attack
    Bitbrett drohungen;      // the side's pieces attacked by a cheaper enemy piece
    Bitbrett gefesselt;      // the side's pieces pinned against its own king
};

struct StellungsInfo_t {
    Bitbrett belegt;
    std::uint64_t schluessel;
    std::uint64_t bauernSchluessel;
    std::uint64_t materialSchluessel;
    Angriffe_t angriffeGegen[2]; // indexed by the threatened side
    std::uint32_t geschlagenArt; // kind captured by the move that led here
};

struct Ruecknahme_t;
using Zuruecknehmen_t = void (*)(const Ruecknahme_t&);

struct Ruecknahme_t {
    Stellung_t* stellung;
    Zuruecknehmen_t zuruecknehmen;
    Bitbrett zugBits;            // from and to of the moving piece (the king for castling)
    Bitbrett geschlagen;         // board of the captured kind before the capture; rook bits for castling
    Zug_t zug;
    std::uint32_t geschlagenArt;
    std::uint32_t index;         // list index of the moving piece
    std::uint32_t indexGeschlagen;
    std::uint8_t epAlt;
    std::uint8_t rochadeAlt;
};

// Take-back routines, one per kind of move made.
void ZuruecknehmenRuhig(const Ruecknahme_t& r);
void ZuruecknehmenSchlag(const Ruecknahme_t& r);
void ZuruecknehmenUmwandlung(const Ruecknahme_t& r);
void ZuruecknehmenEnPassant(const Ruecknahme_t& r);
void ZuruecknehmenRochade(const Ruecknahme_t& r);
inline void Zuruecknehmen(const Ruecknahme_t& r) { r.zuruecknehmen(r); }

// Makes the move without any legality test; the next state gets keys and occupancy only.
void ZugZiehen(const StellungsInfo_t& jetzt, Ruecknahme_t& r, Zug_t zug, Stellung_t& s, StellungsInfo_t& nach);
// Makes the move when it leaves the mover's king unattacked; else takes it back and returns false.
bool ZugLegalZiehen(const StellungsInfo_t& jetzt, Ruecknahme_t& r, Zug_t zug, Stellung_t& s, StellungsInfo_t& nach);
// As ZugLegalZiehen, and fills the next state completely (attack maps and pins).
bool ZugMitZustand(const StellungsInfo_t& jetzt, Ruecknahme_t& r, Zug_t zug, Stellung_t& s, StellungsInfo_t& nach);
// A game move: legal make with state, then the key history. False (nothing changed) when illegal.
bool ZugImSpiel(const StellungsInfo_t& jetzt, StellungsInfo_t& nach, Zug_t zug, Stellung_t& s);

// Null move: the next state is the current one with the side and en-passant keys changed.
void NullZugZiehen(const StellungsInfo_t& jetzt, Stellung_t& s, StellungsInfo_t& nach);

void ZustandBerechnen(const Stellung_t& s, StellungsInfo_t& info);
void AngriffeBerechnen(int angreifer, const Stellung_t& s, Bitbrett belegt, Angriffe_t& a);
void FesselungenBerechnen(Angriffe_t& a, const Seite_t& eigene, const Seite_t& gegner, Bitbrett belegt);

// Start position with its state and a history of one key.
void GrundstellungMitZustand(Stellung_t& s, StellungsInfo_t& info);
// FEN (or the start position for null) with state and history; false when the FEN is refused.
bool StellungSetzen(const char* text, StellungsInfo_t& info, Stellung_t& s);

// Whether the side to move is in check.
inline bool ImSchach(const Stellung_t& s, const StellungsInfo_t& info)
{
    return (s.seite[s.amZug].bb[Koenig] & info.angriffeGegen[s.amZug].angriffe) != 0;
}

} // namespace pelgrave

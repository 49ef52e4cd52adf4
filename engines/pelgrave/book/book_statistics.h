#pragma once
// The book builder: statistics of moves gathered from games and from analysed positions, kept
// per book key and move (White-to-move frame), stored in a binary image of its own and exported
// as a book text file through a statistical minimax over the move graph.

#include <cstdint>
#include <iosfwd>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "book/position_pair.h"

namespace pelgrave {

// One (position, move) element: weighted sums of how much better the move turned out than
// expected, from the mover's view. 48 bytes in the binary image.
struct Zugstatistik_t {
    double summe = 0.0;        // sum of g * x
    double quadratsumme = 0.0; // sum of g * x * x
    double gewicht = 0.0;      // sum of g
    float wert = 0.0f;         // value of the move (export)
    float mittel = 0.0f;       // summe / gewicht (export)
    float unsicherheit = 0.0f; // 1 / sqrt(gewicht) (export)
    Zug_t zug = 0;             // White-to-move frame
    bool besucht = false;      // visited flag of the export's walks
};

constexpr int ZugstatistikBytes = 48;

struct Buchstatistik_t {
    std::multimap<std::uint64_t, Zugstatistik_t> eintraege; // (key, zug) unique
    std::set<std::uint64_t> partien;                        // hashes of the games added
    bool gesperrt = false;     // no new elements, existing ones still accumulate
    double mindestbreite = 1.0;
    double schwelle = 1.0;
};

// Adds one observation: to the element of (key, zug) or, unless locked, as a new element.
void EintragHinzufuegen(Buchstatistik_t& b, std::uint64_t schluessel, const Zugstatistik_t& beobachtung);

// How many plies of a game are added (0: none): at least 33, at most 54, cut before the first
// position that repeats the one four plies earlier; 0 for a game whose hash is known. An accepted
// game's hash is recorded.
unsigned PartieLaenge(const char* startFen, Buchstatistik_t& b, const std::vector<Zug_t>& zuege);
// The game hash of the plies PartieLaenge looks at (the start key, then each key rotated).
std::uint64_t PartieHash(const char* startFen, const std::vector<Zug_t>& zuege);
// Adds one game with the value v (-1 Black .. +1 White better than expected) and weight g.
bool PartieEintragen(Buchstatistik_t& b, const std::vector<Zug_t>& zuege, const char* startFen, double v, double g);

using Spielerwertung = std::map<std::string, int>;
// Performance ratings of every player of the file (mean 2000); `oben` is the highest rating of
// a game's stronger player, `schwach` that of a game's weaker player.
bool EloBerechnen(const std::string& pgnDatei, Spielerwertung& wertung, int& oben, int& schwach);
// " add ": every decisive or drawn game of the file with value `wert` (1000 = weight 1), the
// ratings from the tags or, with `elo`, computed from the file.
bool PartienHinzufuegen(const std::string& pgnDatei, Buchstatistik_t& b, unsigned wert, bool elo);

// "addpos": lines "move score FEN".
bool StellungenHinzufuegen(const std::string& datei, Buchstatistik_t& b, unsigned wert);
// "makepos": a search of `knoten` nodes per line "weight FEN", written as "move score FEN".
bool StellungenAnalysieren(const std::string& eingabe, const std::string& ausgabe, std::uint64_t knoten,
                           std::int32_t hash);
// Whether "makepos" leaves the position out: no legal move, a history above 100 plies, a material
// draw, or a key that occurs more than once earlier in its history.
bool AnalyseUeberspringen(Stellung_t& s, const StellungsInfo_t& info);

// "readmem" and "writemem": the binary image. Reading replaces the content; it stops at a short
// read, keeps the whole records read and reports a damaged image.
bool SpeicherLesen(Buchstatistik_t& b, const std::string& datei);
bool SpeicherSchreiben(const Buchstatistik_t& b, const std::string& datei);

// "write": the export as a book text file; threshold T (summed weight), width B.
bool BuchSchreiben(Buchstatistik_t& b, const std::string& datei, double schwelle, double breite);
void BesuchtLoeschen(Buchstatistik_t& b);
void StatistikBerechnen(Buchstatistik_t& b, Stellungspaar_t& paar, const Zustandspaar_t& zustand,
                        Zugstatistik_t& eltern);
bool BaumSchreiben(Buchstatistik_t& b, std::ostream& aus, Stellungspaar_t& paar, const Zustandspaar_t& zustand,
                   int tiefe, double breite);

} // namespace pelgrave

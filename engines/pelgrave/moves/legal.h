#pragma once
// Services that combine the generator with the make routines: legal move counts,
// game end, single-move legality, perft with a cache, and root move lists.

#include <cstdint>
#include <vector>

#include "moves/generate.h"

namespace pelgrave {

int LegaleZuege(const StellungsInfo_t& info, Stellung_t& s);

// True when the side to move has no legal move; `ergebnis` gets 0 stalemate,
// -1 White mated, +1 Black mated.
bool SpielEndeTest(int* ergebnis, const StellungsInfo_t& info, Stellung_t& s);

// The move is generated in this position and leaves the mover's king safe.
bool ZugIstLegal(const StellungsInfo_t& info, Stellung_t& s, Zug_t zug);
// The move is in the generated list (no king test).
bool ZugIstErzeugt(const StellungsInfo_t& info, const Stellung_t& s, Zug_t zug);

struct PerftEintrag {
    std::uint64_t schluessel;
    std::uint64_t anzahl;
    std::int32_t tiefe;
};

// Perft cache: the largest power of two of entries that fits in the byte size; 0 entries never hit.
class PerftCache {
public:
    explicit PerftCache(std::size_t bytes);
    std::size_t Laenge() const { return eintraege_.size(); }
    PerftEintrag* Eintrag(std::uint64_t schluessel)
    {
        return eintraege_.empty() ? nullptr : &eintraege_[schluessel & (eintraege_.size() - 1)];
    }

private:
    std::vector<PerftEintrag> eintraege_;
};

// Leaf count of `tiefe` plies; 0 for a depth of 0 or less.
std::uint64_t PerftZaehlen(PerftCache& cache, const StellungsInfo_t& info, Stellung_t& s, int tiefe);

// Root moves: the legal moves named in `text` (up to the first word that is none, each once), or
// all legal moves; with `ausschliessen` all legal moves but those named.
Zug_t* WurzelZuege(const char* text, Stellung_t& s, Zug_t* ausgabe, bool ausschliessen);

} // namespace pelgrave

#pragma once
// Per-ply record of a search thread and the per-thread data the split points use.

#include <atomic>
#include <cstdint>

#include "moves/state.h"
#include "search/semaphore.h"

namespace pelgrave {

// Bound kinds of a node (also the table's bound bits).
constexpr std::int32_t GrenzeOben = 0, GrenzeUnten = 0x2000, GrenzeExakt = 0x4000;

// Move-list stages: 0 first move not tried, 1 rest not generated, 2 list ready,
// 3 list ready, go back to 1 without generating.
struct Historie_t;

struct PlyEintrag_t {
    Zug_t zug;            // move made from this node (0 for a null move)
    Zug_t besterZug;
    Zug_t killer1, killer2;
    std::int32_t ply;
    std::int32_t grenze;  // node type: GrenzeUnten after a fail-high, GrenzeExakt
    std::int32_t zugZaehler;
    std::int32_t schlagZaehler;
    Zug_t* listeAnfang;
    Zug_t* listeNaechster;
    Zug_t* listeEnde;
    std::int32_t stufe;
    StellungsInfo_t info;  // state after the move made here
    Ruecknahme_t rueck;    // undo record of that move
    std::int32_t statisch; // static evaluation of this node
    std::uint8_t drohFlag;
    std::uint8_t bitbaseFlag;
    std::int32_t bitbaseScore;
    std::int32_t bitbaseWert;
    Bitbrett drohFelder;   // destination of the move that refuted the null move
    Zug_t tabellenZug;
    Historie_t* historie;
};

// What a split point needs of a search thread.
struct SuchThread_t {
    Stellung_t brett{};             // the position this thread searches (its search context)
    std::int32_t tiefenGrenze = 0;  // compared by the search with the remaining depth
    Semaphor wecker{0, 100};        // a waiting thread sleeps on it
    std::atomic<std::uint8_t> stop{0};
    // The flag the search polls: its own, or the searcher's that "stop" sets.
    std::atomic<std::uint8_t>* stopFlag = &stop;
};

} // namespace pelgrave

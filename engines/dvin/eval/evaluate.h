#pragma once
// Static evaluation with its pawn-structure and king-zone caches.

#include "board/position.h"

namespace dvin {

struct PawnEntry {
    u64 key = 0;
    int score = 0;
    u64 openFiles = 0;
    int centreType = 0;
    bool filled = false;  // a cleared slot never matches, not even the pawnless key 0
};

struct KingZoneEntry {
    u64 key = 0;
    u64 whiteKingLines = 0, blackKingLines = 0;
    u64 whiteKingDiagonals = 0, blackKingDiagonals = 0;
    bool filled = false;
};

constexpr int EVAL_CACHE_SIZE = 131072;
extern PawnEntry pawnTable[EVAL_CACHE_SIZE];
extern KingZoneEntry kingZoneTable[EVAL_CACHE_SIZE];

extern const int bishopPairBonus[6];
extern const int pawnIslandPenalty[5];
extern int passedPawnBonus[2][64];
extern int kingActivity[2][64];
extern int kingDangerBase[2][64];
extern const int kingDangerPenalty[44];

// Held below the mate range, however much material a side has: a score is
// read as a mate only above 63488, and a table entry holds at most 65535.
constexpr int EVAL_LIMIT = 63000;
int eval_evaluate(const Position& p);
void eval_pawnStructure(const Position& p, PawnEntry& entry);
int eval_kingSafety(const Position& p);
void eval_kingZoneRays(const Position& p, KingZoneEntry& entry, u64 key);
// pawns + 4 minors + 8 rooks + 16 queens over both colours.
int eval_phaseCount(const Position& p);

u64 fill_north(u64 gen, u64 pro);
u64 fill_south(u64 gen, u64 pro);
u64 fill_east(u64 gen, u64 pro);
u64 fill_west(u64 gen, u64 pro);
u64 fill_northEast(u64 gen, u64 pro);
u64 fill_northWest(u64 gen, u64 pro);
u64 fill_southEast(u64 gen, u64 pro);
u64 fill_southWest(u64 gen, u64 pro);

} // namespace dvin

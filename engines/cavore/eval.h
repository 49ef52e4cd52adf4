#pragma once
// Material table with ending classes, piece-square tables, pawn-structure
// table and the static evaluation.

#include <cstdint>

#include "board.h"

namespace cavore {

struct MaterialEntry {
    std::uint32_t check;
    std::uint8_t endingClass;
    std::uint8_t drawFlags;   // bit 0 recogniseDraw, bit 1 lonelyBishops
    std::uint8_t whiteFlags;  // bit 0 cannotWin, bits 1-4 ending hints
    std::uint8_t blackFlags;
    std::int16_t phase;
    std::int16_t materialMid;
    std::int16_t materialEnd;
    std::int16_t spare;
};
static_assert(sizeof(MaterialEntry) == 16);

struct PawnEntry {
    std::uint32_t check;
    std::int16_t pawnMid;
    std::int16_t pawnEnd;
    std::uint8_t onSecondRank[2];
    std::uint8_t passedFiles[2];
    std::uint8_t loneFileSquare[2];
    std::uint8_t spare[2];
};
static_assert(sizeof(PawnEntry) == 16);

struct MaterialStats { std::uint64_t probes, hits, emptyStores, overwrites; };
struct PawnStats { std::uint64_t probes, hits, evaluations, emptyStores, overwrites; };
extern MaterialStats materialStats;
extern PawnStats pawnStats;
extern int candidateBonus[16];

void probeMaterial(const Board& b, MaterialEntry& out);
void classifyMaterial(const Board& b, MaterialEntry& e);
void clearMaterialTable();
void buildPst(Board& b);

void probePawns(const Board& b, PawnEntry& out);
void evaluatePawns(PawnEntry& out, const Board& b);
void clearPawnTable();
void initPawnEval();

int evaluate(Board& b, int alpha, int beta);
void initEvaluation(Board& b);
bool isDrawnMaterial(const Board& b);
bool recogniseEnding(const Board& b, const MaterialEntry& m, const PawnEntry& p, int& result, bool cannotWin[2]);
int shelter(const Board& b, int square, int side);
bool wrongRookPawn(int defendingKing, int pawn, int bishop, int strongKing, const Board& view);
bool hasBishopOnColour(const Board& b, int side, int square);
bool unstoppable(const Board& b, int side, int pawn);

// Contempt: the search's draw scores by side (Tree).
int drawScoreNow(const Board& b, int side);

} // namespace cavore

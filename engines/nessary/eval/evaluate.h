#pragma once
// Static evaluation of the one board, in centipawns from White's point of view.

#include <cstdint>

namespace nessary {

// The cached pawn structure of one pawn key. File masks: file a is bit 7.
struct PawnHashEntry {
    uint32_t keyLow, keyHigh;
    int16_t score;
    uint8_t whitePassed, blackPassed;
    uint8_t whiteKingShelter, whiteQueenShelter, blackKingShelter, blackQueenShelter;
    uint8_t whiteFiles, blackFiles;
    uint8_t whiteLight, blackLight;
    // Bit 0: filled; bit 1: the engine played White when it was computed
    // (the head-on term depends on it, so the other side's entry is a miss).
    uint8_t state;
};

inline constexpr int kPawnHashSize = 65536;
extern PawnHashEntry pawnHashTable[kPawnHashSize];
void ClearPawnHash();

// Danger of each king, set by the king-placement step of every evaluation.
extern int32_t WhiteKingDanger, BlackKingDanger;

int EvaluatePosition(int side, int alpha, int beta);
// 0 no verdict, -1 White cannot win, -2 Black cannot win (tempo 1: White to move).
int RecogniseDrawishEndgame(int tempo);
// Computes, stores and selects the entry of the current pawns; returns its score.
int EvaluatePawnStructure();
int EvaluatePassedPawns(int tempo);
int EvaluatePawnRace(int tempo);
int EvaluatePawnless();
int KingSafetyWhite();
int KingSafetyBlack();

// The entry the current evaluation uses.
const PawnHashEntry& currentPawnEntry();

} // namespace nessary

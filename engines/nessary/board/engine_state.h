#pragma once
// The engine's one record of front-end and search-control state.

#include <cstdint>
#include <string>

namespace nessary {

struct EngineState {
    // Front end.
    int32_t engineSide = 1;      // 0 White, 1 Black, 2 neither (force mode)
    int32_t gameResult = 3;      // 3 running; 0 White won, 1 Black won, 2 drawn
    int32_t analyzeMode = 0;
    int32_t ponderEnabled = 0;
    int32_t fritzMode = 0;
    int32_t postThinking = 1;
    int32_t pollInput = 1;
    uint8_t resignEnabled = 1;
    int32_t bookLearn = 0;
    uint8_t opponentIsComputer = 0;
    uint8_t uciMode = 0;
    int32_t movesPerControl = 0;
    int32_t movesToGo = 0;
    int32_t incrementCs = 0;
    int32_t timeLeftCs = 300000;
    std::string pendingCommand;
    std::string queuedCommand;  // a second word that arrived behind pendingCommand
    std::string ponderMoveText;
    int32_t quietMode = 0;
    int32_t pondering = 0;
    int32_t testMode = 0;
    uint8_t guessSearch = 0;
    uint32_t mainBookBytes = 0;
    uint32_t styleBookBytes = 0;
    int32_t bookMisses = 0;
    int32_t extraPlySearch = 3;
    int32_t captureThreshold = 0;
    // The last board sent could not be set up: nothing is searched or played
    // until a board is set up again ("new", a valid board).
    uint8_t positionRefused = 0;

    // Search control; times in centiseconds.
    int32_t searchStartTime = 0;
    int32_t limitEasy = 0, limitHalf = 0, limitNormal = 0, limitMax = 0;
    uint8_t easyMove = 0;
    uint8_t newBestMove = 0;
    uint8_t failedLow = 0;
    uint8_t stopAfterIteration = 0;
    int32_t abortSearch = 0;
    int32_t previousScore = 0;
    int32_t iterationsSinceChange = 0;
    int32_t bestMoveFoundTime = 0;
    int32_t nodesPerSecond = 65535;
    int32_t nextPollNodes = 0, lastPollNodes = 0, lastPollTime = 0;

    // Root search.
    int32_t rootScore = 0;
    int32_t iterationDepth = 0;
    int32_t resignScores[3] = {0, 0, 0};
    int32_t searchPieceLimit = -2;
    int32_t whiteCastlingRights = 0;
    int32_t blackCastlingRights = 0;
};

extern EngineState engineState;

} // namespace nessary

#pragma once
// The search's state: working boards, per-ply move lists, hash tables and the
// tables built once when it is created.

#include <cstdint>
#include <utility>
#include <vector>

#include "board/board.h"
#include "engine/hash_tables.h"
#include "engine/timer.h"
#include "platform/rand15.h"

namespace keltu {

constexpr int maxPly = 60;
constexpr int captureListSize = 60;
constexpr int moveListSize = 220;

struct SquarePair {
    int from = 0;
    int to = 0;
};

// What a test may watch of a search: the moves searched at one ply and the
// windows of the root searches.
struct RootSearchRecord {
    int move, depth, lo, hi, result;
};

struct SearchTrace {
    int ply = -1;
    std::vector<SquarePair> moves;
    std::vector<RootSearchRecord> rootSearches;  // from iteration 2
    int nullMoves = 0;
};

struct SearchState {
    SearchState();

    // Settings of the protocol loops.
    int limitStrength = 0;
    int elo = 1300;
    int pvNotation = 0;
    int post = 1;
    int opponentHuman = 1;
    int resignScore = -1440;
    int fixedDepth = 0, minDepth = 3, maxDepth = 52;
    int weights[13] = {30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30};

    // Clock: centiseconds.
    int timeLeft = 30000;
    int increment = 0;
    int movesPerSession = 60;
    int sessionControl = 0;

    // Outcome of the last search.
    char bestMoveText[6] = {};
    char ponderMoveText[6] = {};
    int result = 0;  // 0 normal, 1 the move mates, 2 draw, -1 mated
    int resignNow = 0;
    int score = 0;

    // Search bookkeeping.
    std::int64_t nodes = 0;
    int rootSide = 0;
    int rootPly = 0;
    int lastRootPly = 0;
    int mateDistance = 0;
    int abortSearch = 0;
    int searching = 0;  // set by the first search, never cleared
    Timer timer;

    // Search control (times in centiseconds of `timer`).
    int depth = 0;
    std::int64_t moveTime = 0, startTime = 0, lastTime = 0, deadline = 0, hardLimit = 0;
    std::int64_t nextPoll = 0;
    std::int64_t moveTimeLimit = 0;  // UCI "go movetime", centiseconds; 0 none
    std::int64_t nodeLimit = 0;      // UCI "go nodes"; 0 none
    std::int64_t pollInterval = 5500;
    // A `pollInterval` that turns input polls off (fixed-depth benchmarks).
    static constexpr std::int64_t pollsOff = INT64_MAX / 4;
    // A search polls every `pollInterval` / this many nodes: about every
    // 10 ms once the speed is known (`pollInterval` is a fifth of a second).
    static constexpr std::int64_t pollDivisor = 20;
    int npsKnown = 0;
    int iterationDone = 0;
    int onlyMove = 0, mated = 0, stalemate = 0, mateFound = 0, mateIn = 0;
    std::uint32_t expectedKey = 0;
    int depthCap = 0;
    SquarePair bestRootMove;
    int rootCount = 0;
    int rootScore[moveListSize];
    int rootOrder[moveListSize];
    // The game's key histories; the search writes entries rootPly + ply. A
    // search state without a game uses keys of its own (root ply 0).
    std::uint32_t ownKeys1[maxPly + 2] = {};
    std::uint32_t ownKeys2[maxPly + 2] = {};
    std::uint32_t* keyHistory1 = ownKeys1;
    std::uint32_t* keyHistory2 = ownKeys2;

    // Per-ply node data. `lastMove` and `lastCapturedAt` are indexed ply + 2
    // (plies -2 and -1 hold the game's earlier moves).
    int staticEval[maxPly + 1];
    int nullMoveAt[maxPly + 2];
    int inCheckAt[maxPly + 1];
    SquarePair lastMove[maxPly + 3];
    int lastCapturedAt[maxPly + 3];
    int captureDefender[maxPly][captureListSize];
    int doubleTarget[maxPly][captureListSize];
    int guardValue[maxPly][captureListSize];
    SearchTrace* trace = nullptr;
    // Quiet-move order: [colour][type][from][to], 0/500/1000/1500.
    std::int16_t preference[2][7][89][89];

    // Evaluation: the cache slots of the position being scored, the noise of
    // the strength limit and a count of the bonuses computed (not cached).
    EvalCacheEntry* evalCacheSlot = nullptr;
    PawnCacheEntry* pawnCacheSlot = nullptr;
    platform::Rand15 random{1};
    std::int64_t evalComputations = 0;

    Board board;    // working copy of the game position
    Board scratch;  // spare board

    // Per-ply move lists.
    int moveFrom[maxPly][moveListSize];
    int moveTo[maxPly][moveListSize];
    int movePiece[maxPly][moveListSize];
    int captureFrom[maxPly][captureListSize];
    int captureTo[maxPly][captureListSize];

    // Killers and best moves by ply, two spare slots at each end.
    SquarePair bestMoveAt[maxPly + 4];
    SquarePair killer1[maxPly + 4], killer2[maxPly + 4], killer3[maxPly + 4], killer4[maxPly + 4];

    HashTables hash;

    // Tables built by the constructor.
    int knightTargets[89][8];
    int kingTargets[89][8];
    int kingDistance[89][89];
    int nearZone1[89][89];
    int nearZone2[89][89];
    int bishopReachWeight[89][89];
    int queenReachWeight[89][89];
    int rookFileWeight[89][89];
    int rookRankWeight[89][89];

    std::size_t hashMegabytes() const { return hash.megabytes(); }
    void resizeHashTables(std::size_t megabytes) { hash.allocate(megabytes); }
    void clearTranspositionTable();
    void ageTranspositionTable() { hash.age(lastRootPly, rootPly); }
    int hashFull() const { return hash.hashFull(); }
};

} // namespace keltu

// The normal search: iterative deepening, alpha-beta with transposition table, quiescence.
#pragma once
#include <cstdint>
#include <vector>

#include "board/board.h"
#include "search/picker.h"

namespace bellowin {

constexpr int kMate = 20000;
constexpr int kNoScore = -20001;
constexpr int kMateBound = 19800;
inline bool isMateScore(int score) { return score < -kMateBound || score > kMateBound; }

class SearchObserver {
public:
    virtual ~SearchObserver() = default;
    // 0 nothing, 1 stop, 2 ponder hit.
    virtual int poll() = 0;
    virtual void start(std::uint32_t elapsed) = 0;
    virtual void progress(std::uint32_t elapsed, int depth, int selectiveDepth, int score, std::uint64_t nodes,
                          int hashFill) = 0;
    virtual void bestMove(Move move, Move ponder) = 0;
    virtual void principalVariation(std::uint32_t elapsed, int depth, int selectiveDepth, int score,
                                    std::uint64_t nodes, const Move* moves, int line) = 0;
};

struct SearchLimits {
    bool infinite = false;
    bool ponder = false;
    std::uint32_t blackTime = 0, whiteTime = 0, blackIncrement = 0, whiteIncrement = 0;
    // A clock was given; with a time of 0 (or below) that side is out of time.
    bool blackClock = false, whiteClock = false;
    std::uint32_t movesToGo = 0, depth = 0;
    std::uint64_t nodes = 0;
    std::uint32_t moveTime = 0, mate = 0;
    int multiPv = 1;
    Move searchMoves[8] = {};
    int searchMoveCount = 0;
};

struct GameEntry {
    Move move;
    std::uint64_t key;  // of the position before the move
};

// The game position a search starts from.
struct SearchPosition {
    Board board;
    PositionKeys keys;
    std::vector<GameEntry> history;
    SearchLimits limits;
    SearchObserver* observer = nullptr;

    void setUp(const Board& start);  // empty history, limits reset
    void play(Move move);            // appends to the history and makes the move
};

struct PvLine {
    int depth;
    int selectiveDepth;
    std::uint32_t elapsed;
    int score;
    std::uint64_t nodes;
    Move pv[kMaxPly + 1];
};

struct SearchContext {
    Board board;
    PositionKeys keys;
    std::vector<std::uint64_t> keyHistory;  // game keys, then one per ply
    int gameCount = 0;

    std::uint64_t nodes = 0;
    int maxPly = 0;
    int checkInterval = 32768;
    int nodesToCheck = 32768;

    bool clockOff = false;
    bool timeLimited = false;
    std::uint32_t targetTime = 0, maximumTime = 0;
    int depthLimit = 63;
    std::uint64_t nodeLimit = 0;
    int mateLimit = 0;
    std::uint64_t nodeRate = 0;  // nodes per second, 0 for none
    int multiPv = 1;

    bool userStop = false;
    bool limitStop = false;
    bool abortAllowed = false;
    bool abort = false;
    bool stopAbortsAtOnce = false;  // "stop" and "quit" end the search in any iteration
    bool scoreDropped = false;

    std::uint64_t startTime = 0;
    std::uint32_t lastCheck = 0;  // elapsed ms at the last periodic check
    int bestScore = kNoScore;
    int previousScore = kNoScore;
    Move bestMove = 0;
    Move ponderMove = 0;
    int iteration = 0;

    Move rootMoves[kMaxMoves];
    std::int64_t rootScores[kMaxMoves];
    int rootCount = 0;
    int rootCheckers = 0;

    SearchNode nodesAt[kMaxPly + 2];
    PvLine lines[8];
    SearchObserver* observer = nullptr;

    // Clock and sleep used by the node-rate limit (tests inject them).
    std::uint64_t (*clock)() = nullptr;
    void (*sleep)(std::uint32_t ms) = nullptr;

    std::uint32_t elapsed() const;
};

struct TimeAllotment {
    bool limited = false;
    std::uint32_t target = 0, maximum = 0;
};
// The time a move may take from the side's clock: `given` when the interface sent one,
// `time` its remaining ms (0 or less: out of time, the quickest answer).
TimeAllotment allotTime(std::int64_t time, bool given, std::uint64_t increment, std::uint32_t movesToGo, bool ponder);
// The first check interval of a time-limited search, and its bounds as the node rate is learnt.
constexpr int kTimedCheckInterval = 256, kMinCheckInterval = 64, kMaxCheckInterval = 32768;

// Sets a context up from a position (limits, time, root moves, tables).
void prepareSearch(SearchContext& context, const SearchPosition& position);
int searchRoot(SearchPosition& position, std::uint64_t* nodes = nullptr);
// The iterations of a prepared context; the last completed iteration's score.
int runIterations(SearchContext& context);
int search(SearchContext& context, int alpha, int beta, int ply, int depth);
int quiesce(SearchContext& context, int alpha, int beta, int ply, int qdepth);
int verifySearch(SearchContext& context, int alpha, int beta, int ply, int depth);
bool isDraw(const SearchContext& context, int ply);
void periodicCheck(SearchContext& context);
// A timed search with its clock on has used its time (iterations end on it too).
bool clockUsedUp(const SearchContext& context);
// The check interval a node-rate limit allows at most.
int rateCheckInterval(std::uint64_t nodesPerSecond);
// Waits (1 ms between polls) until the observer reports stop, quit or ponder hit.
void waitForStop(SearchContext& context);
void waitForStop(SearchObserver& observer);
// Node set-up at `ply` for the search functions.
void setUpNode(SearchContext& context, int ply);

}  // namespace bellowin

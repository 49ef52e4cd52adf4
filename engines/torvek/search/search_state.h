#pragma once
// The search: alpha-beta with fractional depth, quiescence, move ordering,
// and the one record the search, the time check and the handlers share.

#include <cstdint>
#include <string>

#include "board/position.h"
#include "search/time_control.h"

namespace torvek {

enum SearchMode : int { ModeIdle = 0, ModeNormal = 1, ModePonder = 3, ModeInfinite = 5 };

inline constexpr int MateScore = 32767;
inline constexpr int MateBound = 32267;
inline constexpr int MaxIterations = 40;

class SearchState {
public:
    explicit SearchState(Position& position) : position(&position) {}

    Move rootMoves[MoveListSize] = {};
    int mode = ModeIdle;
    int rootMoveCount = 0;
    int selectiveDepth = 0;
    int iteration = 0;
    int maxDepth = MaxIterations;
    int gameResult = 0;
    Move ponderMove = 0;
    int lastScore = 0;
    bool thinkingOutput = true;
    bool bookMove = false;
    std::string currentMoveText;
    std::uint32_t nodeLimit = 0;
    Stopwatch stopwatch;
    Position* position;
    Move bestMove = 0;
    int legalRootMoves = 0;
    int rootMovesTotal = 0;
    int rootMovesLeft = 0;
    int perftDepth = 0;
    bool ponderEnabled = true;
    bool stop = false;
    std::uint64_t perftCounters[16] = {};
    std::uint32_t iterationNodes[MaxIterations + 2] = {};
    std::uint32_t rootNodeCounts[MoveListSize] = {};
    bool timeExtensionAllowed = false;
    bool rootFailLow = false;
    bool followPv = false;
    // The root's best move so far has no line yet (a mate against it, held back).
    bool bestDeferred = false;

    // Decides one move (0 when there is none); leaves the ponder move, the
    // last score, the game result and the book-move flag here.
    void Think(Move& move, Position& game);
    int SearchRoot(int alpha, int beta, int depth, int ply);
    bool ShouldResign() const;

    int AlphaBeta(int alpha, int beta, int depth, int ply, bool nullAllowed, bool noRecaptureExtension);
    int Quiescence(int alpha, int beta, int ply, bool checkRepetition);
    void ScoreMoves(const Move* moves, int* orderScores, int* seeValues, int count, Move hashMove, int ply);
    void ScaleExtension(int& extension, int ply) const;
    // True: stop now. Reads waiting input every 20000 nodes (5000 pondering)
    // and compares the time used with the allotment.
    bool PollTimeAndInput();

private:
    // An iteration's report for the protocol in use (iteration 3 on).
    void Report(int score, int final, int bound, float branchingFactor);
    // A repetition (or enough of them near the root) scores a draw.
    bool IsRepetitionDraw(int ply) const;
};

extern SearchState* Search;

} // namespace torvek

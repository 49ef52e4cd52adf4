#pragma once
// The search object: go limits, option values, search state and the root
// move table; search control, time allotment, output and the tree search.

#include <cstdint>
#include <cstdio>

#include "board.h"
#include "moves.h"

namespace cavore {

struct RootMove {
    Move move;
    std::int32_t score;
    double nodes;
};

struct Tree {
    bool hashAdvanced = false;
    bool ponderEnabled = true;
    std::int32_t iteration = 0;
    std::int32_t selDepth = 0;
    std::int32_t bookMisses = 0;
    std::int64_t checkCountdown = 10000;
    double nodes = 0;
    double nps = 0;
    Move bestMove = MoveNone;
    std::int32_t bestScore = 0;
    Move pv[256] = {};
    bool ponder = false, infinite = false;
    std::uint32_t maxDepth = 9999;
    std::uint32_t mateLimit = 0, moveTime = 0, wTime = 0, bTime = 0, wInc = 0, bInc = 0, movesToGo = 0, nodeLimit = 0;
    // A clock was sent ("wtime"/"btime"); a movetime, mate or nodes limit came as 0 or without its number.
    bool clockGiven = false, quickAnswer = false;
    std::int32_t learnDepth = 8;
    bool nullEval = true;
    std::int32_t nullStartDepth = 128;
    std::int32_t nullReduction = 192;
    bool lazyNull = false;
    std::int32_t lmrStartDepth = 192;
    std::int32_t lmrMoveNumber = 3;
    std::int32_t historyValue = 9830;
    bool lmrResearch = true;
    std::int32_t lmrReduction = 64;
    std::int64_t lastInfoTime = 0, startTime = 0;  // wall-clock milliseconds
    double elapsedMs = 0;
    double timeQ1 = -1, timeQ2 = -1, timeQ3 = -1, timeQ4 = -1;
    std::int32_t lastScore = -32767;
    std::int32_t lastDepth = 0;
    bool scoreDrop = true, prevScoreDrop = true, bigScoreDrop = true, scoreJump = false;
    std::int32_t plyLimit = 255;
    Move currentMove = MoveNone;
    std::int32_t currentMoveIndex = 0;
    struct {
        int count = 0;
        RootMove move[256];
    } rootMoves;
    std::int32_t drawScore[2] = {0, 0};
    std::int32_t drawScoreEnd[2] = {0, 0};
    bool bookMoveBreak = false;
    Board board;
    Move moveAtPly[256] = {};

    // Fixed search switches, set by searchRoot.
    bool nullVerification = true;
    bool nullVerifyFewPiecesOnly = true;
    bool singleReplyExtension = true;
    bool lateMoveRules = true;
    bool pvReductions = true;
    bool futility = true;
    bool quiescenceFutility = true;
};

extern Tree tree;

void resetSearch(Tree& t);
void prepareSearch(Tree& t, Board& b);
void updateElapsed(Tree& t);
void allotTime(Tree& t, bool silent);
void checkInput(Tree& t);
bool handleSearchInput(Tree& t, const std::string& line);
void waitForGui(Tree& t);
void printPeriodicInfo(Tree& t);
void printPvInfo(Tree& t, int score, int depth);
void printBestMove(Tree& t, int score);
void perftCount(Tree& t, int depth, int ply, double& count, bool quiet);
void perftDivide(Tree& t, int depth, bool quiet);
void printLegalMoves(Tree& t, std::FILE* out);
// The mate distance in moves of a score (0 for no mate score).
int mateDistance(int score);

int searchRoot(Tree& t, Board& b);
int alphaBeta(Tree& t, Board& b, int alpha, int beta, int depth, int ply, Move* pvOut, int nodeType);
int qsearch(Tree& t, Board& b, int alpha, int beta, int qdepth, int ply, Move* pvOut);
int verifySearch(Tree& t, Board& b, int alpha, int beta, int depth, int ply, Move* pvOut, int nodeType,
                 Move hashMove, Move& bestMoveOut);
void quickScoreRootMoves(Tree& t, Board& b);
void storePvInHash(const Move* pv, Board& b);
int extendMove(Tree& t, Board& b, Move m, int depth, bool singleReply);
bool pawnToSeventh(const Board& b, Move m);
bool isDangerousCapture(const Board& b, Move m);
bool loneKingStalemate(const Board& b);
void sortRootMoves(Tree& t);
int drawScoreFor(const Tree& t, const Board& b);

} // namespace cavore

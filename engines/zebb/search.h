#pragma once
// The node search, the root search with its time limits, and the input
// handled while the engine thinks.

#include <cstdint>
#include <string>

#include "wbthink.h"

namespace zebb {

constexpr int kInfinity = 32767;
constexpr int kNotComputed = 12345;

// Node count in two parts: the low part wraps at 1,000,000,000 into the high part.
extern std::uint32_t NodesLow;
extern std::uint32_t NodesHigh;
std::uint64_t NodeTotal();
extern std::int64_t NodeLimit;
extern bool NodeLimitOn;
// The search stopped on its node limit (not on input or time).
extern bool NodeLimitReached;
extern int PollInterval;
extern int PollCountdown;
extern bool Stop;
// A "?" the command loop read before the search for the engine's move began:
// the search stops as soon as it has a move.
extern bool MoveNowAsked;
// The line that stopped the search ends the game it was for ("new", "force",
// "setboard", "exit", "quit", end of input): no move, no resignation follows.
extern bool SearchAbandoned;
extern bool MateFound;
extern int IterDepth;

extern int EvalEstimate[kMaxPly];
extern bool SingleReply[kMaxPly];
extern bool Revisit[kMaxPly];
extern int RepetitionAtPly[kMaxPly];
extern std::uint16_t PvTable[kMaxPly][kMaxPly];
extern int PvEnd[kMaxPly];
// Null moves tried since the last reset (a test hook).
extern std::uint64_t NullMovesTried;

int Search(int alpha, int beta, int depth);
int RepetitionCount();
void HistoryAdd(int piece, int to);
bool IsNewMove(const MoveRec& move);
// PV code of a move: promotion type (1 for castling) x 10000 + from x 100 + to.
std::uint16_t PvCode(const MoveRec& move);
std::string PvCodeToText(std::uint16_t code);

// Root search and protocol state.
extern bool UciMode;
extern bool XboardMode;
extern bool Post;
extern bool PonderMode;
extern bool MultiAnalyze;
extern bool XboardPondering;
extern bool UciPondering;
// The search answers a hint: no wait for input at its end.
extern bool HintSearch;
extern bool DelayOnWeak;
extern bool ResignOn;
extern bool Resigned;
extern int GameResult;
extern int SearchMovesCount;
extern std::string SearchMoves[256];

extern MoveRec RootBestMove;
extern int RootScore;
// The ponder move of the last UCI search (PonderReply), empty when none.
extern std::string PonderMove;
extern std::string RootProgress;
extern int IterScore[kMaxPly + 2];
extern int CompletedDepth;

// Clocks (milliseconds).
extern int TimeMode;
extern int MovesPerControl;
extern std::int64_t BaseTime;
extern std::int64_t Increment;
extern std::int64_t TimeLeft[2];
extern int MovesToGo[2];
extern std::int64_t TimeUsed[2];
extern std::int64_t LastMoveTick;
extern std::int64_t SearchStartTick;
extern std::int64_t HardLimit;
extern std::int64_t SoftLimit;
extern std::int64_t AbsoluteLimit;
extern std::int64_t LastPoll;
// Least milliseconds between two reads of input during a search; its first
// poll reads at once.
constexpr std::int64_t kPollGapMs = 5;
// No poll of the running search has read input yet.
extern bool FirstPollDue;
// The engine's time came with the search (false for UCI "go depth" and the like).
extern bool ClockGiven;
// Monotonic milliseconds.
std::int64_t Now();

void Think();
void AllotTime();
// "ponderhit": the limits of a normal search on the same clock, counted from
// the start of the ponder search (its time goes toward the move); the search
// stops at once when such a search would have ended by now.
void AllotPonderHitTime();
// The reply in the variation that begins with the best move, when it is legal
// after it; empty otherwise.
std::string PonderReply();
// The tick up to which a weak level waits before it answers.
std::int64_t WeakDelayEnd();
void PollInput();
// `lowerBound`: the score only bounds the position from below.
void SendUciInfo(int depth, bool final, bool lowerBound = false);
void SendXboardInfo(int depth, bool final);
void SendCurrMove(int depth, int number, const MoveRec& move);
std::string NodesText();
std::string UciScoreText(int score);

} // namespace zebb

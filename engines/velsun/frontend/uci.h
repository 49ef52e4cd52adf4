#pragma once
// The input reader thread, its line queue and the UCI command interpreter.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "board/position.h"
#include "frontend/go_limits.h"

namespace velsun {

extern std::atomic<bool> quitRequested;
extern std::atomic<bool> consoleBreak;
extern std::atomic<bool> searchRunning;

// Values "go" records for the search.
extern std::atomic<bool> pondering;
extern int ponderBoost;
extern double moveTimeSeconds;
extern std::uint64_t nodeLimit;
extern int maxTimePercent;
// Set by a hash-file load: the next "go" records its root key as lastRootKey.
extern bool hashLoaded;
extern std::uint64_t lastRootKey;

constexpr int MaxGameMoves = 2047;
extern const char* const StartFen;

// The game: slot 0 is the position of the last "position" command, the
// current position is slot gameIndex.
extern Position gamePositions[MaxGameMoves + 1];
extern int gameIndex;
inline const Position& currentPosition() { return gamePositions[gameIndex]; }

// The limits of the last "go".
extern SearchRequest lastSearchRequest;

void queueLine(const std::string& line);
bool inputPending();
void signalLineReady();
void stopAllIfQuit();
// With quit requested: joins the reader and the helpers and ends the process (exit 0).
void checkQuit();
// Sleeps until the reader signals a line or the end of input.
void waitForLine();
void startInputReader();
void joinInputReader();
void inputReader();

// Ends the text at the first LF, FF or CR.
void trimLineEnd(std::string& line);
// Words split at tab, space, LF and CR.
std::vector<std::string> splitWords(const std::string& line);

// Executes at most one waiting line. During a search only "stop",
// "ponderhit", "isready" and "quit" act; other lines are held back, in order,
// and run once the search has ended.
void dispatchCommand();
// Whether the command loop has a line to execute.
bool commandWaiting();
// Command loop of the normal mode; never returns.
[[noreturn]] void commandLoop();

// "position" and "go" on already split words.
void positionCommand(const std::vector<std::string>& words);
void goCommand(const std::vector<std::string>& words);
// What "go" records before it searches: pondering, the boost counter, move
// time, node limit and the limits in lastSearchRequest.
GoCommand recordGo(const std::vector<std::string>& words);

// Back to the state after start-up (tests): empty queue, no search, start position.
void resetInterpreter();

} // namespace velsun

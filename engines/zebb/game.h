#pragma once
// Game record, clocks, game end, saved positions and games, book and learning.

#include <cstdint>
#include <string>

#include "wbthink.h"

namespace zebb {

constexpr int kMaxGamePly = 1000;

extern MoveRec GameMoves[kMaxGamePly + kMaxPly + 1];
extern MoveRec LegalMoves[kLevelSize];
extern int LegalMoveCount;
// The game position passed the last check (CheckGameEnd): it may be searched.
extern bool PositionValid;
// UCI "go nodes"; 0 when none was given.
extern std::int64_t GoNodeLimit;

void InitEngineState();
MoveRec FindLegalMove(const std::string& text);
// False when the record is full (the move is refused).
bool PlayGameMove(const MoveRec& move);
void TakeBackGameMove();
// "white"/"black": another side to move in the game position; the record stays.
void ChangeSideToMove(int side);
void UpdateClocks();
std::int64_t ParseLevelTime(const std::string& text);
void HintOrPonder(bool hint);
void Shutdown();

// Checks the game position and lists its legal moves; false (no moves) when it fails.
bool ListLegalMoves();
void CheckGameEnd();
bool DrawishMaterial();
bool OnlySameColourBishops();
void WritePositionLine(const std::string& fileName, int score, int depth);
void SavePgn(const std::string& fileName);
// A plain file name in the working folder (no path part).
bool PlainFileName(const std::string& name);

// The integer value of a word's leading characters (0 when none), saturated to 32 bits.
std::int64_t LeadingNumber(const std::string& word);

// Settings (initialisation file) and protocol front ends.
extern bool OwnBook;
extern bool LearningOn;
extern bool BookLoaded;
void ReadSettings();
void ZebbMain();
int SplitCommand(const std::string& line, std::string words[5], int& count);
std::string MoveNumberPrefix();
void SendFeatures();
void UciLoop();
std::string NextWord(const std::string& text, std::size_t& position);
void UciSetOption(const std::string& command);
void UciPosition(const std::string& command);
void UciGo(const std::string& command);
extern int UciElo;

// Opening book.
constexpr int kBookSize = 1024;
extern std::int32_t BookTree[kBookSize + 1];
extern int BookEntries;
void LoadBook();
int BookNodeValue(int index);
std::string BookCodeToText(int code);
void BookProbe(bool listing, MoveRec& result);
// Book file name (tests point it elsewhere).
extern std::string BookFileName;

// Called when a game record starts: the book may be used again.
void BookGameStarted();
// Sends a line; a text that XBoard would take for a failed start goes out as a comment.
void SendNotice(const std::string& text);
// An error shown to the user: "tellusererror" over XBoard, "info string" over UCI.
void SendUserError(const std::string& text);

// Position learning.
extern bool LearnFlags[4];
bool ParseCeDe(const std::string& line, int& ce, int& de);
void LoadLearning();
void LearnFromSearch();
extern std::string LearnFileName;

} // namespace zebb

namespace zebb {
// Sets the protocol, clock, search and learning state to its start-up values (tests).
void ResetEngineState();
} // namespace zebb

namespace zebb {
// Fixed-depth searches of fixed positions with a fresh 16 MB table; gives the nodes.
std::uint64_t BenchSearch(int depth);
} // namespace zebb

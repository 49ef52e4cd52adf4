// Board display and program-wide helpers of the console and UCI modes.
#pragma once
#include "board/board.h"
#include "io/log_sink.h"

namespace bellowin {

extern const char* const kEngineName;
extern const char* const kEngineAuthor;

void displayBoard(const Board& board, LogSink& sink);
// The move if it is legal on the board, else 0.
Move legalMove(Board& board, Move move);
// Flushes the outputs and ends the process with exit code 0.
[[noreturn]] void endProgram();
// Start-up tables: evaluation, king attack, endgame table and the 32 MB transposition table.
void initEngine();

}  // namespace bellowin

#pragma once
// Game record, repetition list, move text in both directions, game end and undo.

#include "board/board.h"

#include <cstdint>
#include <functional>
#include <string>

namespace nessary {

struct UndoRecord {
    int32_t epSquare;
    int32_t castling[4];
    Move lastMove, secondLastMove;
};

inline constexpr int kRepetitionSlots = kGameRecordSize + 1;
inline constexpr int kMaxExpectedMoves = 12;
inline constexpr int kEpdTokenLength = 9;

struct ExpectedMove {
    std::string text;
    Move move = 0;
};

struct GameRecord {
    Move gameMoves[kGameRecordSize];
    UndoRecord undoRecords[kGameRecordSize];
    Move lastMove = 0, secondLastMove = 0;
    int8_t repetitionList[kRepetitionSlots][kSquares];
    int32_t repetitionCount = 0;
    ExpectedMove expectedMoves[kMaxExpectedMoves];
    int32_t expectedCount = 0;
};

extern GameRecord game;

// Supplies the next input word; false at the end of input.
using WordSource = std::function<bool(std::string&)>;

std::string MoveToText(Move move);
int MakeMoveFromText(const std::string& text);
// The record holds no further game move: none may be played until it has room.
inline bool GameRecordFull() { return board.gamePly >= kGameRecordSize; }
void UndoMove();
// After the side to move made `move` on the board at ply 0: the key of the new
// position into the history, then the game record, the side flip and the game-end test.
void StoreKeyAfterMove();
int RecordMadeMove(Move move);
void RecordPosition(Move move);
// Returns 1 when the position ends the game (the engine is put in force mode).
int CheckGameEnd();
Move ParseSanMove(const std::string& text, int legalFirst);
int ReadEpdMoveToken(const std::string& text, size_t& position);
int IsBestMove(Move move);
// XBoard edit mode: the words up to "." change the board as it stands. False,
// and the position unchanged, for a board that cannot be played.
bool EditPosition(const WordSource& nextWord);

// Saves the state before a game move at ply `gamePly`.
void StoreUndoRecord();
// Restarts the record at ply 0 (set-up and edit mode).
void ResetGameRecord();

} // namespace nessary

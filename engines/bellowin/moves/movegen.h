// Move generation, attack and legality tests, perft.
#pragma once
#include <cstdint>

#include "board/board.h"

namespace bellowin {

class LogSink;

struct Checker {
    int square;
    int step;  // unit step from the checker towards the king
    int code;
};

// Compact 16-bit form used by stored tables.
std::uint16_t compactMove(Move move);
Move decodeCompactMove(std::uint16_t compact);

Move* generateAll(const Board& board, Move* out);
Move* generateCaptures(const Board& board, Move* out);
Move* generateQuiet(const Board& board, Move* out);
Move* generateEvasions(Board& board, const Checker* checkers, int count, Move* out);
Move* generateLegal(Board& board, Move* out);

bool isAttacked(const Board& board, int colour, int square);
int attackers(const Board& board, int colour, int square, Checker* out);
int checkersAfter(const Board& board, Move move, Checker* out);
int pinDirection(const Board& board, int square);
bool isLegal(Board& board, Move move);
bool isPseudoLegal(const Board& board, Move move);
bool givesCheck(Board& board, Move move);

void perft(Board& board, int depth, LogSink& sink);
std::uint64_t perftCount(Board& board, int depth);

constexpr int kMaxMoves = 256;

}  // namespace bellowin

#pragma once
// Pseudo-legal move generation by families. Each generator appends
// ScoredMove words to the caller's list and returns how many it wrote;
// make move decides legality. A list with room for MaxMoves always suffices.

#include "board/position.h"

namespace velsun {

constexpr int MaxMoves = 384;  // above the pseudo-legal moves of any accepted position

int generateCastles(const Position& pos, int colour, ScoredMove* list);
int generateCaptures(const Position& pos, ScoredMove* list);
int generateQuiets(const Position& pos, ScoredMove* list);
int generateEvasions(const Position& pos, ScoredMove* list);
int generateQuietChecks(const Position& pos, ScoredMove* list);
int generateAdvancedPawnPushes(const Position& pos, ScoredMove* list);
int generateQueenChecks(const Position& pos, ScoredMove* list);
int generateAll(const Position& pos, ScoredMove* list);
// Single (which & 1) and double (which & 2) pushes of the pawn on `square`.
int addPawnPushes(int square, int colour, Bitboard occupancy, ScoredMove* list, int which);
// kind 0: captures; kind 1: evasions; otherwise nothing.
int generateByKind(const Position& pos, ScoredMove* list, int kind);

inline bool isEnPassant(std::uint32_t move) { return (move >> 12) == EnPassant; }
inline bool isCaptureOrEnPassant(const Position& pos, std::uint32_t move)
{
    int to = move & 63;
    return (pos.bb[1 - pos.sideToMove()][0] >> to & 1) || isEnPassant(move);
}
inline int movedPieceType(const Position& pos, Move move) { return pos.board[moveFrom(move)] & 7; }

} // namespace velsun

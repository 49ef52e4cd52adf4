#pragma once
// Syzygy probes: the WDL value inside the search, the distance to zeroing,
// and the root probes that keep the moves preserving the table result.

#include <cstdint>

#include "board/position.h"

namespace velsun {

struct RootMove;

// WDL: -2 loss, -1 loss saved by the fifty-move rule, 0 draw, 1 win spoiled by
// it, 2 win, all from the side to move. `success`: 0 no value (a table is
// missing or unreadable), 1 value, 2 value and a capture is best.
int probeTable(const Position& pos, int& success);
int probeAB(const Position& pos, int alpha, int beta, int& success);
int probeWdl(const Position& pos, int& success);

// DTZ: plies to the next capture or pawn move with best play, signed from the
// side to move; beyond +-100 the results the fifty-move rule spoils.
// `success` -1 (table probe only): the table stores the other side to move.
int probeDtzTable(const Position& pos, int wdl, int& success);
int probeDtzNoEp(const Position& pos, int& success);
int probeDtz(const Position& pos, int& success);

// Root probes on the main thread: fill `moves` (ended by a move-0 record)
// with the moves that keep the table result and set `score`; the number kept,
// 0 when a probe fails.
int rootProbe(const Position& pos, RootMove* moves, int& score);
int rootProbeWdl(const Position& pos, RootMove* moves, int& score);

// The root score of a DTZ value at fifty-move counter `rule50`.
int tbRootScoreOfDtz(int dtz, int rule50);
// Keeps the root moves (scored by rootProbe) that preserve the root's DTZ
// result at fifty-move counter `rule50`, sorted by score; the number kept.
int tbKeepRootMoves(RootMove* moves, int n, int dtz, int rule50, bool repeated);
// Whether the root position repeats within the game history since the last zeroing move.
bool tbRootHasRepeated(const Position& pos);

// Releases the cached DTZ tables (a new SyzygyPath).
void tbClearDtzCache();

} // namespace velsun

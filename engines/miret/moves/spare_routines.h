#pragma once
// Generator, list and history routines beside the ones the search uses: capture-only
// evasions, king captures and quiet king steps, two legality filters, and history halving.
#include <cstdint>

#include "moves/history_table.h"
#include "moves/move.h"

namespace miret {

class Side;

// The capturing replies to check: with one checker, captures of it (pins respected,
// capturing promotions as four moves), the en-passant capture of a checking pawn and
// king captures onto unattacked squares; with two or more, the king captures only.
void generateCaptureEvasions(Side& side, MoveList& list);
// King captures onto squares the opponent does not attack once the king has left its
// square; the king is lifted off the board for the test and put back.
void generateKingCapturesLifted(Side& side, MoveList& list);
// King steps onto empty squares, without any attack test.
void generateKingQuiet(const Side& side, MoveList& list);

// Drop the entries the side's legality test rejects, keeping the order of the rest.
void keepLegalByTest(MoveList& list, const Side& side);
// Drop the entries after which the side's king stands attacked (made and taken back).
void keepLegalByMaking(MoveList& list, Side& side);

// Builds the long text of every entry and discards it.
void formatLine(const MoveList& list);

// When history halving is switched on: every counter halved, then the counter at
// `index` set to half of `value`.
void halveAll(HistoryTable& table, int index, int32_t value);

}  // namespace miret

#pragma once
// Zero-window search, principal-variation search and quiescence.

#include "board/board.h"

namespace sabeline {

constexpr int QS_DEPTH = 15;
constexpr int NULL_REDUCTION = 3;

// Set at start-up; cleared only while an internal deepening search runs.
extern bool IID_ENABLED;
extern int IID_MIN_DEPTH;
// Static null-move margins by depth (index 1 and 2; "adn FH_MARGIN" sets them).
extern int STATIC_NULL_MARGIN[3];
// Razor margins by depth (1 to 3), from the material values.
extern int RAZOR_MARGIN_MG[4];
extern int RAZOR_MARGIN_EG[4];

// Derives the parameters that depend on others (start-up).
void init_search_parameters();

int search(int depth, int beta, int node_kind, bool singular_allowed);
int pv_search(int depth, int alpha, int beta);
int quiescence(int qdepth, int alpha, int beta);
bool is_singular(Move move, int depth, int bound);
void update_history(Move move, PlyRecord& record, int depth, bool with_tries);
bool is_castling_move(int piece, int from, int to);
bool move_touches_threat(int piece, int from, int to, Bitboard set);
// Before the move: a pawn with no pawn ahead on its file and no enemy pawn
// attacking a square of that span.
bool is_passed_pawn_move(int piece, int from);
// Killer update: a move whose low half differs from killer1 pushes it down.
void update_killers(PlyRecord& record, Move move);
// Row p becomes `move` followed by row p + 1.
void update_pv_row(int p, Move move);
// Row p becomes the table's `move` alone when it is legal in the current
// position (pseudo-legal and not leaving the king attacked); otherwise row p
// stays as it is. Row p + 1 holds no line of this move, so nothing follows it.
void start_row_with_table_move(int p, Move move);
// The ply of the current node (distance from the root).
int current_ply();

} // namespace sabeline

#pragma once
// The recursive search below the root: the node with its prologue and
// forward pruning, and the quiescence search. Each works on the record of
// the search object's current ply, which the caller has prepared.

#include "board/board.h"

namespace tarno {

class Search;

int SearchNode(Search& search);
int Quiesce(Search& search, int level);
int QuiesceEvasions(Search& search, int alpha, int beta, int level);

// Answers true when the node is decided; its result is then the record's value.
bool NodePrologue(Search& search, PlyState& st);
bool TryRazoring(Search& search, PlyState& st);
bool TryNullMove(Search& search, PlyState& st);
bool TryStaticCutoff(PlyState& st, Search& search);

// Margins by depth row (below 8, 8..11, 12..15) and attack hint.
int RazorMargin(int depth, int hint);
int StaticCutoffMargin(int depth, int hint);

// Offers the node to idle threads; true when the node was split and its
// whole list has been handed out.
bool TrySplit(Search& search, PlyState& st);

// The mover's own king is attacked after its move: the move was illegal.
bool MoverKingAttacked(const Board& board);

// Opens a quiescence child's record with the window and kind.
void OpenQuiescenceChild(PlyState& child, int alpha, int beta, int kind);

// The move at the current ply's head of the PV, the child's line behind it.
void RecordPv(Search& search, BoardMove move);

// A move of the loop of the record st: its reduction, the late-move pruning
// test, making it and the legality test (false: skipped, board unchanged);
// then its extension flags, extension, child depth and search mode, and a
// CUT node that has tried enough moves becomes ALL.
bool MakeSearchMove(Board& board, PlyState& st, BoardMove e, int nodeClass);

// Opens the node's list: the hash move first, stage codes for what is to come
// (in check the hash move and every evasion).
void StartMoveList(Board& board, PlyState& st, bool inCheck);

// A stage code at the index is expanded when it is the list's last entry;
// answers whether the entry was a stage code.
bool ExpandStage(Board& board, PlyState& st, int index);

// The end of a node: killers of the ply and history counters of its moves.
void UpdateKillersAndHistory(PlyState& st, bool inCheck);

// The draw score for the side to move at the ply.
int DrawScore(int ply);

// Does the move's piece (for a promotion the new piece) attack the opponent
// king from its destination, by contact or along a clear line?
bool GivesDirectCheck(const Board& board, BoardMove move);

// Passes the move: the next ply's record opened as for a move, side flipped.
void DoNullMove(Board& board);
void UndoNullMove(Board& board);

} // namespace tarno

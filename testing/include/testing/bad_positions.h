#pragma once
// Positions an engine cannot take, sent over UCI or XBoard: each is answered
// either by a legal move of the position as it was sent (a dropped en-passant
// square or castling right removes no piece and moves no rook) or, for a
// position the engine refuses, never by a move.
//
// UCI: "bestmove 0000" after an "info string" naming the refusal, for every
// "go" until a valid position arrives, "readyok" for "isready", and a legal
// move for the next valid position. An exit fails.
//
// A move list longer than an engine's game record may be refused that way too,
// never cut and answered for the position at the cut.
//
// XBoard: the board goes by "setboard" (by "edit" for an engine without it),
// the moves of the case after it in force mode. A refused board is answered by
// an error line the interface shows (isXboardErrorLine); then, until "new",
// "go", "hint", "analyze" and "playother" bring no move, no hint and no
// thinking, and a move sent is answered by an error line; after "new", "go"
// brings a legal first move. An illegal move of the case is answered by an
// error line and the game stays as it was, so "go" brings a legal move of the
// position reached by the other moves (or a resignation).

#include "testing/chess_rules.h"
#include "testing/engine_process.h"

#include <optional>
#include <string>
#include <vector>

namespace enginetest {

struct BadPositionCase {
    std::string name;
    std::string position; // the UCI "position" line
    // Refused: a side without one king, the side not to move in check, a pawn
    // on the first or last rank, a malformed field, an illegal move in the
    // moves list. Otherwise any legal move of the position answers.
    bool refused = false;
    // A position the rules take that an engine may still refuse: a move list
    // longer than its game record holds. Over UCI a legal move of the
    // position as sent or a refusal answers it (never an exit); over XBoard
    // it is not sent.
    bool mayRefuse = false;
};

// The table of cases.
const std::vector<BadPositionCase>& badPositionCases();

// Chess960 positions (start positions and middle games with castling rights,
// castling fields written as rook files and as KQkq, move lists with castling
// in UCI's form, the king taking its rook): none is refused. The engine plays
// Chess960 ("UCI_Chess960" set to true over UCI, "variant fischerandom" after
// "new" over XBoard, where the list's castling moves go as "O-O" and
// "O-O-O"); every move of a list must be taken and the position answered by
// a legal move. One list has a castling move the rules refuse (K naming the
// outermost rook, which the inner one blocks): refused as in the table above.
const std::vector<BadPositionCase>& chess960Cases();

enum class BadPositionsProtocol { uci, xboard };

struct BadPositionsConfig {
    std::string program;           // full path of the engine
    std::vector<std::string> args; // its command line
    BadPositionsProtocol protocol = BadPositionsProtocol::uci;
    bool chess960 = false; // the cases are chess960Cases(), played as Chess960
    // XBoard: how long a refused board is watched after "go", "analyze" and
    // "playother" for a move or thinking that must not come.
    Milliseconds quietWindow{1000};
};

struct BadPositionResult {
    std::string name;
    bool passed = false;
    bool skipped = false; // the case cannot be sent this way (a malformed board over "edit")
    std::string report;   // on failure: what was wrong and the lines read; on a skip: why
};

// Runs one case in a fresh engine in a scratch folder.
BadPositionResult runBadPosition(const BadPositionsConfig& config, const BadPositionCase& c);

// A case as an XBoard interface sends it: the board of "setboard" (empty for
// the start position of "new") and the moves played after it in force mode.
struct XboardBadPosition {
    std::string fen;
    std::vector<std::string> moves;
};
XboardBadPosition xboardBadPosition(const BadPositionCase& c);

// The board of `fen` in XBoard's "edit" commands ("edit", "#", the White
// pieces as "Pe2", "c", the Black ones, "."); an interface first plays "a2a3"
// in force mode for Black to move. Nullopt for a board "edit" cannot send: not
// eight ranks of eight squares, a letter that is no piece, a side to move
// other than "w" or "b".
struct XboardEdit {
    bool blackToMove = false;
    std::vector<std::string> commands;
};
std::optional<XboardEdit> xboardEditCommands(const std::string& fen);

// A move of an XBoard "move" line in coordinate notation as the rules module
// writes it in `position`: "O-O" and "O-O-O" (or with zeros) become the
// castling move, "=" and upper case go (e7e8q). Empty for a castling that is
// not legal there.
std::string xboardMoveText(const chess::Position& position, const std::string& move);

// The second word of `line` ("e2e4" of "move e2e4", of "bestmove e2e4 ponder
// e7e5"), or empty.
std::string secondWord(const std::string& line);

// Whether an XBoard interface shows `line` to its user as an error, or it is
// the engine's own error text: "Error...", "Illegal move..." (of any case),
// "tellusererror ...", "telluser ...", "FEN error...".
bool isXboardErrorLine(const std::string& line);

// Whether `line` is a line of XBoard thinking output: "<ply> <score> <time>
// <nodes> [<pv>]" (the ply may carry a "." or "&", the score a sign).
bool isXboardThinkingLine(const std::string& line);

} // namespace enginetest

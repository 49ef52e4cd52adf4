#pragma once
// XBoard between moves as interfaces drive it: the engine must keep playing
// the interface's game through take-backs, commands during a search, analysis
// that follows the board, games longer than its record and a game's end, and
// claim only the results the rules back; boards switched in analysis and
// during a search, the variants it names, and a board set that keeps the
// time control.
//
// Each flow runs a fresh engine in a scratch folder, after "xboard" and
// "protover 2". Moves go as the engine asks ("usermove" or bare), boards by
// "setboard" (by "edit" without it, after "a2a3" for Black to move). A window in which nothing may come is
// framed by "ping" where the engine announces ping=1, otherwise it lasts
// XboardFlowsConfig::quietWindow (scaled where the engine is then taken to
// have read a board switch). Every move the engine sends is judged by
// the rules module (chess_rules.h), and every line by the session's rules
// (engine_process.h: a move line is exactly "move <move>").
//
//   analysis-follows  "new", "post", "analyze": thinking of the start board;
//                     a move (e2e4), "undo", a board set and "new" each
//                     restart it on the new board (a thinking line whose pv
//                     starts with a move legal there and not on the board
//                     before; without a readable pv, thinking after "ping");
//                     "exit" ends it. Skipped for an engine with analyze=0.
//   remove            the engine moves, a reply, its move, "remove", another
//                     reply legal only after the take-back: taken, and
//                     answered by a legal move of the game taken back.
//   undo              four moves in force mode, "undo" twice, a move legal
//                     only after the take-back, "go": a legal answer there.
//   new-during-search, force-during-search
//                     a middle game on a ten-minute clock, "go", after a
//                     second "new" or "force": no move comes; "go" then
//                     answers with a legal move of the start position or of
//                     the middle game.
//   new-during-ponder, force-during-ponder
//                     the same with "hard", while the engine ponders after
//                     its move; an engine that does not ponder passes.
//   go-during-ponder  the middle game with "hard" on a one-minute clock,
//                     "go": the engine's move; while it ponders, the side
//                     switch ("white", "time", "otim", "black", "go"; to an
//                     engine with colors=0 "time", "otim", "go"): a legal
//                     move of the other side, the side to move (a move of
//                     the ponder search is none), then a reply and a legal
//                     answer. Again after "new" on a three-hour clock, the
//                     moves asked for by "?" a pause after each "go" or
//                     reply. An engine that does not ponder passes.
//   ponder-hit        the middle game with "hard" and "post" on a three-hour
//                     clock, "go", "?" after a pause: the engine's move; the
//                     move it ponders on from "hint" ("Hint: X", or a "Hint: "
//                     line it printed by itself), else the second move of its
//                     last thinking line's pv, goes as the reply (a ponder
//                     hit). Half a pause later "?"; "force" (no move may
//                     come), "go" and "?"; or "easy" and "?": each, after a
//                     fresh "new", brings a legal move of the game with the
//                     reply. Where neither names a move the first legal move
//                     goes (most likely a miss, after which the search is
//                     the engine's own too). An engine that does not ponder
//                     passes.
//   long-game         a legal game without repetition (chess::longGame) of
//                     each length sent in force mode, "time 30000", "otim
//                     30000", "go": either the moves are taken and "go"
//                     brings a legal move that the engine records (a legal
//                     reply to it is not refused as illegal, unless the reply
//                     is past the record and the refusal says the record is
//                     full: "Illegal move (game record full): ..."), or a move that
//                     does not fit is refused by an error line and "go" brings
//                     an error line or a result claim and no move, again for
//                     a second "go", until "new". Silence fails.
//   analyze-after-result
//                     "new", "result 1-0 {...}", "post", "analyze": thinking or
//                     an error line; "exit", "new", a clock, "go": a legal
//                     move, and a legal move again after a reply; the same
//                     with "force" before "analyze". Skipped for analyze=0.
//   remove-after-colors
//                     e2e4 e7e5 in force mode, "black", "white" (not sent to
//                     an engine with colors=0), a clock, "go": the engine
//                     moves; "remove" (no move may come), a reply legal only
//                     after it (e7e6): a legal answer; then a reply, the
//                     engine's move, "remove" again as in remove. After "new"
//                     the same start and the engine's move, "force", "undo"
//                     twice, "go": a legal move of the game taken back to e2e4.
//   go-on-finished-board
//                     a stalemate and a mate set in force mode, "go": the
//                     right result claim ("1/2-1/2 {...}"; "1-0 {...}" or
//                     "resign") or an error line, and no move. Silence fails.
//   go-after-result   the engine answers e2e4, "result 1-0 {...}", "force",
//                     "time", "otim", "go": a legal move of the game, or an
//                     error line, no move, and "new" and "go" then play.
//                     Silence fails.
//   move-now-with-go  the middle game on a three-hour clock, "go" and "?" in
//                     one write: a legal move within the move's wait, long
//                     before the engine's own time for it would end.
//   no-false-draw-claim
//                     endings of minor pieces in which a mate can still arise
//                     (knight against knight, knight against bishop, bishops
//                     on squares of both colours) and a dead one (king and
//                     bishop against king), each set in force mode, "go":
//                     three moves of the engine, quiet replies between them
//                     (that leave it no capture where such a reply exists).
//                     A draw claim holds only in a dead position, at
//                     stalemate, a third repetition or after fifty moves; a
//                     win claim only at a mate by the winner. A claim or
//                     "resign" ends the game.
//   fifty-move-claim  the same from a rook ending at 98 half-moves without a
//                     capture or pawn move, White and Black to move: the
//                     engine's quiet move, a quiet reply, its next move; a
//                     draw claim at 99 half-moves is early, at 100 it holds.
//                     Skipped for an engine without setboard ("edit" sends
//                     no half-move clock).
//   analysis-switches a board, "post", "analyze"; then boards whose moves
//                     do not overlap, each by "exit", "force", the board,
//                     "analyze", a short pause apart. Once the engine has read
//                     a switch ("pong"; without ping only the last switch,
//                     after the quiet window), or a line of the new board has
//                     come, a thinking line whose pv starts with a move of an
//                     earlier board, or a coordinate move not legal on the
//                     new one, fails; the last board's thinking must come.
//                     Skipped for an engine with analyze=0.
//   board-during-search
//                     boards each by the board, "post", "st 3" (a one-minute
//                     "level" without st), "go", without "force": with
//                     setboard first the boards of openingWalk() twice over,
//                     walkPauses apart, then those of analysis-switches a short pause
//                     apart, each followed by "ping" where the engine has it.
//                     Once the engine has answered the ping after a board's
//                     commands ("pong"; an engine that answers a ping during
//                     its search only after the move frames it late), no
//                     thinking line of a board before it may come; once a
//                     line of the new board has come, none of an earlier
//                     board; after the last board and its window no thinking
//                     of an earlier board at all, and one move, legal on the
//                     board set last; no other move in a window longer than
//                     the search. Then "force", a board, "go" and, once it
//                     thinks, "go" again: one legal move of the board. A pass
//                     notes the lines of an earlier board that came after the
//                     next was written and the latest (no bound).
//   analyze-feature   an engine whose feature lines do not say analyze=1
//                     must not think after "post" and "analyze"; skipped for
//                     analyze=0.
//   variants-feature  "feature variants" names exactly the variants the
//                     engine plays (XboardFlowsConfig::variants and
//                     "normal"), in any order; an engine that plays normal
//                     chess only may leave it out.
//   board-keeps-time  "level 0 1 0", "post", "force", a board at move 38,
//                     "time 6000", "otim 6000", "go": the move within a fifth
//                     of the clock (12 s, by the engine's own clock; one that
//                     fell back to 40 moves in 5 minutes takes a third). The
//                     same after "st 1" (within ten times the seconds,
//                     scaled) and after "sd 3" on a three-hour clock (within
//                     the move's wait), for an engine with st and sd.

#include "testing/engine_process.h"

#include <string>
#include <vector>

namespace enginetest {

struct XboardFlowsConfig {
    std::string program;           // full path of the engine
    std::vector<std::string> args; // its command line
    // long-game: the engine's game records in plies; each is tried two plies
    // either side, and farLength plies too.
    std::vector<int> records;
    int farLength = 3000;
    // The window in which nothing may come, for an engine without "ping".
    Milliseconds quietWindow{1000};
    // How long a search or ponder search runs before "new" or "force".
    Milliseconds searchPause{1000};
    // The wait for a move or a thinking line; 0 for 30 s (a move) and 10 s
    // (a thinking line), scaled.
    Milliseconds answerBound{0};
    // long-game: the wait for an answer to "go" before "?" asks for the move.
    Milliseconds moveNow{3000};
    // The engine's XBoard side has "st" and "sd" (board-during-search and
    // board-keeps-time; without "st" a one-minute "level" serves).
    bool st = true;
    bool sd = true;
    // analysis-switches, board-during-search: the pause between boards, the
    // seconds of "st" and the window after the move in which no other may
    // come (longer than such a search).
    Milliseconds stepPause{200};
    int searchSeconds = 3;
    Milliseconds searchWindow{4000};
    // board-during-search: the pauses between the boards of the opening
    // walk, short and long (an engine may poll its input less often once a
    // search has run a while).
    std::vector<Milliseconds> walkPauses{Milliseconds(100), Milliseconds(250), Milliseconds(500),
                                         Milliseconds(1000), Milliseconds(1500), Milliseconds(150),
                                         Milliseconds(700)};
    // variants-feature: the variants the engine plays besides "normal".
    std::vector<std::string> variants;
    // board-keeps-time: the centiseconds on each clock of "level 0 1 0".
    int boardClock = 6000;
};

struct XboardFlowResult {
    bool passed = false;
    bool skipped = false; // the engine's protocol side cannot take the flow
    std::string report;   // on failure: what was wrong, the lines sent and read; on a skip: why
    std::string note;     // on a pass: what the flow measured, where it measures (board-during-search)
};

// Consecutive boards of one opening, as an interface steps through a game:
// the side to move alternates, so no move of one board is legal on the next.
const std::vector<std::string>& openingWalk();

// The flows' names, in the order above.
const std::vector<std::string>& xboardFlowNames();

// Runs one flow (in a fresh engine; long-game in one per length).
XboardFlowResult runXboardFlow(const XboardFlowsConfig& config, const std::string& flow);

} // namespace enginetest

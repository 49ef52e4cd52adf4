#pragma once
// UCI as interfaces drive it. Each flow runs on each of its boards in a fresh
// engine in a scratch folder, after "uci", "setoption name Ponder value true"
// (where the engine offers Ponder), "ucinewgame" and "isready". The driver
// judges every line by UCI's grammar and the moves of each search whose
// position it knows (engine_process.h).
//
// A ponder or infinite search never ends by itself, whatever the board; its
// "bestmove" waits for "stop" or "ponderhit". A plain "go" answers unasked.
// These run on the stalemate "position fen k7/8/1K6/2Q5/8/8/8/8 w - - 0 1
// moves c5c7" and the mate "position fen k7/8/1K6/8/8/8/8/2Q5 w - - 0 1 moves
// c1c8":
//
//   ponder-stop       "go ponder wtime 5000 btime 5000", "isready": "readyok"
//                     comes before any "bestmove", and no "bestmove" in the
//                     quiet window after it; "stop" then brings one
//                     "bestmove" ("0000" on such a board), and no second one
//                     before the "readyok" of the next "isready".
//   ponder-ponderhit  the same with "ponderhit" in place of "stop".
//   infinite-stop     the same with "go infinite".
//   plain-go          "go wtime 5000 btime 5000", then the board again and
//                     "go depth 3": each answered unasked.
//
// Searches stopped at once and searches written ahead, as interfaces send
// them; each "go" gets exactly one "bestmove", a legal move of its board (not
// "0000" where there are legal moves), and no "score mate 0" where the side
// to move is not mated:
//
//   infinite-stop-at-once  "go infinite" and "stop" in one write, on the start
//                     position and on the middle game of fixed_time.h: one
//                     "bestmove", then "isready": "readyok", and no
//                     "bestmove" in the quiet window after it.
//   pipelined-go      in one write "position startpos", "go depth 1",
//                     "isready", "position startpos moves e2e4", "go
//                     infinite", "stop", "isready". The first "bestmove" (and
//                     the lines before it) belong to the first board, the
//                     second to the second; "readyok" may come before or
//                     after the "bestmove" of a search still running; no
//                     third "bestmove" in the quiet window after the last
//                     answer.
//   pipelined-go-running  the same for a "go" that comes while the search
//                     before it surely runs: in one write the middle game,
//                     "go movetime 200", the board after a2a3, "go movetime
//                     200", "isready".
//
// Every "go" searches the position of the last "position" line, however many
// searches ran on it. On "position fen 5n1k/8/1r4pp/3q4/6p1/6P1/4K3/8 w - -
// 22 55" and "position startpos moves e2e4 e7e5 g1f3", after a first search
// ("go movetime 200"), a second "go movetime 200" must bring a pv and
// "bestmove" legal there:
//
//   go-again            with nothing between.
//   go-again-isready    with "isready" and its "readyok" between.
//   go-again-stop       the first search "go infinite" and "stop".
//   go-again-setoption  with "setoption name Hash value <its default>"
//                       between ("MultiPV" for an engine without "Hash").
//
// Option names and the values of check options match in any case:
//
//   option-case       "setoption name multipv value 3" (the printed name in
//                     another case) on the middle game of fixed_time.h, out
//                     of the books, "go movetime 1000": info lines with
//                     "multipv 2" and "multipv 3". Skipped without "MultiPV".
//   check-value-case  "setoption name UCI_Chess960 value TRUE" takes the
//                     castling moves of "position fen
//                     rk2r1n1/ppp2ppp/8/8/8/8/PPP2PPP/RK2R1N1 w KQkq - 0 1
//                     moves b1a1 b8a8", "value False" the chess castling
//                     e1g1 of a position from the start: "go movetime 200"
//                     brings a legal move after each. Skipped without
//                     "UCI_Chess960".
//   Where these see no effect, they run again with the name and value as
//   printed ("MultiPV", "true", "false"); when that shows none either (an
//   engine that prints no info lines), the flow is skipped.
//
// A line shown again is a line a search found:
//
//   multipv-change    with MultiPV at 1 (set so where its default is not),
//                     "go depth 7" on "position fen
//                     k4b2/5ppp/2N5/5p2/8/8/PPP2PPP/2K2B1R w - - 3 21" (mate
//                     in five by f1a6; the other moves get only bounds, far
//                     from their scores) and on the middle game of
//                     fixed_time.h; after its "bestmove", "setoption name
//                     <MultiPV as printed> value 3" and "isready". Every info
//                     line with a score before the "readyok" shows the score
//                     (with its bound, if any) and pv of an info line of the
//                     search, and its pv is legal on the board: a bound the
//                     search found is no score. Nothing at all passes. Then
//                     the board with the engine's move played and "value 1":
//                     no line with a score, as no search of that board ran.
//                     A "bestmove" there fails. Skipped without "MultiPV".
//
//   mate-score        a forced mate is "score mate N", N in moves, negative
//                     for the side mated: "go movetime 1500" on "position
//                     fen 7k/8/5K2/8/8/8/8/R7 w - - 0 1" ends with "score
//                     mate 2", on "position fen k7/8/1K6/3p4/8/8/8/7R b - - 0
//                     1" with "score mate -1"; a "score cp" of 9000 or more
//                     either way fails. A search without any score passes.
//   refused-position  "position fen 8/8/8/8/8/8/8/8 w - - 0 1", the side not
//                     to move in check and a malformed side to move, each
//                     followed by "go movetime 200": "bestmove 0000", then
//                     "isready": "readyok". An exit fails.
//   mate-proof        a mate score is a proof (mateProofFault), on
//                     "position fen 1k6/8/1K6/8/8/8/8/7R b - - 0 1" (Kc8 is
//                     mated in 2, Ka8 in 1), "6k1/5ppp/8/8/8/8/1Q3PPP/R5K1 w
//                     - - 0 1" (Ra8 and Qb8 mate), "k7/8/8/2K5/8/8/8/1R6 w -
//                     - 0 1" (mate in 3) and "k7/2P5/1K6/8/8/8/8/8 w - - 0 1"
//                     (c8=Q and c8=R mate): "go depth 4", "go movetime 300"
//                     and "go infinite" with "stop" after 300 ms, with
//                     MultiPV 1 and 3 (where offered; its maximum below 3);
//                     with three lines, every move that mates in 1
//                     comes before any other in the last set of lines 1 to 3
//                     read whole. On the first board, before those, the
//                     switch as PyChess sends it: "go movetime 3000", "stop"
//                     after 500 ms, "setoption name MultiPV value 3", the
//                     board again and "go movetime 2000".
//
// After each flow, the engine still plays: "position startpos moves e2e4
// e7e5", "go wtime 5000 btime 5000" brings a legal move.

#include "testing/engine_process.h"
#include "testing/uci_score_checks.h"

#include <string>
#include <vector>

namespace enginetest {

struct UciFlowsConfig {
    std::string program;           // full path of the engine
    std::vector<std::string> args; // its command line
    // The window after "readyok" (or "go infinite") in which no "bestmove"
    // may come. It only catches an answer that comes: a sound engine passes
    // whatever its speed.
    Milliseconds quietWindow{500};
    // The wait for a "bestmove" or "readyok" that must come; 0 for
    // defaultTimeout().
    Milliseconds answerBound{0};
};

struct UciFlowResult {
    bool passed = false;
    // Passed without a verdict: the engine lacks the option the flow sets,
    // or shows its effect in no way the flow can see.
    bool skipped = false;
    // On failure: for each board that failed, what was wrong, the lines sent
    // and read. When skipped: why, for each board.
    std::string report;
};

// The flows' names, in the order above.
const std::vector<std::string>& uciFlowNames();

// Runs one flow on each of its boards (each in a fresh engine).
UciFlowResult runUciFlow(const UciFlowsConfig& config, const std::string& flow);

} // namespace enginetest

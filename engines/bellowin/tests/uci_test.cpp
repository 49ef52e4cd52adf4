#include <algorithm>
#include <regex>
#include <sstream>

#include "board/board.h"
#include "moves/movegen.h"
#include "moves/notation.h"
#include "program.h"
#include "testing/chess_rules.h"
#include "testing/uci_score_checks.h"

namespace bellowin {
namespace {

using test::Lines;

const Lines kUciLines = {
    "id name Bellowin 0.5",
    "id author Ansel Varga",
    "option name Leader type combo default Oren (balanced) var Bel#1 (solid) var Bel#2 (sharp) var Marl (positional) "
    "var Tessa (tactical) var Oren (balanced)",
    "option name Clear Hash type button",
    "option name Hash type spin default 32 min 1 max 1024",
    "option name Pawn Hash (MB) type spin default 1 min 1 max 4",
    "option name MultiPV type spin default 1 min 1 max 8",
    "option name Ponder type check default false",
    "option name UCI_AnalyseMode type check default false",
    "option name UCI_Chess960 type check default false",
    "option name UCI_EngineAbout type string default Bellowin 0.5 by Ansel Varga, https://bellowin.example.org",
    "option name UCI_LimitStrength type check default false",
    "option name UCI_Elo type spin default 1000 min 1000 max 2000",
    "option name Pawn type spin default 100 min 25 max 400",
    "option name Pawn (endgame) type spin default 100 min 25 max 400",
    "option name Bishop type spin default 100 min 25 max 400",
    "option name Bishop (endgame) type spin default 100 min 25 max 400",
    "option name Knight type spin default 100 min 25 max 400",
    "option name Knight (endgame) type spin default 100 min 25 max 400",
    "option name Rook type spin default 100 min 25 max 400",
    "option name Rook (endgame) type spin default 100 min 25 max 400",
    "option name Queen type spin default 100 min 25 max 400",
    "option name Queen (endgame) type spin default 100 min 25 max 400",
    "option name Piece Activity type spin default 100 min 25 max 400",
    "option name King Safety type spin default 100 min 25 max 400",
    "option name Pawn Structure type spin default 100 min 25 max 400",
    "option name Passed Pawns type spin default 100 min 25 max 400",
    "option name Blunder type combo default Disabled var Disabled var Normal var Medium var Hard var Very Hard",
    "option name Limit KNPS type spin default 100 min 10 max 500",
    "option name Hide Score Threshold type spin default 500 min 0 max 500",
    "option name Hide PV Threshold type spin default 500 min 0 max 500",
    "option name Pick Percent Min type spin default 0 min 0 max 100",
    "option name Pick Percent Max type spin default 10 min 0 max 100",
};

const char* const kInfoPattern =
    "info time \\d+( multipv \\d+)? depth \\d+ seldepth \\d+ score (cp|mate) -?\\d+ nodes \\d+( nps \\d+)? "
    "pv( [a-h][1-8][a-h][1-8][nbrq]?)+";

// Legal coordinate texts of a position reached by `moves` from `fen`.
std::vector<std::string> legalTexts(const char* fen, const std::vector<std::string>& moves = {}) {
    Board b;
    clear(b);
    readFen(b, fen);
    PositionKeys keys = computeKeys(b);
    for (const std::string& m : moves) {
        UndoRecord undo{b.epSquare, b.halfmoveClock, b.castling, kEmpty, nullptr, nullptr};
        makeMove(keys, b, parseCoordinateMove(b, m.c_str()), undo);
    }
    Move list[kMaxMoves];
    Move* end = generateLegal(b, list);
    std::vector<std::string> out;
    char text[8];
    for (Move* m = list; m != end; ++m) out.push_back(moveToText(*m, text));
    return out;
}

std::string wordAfter(const std::string& line, const std::string& key) {
    std::istringstream in(line);
    std::string w;
    while (in >> w)
        if (w == key && in >> w) return w;
    return "";
}

const char* const kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

class Uci : public test::ProgramTest {};

TEST_F(Uci, AnnouncesItselfAndItsOptions) {
    start();
    ASSERT_TRUE(engine.expect("Bellowin 0.5 by Ansel Varga", test::kWait));
    engine.send("uci");
    ASSERT_TRUE(engine.expect("uciok", test::kWait));
    EXPECT_EQ(engine.before(), kUciLines);
    EXPECT_EQ(uci({"isready"}), Lines{});
    engine.send("isready isready");
    EXPECT_TRUE(engine.expect("readyok", test::kWait));
    EXPECT_TRUE(engine.expect("readyok", test::kWait));
}

TEST_F(Uci, PositionsAndSearches) {
    startUci();
    Lines out = go({"position startpos moves e2e4", "go depth 1"});
    ASSERT_EQ(test::ProgramTest::countPrefix(out, "bestmove "), 1);
    const std::vector<std::string> black = legalTexts(kStart, {"e2e4"});
    EXPECT_NE(std::find(black.begin(), black.end(), wordAfter(out.back(), "bestmove")), black.end()) << out.back();
    EXPECT_EQ(test::ProgramTest::countPrefix(out, "info"), 0);  // no variation at depth 1

    out = go({"position startpos", "go depth 3"});
    ASSERT_FALSE(out.empty());
    EXPECT_TRUE(std::regex_match(out.back(), std::regex("bestmove [a-h][1-8][a-h][1-8] ponder [a-h][1-8][a-h][1-8]")))
        << out.back();
    int variations = 0;
    for (const std::string& l : out)
        if (l.find(" pv ") != std::string::npos) {
            ++variations;
            EXPECT_TRUE(std::regex_match(l, std::regex(kInfoPattern))) << l;
        }
    EXPECT_GE(variations, 2);

    const struct {
        const char* fen;
    } noMoves[] = {{"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"}, {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1"}};
    for (const auto& c : noMoves) {
        out = go({std::string("position fen ") + c.fen, "go depth 3"});
        EXPECT_EQ(out, Lines{"bestmove 0000"}) << c.fen;
    }

    out = go({"setoption name MultiPV value 3", "position startpos", "go depth 3", "setoption name MultiPV value 1"});
    for (const char* n : {" multipv 1 ", " multipv 2 ", " multipv 3 "})
        EXPECT_TRUE(std::any_of(out.begin(), out.end(), [&](const std::string& l) { return l.find(n) != std::string::npos; }))
            << n;

    out = go({"position startpos", "go searchmoves e2e4 d2d4 wtime 1000"});
    const std::string chosen = wordAfter(out.back(), "bestmove");
    EXPECT_TRUE(chosen == "e2e4" || chosen == "d2d4") << out.back();

    out = go({"position startpos", "go nodes 1000"});
    EXPECT_EQ(test::ProgramTest::countPrefix(out, "bestmove "), 1);
    for (const std::string& l : out) {
        const std::string nodes = wordAfter(l, "nodes");
        if (!nodes.empty()) {
            EXPECT_LT(std::stoull(nodes), 1100u) << l;
        }
    }

    // Castling texts.
    const std::string castles = "position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    out = go({castles, "go depth 2 searchmoves e1g1"});
    EXPECT_EQ(wordAfter(out.back(), "bestmove"), "e1g1");
    out = go({"setoption name UCI_Chess960 value true", castles, "go depth 2 searchmoves e1h1"});
    EXPECT_EQ(wordAfter(out.back(), "bestmove"), "e1h1");
    out = go({castles + " moves e1h1 e8a8", "go depth 1 searchmoves g1f2"});
    EXPECT_EQ(wordAfter(out.back(), "bestmove"), "g1f2");  // the king stands on g1
}

// A mated root move is no score of the board while other root moves are
// unsearched: in the pawn ending Kc3 is mated in 2, Ka3 only in 3; in the
// second board Black's Qb2 is mated in 2 and Black is not mated within 3;
// in the third Black is not mated within 3. The move played is the first of
// the best line shown last.
TEST_F(Uci, MatedRootMoveWaitsForTheRestOfTheList) {
    startUci();
    const struct {
        const char* position;
        const char* go;
    } cases[] = {{"position fen 8/7p/p6P/P7/4k3/1K2p3/3p4/1q6 w - - 2 55", "go depth 2"},
                 {"position fen 5Rrk/p5pp/8/1p4r1/8/4RQ2/PP4PP/2q1B1K1 b - - 4 33", "go depth 2"},
                 {"position fen 7k/6pp/8/8/8/8/6PP/R5QK b - - 0 1", "go depth 5"}};
    for (int lines : {1, 3})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.position) + ", " + c.go + ", MultiPV " + std::to_string(lines));
            const Lines out = go({"setoption name MultiPV value " + std::to_string(lines), c.position, c.go});
            for (const std::string& fault : enginetest::mateProofFaults(*enginetest::chess::fromUciPosition(c.position), out))
                ADD_FAILURE() << fault;
            std::string first;
            for (const std::string& l : out)
                if (l.find(" multipv ") == std::string::npos || l.find(" multipv 1 ") != std::string::npos)
                    if (const std::string pv = wordAfter(l, "pv"); !pv.empty()) first = pv;
            ASSERT_FALSE(out.empty());
            EXPECT_EQ(wordAfter(out.back(), "bestmove"), first);
        }
}

// Option names, and the values "true" and "false" of check options, are read in
// any case.
TEST_F(Uci, OptionNamesAndCheckValuesInAnyCase) {
    startUci();
    auto hasLine = [](const Lines& out, const char* part) {
        return std::any_of(out.begin(), out.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    };
    Lines out = go({"setoption name MultiPv value 3", "position startpos", "go depth 3"});
    EXPECT_TRUE(hasLine(out, " multipv 3 "));
    out = go({"setoption name multipv value 1", "position startpos", "go depth 3"});
    EXPECT_FALSE(hasLine(out, " multipv "));
    const std::string castles = "position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    out = go({"setoption name uci_chess960 value TRUE", castles, "go depth 2 searchmoves e1h1"});
    EXPECT_EQ(wordAfter(out.back(), "bestmove"), "e1h1");
    out = go({"setoption name UCI_Chess960 value False", castles, "go depth 2 searchmoves e1g1"});
    EXPECT_EQ(wordAfter(out.back(), "bestmove"), "e1g1");
}

// A position that cannot be played is named and answered with the empty move, never with
// a move of the position before it.
TEST_F(Uci, RefusedPositionsAnswerTheEmptyMove) {
    // Knights out and back, longer than an input line holds; the two-blank head makes the
    // cut fall between two moves, the one-blank head inside one.
    auto longList = [](const std::string& head) {
        std::string line = head;
        while (line.size() < 4983) line += " g1f3 g8f6 f3g1 f6g8";
        return line;
    };
    const std::string tooLong = "info string Position command longer than 4095 characters, position refused";
    const struct {
        std::string position;
        std::string refusal;
    } cases[] = {
        {longList("position startpos moves"), tooLong},
        {longList("position startpos moves  "), tooLong},
        {"position fen 8/8/8/8/8/8/8/4K3 w - - 0 1",
         "info string Illegal start position (error -11: not one king of each colour)"},
        {"position fen 4k3/8/8/8/8/8/8/8 w - - 0 1",
         "info string Illegal start position (error -11: not one king of each colour)"},
        {"position fen 4k3/8/8/8/8/8/8/4KK2 w - - 0 1",
         "info string Illegal start position (error -11: not one king of each colour)"},
        {"position fen 4k3/8/8/8/8/8/8/4R1K1 w - - 0 1",
         "info string Illegal start position (error -51: the side not to move is in check)"},
        {"position fen 4k2P/8/8/8/8/8/8/4K3 w - - 0 1",
         "info string Illegal start position (error -13: a pawn on the first or last rank)"},
        {"position fen 4k3/8/8/8/8/8/8/4K3 x - - 0 1 moves e1e2",
         "info string Illegal start position (error -21: a bad side to move)"},
        {"position fen 4k3/8/8/8/8/8/4K3 w - - 0 1", "info string Illegal start position (error -5: fewer than eight ranks)"},
        {"position fen 4k3/8/8/8/8/8/8/4K2 w - - 0 1",
         "info string Illegal start position (error -4: a rank of other than eight squares)"},
        {"position startpos moves e2e4 zz e7e5", "info string Illegal move zz in the move list, position refused"},
        {"position startpos moves e2e4 e2e4", "info string Illegal move e2e4 in the move list, position refused"},
    };
    startUci();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        ASSERT_EQ(countPrefix(go({"position startpos", "go depth 2"}), "bestmove "), 1);
        EXPECT_EQ(go({c.position, "go depth 4"}), (Lines{c.refusal, "bestmove 0000"}));
        // It holds until a valid position arrives; "position" without one plays nothing on it.
        EXPECT_EQ(go({"position moves e2e4", "go wtime 1000 btime 1000"}), Lines{"bestmove 0000"});
    }
    const Lines out = go({"position startpos moves e2e4", "go depth 2"});
    const std::vector<std::string> black = legalTexts(kStart, {"e2e4"});
    EXPECT_NE(std::find(black.begin(), black.end(), wordAfter(out.back(), "bestmove")), black.end()) << out.back();
}

TEST_F(Uci, RefusedPositionHoldsAnInfiniteSearchUntilStopNoBestmoveWithinAShortWindow) {
    startUci();
    engine.send("position fen 8/8/8/8/8/8/8/4K3 w - - 0 1");
    engine.send("go infinite");
    pause(300);
    EXPECT_EQ(uci({}), Lines{"info string Illegal start position (error -11: not one king of each colour)"});
    engine.send("stop");
    EXPECT_TRUE(engine.expect("bestmove 0000", test::kWait));
}

// Castling rights without their rook and bogus en-passant squares are dropped: the FEN is played.
TEST_F(Uci, FieldsThatCannotStandAreDroppedAndThePositionPlayed) {
    const struct {
        const char* fen;
        std::vector<std::string> moves;
        const char* asPlayed;  // the position the search must answer
        const char* probe;     // "go" words, with the move it must give ("" for any legal move)
        const char* answer;
    } cases[] = {
        {"4k2r/8/8/8/8/8/8/4K3 b KQkq - 0 1", {}, "4k2r/8/8/8/8/8/8/4K3 b k - 0 1", "go depth 1 searchmoves e8g8",
         "e8g8"},
        {"4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1", {"d5d6"}, "4k3/8/3P4/4n3/8/8/8/4K3 b - - 0 1",
         "go depth 1 searchmoves e5d3", "e5d3"},
        {"4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1", {"d5d6", "e5d3"}, "4k3/8/3P4/8/8/3n4/8/4K3 w - - 0 1", "", ""},
        {"8/8/8/3Pk3/8/8/8/4K3 w - e6 0 1", {}, "8/8/8/3Pk3/8/8/8/4K3 w - - 0 1", "", ""},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1", {}, kStart, "", ""},
    };
    startUci();
    for (const auto& c : cases) {
        std::string position = std::string("position fen ") + c.fen;
        if (!c.moves.empty()) position += " moves";
        for (const std::string& m : c.moves) position += " " + m;
        SCOPED_TRACE(position);
        const Lines out = go({position, "go depth 4"});
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(countPrefix(out, "info string"), 0);
        const std::vector<std::string> legal = legalTexts(c.asPlayed);
        EXPECT_NE(std::find(legal.begin(), legal.end(), wordAfter(out.back(), "bestmove")), legal.end()) << out.back();
        if (*c.probe) {
            EXPECT_EQ(wordAfter(go({c.probe}).back(), "bestmove"), c.answer);
        }
    }
    std::vector<std::string> evasions = legalTexts("4k3/8/3P4/8/8/3n4/8/4K3 w - - 0 1");
    std::sort(evasions.begin(), evasions.end());
    EXPECT_EQ(evasions, (std::vector<std::string>{"e1d1", "e1d2", "e1e2", "e1f1"}));
    // Without the pawn that made a double step, a diagonal step onto the empty square takes nothing
    // and is no move: the list is refused, and the knight never leaves the board.
    for (const char* moves : {" moves d5e6", " moves d5e6 e5d3"})
        EXPECT_EQ(go({std::string("position fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1") + moves, "go depth 4"}),
                  (Lines{"info string Illegal move d5e6 in the move list, position refused", "bestmove 0000"}));
}

// With UCI_Chess960 on, K/k and Q/q name the outermost rook of each wing and file letters
// their file; off, KQkq stands for the rooks on h and a.
TEST_F(Uci, Chess960CastlingFields) {
    const std::string game = "position fen bnqrkrnb/pppppppp/8/8/8/8/PPPPPPPP/BNQRKRNB w ";
    const std::string moves =
        " - 0 1 moves b2b4 b7b6 c1a3 b8c6 d2d3 g8f6 b4b5 c6a5 b1d2 c7c6 c2c4 c6b5 c4b5 d7d6 g1f3 c8d7 d1b1 d8c8 e1f1";
    const std::string twoRooks = "position fen 1rr1k3/3p4/8/8/8/8/3P4/1RR1K3 w ";
    const std::string refused = "info string Illegal move e1f1 in the move list, position refused";
    const struct {
        std::string position;
        const char* probe;  // "go" words and the move they must give, or none
        const char* answer;
    } cases[] = {
        {game + "KQkq" + moves, "go depth 1 searchmoves e8f8", "e8f8"},
        {game + "FDfd" + moves, "go depth 1 searchmoves e8f8", "e8f8"},
        // Two rooks on the long wing: Q is the outer one, which castles once the inner one has
        // left; the letter C names the inner one.
        {twoRooks + "Qq - 0 1 moves c1c4 c8c5", "go depth 1 searchmoves e1b1", "e1b1"},
        {"position fen 1rr1k3/2pp4/8/8/8/8/2PP4/1RR1K3 w Cc - 0 1 moves e1c1", "go depth 1 searchmoves e8c8", "e8c8"},
    };
    startUci();
    send({"setoption name UCI_Chess960 value true"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        const Lines out = go({c.position, "go depth 4"});
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(countPrefix(out, "info string"), 0);
        std::string why;
        const auto rules = enginetest::chess::fromUciPosition(c.position, &why, true);
        ASSERT_TRUE(rules) << why;
        const std::vector<std::string> legal = enginetest::chess::legalMoves(*rules);
        EXPECT_NE(std::find(legal.begin(), legal.end(), wordAfter(out.back(), "bestmove")), legal.end()) << out.back();
        if (c.probe) {
            EXPECT_EQ(wordAfter(go({c.probe}).back(), "bestmove"), c.answer);
        }
    }
    EXPECT_EQ(go({twoRooks + "Qq - 0 1 moves e1c1", "go depth 4"}),
              (Lines{"info string Illegal move e1c1 in the move list, position refused", "bestmove 0000"}));

    // Off, KQkq names no rook of this board; file letters still do, and castling from these
    // squares is written as the king taking its rook.
    send({"setoption name UCI_Chess960 value false"});
    EXPECT_EQ(go({game + "KQkq" + moves, "go depth 4"}), (Lines{refused, "bestmove 0000"}));
    EXPECT_EQ(wordAfter(go({game + "FDfd" + moves, "go depth 1 searchmoves e8f8"}).back(), "bestmove"), "e8f8");
}

// A clock at or below zero is out of time: the search answers at once, without "stop".
TEST_F(Uci, ZeroAndNegativeClocksAnswerWithoutStop) {
    startUci();
    const std::vector<std::string> white = legalTexts(kStart);
    for (const char* g : {"go wtime 0 btime 0 winc 1000 binc 1000", "go wtime -5 btime -5", "go wtime 0"}) {
        SCOPED_TRACE(g);
        const Lines out = go({"position startpos", g});
        ASSERT_FALSE(out.empty());
        EXPECT_NE(std::find(white.begin(), white.end(), wordAfter(out.back(), "bestmove")), white.end()) << out.back();
    }
}

TEST_F(Uci, DuringASearch) {
    const std::string mateInOne = "position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1";
    const struct {
        const char* name;
        Lines setUp;
        Lines during;
        bool needsStop;
    } cases[] = {
        {"infinite", {"position startpos", "go infinite"}, {}, true},
        {"mate in one", {mateInOne, "go infinite"}, {}, true},
        {"isready", {"position startpos", "go infinite"}, {"isready"}, true},
        {"ponderhit", {"position startpos", "go ponder wtime 1500 btime 1500"}, {"ponderhit"}, false},
        {"movetime", {"position startpos", "go movetime 300"}, {}, false},
        {"setoption", {"position startpos", "go infinite"}, {"setoption name MultiPV value 3"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startUci();
        send(c.setUp);
        pause(150);
        send(c.during);
        if (std::find(c.during.begin(), c.during.end(), "isready") != c.during.end()) {
            ASSERT_TRUE(engine.expect("readyok", test::kWait));
            EXPECT_EQ(test::ProgramTest::countPrefix(engine.before(), "bestmove"), 0);
        }
        if (c.needsStop) {
            pause(300);
            EXPECT_EQ(test::ProgramTest::countPrefix(uci({}), "bestmove"), 0);  // still searching
            engine.send("stop");
        }
        ASSERT_TRUE(engine.expectPrefix("bestmove ", test::kWait));
        const Lines after = uci({});
        EXPECT_EQ(test::ProgramTest::countPrefix(after, "bestmove"), 0);
        if (std::string(c.name) == "setoption") {
            const Lines next = go({"go depth 2"});
            EXPECT_GE(test::ProgramTest::countPrefix(next, "info time"), 3);
            EXPECT_TRUE(std::any_of(next.begin(), next.end(),
                                    [](const std::string& l) { return l.find(" multipv 3 ") != std::string::npos; }));
        }
        engine.kill();
    }
}

TEST_F(Uci, LinesReadDuringASearchRunAfterIt) {
    startUci();
    send({"position startpos", "go infinite"});
    pause(150);
    send({"position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "ucinewgame", "go depth 2"});
    pause(150);
    engine.send("stop");
    ASSERT_TRUE(engine.expectPrefix("bestmove ", test::kWait));
    const auto second = engine.expectPrefix("bestmove ", test::kWait);
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, "bestmove d1d8");
}

TEST_F(Uci, QuitAndEndOfInputDuringASearch) {
    for (bool quit : {true, false}) {
        SCOPED_TRACE(quit ? "quit" : "end of input");
        startUci();
        send({"position startpos", "go infinite"});
        pause(200);
        if (quit) engine.send("quit");
        const enginetest::ExitResult r = engine.readUntilExit(test::kWait);
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(test::ProgramTest::countPrefix(r.lines, "bestmove"), 1);
    }
}

TEST_F(Uci, MalformedInput) {
    const Lines junk = {
        std::string(10000, 'x'),
        "",
        "isready\r",
        std::string("\x01\x02\xff\xfe\x7f"),
        "position fen garbage here",
        "position fen rnbqkbnr/pppppppp w",
        "position",
        "position startpos moves",
        "go wtime -5",
        "go depth",
        "setoption name",
        "setoption name Hash value",
        "setoption name Hash value abc",
        "setoption",
        "u",
        "u",
        "stop",
        "ponderhit",
    };
    startUci();
    send(junk);
    // "go wtime -5" is out of time and answers at once; "go depth" (depth 0: no limit) searches.
    pause(300);
    engine.send("stop");
    engine.send("stop");
    engine.send("isready");
    // The junk's own "isready" answers too.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(engine.expect("readyok", test::kWait)) << i;
    const Lines out = go({"position startpos", "go depth 2"});
    EXPECT_EQ(test::ProgramTest::countPrefix(out, "bestmove"), 1);
}

}  // namespace
}  // namespace bellowin

namespace bellowin {
namespace {

class StrengthProgram : public test::ProgramTest {
protected:
    std::string log() const { return enginetest::ScratchDir::read(folder.file("problem_log.txt")); }
};

TEST_F(StrengthProgram, LogsItsDecisionsInOrder) {
    startUci();
    const Lines out = go({"setoption name UCI_LimitStrength value true", "position startpos", "go depth 3"});
    EXPECT_EQ(test::ProgramTest::countPrefix(out, "bestmove"), 1);
    EXPECT_EQ(test::ProgramTest::countPrefix(uci({}), "bestmove"), 0);  // and the log is complete
    for (const std::string& l : out)
        if (l.rfind("info", 0) == 0 && l.find(" pv ") != std::string::npos) {
            EXPECT_NE(l.find(" score cp 0 "), std::string::npos) << l;  // small scores are hidden
        }
    const std::string text = log();
    std::size_t at = 0;
    for (const char* piece : {"Random seed: 0x", "Blunder distance = 0\n", "Pick move range = 0 -> 10\n",
                              "Limit NPS = 100000\n", "fun_search -> start\n",
                              "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n", " 8 | r n b q k b n r |",
                              "e2e4 = ", "-> move ", "e2e4 = ", "-> move ", "e2e4 = ", "-> move ",
                              "fun_search -> leave ("}) {
        const std::size_t found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece << "\n" << text;
        at = found + 1;
    }
    EXPECT_TRUE(std::regex_search(text, std::regex("Random seed: 0x\\d+\n")));
    EXPECT_EQ(text.find("blunder"), std::string::npos);
    EXPECT_EQ(text.find("e2e4 = ", text.rfind("-> move ")), std::string::npos);  // three iterations only
}

// Queens on every capture line: at the slowest node rate the first iteration alone runs for minutes.
TEST_F(StrengthProgram, StopAndQuitEndTheFirstIterationAtTheSlowestRate) {
    const char* const fen = "1k6/1q1q1q1q/Q1Q1Q1Q1/1q1q1q1q/Q1Q1Q1Q1/8/8/1K6 w - - 0 1";
    const std::vector<std::string> white = legalTexts(fen);
    for (const char* end : {"stop", "quit"}) {
        SCOPED_TRACE(end);
        startUci();
        send({"setoption name UCI_LimitStrength value true", "setoption name Limit KNPS value 10",
              std::string("position fen ") + fen, "go depth 2 movetime 99999999999"});
        EXPECT_EQ(countPrefix(uci({}), "bestmove"), 0);  // answered while it searches
        engine.send(end);
        const auto best = engine.expectPrefix("bestmove ", test::kWait);
        ASSERT_TRUE(best);
        std::istringstream words(*best);
        std::string word, move, ponder;
        words >> word >> move >> word >> ponder;
        EXPECT_NE(std::find(white.begin(), white.end(), move), white.end()) << *best;
        if (!ponder.empty()) {
            const std::vector<std::string> black = legalTexts(fen, {move});
            EXPECT_NE(std::find(black.begin(), black.end(), ponder), black.end()) << *best;
        }
        if (std::string(end) == "stop") {
            EXPECT_EQ(countPrefix(uci({}), "bestmove"), 0);
        } else {
            const enginetest::ExitResult r = engine.readUntilExit(test::kWait);
            EXPECT_TRUE(r.exited);
            EXPECT_EQ(r.code, 0);
        }
        engine.kill();
    }
}

TEST_F(StrengthProgram, BlunderSettingMateAndNoMoves) {
    startUci();
    send({"setoption name UCI_LimitStrength value true", "setoption name Blunder value Hard",
          "setoption name Pick Percent Max value 0"});
    // Mate in two: shown in full, the variation cut to two moves.
    Lines out = go({"position fen r5k1/5ppp/8/8/8/2R5/5PPP/2R3K1 w - - 0 1", "go depth 4"});
    EXPECT_EQ(out.back(), "bestmove c3c8 ponder a8c8");
    bool mate = false;
    for (const std::string& l : out)
        if (l.find(" score mate 2 ") != std::string::npos) {
            mate = true;
            EXPECT_TRUE(std::regex_search(l, std::regex(" pv [a-h1-8]{4} [a-h1-8]{4}$"))) << l;
        }
    EXPECT_TRUE(mate);
    uci({});
    EXPECT_NE(log().find("Blunder distance = 8\n"), std::string::npos);
    out = go({"position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "go infinite"});
    EXPECT_EQ(out.back(), "bestmove 0000");
}

}  // namespace
}  // namespace bellowin

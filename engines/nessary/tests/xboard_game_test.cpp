// The real program over XBoard: take-backs with "remove", and games as long as
// the game record and longer, refereed by the shared rules module.
#include "board/board.h"

#include <gtest/gtest.h>
#include <testing/chess_rules.h>
#include <testing/engine_process.h>
#include <testing/scratch_dir.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

namespace nessary::test {
namespace {

namespace chess = enginetest::chess;
using enginetest::Milliseconds;

const std::string kMove = "[a-h][1-8][a-h][1-8][qrbnQRBN]?";
const std::string kThinking = " *[0-9]+ +-?[0-9]+ +[0-9]+ +[0-9]+ .*";

std::string lowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

chess::Position positionAfter(const std::vector<std::string>& moves) {
    chess::Position p = chess::startPosition();
    for (const std::string& m : moves) EXPECT_TRUE(chess::makeMove(p, m)) << m;
    return p;
}

// The first move of a thinking line's variation, or "" for no thinking line.
std::string firstPvMove(const std::string& line) {
    std::istringstream in(line);
    std::string word;
    for (int i = 0; i < 4; ++i)
        if (!(in >> word) || word.find_first_not_of("-0123456789") != std::string::npos) return "";
    while (in >> word) {
        if (word.starts_with("[")) {
            while (!word.ends_with("]") && in >> word) {
            }
            continue;
        }
        return lowerCase(word);
    }
    return "";
}

class XBoardGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine.start(enginetest::programPath("nessary"), {}, folder.path().string()));
        ASSERT_TRUE(engine.expect("feature done=1"));
        send({"xboard", "protover 2"});
    }
    void send(const std::vector<std::string>& lines) {
        for (const auto& l : lines) ASSERT_TRUE(engine.send(l)) << l;
    }
    void expect(const std::string& line) {
        ASSERT_TRUE(engine.expect(line)) << "expected: " << line << "; read: " << ::testing::PrintToString(engine.before());
    }
    // The move of the next "move" line, in the rules module's notation.
    std::string nextMove() {
        const auto line = engine.expectMatch("move " + kMove);
        EXPECT_TRUE(line) << "no move";
        return line ? lowerCase(line->substr(5)) : std::string();
    }
    // The lines up to a marker the loop answers at once.
    std::vector<std::string> settle() {
        send({"ping-marker"});
        EXPECT_TRUE(engine.expect("Error (unknown command): ping-marker"));
        return engine.before();
    }
    static int count(const std::vector<std::string>& lines, const std::string& prefix) {
        return static_cast<int>(
            std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); }));
    }
    enginetest::ScratchDir folder;
    enginetest::EngineProcess engine;
};

// "remove" takes back the engine's move and the interface's; the engine goes on
// playing its side, so the interface's next move is answered in the game without them.
TEST_F(XBoardGameTest, RemoveTakesBackTwoPliesAndTheEnginePlaysOn) {
    for (const char* ponder : {"easy", "hard"}) {
        SCOPED_TRACE(ponder);
        send({"new", ponder, "level 0 1 0", "time 300", "otim 300", "go"});
        chess::Position game = chess::startPosition();
        const std::string first = nextMove();
        ASSERT_TRUE(chess::makeMove(game, first)) << first;
        send({"time 300", "e7e5"});
        const std::string second = nextMove();
        ASSERT_TRUE(chess::isLegal(positionAfter({first, "e7e5"}), second)) << second;
        // Pondering ("hard") runs on e7e5's reply's predicted answer when "remove" comes.
        send({"remove"});
        // e7e6 is legal only without e7e5.
        send({"time 300", "e7e6"});
        const std::string third = nextMove();
        for (const std::string& l : engine.before())
            EXPECT_FALSE(l.starts_with("Error") || l.starts_with("Illegal")) << l;
        ASSERT_TRUE(chess::makeMove(game, "e7e6"));
        EXPECT_TRUE(chess::isLegal(game, third)) << third;
        send({"force"});
    }

    // During the engine's own search: no move of it; two plies back, the engine is
    // on move again and "?" brings a move of the start position.
    send({"new", "easy", "force", "e2e4", "e7e5", "level 0 60 0", "time 100000", "otim 100000", "go"});
    ASSERT_TRUE(engine.expectMatch(" *[0-9]+ +-?[0-9]+ +[0-9]+ +[0-9]+ .*"));
    send({"remove"});
    EXPECT_FALSE(engine.expectMatch("move .*", Milliseconds(1000))) << "a move of the stopped search";
    send({"?"});
    EXPECT_TRUE(chess::isLegal(chess::startPosition(), nextMove()));

    // Fewer than two plies: what "undo" does there.
    send({"new", "force", "e2e4", "remove"});
    expect("Error undo: no moves");
    send({"list"});
    expect("  h2h3  h2h4  g2g3  g2g4  f2f3  f2f4  e2e3  e2e4  d2d3  d2d4");
    send({"quit"});
    EXPECT_EQ(engine.readUntilExit().code, 0);
}

// The record holds 1088 plies. A move it has no room for is refused, and an
// engine's move it has no room for is not played: an error line answers it.
TEST_F(XBoardGameTest, GamesAtTheEdgeOfTheGameRecord) {
    const std::vector<std::string> game = chess::longGame(kGameRecordSize + 1);
    ASSERT_EQ(game.size(), static_cast<size_t>(kGameRecordSize + 1));
    const auto sendGame = [&](int plies) {
        send({"new", "easy", "level 0 1 0", "time 300", "otim 300", "force"});
        for (int i = 0; i < plies; ++i) send({game[i]});
    };
    const auto refusesGo = [&](const char* what) {
        send({"go"});
        expect("Error (game record full): go");
        const auto lines = settle();
        EXPECT_EQ(count(lines, "move "), 0) << what;
        EXPECT_EQ(count(lines, "Eval = "), 0) << what;
    };

    // One ply short: the engine's move fills the record; the interface's next move
    // is refused, and so is every "go".
    sendGame(kGameRecordSize - 1);
    EXPECT_EQ(settle(), std::vector<std::string>{});
    send({"go"});
    chess::Position last = positionAfter(std::vector<std::string>(game.begin(), game.end() - 2));
    const std::string played = nextMove();
    ASSERT_TRUE(chess::makeMove(last, played)) << played;
    const std::string reply = chess::legalMoves(last).front();
    send({reply});
    expect("Illegal move (game record full): " + reply);
    refusesGo("after the engine filled the record");

    // A full record.
    sendGame(kGameRecordSize);
    EXPECT_EQ(settle(), std::vector<std::string>{});
    refusesGo("at a full record");
    refusesGo("a second time");

    // One ply more than the record holds.
    sendGame(kGameRecordSize + 1);
    expect("Illegal move (game record full): " + game.back());
    refusesGo("after the refused move");

    // The interface's move that fills the record, the engine to answer it.
    sendGame(kGameRecordSize - 1);
    send({"black", game[kGameRecordSize - 1]});
    expect("Error (game record full): " + game[kGameRecordSize - 1]);
    EXPECT_EQ(count(settle(), "move "), 0);

    // Pondering needs room for the predicted move and its answer.
    sendGame(kGameRecordSize - 2);
    send({"hard", "go"});
    last = positionAfter(std::vector<std::string>(game.begin(), game.end() - 3));
    const std::string mine = nextMove();
    ASSERT_TRUE(chess::makeMove(last, mine)) << mine;
    EXPECT_EQ(count(settle(), "Pondering"), 0);
    const std::string theirs = chess::legalMoves(last).front();
    send({theirs});
    expect("Error (game record full): " + theirs);
    EXPECT_EQ(count(settle(), "move "), 0);

    // A new game is played.
    send({"new", "easy", "level 0 1 0", "time 300", "go"});
    EXPECT_TRUE(chess::isLegal(chess::startPosition(), nextMove()));
    send({"quit"});
    EXPECT_EQ(engine.readUntilExit().code, 0);
}

// After "result" the interface may still ask for a move ("force", the clocks,
// "go"): the engine plays the side to move, and the game goes on from there.
TEST_F(XBoardGameTest, GoAfterResultPlaysOnInTheGame) {
    send({"new", "easy", "level 0 1 0", "time 300", "otim 300", "e2e4"});
    const std::string reply = nextMove();
    chess::Position game = positionAfter({"e2e4"});
    ASSERT_TRUE(chess::makeMove(game, reply)) << reply;
    send({"result 1-0 {White resigns}", "force", "time 300", "otim 300", "go"});
    const std::string played = nextMove();
    ASSERT_TRUE(chess::makeMove(game, played)) << played;
    // The interface's next move is taken and answered.
    const std::string theirs = chess::legalMoves(game).front();
    ASSERT_TRUE(chess::makeMove(game, theirs));
    send({"time 300", theirs});
    const std::string answer = nextMove();
    for (const std::string& l : engine.before()) EXPECT_FALSE(l.starts_with("Error")) << l;
    EXPECT_TRUE(chess::isLegal(game, answer)) << answer;
    send({"quit"});
    EXPECT_EQ(engine.readUntilExit().code, 0);
}

// "go" on a board without a legal move claims the board's result, as the
// engine's own game-ending move would; no move follows, nor a search per command.
TEST_F(XBoardGameTest, GoOnABoardWithoutLegalMovesClaimsItsResult) {
    struct Case {
        const char* name;
        std::vector<std::string> board;  // edit-mode words, Black to move after a2a3
        const char* claim;
    };
    const std::vector<Case> cases = {
        {"stalemate", {"a2a3", "edit", "#", "Kb6", "Qc7", "c", "Ka8", "."}, "1/2-1/2 {Stalemate}"},
        {"Black mated", {"a2a3", "edit", "#", "Kb6", "Qc8", "c", "Ka8", "."}, "1-0 {White mates}"},
        {"White mated", {"edit", "#", "Ka1", "c", "Kb3", "Qb2", "."}, "0-1 {Black mates}"},
    };
    for (const char* ponder : {"easy", "hard"})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(ponder) + ", " + c.name);
            send({"new", ponder, "force", "level 0 1 0", "time 300", "otim 300"});
            send(c.board);
            send({"go"});
            expect(c.claim);
            send({"time 300", "otim 300"});
            const auto lines = settle();
            EXPECT_EQ(count(lines, "move "), 0);
            EXPECT_EQ(count(lines, "Eval = "), 0);
            EXPECT_EQ(count(lines, "Pondering"), 0);
        }
    send({"quit"});
    EXPECT_EQ(engine.readUntilExit().code, 0);
}

// A board set by "edit", or "go", read while the engine thinks on its move ends
// that search: no move of it. The board set last is searched anew and gets one
// move, of its side to move; none follows for the other side.
TEST_F(XBoardGameTest, EditOrGoDuringASearchLeavesOneMoveOfTheBoardSetLast) {
    const std::string first = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8";
    const std::vector<std::string> editFirst = {
        "edit", "#",   "Ra1", "Qd1", "Ke1", "Bf1", "Rh1", "Pa2", "Pb2", "Pf2", "Pg2", "Ph2", "Nc3", "Pe3", "Nf3", "Pc4",
        "Pd4",  "c",   "Ra8", "Bc8", "Qd8", "Rf8", "Kg8", "Pa7", "Pb7", "Be7", "Pf7", "Pg7", "Ph7", "Nc6", "Pe6", "Nf6",
        "Pd5",  "."};
    const std::string second = "6k1/5p2/4PKp1/3R4/8/8/8/r7 w - - 0 45";
    struct Case {
        const char* name;
        std::vector<std::string> interrupt;
        std::string boardSetLast;
    };
    const std::vector<Case> cases = {
        {"go", {"go"}, first},
        {"a board by edit, then go", {"edit", "#", "Kf6", "Pe6", "Rd5", "c", "Kg8", "Pf7", "Pg6", "Ra1", ".", "go"},
         second}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ten seconds a move: the first search runs on when the interruption comes.
        send({"new", "easy", "force", "post"});
        send(editFirst);
        send({"level 0 60 0", "time 30200", "otim 30200", "go"});
        ASSERT_TRUE(engine.expectMatch(kThinking)) << "no thinking line";
        send(c.interrupt);
        // The second search has begun when its evaluation line comes: "?" ends it.
        ASSERT_TRUE(engine.expectMatch("Eval = .*")) << "no second search";
        send({"?"});
        const std::string move = nextMove();
        EXPECT_TRUE(chess::isLegal(*chess::readFen(c.boardSetLast), move)) << move;
        const auto lines = settle();
        EXPECT_EQ(count(lines, "move "), 0) << ::testing::PrintToString(lines);
        EXPECT_EQ(count(lines, "Eval = "), 0) << ::testing::PrintToString(lines);
    }
    send({"quit"});
    EXPECT_EQ(engine.readUntilExit().code, 0);
}

// Analysis that follows the interface's board: "exit", "force", a board by
// "edit" and "analyze" written at once. Once the engine has read the switch (its
// board display answers "edit"), every thinking line is of the new board.
TEST_F(XBoardGameTest, AnalysisShowsNoLineOfTheBoardItLeft) {
    struct Board {
        const char* fen;
        std::vector<std::string> edit;
    };
    // White to move on both; no White move of one is legal on the other.
    const std::vector<Board> boards = {
        {"r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8",
         {"edit", "#",   "Ra1", "Qd1", "Ke1", "Bf1", "Rh1", "Pa2", "Pb2", "Pf2", "Pg2", "Ph2", "Nc3", "Pe3", "Nf3",
          "Pc4",  "Pd4", "c",   "Ra8", "Bc8", "Qd8", "Rf8", "Kg8", "Pa7", "Pb7", "Be7", "Pf7", "Pg7", "Ph7", "Nc6",
          "Pe6",  "Nf6", "Pd5", "."}},
        {"6k1/5p2/4PKp1/3R4/8/8/8/r7 w - - 0 45",
         {"edit", "#", "Kf6", "Pe6", "Rd5", "c", "Kg8", "Pf7", "Pg6", "Ra1", "."}},
    };
    send({"new", "force", "post"});
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE("switch " + std::to_string(i));
        const Board& b = boards[i % 2];
        const chess::Position board = *chess::readFen(b.fen);
        std::string written = i == 0 ? "" : "exit\nforce\n";
        for (const std::string& w : b.edit) written += w + "\n";
        ASSERT_TRUE(engine.sendRaw(written + "analyze\n"));
        ASSERT_TRUE(engine.expect("Start analyzing"));
        std::vector<std::string> lines = engine.before();
        // The display, then this board's analysis: its first thinking line comes.
        const auto shown = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("\t\t"); });
        ASSERT_NE(shown, lines.end()) << "no board display";
        lines.erase(lines.begin(), shown);
        const auto thinking = engine.expectMatch(kThinking);
        ASSERT_TRUE(thinking) << "no thinking line";
        lines = engine.before();
        lines.push_back(*thinking);
        // Let it think a little longer before the next switch.
        while (const auto more = engine.readLine(Milliseconds(100))) lines.push_back(*more);
        for (const std::string& l : lines) {
            const std::string move = firstPvMove(l);
            if (!move.empty()) {
                EXPECT_TRUE(chess::isLegal(board, move)) << l;
            }
        }
    }
    send({"exit"});
    settle();
    send({"quit"});
    EXPECT_EQ(engine.readUntilExit().code, 0);
}

} // namespace
} // namespace nessary::test

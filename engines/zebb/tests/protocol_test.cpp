// The program over XBoard, the console and UCI.
#include <filesystem>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include "engine_fixture.h"
#include "program.h"
#include "testing/chess_rules.h"
#include "testing/uci_score_checks.h"

namespace zebb::test {
namespace {

class ProtocolTest : public Engine {
protected:
    // The word after "move " (and a move number prefix) or "bestmove ".
    static std::string MoveOf(const std::string& line) {
        std::string rest = line.substr(line.find(' ') + 1);
        const std::size_t space = rest.rfind(' ');
        if (line.rfind("bestmove", 0) == 0) return rest.substr(0, rest.find(' '));
        return space == std::string::npos ? rest : rest.substr(space + 1);
    }
    // The reply is legal after the moves from the initial position.
    bool LegalAfter(const std::vector<std::string>& moves, const std::string& reply, const char* fen = InitialFen) {
        if (!Load(fen)) return false;
        for (const std::string& m : moves)
            if (!PlayGameMove(FindLegalMove(m))) return false;
        return FindLegalMove(reply).from != 0;
    }
};

TEST_F(ProtocolTest, StartUpAndFeatures) {
    Program p;
    ASSERT_TRUE(p.started);
    EXPECT_TRUE(p.process.expect("Zebb 8.02 (July 2006)"));
    EXPECT_TRUE(p.process.expect("hash size = 0 MB"));
    EXPECT_TRUE(p.process.expect("feature debug=1"));
    EXPECT_TRUE(p.process.expect("# tellusererror zebb802.bok not found"));
    p.send({"xboard", "protover 2"});
    const Lines features = p.until("feature done=1");
    const Lines expected = {"feature done=0", "feature ping=1", "feature setboard=1", "feature playother=0",
                            "feature san=0", "feature usermove=0", "feature time=1", "feature draw=1",
                            "feature reuse=1", "feature analyze=1", "feature myname=\"Zebb 8.02 hashsize=0\"",
                            "feature variants=\"normal\"", "feature colors=1", "feature ics=0", "feature name=0",
                            "feature pause=0", "feature done=1"};
    EXPECT_EQ(features, expected);
    // A second protover sends the whole list again.
    p.send({"protover 2"});
    EXPECT_EQ(p.until("feature done=1"), expected);
    EXPECT_EQ(p.quit(), 0);
}

// The blank lines that scroll a console at exit are not written to an
// interface's pipe: nothing follows the last line of the session.
TEST_F(ProtocolTest, NoBlankLinesAtExitOverAPipe) {
    const struct {
        const char* session;
        Lines start;
        bool closeInput;  // end of input in place of "quit"
    } cases[] = {
        {"xboard", {"xboard", "protover 2", "ping 1"}, false},
        {"xboard", {"xboard", "protover 2", "ping 1"}, true},
        {"uci", {"uci", "isready"}, false},
        {"uci", {"uci", "isready"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.session) + (c.closeInput ? ", end of input" : ", quit"));
        Program p;
        ASSERT_TRUE(p.started);
        p.send(c.start);
        ASSERT_TRUE(p.process.expectMatch("pong 1|readyok"));
        if (c.closeInput) p.process.closeInput();
        else p.send({"quit"});
        const enginetest::ExitResult end = p.process.readUntilExit(Wait);
        EXPECT_EQ(end.code, 0);
        EXPECT_EQ(end.lines, Lines{});
    }
}

TEST_F(ProtocolTest, XboardCommands) {
    Program p;
    p.xboard();
    EXPECT_EQ(p.ping(3).back(), "pong 3");
    p.send({"foo bar"});
    EXPECT_EQ(p.until("Error").back(), "Error (unknown command): foo bar");
    p.send({"e9e4"});
    EXPECT_EQ(p.until("Error").back(), "Error (unknown command): e9e4");
    p.send({"new", "sd 3", "e2e4"});
    const std::string reply = MoveOf(p.until("move ").back());
    EXPECT_TRUE(LegalAfter({"e2e4"}, reply)) << reply;
    p.send({"a2a5"});
    EXPECT_EQ(p.until("Illegal move").back(), "Illegal move");
    // Fool's mate in force mode, then moves are refused.
    p.send({"new", "force", "f2f3", "e7e5", "g2g4", "d8h4"});
    EXPECT_EQ(p.until("0-1").back(), "0-1 {Black mates}");
    p.send({"a2a3"});
    EXPECT_EQ(p.until("Illegal move").back(), "Illegal move");
    p.send({"setboard 8/8/8/8 w - -"});
    EXPECT_EQ(p.until("tellusererror").back(), "tellusererror illegal position");
    // "black" with White to move: the engine plays White, Black is to move.
    p.send({"new", "force", "black", "e2e4"});
    EXPECT_EQ(p.until("Illegal move").back(), "Illegal move");
    p.send({"e7e5"});
    EXPECT_FALSE(contains(p.ping(4), "Illegal move"));
    // "usermove" is read although the features say usermove=0; "remove" with one ply takes back one.
    p.send({"new", "force", "usermove e2e4", "remove", "savepos start.txt"});
    EXPECT_FALSE(contains(p.ping(8), "Illegal move"));
    EXPECT_EQ(p.file("start.txt"), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n");
    p.send({"new", "force", "black", "e7e5"});
    // Plain file names only.
    p.send({"savepos ../pos.txt"});
    EXPECT_EQ(countPrefix(p.ping(5), "telluser "), 1);
    p.send({"savepos pos.txt"});
    p.ping(6);
    // The move number ignores the Black start.
    EXPECT_EQ(p.file("pos.txt"), "rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq e6 0 1\n");
    EXPECT_EQ(p.quit(), 0);
}

TEST_F(ProtocolTest, AnalysisAnswersMidSearch) {
    Program p;
    p.xboard();
    p.send({"new", "force", "analyze"});
    const Lines thinking = p.until("5 ");
    EXPECT_TRUE(std::regex_match(thinking.back(), std::regex(R"(5 -?\d+ \d+ \d+( \S+)+)"))) << thinking.back();
    p.send({"."});
    const std::string stat = p.until("stat01:").back();
    EXPECT_TRUE(std::regex_match(stat, std::regex(R"(stat01: \d+ \d+ \d+ \d+ \d+ \S+)"))) << stat;
    EXPECT_EQ(p.ping(4).back(), "pong 4");
    // Analysis goes on after the ping.
    p.send({"."});
    EXPECT_EQ(p.until("stat01:").back().rfind("stat01: ", 0), 0u);
    p.send({"exit"});
    EXPECT_EQ(p.ping(5).back(), "pong 5");
    EXPECT_EQ(p.quit(), 0);
}

TEST_F(ProtocolTest, NewInAnalysisAnalysesTheStartBoard) {
    Program p;
    p.xboard();
    p.send({"new", "force", "analyze", "setboard 4k3/8/8/8/8/8/4P3/4K3 b - - 0 1"});
    ASSERT_TRUE(p.process.expectMatch(R"(\d+ -?\d+ \d+ \d+ e8\S+( \S+)*)"));
    p.send({"new"});
    // Pawns on the second rank and knights stand only on the start board.
    ASSERT_TRUE(p.process.expectMatch(R"(\d+ -?\d+ \d+ \d+ ([a-h]2[a-h][34]|[bg]1[a-h]3)( \S+)*)"));
    p.send({"."});
    const std::string stat = p.until("stat01:").back();
    EXPECT_TRUE(std::regex_match(stat, std::regex(R"(stat01: \d+ \d+ \d+ \d+ 20 \S+)"))) << stat;
    p.send({"exit"});
    EXPECT_EQ(p.ping(1).back(), "pong 1");
    EXPECT_EQ(p.quit(), 0);
}

// The words of `line` after its four numbers when it is a thinking line.
std::optional<Lines> ThinkingPv(const std::string& line) {
    static const std::regex thinking(R"(\d+ -?\d+ \d+ \d+((?: \S+)+))");
    std::smatch m;
    if (!std::regex_match(line, m, thinking)) return std::nullopt;
    Lines words;
    std::istringstream in(m[1].str());
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// True when every move of `pv` can be played in turn from `fen`.
bool PvLegalOn(const std::string& fen, const Lines& pv) {
    std::string command = "position fen " + fen + " moves";
    for (const std::string& m : pv) command += " " + m;
    return enginetest::chess::fromUciPosition(command).has_value();
}

// The board switch of an interface stepping through a game ("exit", "force",
// "setboard", "analyze"), written with a "." before it: once the engine has
// answered the ".", it has read the switch, and every thinking line after
// that belongs to the new board.
TEST_F(ProtocolTest, AnAnalysisShowsNoLineOfABoardItWasSwitchedFrom) {
    // Black to move on the one, White on the other: no line fits both.
    const std::string boards[2] = {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
                                   "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3"};
    Program p;
    p.xboard();
    p.send({"force", "setboard " + boards[0], "analyze"});
    for (int round = 1; round <= 8; ++round) {
        SCOPED_TRACE(round);
        const std::string& from = boards[(round - 1) % 2];
        const std::string& to = boards[round % 2];
        // Well into the old board's analysis, where its lines come often.
        const Lines old = p.until("5 ");
        for (const std::string& l : old) {
            const std::optional<Lines> pv = ThinkingPv(l);
            if (pv) {
                EXPECT_TRUE(PvLegalOn(from, *pv)) << l;
            }
        }
        ASSERT_TRUE(p.process.sendRaw(".\nexit\nforce\nsetboard " + to + "\nanalyze\n"));
        ASSERT_EQ(p.until("stat01:").back().rfind("stat01: ", 0), 0u);
        const Lines after = p.until("4 ");
        for (const std::string& l : after) {
            const std::optional<Lines> pv = ThinkingPv(l);
            if (pv) {
                EXPECT_TRUE(PvLegalOn(to, *pv)) << "after the switch: " << l;
            }
        }
    }
    p.send({"exit"});
    EXPECT_EQ(p.ping(1).back(), "pong 1");
    EXPECT_EQ(p.quit(), 0);
}

TEST_F(ProtocolTest, PonderingGivesOneMovePerTurn) {
    Program p;
    p.xboard();
    p.send({"new", "hard", "sd 4", "e2e4"});
    std::vector<std::string> moves{"e2e4"};
    moves.push_back(MoveOf(p.until("move ").back()));
    EXPECT_TRUE(LegalAfter({"e2e4"}, moves.back()));
    // The engine ponders now; the next move ends it and gets one answer.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(Load(InitialFen));
    for (const std::string& m : moves) ASSERT_TRUE(PlayGameMove(FindLegalMove(m)));
    const std::string mine = MoveToText(LegalMoves[0]);
    moves.push_back(mine);
    p.send({mine});
    const Lines answer = p.until("move ");
    EXPECT_EQ(countPrefix(answer, "move "), 1);
    const std::string reply = MoveOf(answer.back());
    EXPECT_TRUE(LegalAfter({moves.begin(), moves.end()}, reply)) << reply;
    EXPECT_EQ(countPrefix(p.ping(7), "move "), 0);
    EXPECT_EQ(p.quit(), 0);
}

namespace chess = enginetest::chess;

// A middle game with White to move, which the engine thinks on for long.
const char* const kMiddleGame[] = {"a2a3", "h7h6", "b1c3", "a7a5", "g2g3", "g8f6", "f1g2", "e7e6",
                                   "d2d3", "d7d5", "e2e4", "f8e7", "g1e2", "e8g8", "e1g1", "b8c6"};

chess::Position MiddleGame() {
    chess::Position p = chess::startPosition();
    for (const char* m : kMiddleGame) EXPECT_TRUE(chess::makeMove(p, m)) << m;
    return p;
}

void SendMiddleGame(Program& p) {
    p.send({"new", "force", "post"});
    for (const char* m : kMiddleGame) p.send({m});
}

// The middle game on a clock of 600 s a side: the search would take 15 s or more.
void StartLongSearch(Program& p) {
    SendMiddleGame(p);
    p.send({"level 0 10 0", "time 60000", "otim 60000", "go"});
    EXPECT_TRUE(p.process.expectMatch(R"(6 -?\d+ \d+ \d+( \S+)+)")) << "no search";
}

bool NoMoveWithin(Program& p, int ms) { return !p.process.expectPrefix("move ", enginetest::Milliseconds(ms)); }

// A line that ends the game the engine thinks for stops the search, and its
// move is neither sent nor played; the next search is one of the new game.
TEST_F(ProtocolTest, ALineThatEndsTheGameDropsTheSearchsMove) {
    const std::string board = "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1";
    struct Case {
        std::string line;
        chess::Position next; // the position of the next "go"
    };
    const Case cases[] = {
        {"new", chess::startPosition()},
        {"force", MiddleGame()},
        {"setboard " + board, *chess::readFen(board)},
        {"exit", MiddleGame()},
        {"quit", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Program p;
        p.xboard();
        StartLongSearch(p);
        p.send({c.line});
        EXPECT_TRUE(NoMoveWithin(p, 1000));
        if (c.line == "quit") {
            const enginetest::ExitResult end = p.process.readUntilExit(Wait);
            EXPECT_EQ(end.code, 0);
            EXPECT_EQ(countPrefix(end.lines, "move "), 0);
            continue;
        }
        p.send({"sd 3", "go"});
        const Lines out = p.until("move ");
        EXPECT_EQ(countPrefix(out, "move "), 1);
        EXPECT_TRUE(chess::isLegal(c.next, MoveOf(out.back()))) << out.back();
        EXPECT_EQ(p.quit(), 0);
    }
}

// "go" while the engine thinks on its move ends that search without a move
// and searches the board anew; boards an interface steps through while the
// engine thinks ("setboard", "post", "st", "go" each) are left unsearched
// for the last one.
TEST_F(ProtocolTest, GoOrANewBoardDuringASearchLeavesOneSearchOfTheLastBoard) {
    // Black to move on the boards stepped over, White on the last.
    const std::string stepped[2] = {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
                                    "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2"};
    const std::string last = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
    {
        SCOPED_TRACE("go");
        Program p;
        p.xboard();
        StartLongSearch(p);
        p.send({"go"});
        EXPECT_TRUE(NoMoveWithin(p, 300));
        p.send({"?"});
        const Lines out = p.until("move ");
        EXPECT_TRUE(chess::isLegal(MiddleGame(), MoveOf(out.back()))) << out.back();
        EXPECT_EQ(countPrefix(p.ping(1), "move "), 0);
        EXPECT_EQ(p.quit(), 0);
    }
    {
        SCOPED_TRACE("setboard");
        Program p;
        p.xboard();
        StartLongSearch(p);
        std::string burst;
        for (const std::string& board : {stepped[0], stepped[1], last})
            burst += "setboard " + board + "\npost\nst 1\ngo\n";
        ASSERT_TRUE(p.process.sendRaw(burst));
        const Lines out = p.until("move ");
        EXPECT_EQ(countPrefix(out, "move "), 1);
        EXPECT_TRUE(PvLegalOn(last, {MoveOf(out.back())})) << out.back();
        for (const std::string& l : out) {
            const std::optional<Lines> pv = ThinkingPv(l);
            if (pv) {
                EXPECT_FALSE(PvLegalOn(stepped[0], *pv) || PvLegalOn(stepped[1], *pv)) << l;
            }
        }
        EXPECT_EQ(countPrefix(p.ping(2), "move "), 0);
        EXPECT_EQ(p.quit(), 0);
    }
}

// An interface stepping through a game while the engine thinks writes each
// board's "setboard", "post", "st 3", "go" together as soon as the engine
// thinks on the board before, here with "ping" after them. Once the engine has
// answered that ping, or shown a line of the new board, no thinking line of
// the board it left may come.
TEST_F(ProtocolTest, SteppingWhileThinkingShowsNoLineOfALeftBoardOnceTheNewIsRead) {
    // The side to move alternates: no line fits two boards in a row.
    const std::string boards[4] = {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
                                   "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2",
                                   "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2",
                                   "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3"};
    Program p;
    p.xboard();
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        const std::string& board = boards[round % 4];
        const std::string& left = boards[(round + 3) % 4];
        const std::string pong = "pong " + std::to_string(round);
        ASSERT_TRUE(p.process.sendRaw("setboard " + board + "\npost\nst 3\ngo\nping " + std::to_string(round) + "\n"));
        // Until the engine thinks on the new board.
        bool read = false, seen = false;
        for (bool thinking = false; !thinking;) {
            const std::optional<std::string> line = p.process.readLine(Wait);
            ASSERT_TRUE(line) << "no thinking line of " << board;
            EXPECT_EQ(line->rfind("move ", 0), std::string::npos) << *line;
            read = read || *line == pong;
            const std::optional<Lines> pv = ThinkingPv(*line);
            if (!pv) continue;
            if (PvLegalOn(board, *pv)) {
                seen = true;
                thinking = std::stoi(*line) >= 3;
            } else if (round > 0 && PvLegalOn(left, *pv)) {
                EXPECT_FALSE(read) << "a line of the board left after \"" << pong << "\": " << *line;
                EXPECT_FALSE(seen) << "a line of the board left after one of the new board: " << *line;
            }
        }
    }
    p.send({"force"});
    EXPECT_EQ(countPrefix(p.ping(100), "move "), 0);
    EXPECT_EQ(p.quit(), 0);
}

// Clock and output lines wait until the search has ended: it goes on with the
// limits it started with, and they hold for the next one. "?" moves at once.
TEST_F(ProtocolTest, ClockLinesDuringASearchWaitAndQuestionMarkMoves) {
    Program p;
    p.xboard();
    StartLongSearch(p);
    p.send({"time 100", "otim 100", "post", "nopost"});
    EXPECT_TRUE(NoMoveWithin(p, 1000));
    p.send({"?"});
    const std::string mine = MoveOf(p.until("move ").back());
    chess::Position game = MiddleGame();
    ASSERT_TRUE(chess::makeMove(game, mine)) << mine;
    // On the one-second clock and without thinking lines.
    const std::string reply = chess::legalMoves(game).front();
    ASSERT_TRUE(chess::makeMove(game, reply));
    p.send({reply});
    const Lines out = p.until("move ");
    EXPECT_TRUE(chess::isLegal(game, MoveOf(out.back()))) << out.back();
    for (const std::string& l : out) EXPECT_FALSE(std::regex_match(l, std::regex(R"(\d+ -?\d+ \d+ \d+( \S+)+)"))) << l;
    EXPECT_EQ(p.quit(), 0);
}

// "?" in the same write as "go" is read before the search begins: the engine
// still moves as soon as it has a move. On this clock its own time would be
// many minutes.
TEST_F(ProtocolTest, QuestionMarkWithGoMovesAtOnce) {
    Program p;
    p.xboard();
    for (int run = 0; run < 5; ++run) {
        SCOPED_TRACE(run);
        SendMiddleGame(p);
        p.send({"level 0 600 0", "time 3600000", "otim 3600000"});
        ASSERT_TRUE(p.process.sendRaw("go\n?\n"));
        const Lines out = p.until("move ");
        ASSERT_EQ(countPrefix(out, "move "), 1) << "no move";
        EXPECT_TRUE(chess::isLegal(MiddleGame(), MoveOf(out.back()))) << out.back();
        EXPECT_EQ(countPrefix(out, "Error"), 0);
    }
    // Without a move to make, "?" is no command.
    p.send({"force", "?"});
    EXPECT_EQ(p.until("Error").back(), "Error (unknown command): ?");
    EXPECT_EQ(p.quit(), 0);
}

// "go" on a board whose game has ended answers with the result claimed when
// it arose, and no move follows.
TEST_F(ProtocolTest, GoOnAFinishedBoardClaimsItsResultAgain) {
    struct Case {
        const char* name;
        Lines board;
        const char* claim;
    };
    const Case cases[] = {
        {"stalemate", {"setboard k7/2Q5/1K6/8/8/8/8/8 b - - 0 1"}, "1/2-1/2 {Stalemate}"},
        {"mate", {"setboard k1Q5/8/1K6/8/8/8/8/8 b - - 0 1"}, "1-0 {White mates}"},
        {"mate in the game", {"f2f3", "e7e5", "g2g4", "d8h4"}, "0-1 {Black mates}"},
        {"dead position", {"setboard 8/8/3k4/8/8/8/3K1B2/8 w - - 0 60"}, "1/2-1/2 {Draw by insufficient material}"},
    };
    Program p;
    p.xboard();
    int ping = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p.send({"new", "force", "level 0 1 0", "time 6000", "otim 6000"});
        p.send(c.board);
        EXPECT_TRUE(contains(p.ping(++ping), c.claim));
        p.send({"go"});
        const Lines out = p.ping(++ping);
        EXPECT_EQ(out.front(), c.claim);
        EXPECT_EQ(countPrefix(out, "move "), 0);
        EXPECT_TRUE(NoMoveWithin(p, 300));
    }
    EXPECT_EQ(p.quit(), 0);
}

// "new" or "force" while the engine ponders after its move brings no move;
// the next "go" searches the game the interface has.
TEST_F(ProtocolTest, NewOrForceDuringAPonderSearchBringsNoMove) {
    for (const std::string line : {"new", "force"}) {
        SCOPED_TRACE(line);
        Program p;
        p.xboard();
        SendMiddleGame(p);
        p.send({"hard", "sd 4", "go"});
        const std::string mine = MoveOf(p.until("move ").back());
        chess::Position next = MiddleGame();
        ASSERT_TRUE(chess::makeMove(next, mine)) << mine;
        if (line == "new") next = chess::startPosition();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        p.send({line});
        EXPECT_TRUE(NoMoveWithin(p, 1000));
        p.send({"sd 3", "go"});
        const Lines out = p.until("move ");
        EXPECT_EQ(countPrefix(out, "move "), 1);
        EXPECT_TRUE(chess::isLegal(next, MoveOf(out.back()))) << out.back();
        EXPECT_EQ(p.quit(), 0);
    }
}

TEST_F(ProtocolTest, ConsoleNumbersItsMoves) {
    Program p;
    p.console();
    p.send({"sd 3", "go"});
    const std::string move = p.until("move ").back();
    EXPECT_TRUE(std::regex_match(move, std::regex(R"(move 1\. [a-h][1-8][a-h][1-8])"))) << move;
    EXPECT_EQ(p.until("Your next?").back(), "Your next?");
    EXPECT_EQ(p.quit(), 0);
}

TEST_F(ProtocolTest, Settings) {
    struct Case { const char* ini; const char* line; const char* name; };
    const Case cases[] = {
        {"weak 7 ; comment\n", "telluser Weak level 7 is enabled!", "feature myname=\"Zebb 8.02 weak=7\""},
        {"hashsize = 64\n", "hash size = 64 MB", "feature myname=\"Zebb 8.02\""},
        {"Hashsize 64\n", "hash size = 0 MB", "feature myname=\"Zebb 8.02 hashsize=0\""},
        {"hashsize 2000\n", "hash size = 0 MB", "feature myname=\"Zebb 8.02 hashsize=0\""},
    };
    for (const Case& c : cases) {
        Program p(std::map<std::string, std::string>{{"zebb802.ini", c.ini}});
        EXPECT_TRUE(p.process.expect(c.line)) << c.ini;
        p.send({"xboard", "protover 2"});
        EXPECT_TRUE(contains(p.until("feature done=1"), c.name)) << c.ini;
        EXPECT_EQ(p.quit(), 0);
    }
    {
        Program p(std::map<std::string, std::string>{{"zebb802.ini", "log=1\n"}});
        p.xboard();
        EXPECT_EQ(p.quit(), 0);
        EXPECT_EQ(p.file("zebb802.log").rfind("into WB< hash size = 0 MB\n", 0), 0u) << p.file("zebb802.log");
    }
    {
        Program p(std::map<std::string, std::string>{{"zebb802.ini", "log yes\n"}});
        EXPECT_EQ(p.quit(), 0);
        EXPECT_FALSE(std::filesystem::exists(p.scratch.file("zebb802.log")));
    }
}

TEST_F(ProtocolTest, UciHandshakeAndSearch) {
    Program p;
    p.send({"uci"});
    const Lines lines = p.until("uciok");
    const Lines tail(lines.end() - 12, lines.end());
    const Lines expected = {"id name Zebb 8.02",
                            "id author Ansel Brook",
                            "option name Ponder type check default false",
                            "option name Hash type spin default 2 min 2 max 1023",
                            "option name UCI_Elo type spin default 700 min 700 max 2000",
                            "option name UCI_LimitStrength type check default false",
                            "option name DelayOnWeakLevels type check default true",
                            "option name OwnBook type check default true",
                            "option name Clear Hash type button",
                            "option name Learning type check default true",
                            "option name UCI_Chess960 type check default false",
                            "uciok"};
    EXPECT_EQ(tail, expected);
    EXPECT_EQ(p.until("info string").back(), "info string Opening book (zebb802.bok) not found!");
    p.send({"isready"});
    EXPECT_EQ(p.until("readyok").back(), "readyok");
    p.send({"position startpos", "go depth 5"});
    const Lines search = p.until("bestmove");
    for (std::size_t i = 0; i + 1 < search.size(); ++i)
        EXPECT_TRUE(std::regex_match(search[i], std::regex(R"(info depth \d+ score (cp|mate) -?\d+ time \d+ nodes \d+ pv( \S+)+)")))
            << search[i];
    std::smatch m;
    ASSERT_TRUE(std::regex_match(search.back(), m, std::regex(R"(bestmove (\S+) ponder (\S+))"))) << search.back();
    EXPECT_TRUE(LegalAfter({}, m[1]));
    EXPECT_TRUE(LegalAfter({m[1]}, m[2]));
    // A word that is no legal move refuses the position.
    p.send({"position startpos moves e2e4 zz e7e5", "go depth 1"});
    EXPECT_EQ(p.until("bestmove"), (Lines{"info string illegal move zz", "bestmove 0000"}));
    p.send({"position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "go depth 3"});
    EXPECT_EQ(p.until("bestmove").back(), "bestmove 0000");
    EXPECT_EQ(p.quit(), 0);
}

// A mated first root move only bounds the position while later moves are
// unsearched: Kg6 is mated in 2, Kg7 only in 3. UCI shows such a line as a
// bound; XBoard, without bound words, waits for the whole list (a mate in n
// plies scores n - 32767 there, so -32761 is mated in 3).
TEST_F(ProtocolTest, MatedFirstRootMoveIsNoMateOfThePosition) {
    const std::string fen = "3Q4/7k/8/8/P6K/5BP1/8/8 b - - 0 69";
    const auto board = enginetest::chess::fromUciPosition("position fen " + fen);
    ASSERT_TRUE(board);
    Program uci;
    uci.uci();
    uci.send({"position fen " + fen, "go depth 6"});
    EXPECT_EQ(enginetest::mateProofFaults(*board, uci.until("bestmove")), Lines{});
    Program xboard;
    xboard.xboard();
    xboard.send({"post", "force", "setboard " + fen, "sd 6", "go"});
    for (const std::string& line : xboard.until("move ")) {
        std::smatch m;
        if (std::regex_match(line, m, std::regex(R"((\d+) (-?\d+) \d+ \d+( \S+)*)"))) {
            EXPECT_GE(std::stoi(m[2]), -32761) << line;
        }
    }
}

TEST_F(ProtocolTest, UciMidSearch) {
    Program p;
    p.send({"uci"});
    p.until("uciok");
    p.send({"position startpos", "go infinite"});
    p.process.expectPrefix("info depth 4");
    p.send({"isready"});
    EXPECT_EQ(countPrefix(p.until("readyok"), "bestmove"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    p.send({"stop"});
    EXPECT_TRUE(LegalAfter({}, MoveOf(p.until("bestmove").back())));
    // Ponder, then ponderhit: one bestmove.
    p.send({"position startpos moves e2e4", "go ponder wtime 2000 btime 2000"});
    p.process.expectPrefix("info depth 3");
    p.send({"ponderhit"});
    const Lines answer = p.until("bestmove");
    EXPECT_TRUE(LegalAfter({"e2e4"}, MoveOf(answer.back())));
    p.send({"isready"});
    EXPECT_EQ(countPrefix(p.until("readyok"), "bestmove"), 0);
    // A new position and go mid-search: the running search answers first.
    p.send({"position startpos", "go infinite"});
    p.process.expectPrefix("info depth 3");
    p.send({"setoption name Hash value 8", "ucinewgame", "position startpos moves d2d4", "go depth 3"});
    const Lines two = p.until("bestmove");
    EXPECT_TRUE(LegalAfter({}, MoveOf(two.back())));
    EXPECT_TRUE(LegalAfter({"d2d4"}, MoveOf(p.until("bestmove").back())));
    // quit mid-search: the best move, then the exit.
    p.send({"position startpos", "go infinite"});
    p.process.expectPrefix("info depth 3");
    p.send({"quit"});
    const enginetest::ExitResult end = p.process.readUntilExit(Wait);
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(countPrefix(end.lines, "bestmove"), 1);
}

// An interface stepping through a game writes "stop", the next board and "go
// movetime 3000" together for each board. A "stop" that waits when a search
// begins ends it at its first look at the input, in its first iterations,
// and every search is answered, in order.
TEST_F(ProtocolTest, UciSteppingEndsEachSearchAtItsStop) {
    const std::vector<std::string> game = chess::longGame(24);
    std::vector<std::string> positions;
    std::string burst;
    std::string position = "position startpos moves";
    for (const std::string& move : game) {
        position += " " + move;
        positions.push_back(position);
        burst += "stop\n" + position + "\ngo movetime 3000\n";
    }
    Program p;
    p.uci();
    p.send({"isready"});
    p.until("readyok");
    ASSERT_TRUE(p.process.sendRaw(burst + "stop\nisready\n"));
    std::size_t answered = 0;
    for (const std::string& line : p.until("readyok")) {
        std::smatch m;
        if (std::regex_match(line, m, std::regex(R"(info depth (\d+) .*)"))) {
            EXPECT_LT(std::stoi(m[1]), 5) << "search " << answered << ": " << line;
        } else if (line.rfind("bestmove ", 0) == 0) {
            ASSERT_LT(answered, positions.size()) << line;
            EXPECT_TRUE(chess::fromUciPosition(positions[answered] + " " + MoveOf(line))) << answered << ": " << line;
            ++answered;
        }
    }
    EXPECT_EQ(answered, positions.size());
    EXPECT_EQ(p.quit(), 0);
}

TEST_F(ProtocolTest, LimitStrengthLevels) {
    struct Case { std::vector<std::string> options; int level; };
    const Case cases[] = {
        {{"setoption name UCI_LimitStrength value true"}, 75},
        {{"setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value 700"}, 50},
        {{"setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value 2000"}, 3},
        {{"setoption name UCI_LimitStrength value True"}, 0},
        {{"setoption name UCI_Elo value 2000"}, 0},
    };
    for (const Case& c : cases) {
        UciElo = 0;
        WeakLevel = 0;
        for (const std::string& o : c.options) UciSetOption(o);
        EXPECT_EQ(WeakLevel, c.level) << c.options.back();
    }
    WeakLevel = 0;
}

// A book from lines of moves with "= score" (the zebb_book tool).
TEST_F(ProtocolTest, BookOverTheProtocols) {
    const std::string book =
        MakeBook("e2e4 e7e5 = -10\nd2d4 d7d5 = -9\ng1f3 = 2\nc2c4 = 1\nb1c3 = 0\ng2g3 = -5\nb2b3 = -10\nf2f4 = -20\n");
    {
        Program p(std::map<std::string, std::string>{{"zebb802.bok", book}});
        p.xboard();
        p.send({"bk"});
        const Lines listing = p.until(" f2f4");
        EXPECT_TRUE(contains(listing, " e2e4  10 58%  "));
        EXPECT_TRUE(contains(listing, " d2d4   9 41%  "));
        EXPECT_EQ(countPrefix(listing, " "), 8);
        EXPECT_EQ(p.quit(), 0);
    }
    {
        Program p(std::map<std::string, std::string>{{"zebb802.bok", book}});
        p.send({"uci", "position startpos", "go wtime 10000 btime 10000"});
        const Lines answer = p.until("bestmove");
        EXPECT_TRUE(answer.back() == "bestmove e2e4" || answer.back() == "bestmove d2d4") << answer.back();
        EXPECT_EQ(countPrefix(answer, "info depth"), 0);
        EXPECT_EQ(p.quit(), 0);
    }
    // A book move that is illegal here: the engine searches and lives on.
    const std::string bad = MakeBook("a1a3 = 50\ne2e4 = 1\nd2d4 = 1\ng1f3 = 1\nc2c4 = 1\nb1c3 = 1\ng2g3 = 1\nb2b3 = 1\n");
    Program p(std::map<std::string, std::string>{{"zebb802.bok", bad}});
    p.send({"uci", "position startpos", "go depth 3"});
    EXPECT_TRUE(LegalAfter({}, MoveOf(p.until("bestmove").back())));
    p.send({"isready"});
    EXPECT_EQ(p.until("readyok").back(), "readyok");
    EXPECT_EQ(p.quit(), 0);
}

TEST_F(ProtocolTest, WhiteAndBlackKeepTheGameRecord) {
    const std::string book = MakeBook("d2d4 = 50\ne2e4 = 1\ng1f3 = 1\nc2c4 = 1\nb1c3 = 1\ng2g3 = 1\nb2b3 = 1\nf2f4 = 1\n");
    Program p(std::map<std::string, std::string>{{"zebb802.bok", book}});
    p.xboard();
    // XBoard's start of play for the engine as White: the game is still the
    // book's, so the book answers without a search.
    p.send({"new", "post", "level 0 1 0", "black", "time 6000", "otim 6000", "white", "go"});
    EXPECT_EQ(p.until("move "), Lines{"move d2d4"});
    // The moves before "black"/"white" stay in the record.
    p.send({"new", "force", "e2e4", "e7e5", "black", "time 1000", "otim 1000", "white", "go"});
    const std::string first = MoveOf(p.until("move ").back());
    ASSERT_TRUE(LegalAfter({"e2e4", "e7e5"}, first)) << first;
    p.send({"b8c6"});
    const std::string second = MoveOf(p.until("move ").back());
    ASSERT_TRUE(LegalAfter({"e2e4", "e7e5", first, "b8c6"}, second)) << second;
    p.send({"savepgn game.pgn"});
    p.ping(1);
    EXPECT_EQ(p.file("game.pgn"), "\n1. e2e4 e7e5\n2. " + first + " b8c6\n3. " + second + " *\n\n");
    // Take-backs reach back across them.
    p.send({"force", "remove", "remove", "remove", "e2e4", "savepos pos.txt"});
    EXPECT_FALSE(contains(p.ping(2), "Illegal move"));
    EXPECT_EQ(p.file("pos.txt"), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\n");
    EXPECT_EQ(p.quit(), 0);
}

TEST_F(ProtocolTest, SearchmovesFromTheFirstPass) {
    Program p;
    p.send({"uci"});
    p.until("uciok");
    for (const char* go : {"go searchmoves a2a3 depth 1", "go searchmoves a2a3 movetime 50"}) {
        p.send({"position startpos", go});
        const Lines lines = p.until("bestmove");
        EXPECT_EQ(MoveOf(lines.back()), "a2a3") << go;
        for (const std::string& l : lines)
            if (l.rfind("info depth", 0) == 0) {
                EXPECT_NE(l.find(" pv a2a3"), std::string::npos) << l;
            }
    }
    EXPECT_EQ(p.quit(), 0);
}

TEST_F(ProtocolTest, WeakLevelsAnswer) {
    {
        // Without a clock the weak level waits a second at most.
        Program p;
        p.send({"uci", "setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value 2000",
                "position startpos", "go depth 3"});
        const std::string move = MoveOf(p.until("bestmove").back());
        EXPECT_TRUE(LegalAfter({}, move)) << move;
        EXPECT_EQ(p.quit(), 0);
    }
    {
        Program p(std::map<std::string, std::string>{{"zebb802.ini", "weak 5\n"}});
        p.xboard();
        p.send({"new", "level 0 1 0", "time 6000", "go"});
        const std::string move = MoveOf(p.until("move ").back());
        EXPECT_TRUE(LegalAfter({}, move)) << move;
        EXPECT_EQ(p.quit(), 0);
    }
}

TEST_F(ProtocolTest, BookWithACycleIsLeftAndABigTableIsMade) {
    // Two entries whose replies are each other.
    std::string cycle;
    for (std::uint32_t v : {125254u, 124244u})
        for (int i = 0; i < 4; ++i) cycle += static_cast<char>(v >> (8 * i) & 0xff);
    {
        Program p(std::map<std::string, std::string>{{"zebb802.bok", cycle}});
        p.send({"uci", "isready", "position startpos", "go depth 1"});
        EXPECT_EQ(p.until("readyok").back(), "readyok");
        const std::string move = MoveOf(p.until("bestmove").back());
        EXPECT_TRUE(LegalAfter({}, move)) << move;
        EXPECT_EQ(p.quit(), 0);
    }
    {
        Program p(std::map<std::string, std::string>{{"zebb802.bok", cycle}});
        p.xboard();
        p.send({"bk"});
        EXPECT_EQ(p.ping(1), Lines{"pong 1"});
        p.send({"new", "sd 2", "go"});
        const std::string move = MoveOf(p.until("move ").back());
        EXPECT_TRUE(LegalAfter({}, move)) << move;
        EXPECT_EQ(p.quit(), 0);
    }
    Program p(std::map<std::string, std::string>{{"zebb802.ini", "hashsize 1023\n"}});
    EXPECT_TRUE(p.process.expect("hash size = 1023 MB"));
    EXPECT_EQ(p.quit(), 0);
}

TEST_F(ProtocolTest, DrawOffersAndResignationBelongToXboard) {
    const std::string knights = "8/8/8/4k3/8/8/8/4KNN1 w - - 0 1";
    {
        // Five reversible moves in a drawish ending: XBoard hears a draw offer, UCI nothing.
        Program p;
        p.send({"uci"});
        p.until("uciok");
        p.until("info string");
        p.send({"position fen " + knights + " moves g1f3 e5d5 f3g1 d5e5 g1f3", "isready"});
        EXPECT_EQ(p.until("readyok"), Lines{"readyok"});
        p.send({"go depth 2"});
        EXPECT_FALSE(contains(p.until("bestmove"), "offer draw"));
        EXPECT_EQ(p.quit(), 0);
    }
    Program p;
    p.xboard();
    p.send({"setboard " + knights, "g1f3", "e5d5", "f3g1", "d5e5", "g1f3"});
    EXPECT_EQ(p.until("offer draw").back(), "offer draw");
    // A lost position: "resign", and no move after it.
    p.send({"setboard 4k3/8/8/8/8/8/8/QQ2K3 w - -", "a1a2", "sd 3", "go"});
    const Lines lines = p.until("resign");
    EXPECT_EQ(lines.back(), "resign");
    EXPECT_EQ(countPrefix(lines, "move "), 0);
    EXPECT_EQ(countPrefix(p.ping(3), "move "), 0);
    EXPECT_EQ(p.quit(), 0);
}

TEST_F(ProtocolTest, RobustInput) {
    const std::string longLine(10000, 'x');
    const std::string binary = std::string("\x01\x02\xff\xfe junk", 9);
    {
        Program p;
        p.xboard();
        p.send({longLine, "", "", "ping 1\r", binary, "setboard garbage here", "level", "time x", "otim",
                "usermove", "usermove zz", "st abc", "sd", "new"});
        EXPECT_EQ(p.ping(2).back(), "pong 2");
        p.send({"force", "e2e4"});
        EXPECT_EQ(p.ping(3).back(), "pong 3");
        const enginetest::ExitResult end = p.process.readUntilExit(Wait);
        EXPECT_TRUE(end.exited);
        EXPECT_EQ(end.code, 0);
    }
    {
        Program p;
        p.console();
        p.send({longLine, "", binary, "level 40 x", "sd 2", "go"});
        EXPECT_EQ(p.until("Your next?").back(), "Your next?");
        const enginetest::ExitResult end = p.process.readUntilExit(Wait);
        EXPECT_EQ(end.code, 0);
    }
    {
        Program p;
        p.send({"uci"});
        p.until("uciok");
        p.send({longLine, "", "isready\r", binary, "position fen", "position fen garbage", "position startpos moves",
                "setoption name Hash value x", "setoption name Hash value 0", "setoption", "go wtime -5"});
        p.until("bestmove");
        p.send({"isready"});
        EXPECT_EQ(p.until("readyok").back(), "readyok");
        // End of input during a search: the best move, then the exit.
        p.send({"position startpos", "go infinite"});
        p.process.expectPrefix("info depth 3");
        p.process.closeInput();
        const enginetest::ExitResult end = p.process.readUntilExit(Wait);
        EXPECT_EQ(end.code, 0);
        EXPECT_EQ(countPrefix(end.lines, "bestmove"), 1);
    }
}

} // namespace
} // namespace zebb::test

namespace zebb::test {
namespace {

TEST_F(ProtocolTest, SplitCommandWords) {
    struct Case { const char* line; int code; int count; const char* first; const char* second; };
    const Case cases[] = {
        {"e2e4", 3, 2, "usermove", "e2e4"},
        {"e2e4 ", 3, 2, "usermove", "e2e4"},
        {"a7a8q", 3, 2, "usermove", "a7a8q"},
        {"usermove e2e4", 3, 2, "usermove", "e2e4"},
        {"E2E4", 8, 1, "E2E4", ""},
        {"e9e4", 8, 1, "e9e4", ""},
        {"level 40 5 0", 13, 4, "level", "40"},
        {"a b c d e f g", 8, 5, "a", "b"},
        {"   ", 8, 0, "", ""},
        {"ping 7", 16, 2, "ping", "7"},
    };
    for (const Case& c : cases) {
        std::string words[5];
        int count = -1;
        EXPECT_EQ(SplitCommand(c.line, words, count), c.code) << c.line;
        EXPECT_EQ(count, c.count) << c.line;
        EXPECT_EQ(words[0], c.first) << c.line;
        EXPECT_EQ(words[1], c.second) << c.line;
    }
    EXPECT_NE(Output().find("Error (unknown command): a b c d e f g\n"), std::string::npos);
    // Move numbers of the console.
    GamePly = 0;
    EXPECT_EQ(MoveNumberPrefix(), "1. ");
    GamePly = 1;
    EXPECT_EQ(MoveNumberPrefix(), "1. ... ");
    GamePly = 4;
    EXPECT_EQ(MoveNumberPrefix(), "3. ");
    GamePly = 0;
    // NextWord skips blanks and "=".
    std::size_t p = 0;
    const std::string text = "setoption name Hash value=64";
    std::vector<std::string> words;
    for (std::string w = NextWord(text, p); !w.empty(); w = NextWord(text, p)) words.push_back(w);
    EXPECT_EQ(words, (std::vector<std::string>{"setoption", "name", "Hash", "value", "64"}));
}

} // namespace
} // namespace zebb::test

// The program thinks and plays over XBoard: thinking lines, results, input
// that arrives during a search or an analysis, and a game of two processes.
#include <cctype>
#include <chrono>
#include <optional>
#include <sstream>

#include "board/board.h"
#include "engine/text.h"
#include "fixture.h"
#include "program.h"
#include "testing/chess_rules.h"

namespace keltu::test {
namespace {

const std::string startKeys = "telluser **130163336,87546292**";

// The lines up to and including the first that starts with `prefix`.
Lines until(Program& p, const std::string& prefix, enginetest::Milliseconds timeout = wait) {
    const auto line = p.process.expectPrefix(prefix, timeout);
    Lines lines = p.process.before();
    lines.push_back(line ? *line : "<no " + prefix + ">");
    return lines;
}

TEST(KeltuPlay, MateInOneForEitherColour) {
    Program p;
    p.enter();
    p.send({"setboard 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "go"});
    Lines lines = p.sync();
    ASSERT_EQ(lines.size(), 3u) << lines.front();
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(^1 11999 \d+ \d+( \.)? a1a8 M1$)"))) << lines[0];
    EXPECT_EQ(lines[1], "move a1a8");
    EXPECT_EQ(lines[2], "1-0 {White mates}");
    p.send({"setboard r5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", "go"});
    lines = withoutThinking(p.sync());
    EXPECT_EQ(lines, (Lines{"move a8a1", "0-1 {Black mates}"}));
}

TEST(KeltuPlay, ThinkingLinesToTheFixedDepth) {
    Program p;
    p.enter();
    p.send({"new", "sd 4", "go"});
    const Lines lines = until(p, "move ");
    const std::regex thinking(R"(^\d+ -?\d+ \d+ \d+( \.)?( \S+)+[!?]?( M\d+)?$)");
    int deepest = 0;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_TRUE(std::regex_match(lines[i], thinking)) << lines[i];
        deepest = std::max(deepest, std::stoi(lines[i]));
    }
    EXPECT_EQ(deepest, 4);
    initGlobals();
    Board b;
    b.setStartPosition();
    const std::string move = lines.back().substr(5);
    EXPECT_TRUE(b.isLegalMove(squareFromText(move, 0), squareFromText(move, 2))) << move;

    p.send({"new", "nopost", "sd 3", "go"});
    EXPECT_EQ(until(p, "move ").size(), 1u);
}

TEST(KeltuPlay, ResignsALostPosition) {
    Program p;
    p.enter();
    p.send({"setboard r2qk3/8/8/8/8/8/P6P/4K3 w - - 0 1", "sd 2", "go"});
    EXPECT_EQ(withoutThinking(p.sync()), (Lines{"resign", "tellics resign"}));
}

TEST(KeltuPlay, OnlyMoveAndBareMaterialNeedNoSearch) {
    Program p;
    p.enter();
    p.send({"setboard kn3r2/8/8/8/8/7p/7P/7K w - - 0 1", "go"});
    EXPECT_EQ(p.sync(), Lines{"move h1g1"});
    p.send({"setboard 8/8/8/4k3/8/8/3B4/4K3 w - - 0 1", "go"});
    EXPECT_EQ(p.sync(), Lines{"1/2-1/2 {Draw}"});
}

TEST(KeltuPlay, InputDuringALongSearch) {
    Program p;
    p.enter();
    const Lines longSearch = {"new", "level 0 60 0", "time 360000", "go"};
    // "?": move now.
    p.send(longSearch);
    p.process.expectPrefix("2 ", wait);
    p.send({"?"});
    EXPECT_EQ(until(p, "move ").back().rfind("move ", 0), 0u);
    // A held ping follows the move.
    p.send(longSearch);
    p.process.expectPrefix("2 ", wait);
    p.send({"ping 9", "time 100", "otim 100", "?"});
    Lines lines = withoutThinking(until(p, "pong 9"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("move ", 0), 0u);
    EXPECT_EQ(lines[1], "pong 9");
    // "force" stops the search without a move; the held ping is answered.
    p.send(longSearch);
    p.process.expectPrefix("2 ", wait);
    p.send({"ping 4", "force"});
    EXPECT_EQ(withoutThinking(until(p, "pong 4")), Lines{"pong 4"});
    p.send({"evale"});
    EXPECT_EQ(withoutThinking(p.sync()).size(), 1u);
    // "new" stops it too; the game is the new one.
    p.send({"go"});
    p.process.expectPrefix("2 ", wait);
    p.send({"new"});
    p.send({"evale"});
    lines = withoutThinking(p.sync());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind(startKeys, 0), 0u);
    // "quit" ends the program at once.
    p.send({"go"});
    p.process.expectPrefix("2 ", wait);
    p.send({"quit"});
    const enginetest::ExitResult r = p.process.readUntilExit(wait);
    EXPECT_EQ(r.code, 0);
    for (const std::string& l : r.lines) EXPECT_NE(l.rfind("move ", 0), 0u) << l;
}

TEST(KeltuPlay, ShortClockMovesAtOnce) {
    Program p;
    p.enter();
    p.send({"new", "level 0 1 0", "time 300", "go"});
    EXPECT_EQ(until(p, "move ").back().rfind("move ", 0), 0u);
    // A clock of 1 s: the hard limit lies before the start, the first poll stops.
    p.send({"new", "time 100", "go"});
    EXPECT_EQ(until(p, "move ").back().rfind("move ", 0), 0u);
}

TEST(KeltuPlay, AnalysisRunsUntilExit) {
    Program p;
    p.enter();
    p.send({"analyze"});
    ASSERT_TRUE(p.process.expectPrefix("3 ", wait));
    p.send({"ping 5"});
    EXPECT_TRUE(p.process.expect("pong 5", wait));
    for (const std::string& l : p.process.before()) EXPECT_TRUE(isThinkingLine(l)) << l;
    // A refused or empty setboard ends the analysis: nothing is analysed until a board is taken.
    p.send({"setboard 8/8/8 w - - 0 1", "setboard", "ping 6"});
    EXPECT_TRUE(p.process.expect("pong 6", wait));
    EXPECT_EQ(withoutThinking(p.process.before()),
              (Lines{"tellusererror Illegal position", "tellusererror Illegal position"}));
    p.send({"exit"});
    EXPECT_EQ(p.sync(), Lines{});

    p.send({"new", "force", "e2e4", "e7e5", "analyze", "remove", "force", "exit", "evale"});
    Lines lines = withoutThinking(p.sync());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind(startKeys, 0), 0u);

    p.send({"analyze", "setboard 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1"});
    const auto mate = p.process.expectMatch(R"(^\d+ 11999 \d+ \d+( \.)? a1a8 M1$)", wait);
    EXPECT_TRUE(mate);
    p.send({"quit"});
    const enginetest::ExitResult r = p.process.readUntilExit(wait);
    EXPECT_EQ(r.code, 0);
}

// "setboard" while the engine thinks ends that search without a move and sets
// the board as one read idle: nothing is searched until "go", whose move is
// one of that board.
TEST(KeltuPlay, SetboardDuringASearchWaitsForGo) {
    const std::string board = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
    Program p;
    p.enter();
    p.send({"new", "level 0 60 0", "time 360000", "go"});
    ASSERT_TRUE(p.process.expectPrefix("2 ", wait));
    p.send({"setboard " + board, "ping 7"});
    ASSERT_TRUE(p.process.expect("pong 7", wait));
    for (const std::string& l : p.process.before()) EXPECT_TRUE(isThinkingLine(l)) << l;
    EXPECT_EQ(p.sync(), Lines{});
    p.send({"level 0 1 0", "time 6000", "otim 6000", "go"});
    const std::string move = until(p, "move ").back();
    EXPECT_TRUE(enginetest::chess::isLegal(*enginetest::chess::readFen(board), move.substr(5))) << move;
}

// The moves of a thinking line ("!" or "?" after the last, and " M<n>", left out).
Lines thinkingMoves(const std::string& line) {
    std::istringstream in(line);
    Lines words;
    std::string w;
    for (int i = 0; i < 4 && in >> w; ++i) {}
    while (in >> w) {
        if (w == "." || (w.size() > 1 && w[0] == 'M' && std::isdigit(static_cast<unsigned char>(w[1])))) continue;
        while (!w.empty() && (w.back() == '!' || w.back() == '?')) w.pop_back();
        words.push_back(w);
    }
    return words;
}

// Boards an interface steps through: Black to move on the boards stepped
// over, White on the last.
const std::string stepped[2] = {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
                                "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2"};
const std::string lastStep = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";

// The lines for each board an interface steps to, sent at once.
std::string stepBurst(const std::string& perBoard) {
    std::string burst;
    for (const std::string& board : {stepped[0], stepped[1], lastStep}) burst += "setboard " + board + "\n" + perBoard;
    return burst;
}

// An interface stepping through a game sends "setboard", "post", "st 3" and
// "go" per board, without "force", while the engine still thinks or
// analyses: the boards stepped over are never searched, only the last one.
TEST(KeltuPlay, BoardsSteppedOverDuringASearchAreNotSearched) {
    const std::string& last = lastStep;
    for (const char* search : {"go", "analyze"}) {
        SCOPED_TRACE(search);
        Program p;
        p.enter();
        p.send({"new", "level 0 60 0", "time 360000", search});
        ASSERT_TRUE(p.process.expectPrefix("5 ", wait));
        ASSERT_TRUE(p.process.sendRaw(stepBurst("post\nst 3\ngo\n")));
        // Up to iteration 5 of the last board.
        bool reached = false;
        while (!reached) {
            const auto l = p.process.readLine(wait);
            ASSERT_TRUE(l) << "no line of the last board";
            EXPECT_NE(l->rfind("move ", 0), 0u) << *l;
            if (!isThinkingLine(*l)) continue;
            const Lines moves = thinkingMoves(*l);
            EXPECT_FALSE(playableOn(stepped[0], moves) || playableOn(stepped[1], moves)) << *l;
            reached = l->rfind("5 ", 0) == 0 && playableOn(last, moves);
        }
        p.send({"quit"});
        EXPECT_EQ(p.process.readUntilExit(wait).code, 0);
    }
}

// The same steps with a one-minute clock before each "go": the board set last
// brings one move, and no thinking line of a board stepped over comes.
TEST(KeltuPlay, TheBoardSetLastDuringASearchBringsAMove) {
    Program p;
    p.enter();
    p.send({"new", "level 0 60 0", "time 360000", "go"});
    ASSERT_TRUE(p.process.expectPrefix("2 ", wait));
    ASSERT_TRUE(p.process.sendRaw(stepBurst("post\nlevel 0 1 0\ntime 6000\notim 6000\ngo\n")));
    const Lines lines = until(p, "move ");
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_TRUE(isThinkingLine(lines[i])) << lines[i];
        const Lines moves = thinkingMoves(lines[i]);
        EXPECT_FALSE(playableOn(stepped[0], moves) || playableOn(stepped[1], moves)) << lines[i];
    }
    const std::string& move = lines.back();
    EXPECT_TRUE(enginetest::chess::isLegal(*enginetest::chess::readFen(lastStep), move.substr(5))) << move;
    for (const std::string& l : p.sync()) EXPECT_NE(l.rfind("move ", 0), 0u) << l;
}

// "go" while the engine thinks ends that search without a move: the board is
// searched anew, and one move answers.
TEST(KeltuPlay, GoDuringASearchSearchesAnew) {
    Program p;
    p.enter();
    p.send({"new", "level 0 60 0", "time 360000", "go"});
    ASSERT_TRUE(p.process.expectPrefix("5 ", wait));
    p.send({"go"});
    ASSERT_TRUE(p.process.expectPrefix("2 ", wait));
    for (const std::string& l : p.process.before()) EXPECT_NE(l.rfind("move ", 0), 0u) << l;
    p.send({"?"});
    const std::string move = until(p, "move ").back();
    EXPECT_TRUE(enginetest::chess::isLegal(enginetest::chess::startPosition(), move.substr(5))) << move;
    for (const std::string& l : p.sync()) EXPECT_NE(l.rfind("move ", 0), 0u) << l;
}

// The depth and the elapsed centiseconds of a thinking line.
std::pair<int, int> depthAndTime(const std::string& line) {
    std::istringstream in(line);
    int depth = 0, score = 0, time = 0;
    in >> depth >> score >> time;
    return {depth, time};
}

// An interface stepping through a game writes "setboard", "post", "st 3" and
// "go" per board while the engine still thinks; here a "ping" goes before
// each board, answered when the board is read (the search it ends owes no
// move). The lines before each "pong" are of the board left, those after it
// of the new board, also once a long search has spaced the polls by its speed.
TEST(KeltuPlay, BoardsSteppedToWhileThinkingAreReadInTurn) {
    const Lines& walk = openingWalk();
    Program p;
    p.enter();
    p.send({"setboard " + walk[0], "post", "level 0 60 0", "time 360000", "go"});
    // Three seconds of thinking by the engine's clock.
    for (int time = 0; time < 300;) {
        const auto l = p.process.readLine(wait);
        ASSERT_TRUE(l) << "no thinking line";
        ASSERT_TRUE(isThinkingLine(*l)) << *l;
        time = depthAndTime(*l).second;
    }
    for (std::size_t k = 1; k <= walk.size(); ++k) {
        // The search of the board before is past its first iteration.
        for (bool searching = k == 1; !searching;) {
            const auto l = p.process.readLine(wait);
            ASSERT_TRUE(l) << "no line of " << walk[k - 1];
            if (*l == "Error (unknown command): st") continue;
            ASSERT_TRUE(isThinkingLine(*l)) << *l;
            EXPECT_TRUE(playableOn(walk[k - 1], thinkingMoves(*l))) << walk[k - 1] << ": " << *l;
            searching = depthAndTime(*l).first >= 3;
        }
        if (k == walk.size()) break;
        const std::string ping = "ping " + std::to_string(k);
        ASSERT_TRUE(p.process.sendRaw(ping + "\nsetboard " + walk[k] + "\npost\nst 3\ngo\n"));
        ASSERT_TRUE(p.process.expect("pong " + std::to_string(k), wait));
        for (const std::string& l : p.process.before())
            EXPECT_TRUE(isThinkingLine(l) && playableOn(walk[k - 1], thinkingMoves(l))) << walk[k - 1] << ": " << l;
    }
    p.send({"quit"});
    EXPECT_EQ(p.process.readUntilExit(wait).code, 0);
}

TEST(KeltuPlay, TwoProcessesPlayAGame) {
    initGlobals();
    Program engines[2];
    for (Program& e : engines) {
        e.enter();
        e.send({"new", "sd 3"});
    }
    engines[1].send({"force"});
    Board b;
    b.setStartPosition();
    engines[0].send({"go"});
    std::string moves;
    int plies = 0;
    bool over = false;
    while (plies < 80 && !over) {
        Program& e = engines[plies % 2];
        const auto line = e.process.expectMatch(R"(^(move \S+|resign|1-0.*|0-1.*|1/2-1/2.*)$)", wait);
        ASSERT_TRUE(line) << "no answer after" << moves;
        if (line->rfind("move ", 0) != 0) break;
        const std::string move = line->substr(5);
        ASSERT_TRUE(playCoordinate(b, move)) << move << " after" << moves;
        moves += " " + move;
        ++plies;
        // A result line may follow the move.
        Program& other = engines[plies % 2];
        if (plies == 1) other.send({"sd 3", move, "go"});
        else other.send({move});
        const Lines rest = withoutThinking(e.sync());
        for (const std::string& l : rest)
            if (l.rfind("1-0", 0) == 0 || l.rfind("0-1", 0) == 0 || l.rfind("1/2-1/2", 0) == 0) over = true;
    }
    EXPECT_TRUE(plies >= 80 || over) << moves;
    for (Program& e : engines) {
        e.send({"quit"});
        EXPECT_EQ(e.process.readUntilExit(wait).code, 0);
    }
}

} // namespace
} // namespace keltu::test

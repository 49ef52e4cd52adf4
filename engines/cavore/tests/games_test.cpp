// Two engine processes play each other over UCI; every move and printed
// variation is checked legal by the engine's own generator.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "engine.h"
#include "fixture.h"

namespace cavore::test {
namespace {

class Games : public EngineTest {};

std::vector<std::string> words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The game is over: no legal move, or a draw by repetition or the fifty-move rule.
bool legalMovesOrDraw(Board& b)
{
    MoveList legal;
    genLegalMoves(b, legal);
    return legal.count == 0 || isDraw(b, true);
}

// The first word that is not a legal move from `b` in turn; "" when all are.
std::string firstIllegal(Board b, const std::vector<std::string>& moves)
{
    for (const std::string& w : moves) {
        const Move m = parseCoordMove(b, w);
        MoveList list;
        genLegalMoves(b, list);
        bool ok = false;
        for (int i = 0; i < list.count && !ok; ++i) ok = list.move[i] == m && m != MoveNone;
        if (!ok) return w;
        UndoInfo u;
        makeMove(b, m, u);
    }
    return "";
}

// Plays up to 80 plies between the two processes at `movetime` each, checking
// every move (and, with `checkPv`, every printed variation and ponder move).
void playGame(Program (&engines)[2], Board& b, int movetime, bool checkPv)
{
    std::string moves;
    SetupFEN(b, startFen);
    int plies = 0;
    while (plies < 80) {
        MoveList legal;
        genLegalMoves(b, legal);
        if (legal.count == 0 || isDraw(b, true)) break;
        Program& e = engines[plies % 2];
        e.send({"position startpos" + (moves.empty() ? "" : " moves" + moves), "go movetime " + std::to_string(movetime)});
        const Lines lines = e.until("bestmove");
        const std::vector<std::string> answer = words(lines.back());
        ASSERT_GE(answer.size(), 2u) << lines.back() << " after" << moves;
        std::vector<std::string> line{answer[1]};
        if (checkPv) {
            for (const std::string& l : lines) {
                const std::size_t at = l.find(" pv ");
                if (at != std::string::npos) {
                    EXPECT_EQ(firstIllegal(b, words(l.substr(at + 4))), "") << l << " after" << moves;
                }
            }
            if (answer.size() == 4) line.push_back(answer[3]);
        }
        ASSERT_EQ(firstIllegal(b, line), "") << lines.back() << " after" << moves;
        UndoInfo u;
        makeMove(b, parseCoordMove(b, answer[1]), u);
        moves += " " + answer[1];
        ++plies;
    }
    EXPECT_TRUE(plies >= 80 || legalMovesOrDraw(b)) << moves;
}

TEST_F(Games, TwoProcessesOverUci)
{
    Program engines[2];
    for (Program& e : engines) {
        e.send({"uci", "setoption name Hash value 16", "ucinewgame"});
        e.sync();
    }
    playGame(engines, board, 60, true);
    for (Program& e : engines) {
        e.send({"quit"});
        EXPECT_EQ(e.process.readUntilExit(Wait).code, 0);
    }
}

// A game from a book that "makebook" built from the shared PGN files.
TEST_F(Games, WithABookFromSharedGames)
{
    const std::string folder = enginetest::sharedDataDir() + "/pgn";
    if (!std::filesystem::exists(folder)) GTEST_SKIP() << "no shared PGN files in " << folder;
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".pgn" || name == "utf8-bom.pgn") continue;  // a byte-order mark is a lexical error
        text += enginetest::ScratchDir::read(entry.path()) + "\n";
    }
    Program builder;
    builder.scratch.write("games.pgn", text);
    builder.send({"uci", "makebook -pgn games.pgn -book games.book -mingame 0 -minscore 0"});
    EXPECT_EQ(builder.until("save").back(), "save");
    builder.sync();
    const std::string bookBytes = builder.file("games.book");
    ASSERT_GT(bookBytes.size(), 0u);
    Program engines[2];
    for (Program& e : engines) {
        e.scratch.write("games.book", bookBytes);
        e.send({"uci", "setoption name Hash value 16", "setoption name BookFile value games.book", "ucinewgame"});
        e.sync();
    }
    playGame(engines, board, 50, false);
}

TEST(Robustness, MalformedInput)
{
    Program p;
    p.send({"uci", "", "   ", "go depth", "position", "setoption", "setoption name",
            "setoption name Hash value", "mergebooks ", "mergebooks a", std::string(10000, 'x'), "position startpos moves " + std::string(10000, 'e'),
            "isready\r", "go depth 2 searchmoves", "perftm", "help xyz", "displaysort on", "go depth 2", "foo bar\r",
            "position startpos moves e2e4 zz", "1000test", "bookmoves"});
    const Lines lines = p.sync();
    EXPECT_GE(countPrefix(lines, "bestmove"), 1);
    p.send({"go depth 2"});
    EXPECT_EQ(p.until("bestmove").back().substr(0, 9), "bestmove ");
    p.send({"go infinite", std::string(10000, 'y'), "position startpos", "stop"});
    p.until("bestmove");
    p.send({"position fen xyz", "go depth 2"});
    EXPECT_EQ(p.until("info string position refused").back(),
              "info string position refused: SetupFEN(): bad piecetype (position=0)");
    EXPECT_EQ(p.until("bestmove").back(), "bestmove 0000");
    p.send({"quit"});
    const enginetest::ExitResult r = p.process.readUntilExit(Wait);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(p.file("stderr.txt"), "");
}

} // namespace
} // namespace cavore::test

// Positions the program refuses or reads with a field dropped, over UCI and XBoard.
#include <regex>
#include <thread>

#include "engine_fixture.h"
#include "program.h"
#include "testing/chess_rules.h"

namespace zebb::test {
namespace {

class PositionsTest : public Engine {
protected:
    static std::string BestOf(const std::string& line) {
        std::smatch m;
        return std::regex_match(line, m, std::regex(R"(bestmove (\S+)( ponder \S+)?)")) ? m[1].str() : "<" + line + ">";
    }
    // The move is legal after `moves` from `fen`, with the move texts of the UCI session.
    bool LegalAfter(const char* fen, const std::vector<std::string>& moves, const std::string& reply,
                    bool chess960 = false) {
        UciMode = true;
        UciChess960 = chess960;
        bool ok = Load(fen);
        for (const std::string& m : moves) ok = ok && PlayGameMove(FindLegalMove(m));
        ok = ok && FindLegalMove(reply).from != 0;
        UciMode = UciChess960 = false;
        return ok;
    }
};

TEST_F(PositionsTest, UciRefusedPositionAnswersNoMoveUntilAGoodOne) {
    const char* const refused[] = {
        "8/8/8/8/8/8/8/4K3 w - - 0 1",                 // no black king
        "4k3/8/8/8/8/8/8/8 w - - 0 1",                 // no white king
        "4k3/8/8/8/8/8/8/4KK2 w - - 0 1",              // two white kings
        "4k3/8/8/8/8/8/8/4R1K1 w - - 0 1",             // the side not to move in check
        "P3k3/8/8/8/8/8/8/4K3 w - - 0 1",              // a pawn on the last rank
        "4k3/8/8/8/8/8/8/p3K3 b - - 0 1",              // a pawn on the first rank
        "4k3/8/8/8/8/8/8/4K3 x - - 0 1",               // a bad side to move
        "8/8/8/8/8/8/8/8 w - - 0 1 moves e2e4 e2e3",   // the moves of no position
    };
    Program p;
    p.uci();
    for (const char* fen : refused) {
        p.send({std::string("position fen ") + fen, "go depth 4"});
        EXPECT_EQ(p.until("bestmove"), (Lines{"info string illegal position", "bestmove 0000"})) << fen;
        // Every search until a good position.
        p.send({"go depth 2"});
        EXPECT_EQ(p.until("bestmove"), Lines{"bestmove 0000"}) << fen;
    }
    p.send({"position startpos moves e2e4", "go depth 2"});
    const std::string reply = BestOf(p.until("bestmove").back());
    EXPECT_TRUE(LegalAfter(InitialFen, {"e2e4"}, reply)) << reply;
    EXPECT_EQ(p.quit(), 0);
}

TEST_F(PositionsTest, UciRefusedPositionHoldsInfiniteAndPonderSearches) {
    Program p;
    p.uci();
    p.send({"position fen 8/8/8/8/8/8/8/4K3 w - - 0 1", "go infinite", "isready"});
    EXPECT_EQ(p.until("readyok"), (Lines{"info string illegal position", "readyok"}));
    p.send({"stop"});
    EXPECT_EQ(p.until("bestmove"), Lines{"bestmove 0000"});
    p.send({"position startpos moves e2e4 e7e4", "go ponder wtime 1000 btime 1000", "isready"});
    EXPECT_EQ(p.until("readyok"), (Lines{"info string illegal move e7e4", "readyok"}));
    p.send({"ponderhit"});
    EXPECT_EQ(p.until("bestmove"), Lines{"bestmove 0000"});
    EXPECT_EQ(p.quit(), 0);
}

TEST_F(PositionsTest, UciFieldsWithoutTheirPiecesAreDropped) {
    Program p;
    p.uci();
    // K, Q and q have no rooks; k stays, so castling is a move of the position.
    const char* castling = "4k2r/8/8/8/8/8/8/4K3 b KQkq - 0 1";
    p.send({std::string("position fen ") + castling, "go depth 4"});
    Lines lines = p.until("bestmove");
    EXPECT_EQ(countPrefix(lines, "info string"), 0);
    EXPECT_TRUE(LegalAfter(castling, {}, BestOf(lines.back()))) << lines.back();
    p.send({"go searchmoves e8g8 depth 1"});
    EXPECT_EQ(BestOf(p.until("bestmove").back()), "e8g8");
    // A knight or a king where the double-stepped pawn would stand: the
    // square is dropped, so d5e6 (which would take that piece) is no legal move.
    const char* knight = "4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1";
    const char* king = "8/8/8/3Pk3/8/8/8/4K3 w - e6 0 1";
    for (const char* fen : {knight, king}) {
        p.send({std::string("position fen ") + fen + " moves d5e6", "go depth 4"});
        EXPECT_EQ(p.until("bestmove"), (Lines{"info string illegal move d5e6", "bestmove 0000"})) << fen;
        p.send({std::string("position fen ") + fen, "go depth 4"});
        lines = p.until("bestmove");
        EXPECT_EQ(countPrefix(lines, "info string"), 0) << fen;
        EXPECT_TRUE(LegalAfter(fen, {}, BestOf(lines.back()))) << fen << " " << lines.back();
    }
    // The knight stays: after d5d6 it checks from d3, and White's king moves.
    p.send({std::string("position fen ") + knight + " moves d5d6 e5d3", "go depth 4"});
    const std::string white = BestOf(p.until("bestmove").back());
    EXPECT_TRUE(white == "e1d1" || white == "e1d2" || white == "e1e2" || white == "e1f1") << white;
    EXPECT_EQ(p.quit(), 0);
}

TEST_F(PositionsTest, UciCastlingInTheProtocolsForm) {
    const std::vector<std::string> opening = {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6"};
    std::string moves;
    for (const std::string& m : opening) moves += " " + m;
    Program p;
    p.uci();
    // Standard chess: the king's two-square move, read and written.
    p.send({"position startpos moves" + moves, "go searchmoves e1g1 depth 3"});
    Lines lines = p.until("bestmove");
    EXPECT_EQ(BestOf(lines.back()), "e1g1");
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_NE(lines[i].find(" pv e1g1"), std::string::npos) << lines[i];
    p.send({"position startpos moves" + moves + " e1g1", "go depth 2"});
    std::string reply = BestOf(p.until("bestmove").back());
    std::vector<std::string> played = opening;
    played.push_back("e1g1");
    EXPECT_TRUE(LegalAfter(InitialFen, played, reply)) << reply;
    // UCI_Chess960: the king takes its own rook.
    p.send({"setoption name UCI_Chess960 value true", "position startpos moves" + moves, "go searchmoves e1h1 depth 3"});
    lines = p.until("bestmove");
    EXPECT_EQ(BestOf(lines.back()), "e1h1");
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_NE(lines[i].find(" pv e1h1"), std::string::npos) << lines[i];
    played.back() = "e1h1";
    p.send({"position startpos moves" + moves + " e1h1", "go depth 2"});
    reply = BestOf(p.until("bestmove").back());
    EXPECT_TRUE(LegalAfter(InitialFen, played, reply, true)) << reply;
    // A Chess960 start: f1g1 castles king side, and Black answers.
    const char* fen = "1r3kr1/pppppppp/8/8/8/8/PPPPPPPP/1R3KR1 w KQkq - 0 1";
    p.send({std::string("position fen ") + fen, "go searchmoves f1g1 depth 1"});
    EXPECT_EQ(BestOf(p.until("bestmove").back()), "f1g1");
    p.send({std::string("position fen ") + fen + " moves f1g1", "go depth 3"});
    lines = p.until("bestmove");
    EXPECT_EQ(countPrefix(lines, "info string"), 0);
    reply = BestOf(lines.back());
    EXPECT_TRUE(LegalAfter(fen, {"f1g1"}, reply, true)) << reply;
    EXPECT_EQ(p.quit(), 0);
}

TEST_F(PositionsTest, UciChessNineSixtyKNamesTheOutermostRook) {
    Program p;
    p.uci();
    p.send({"setoption name UCI_Chess960 value true"});
    // K is the h1 rook, whose castling the g1 rook blocks: e1g1 is no legal move.
    p.send({"position fen 4k3/8/8/8/8/8/8/4K1RR w K - 0 1 moves e1g1", "go depth 3"});
    EXPECT_EQ(p.until("bestmove"), (Lines{"info string illegal move e1g1", "bestmove 0000"}));
    // G names the g1 rook: e1g1 castles, and Black answers.
    const std::string command = "position fen 4k3/8/8/8/8/8/8/4K1RR w G - 0 1 moves e1g1";
    p.send({command, "go depth 3"});
    const Lines lines = p.until("bestmove");
    EXPECT_EQ(countPrefix(lines, "info string"), 0);
    std::string why;
    EXPECT_TRUE(enginetest::chess::fromUciPosition(command + " " + BestOf(lines.back()), &why, true))
        << lines.back() << ": " << why;
    EXPECT_EQ(p.quit(), 0);
}

TEST_F(PositionsTest, XboardRefusedPositionKeepsNoStaleMoves) {
    Program p;
    p.xboard();
    p.send({"new", "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq -"});
    EXPECT_EQ(p.until("tellusererror").back(), "tellusererror illegal position");
    p.send({"black", "force", "g1f3"});
    EXPECT_EQ(p.until("Illegal move").back(), "Illegal move");
    p.send({"savepos pos.txt"});
    p.ping(1);
    EXPECT_EQ(p.file("pos.txt"), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1\n");
    // Pawns on the back rank are refused too.
    p.send({"setboard P3k3/8/8/8/8/8/8/4K3 w - -"});
    EXPECT_EQ(p.until("tellusererror").back(), "tellusererror illegal position");
    EXPECT_EQ(p.quit(), 0);
}

TEST_F(PositionsTest, XboardEditedPositionWithoutAKingIsRefused) {
    Program p;
    p.xboard();
    p.send({"new", "force", "edit", "#", "Ke1", "Pa2", "."});
    EXPECT_EQ(p.until("tellusererror").back(), "tellusererror illegal position");
    p.send({"a2a4"});
    EXPECT_EQ(p.until("Illegal move").back(), "Illegal move");
    // The refusal leaves the initial position, as a refused setboard does.
    p.send({"savepos pos.txt"});
    p.ping(1);
    EXPECT_EQ(p.file("pos.txt"), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n");
    EXPECT_EQ(p.quit(), 0);
}

// A line that plays, hints, lists the book or shows thinking.
bool PlaysOrThinks(const std::string& line) {
    static const std::regex thinking(R"(\d+ -?\d+ \d+ \d+( .*)?)");
    return line.rfind("move ", 0) == 0 || line.rfind("Hint:", 0) == 0 || line.rfind(" ", 0) == 0 ||
           std::regex_match(line, thinking);
}

// Sends `lines`, watches for `window` where the command starts a search (the
// engine searches only once its input is empty), ends any analysis and
// checks that nothing before the ping played, hinted or thought.
void ExpectNothingPlayed(Program& p, const Lines& lines, int ping, bool watch) {
    p.send(lines);
    if (watch) std::this_thread::sleep_for(enginetest::scaled(enginetest::Milliseconds(300)));
    p.send({"exit", "force"});
    for (const std::string& line : p.ping(ping)) EXPECT_FALSE(PlaysOrThinks(line)) << line;
}

TEST_F(PositionsTest, XboardRefusedBoardSearchesNothing) {
    struct Probe {
        const char* name;
        Lines lines;
        bool watch;
    };
    const Probe probes[] = {
        {"go", {"go"}, true},
        {"auto", {"auto"}, true},
        {"analyze", {"analyze"}, true},
        {"pondering", {"hard", "go", "white"}, true},
        {"hint", {"hint"}, false},
        {"bk", {"bk"}, false},
    };
    const std::string book =
        MakeBook("e2e4 = 1\nd2d4 = 1\ng1f3 = 1\nc2c4 = 1\nb1c3 = 1\ng2g3 = 1\nb2b3 = 1\nf2f4 = 1\n");
    Program p(std::map<std::string, std::string>{{"zebb802.bok", book}});
    p.xboard();
    p.send({"new", "sd 3", "post", "force", "setboard 4k3/8/8/8/8/8/8/4R1K1 w - -"});
    EXPECT_EQ(p.until("tellusererror").back(), "tellusererror illegal position");
    int ping = 0;
    for (const Probe& probe : probes) {
        SCOPED_TRACE(probe.name);
        ExpectNothingPlayed(p, probe.lines, ++ping, probe.watch);
    }
    // The book is there: after "new" it lists.
    p.send({"new", "bk"});
    EXPECT_EQ(p.until(" f2f4").back().rfind(" f2f4", 0), 0u);
    EXPECT_EQ(p.quit(), 0);
}

TEST_F(PositionsTest, XboardRefusalHoldsUntilNewOrATakenBoard) {
    struct Refusal {
        const char* name;
        Lines lines;
    };
    const Refusal refusals[] = {
        {"setboard, side not to move in check", {"setboard 4k3/8/8/8/8/8/8/4R1K1 w - -"}},
        {"setboard, malformed board", {"setboard 4k3/8/8/8/8/8/4K3 w - -"}},
        {"edit without a black king", {"edit", "#", "Ke1", "Pa2", "."}},
        {"loadpos of a board without a black king", {"loadpos bad.fen 1"}},
    };
    const char* const good = "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1";
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        Program p(std::map<std::string, std::string>{{"bad.fen", "8/8/8/8/8/8/8/4K3 w - -\n"}});
        p.xboard();
        p.send({"new", "sd 3", "post", "force"});
        p.send(refusal.lines);
        EXPECT_EQ(p.until("tellusererror").back(), "tellusererror illegal position");
        ExpectNothingPlayed(p, {"go"}, 1, true);
        // A move is refused in force mode and after "go" alike.
        p.send({"e2e4", "go", "d2d4"});
        EXPECT_EQ(p.until("Illegal move").back(), "Illegal move");
        EXPECT_EQ(p.until("Illegal move").back(), "Illegal move");
        // "new" plays again.
        p.send({"force", "new", "sd 3", "go"});
        std::string move = p.until("move ").back();
        EXPECT_TRUE(LegalAfter(InitialFen, {}, move.substr(5))) << move;
        // So does a board that is taken, after the refusal again.
        p.send({"force"});
        p.send(refusal.lines);
        EXPECT_EQ(p.until("tellusererror").back(), "tellusererror illegal position");
        p.send({std::string("setboard ") + good, "sd 3", "go"});
        move = p.until("move ").back();
        EXPECT_TRUE(LegalAfter(good, {}, move.substr(5))) << move;
        EXPECT_EQ(p.quit(), 0);
    }
}

TEST_F(PositionsTest, ConsoleRefusedBoardPlaysNothingUntilNew) {
    Program p;
    p.console();
    p.send({"sd 3", "setboard 4k3/8/8/8/8/8/8/4R1K1 w - -", "go"});
    EXPECT_EQ(p.until("tellusererror").back(), "tellusererror illegal position");
    std::this_thread::sleep_for(enginetest::scaled(enginetest::Milliseconds(300)));
    p.send({"e2e4"});
    for (const std::string& line : p.until("Illegal move")) EXPECT_FALSE(PlaysOrThinks(line)) << line;
    p.send({"new", "sd 3", "go"});
    const std::string move = p.until("move ").back();
    EXPECT_TRUE(std::regex_match(move, std::regex(R"(move 1\. [a-h][1-8][a-h][1-8])"))) << move;
    EXPECT_EQ(p.quit(), 0);
}

} // namespace
} // namespace zebb::test

// Games between two processes of the engine over UCI and over XBoard, every
// move checked legal by the engine's own generator; robustness against
// malformed input in each mode.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "testing/engine_process.h"
#include "tests/board_fixture.h"
#include "tests/scratch.h"

namespace torvek {
namespace {

std::vector<std::string> Words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// The moves after " pv " of a UCI info line.
std::vector<std::string> UciPv(const std::string& line)
{
    const auto at = line.find(" pv ");
    return at == std::string::npos ? std::vector<std::string>{} : Words(line.substr(at + 4));
}

// The moves of an XBoard thinking line: after the four numbers and the mood
// face, up to a bound sign or the bracketed extra information.
std::vector<std::string> XBoardPv(const std::string& line)
{
    std::vector<std::string> words = Words(line), pv;
    if (words.size() < 5 || !std::isdigit(static_cast<unsigned char>(words[0][0]))) return pv;
    for (std::size_t i = 4; i < words.size(); ++i) {
        if (words[i] == "++" || words[i] == "--" || words[i][0] == '[') break;
        if (i == 4 && (words[i].find(':') != std::string::npos || words[i] == "X-(")) continue;
        pv.push_back(words[i]);
    }
    return pv;
}

const enginetest::Milliseconds Wait = enginetest::defaultTimeout();

// The referee: the game so far and whether it has ended.
class Referee {
public:
    Referee()
    {
        test::InitOnce();
        GameVariant = VariantNormal;
        SetupCastling(56, 60, 63, 0, 4, 7);
        position_ = std::make_unique<Position>();
    }
    // Plays a move text; false when it is not legal here.
    bool Play(const std::string& text)
    {
        const Move move = position_->ParseMove(text);
        if (move == 0) return false;
        position_->MakeMove(move);
        moves_ += " " + text;
        ++plies_;
        return true;
    }
    bool Over()
    {
        Move list[MoveListSize];
        position_->GenerateMovesForPosition(list);
        int last = 0;
        int inSearch = 0, inGame = 0;
        position_->CountRepetitions(0, inSearch, inGame);
        return position_->CountLegalMoves(list, position_->moveCount, last) == 0 || inGame >= 3 ||
               position_->fifty > 100 || position_->IsMaterialDraw();
    }
    // The first word of a line that is not a legal move from the current
    // position (UCI text, or SAN when `san`; move numbers are skipped), or ""
    // when the whole line is legal. The position is left as it was.
    std::string FirstIllegal(const std::vector<std::string>& words, bool san)
    {
        std::string bad;
        int made = 0;
        for (const std::string& w : words) {
            if (san && w.back() == '.') continue;
            Move found = 0;
            Move list[MoveListSize];
            position_->GenerateMovesForPosition(list);
            const int count = position_->moveCount;
            for (int i = 0; i < count && found == 0; ++i) {
                position_->MakeMove(list[i]);
                const bool legal = !position_->OpponentInCheck();
                position_->UnmakeMove();
                if (legal && (san ? position_->MoveToSan(list[i]) : position_->MoveToText(list[i])) == w)
                    found = list[i];
            }
            if (found == 0) {
                bad = w;
                break;
            }
            position_->MakeMove(found);
            ++made;
        }
        for (; made > 0; --made) position_->UnmakeMove();
        return bad;
    }
    bool WhiteToMove() const { return position_->side == WhiteSide; }
    const std::string& moves() const { return moves_; }
    int plies() const { return plies_; }

private:
    std::unique_ptr<Position> position_;
    std::string moves_;
    int plies_ = 0;
};

class Games : public ::testing::Test {
protected:
    void Start(enginetest::EngineProcess& e)
    {
        ASSERT_TRUE(e.start(enginetest::programPath("torvek"), {}, scratch.path().string()));
    }
    test::ScratchFolder scratch;
};

TEST_F(Games, OverUci)
{
    enginetest::EngineProcess engines[2];
    for (auto& e : engines) {
        Start(e);
        e.send("uci");
        ASSERT_TRUE(e.expect("uciok", Wait));
        e.send("setoption name OwnBook value false");
    }
    Referee referee;
    long clock[2] = {10000, 10000}; // milliseconds, white and black
    while (referee.plies() < 80 && !referee.Over()) {
        const int mover = referee.WhiteToMove() ? 0 : 1;
        enginetest::EngineProcess& e = engines[mover];
        e.send("position startpos" + (referee.moves().empty() ? "" : " moves" + referee.moves()));
        const auto start = std::chrono::steady_clock::now();
        e.send("go wtime " + std::to_string(clock[0]) + " btime " + std::to_string(clock[1]) + " winc 100 binc 100");
        auto line = e.expectPrefix("bestmove ", Wait);
        ASSERT_TRUE(line) << "no answer after" << referee.moves();
        const long used = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::steady_clock::now() - start)
                                                .count());
        clock[mover] = std::max(100L, clock[mover] - used) + 100;
        const std::string text = line->substr(9, line->find(' ', 9) - 9);
        // Every principal variation, and the move with its ponder reply, is a
        // legal line from the position searched.
        for (const std::string& l : e.before()) {
            if (l.rfind("info ", 0) == 0) {
                EXPECT_EQ(referee.FirstIllegal(UciPv(l), false), "") << l << " after" << referee.moves();
            }
        }
        std::vector<std::string> answer = Words(*line); // "bestmove", move[, "ponder", reply]
        answer.erase(answer.begin());
        if (answer.size() == 3) answer.erase(answer.begin() + 1);
        EXPECT_EQ(referee.FirstIllegal(answer, false), "") << *line;
        ASSERT_TRUE(referee.Play(text)) << "illegal " << text << " after" << referee.moves();
        // One bestmove per go.
        e.send("isready");
        ASSERT_TRUE(e.expect("readyok", Wait));
        for (const std::string& l : e.before()) EXPECT_NE(l.rfind("bestmove", 0), 0u) << "a second bestmove";
    }
    EXPECT_TRUE(referee.plies() >= 80 || referee.Over());
    for (auto& e : engines) {
        e.send("quit");
        EXPECT_EQ(e.readUntilExit(Wait).code, 0);
    }
}

TEST_F(Games, OverXBoardWithPondering)
{
    enginetest::EngineProcess engines[2];
    for (int i = 0; i < 2; ++i) {
        Start(engines[i]);
        engines[i].send("xboard");
        engines[i].send("protover 2");
        ASSERT_TRUE(engines[i].expectPrefix("feature ping=1", Wait));
        engines[i].send("new");
        engines[i].send("sd 4");
        engines[i].send(i == 1 ? "hard" : "easy");
        if (i == 0) engines[i].send("post");
    }
    Referee referee;
    engines[0].send("go"); // white
    bool ended = false;
    while (referee.plies() < 80 && !ended) {
        const int mover = referee.WhiteToMove() ? 0 : 1;
        auto line = engines[mover].expectPrefix("move ", Wait);
        ASSERT_TRUE(line) << "no move after" << referee.moves();
        const std::string text = line->substr(5);
        if (mover == 0) {
            for (const std::string& l : engines[0].before())
                EXPECT_EQ(referee.FirstIllegal(XBoardPv(l), true), "") << l << " after" << referee.moves();
        }
        ASSERT_TRUE(referee.Play(text)) << "illegal " << text << " after" << referee.moves();
        if (referee.Over()) break;
        engines[1 - mover].send("usermove " + text);
        for (const std::string& l : engines[mover].before()) ended = ended || l.find(" {") != std::string::npos;
    }
    EXPECT_TRUE(referee.plies() >= 80 || referee.Over() || ended) << referee.moves();
    EXPECT_GE(referee.plies(), 20) << referee.moves();
    for (auto& e : engines) {
        e.send("ping 1");
        ASSERT_TRUE(e.expect("pong 1", Wait));
        e.send("quit");
        EXPECT_EQ(e.readUntilExit(Wait).code, 0);
    }
}

TEST_F(Games, MalformedInput)
{
    const std::string longLine(10000, 'x');
    const std::string high = "\xc3\xa9\xff\x80 go";
    struct Mode {
        const char* enter;
        std::vector<std::string> lines;
        const char* probe;
        const char* answer;
    } modes[] = {
        {nullptr, {"", "\r", longLine, high, "position fen 8/8/8/8/8/8/8/8/8/8 w", "uci x"}, nullptr, nullptr},
        {"uci",
         {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRRRRRRRRRRRRRRRRRRRRR w - - 0 1", "go wtime",
          "setoption name", "setoption", "position", "go depth 999", "stop", longLine, high, "", "isready\r"},
         "isready", "readyok"},
        {"xboard",
         {"level", "time", "otim", "sd 999", "perft 99", "usermove", "setboard garbage here", "protover", "variant",
          "st", longLine, high, "", "ping\r", "new"},
         "ping 2", "pong 2"},
    };
    for (const Mode& m : modes) {
        enginetest::EngineProcess e;
        Start(e);
        if (m.enter) e.send(m.enter);
        for (const std::string& l : m.lines) ASSERT_TRUE(e.send(l));
        if (m.probe) {
            e.send(m.probe);
            EXPECT_TRUE(e.expect(m.answer, Wait)) << m.enter;
        }
        e.closeInput();
        enginetest::ExitResult r = e.readUntilExit(Wait);
        EXPECT_TRUE(r.exited) << (m.enter ? m.enter : "console");
        EXPECT_EQ(r.code, 0) << (m.enter ? m.enter : "console");
    }
}

} // namespace
} // namespace torvek

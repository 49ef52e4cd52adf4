#pragma once
// Shared helpers of the Brint tests: a scratch folder and the program driver.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "board/make_move.h"
#include "board/movegen.h"
#include "board/tables.h"
#include "board/text.h"
#include "eval/eval_sets.h"
#include "testing/engine_process.h"
#include "testing/scratch_dir.h"
#include "app/log.h"

namespace brint::test {

namespace driver = ::enginetest; // the engine process driver

using Lines = std::vector<std::string>;

// How long a program may take to end after "quit" (slow under the sanitizers).
inline constexpr std::chrono::seconds kExitTimeout{30};

// The log lines of the one worker started at start-up, and of its end.
inline const Lines kWorkerStartLog = {
    "game_start_thread(0): spawning worker thread!",
    "hash_reallocate(): Allocated pawn hash table: 1024K",
    "hash_reallocate(): Allocated king hash table: 8M",
    "worker_cpu(): CPU0 starting.",
};
inline const Lines kWorkerStopLog = {"game_stop_thread(): stopping CPU0", "worker_cpu(): CPU0 exiting."};

inline Lines concat(std::initializer_list<Lines> parts)
{
    Lines all;
    for (const Lines& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The attack tables, built once per test process.
inline void ensure_tables()
{
    static const bool built = [] {
        init_bitboard_tables();
        init_eval_sets();
        return true;
    }();
    (void)built;
}

// The whole record bit for bit, up to the top undo entry, leaving out the
// king-square sink (written by every move, never read) and the padding
// between castle and hash_key.
inline bool same_board(const Board& a, const Board& b, bool with_undo = true)
{
    const auto* x = reinterpret_cast<const unsigned char*>(&a);
    const auto* y = reinterpret_cast<const unsigned char*>(&b);
    auto same = [&](std::size_t from, std::size_t to) { return std::memcmp(x + from, y + from, to - from) == 0; };
    const std::size_t sink = offsetof(Board, king_square) + 2 * sizeof(std::int32_t);
    const std::size_t end = offsetof(Board, undo) + (with_undo ? (a.stack_pos + 1) * sizeof(UndoEntry) : 0);
    return a.stack_pos == b.stack_pos && a.stack_pos >= 0 && same(0, sink) &&
           same(offsetof(Board, turn), offsetof(Board, castle) + sizeof a.castle) &&
           same(offsetof(Board, hash_key), end);
}

// Copies the position and the undo entries in use (a whole copy is large).
inline void copy_board(Board& to, const Board& from)
{
    std::memcpy(static_cast<void*>(&to), &from, offsetof(Board, undo) + (from.stack_pos + 1) * sizeof(UndoEntry));
}

// Plays a move given as text when it parses and is legal on the board.
inline ::testing::AssertionResult play_legal(Board& board, const std::string& text)
{
    int used = 0;
    Move m = 0;
    if (parse_move_text(board, text.c_str(), &used, &m) != PARSE_OK)
        return ::testing::AssertionFailure() << "unreadable move " << text;
    Move legal[kMaxMoves];
    const int count = legal_moves(board, legal);
    if (std::find(legal, legal + count, m) == legal + count)
        return ::testing::AssertionFailure() << "illegal move " << text;
    make_move(board, m);
    return ::testing::AssertionSuccess();
}

inline int sq(const char* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

// Every move of a printed line (coordinate or long form: "e2e4", "Nb1-c3",
// "e7xd8=Q"; move numbers skipped) is legal in turn from `root`.
inline ::testing::AssertionResult legal_line(const Board& root, const std::string& line)
{
    static const std::regex move_word("[NBRQK]?([a-h][1-8])[-x]?([a-h][1-8])(=?([QRBNqrbn]))?");
    static const std::regex number_word("[0-9]+\\.(\\.\\.)?");
    auto board = std::make_unique<Board>(root);
    std::istringstream words(line);
    for (std::string word; words >> word;) {
        if (std::regex_match(word, number_word))
            continue;
        std::smatch m;
        if (!std::regex_match(word, m, move_word))
            return ::testing::AssertionFailure() << "unreadable move " << word << " in \"" << line << "\"";
        const int from = sq(m[1].str().c_str());
        const int to = sq(m[2].str().c_str());
        const char promoted = m[4].matched ? static_cast<char>(std::tolower(m[4].str()[0])) : 0;
        Move legal[kMaxMoves];
        const int count = legal_moves(*board, legal);
        const Move* found = std::find_if(legal, legal + count, [&](Move move) {
            const int p = move_promotion(move);
            return move_from(move) == from && move_to(move) == to &&
                   (p == 0 ? promoted == 0 : std::tolower(piece_letter(p)) == promoted);
        });
        if (found == legal + count)
            return ::testing::AssertionFailure() << "illegal move " << word << " in \"" << line << "\"";
        make_move(*board, *found);
    }
    return ::testing::AssertionSuccess();
}

// The lines a program printed before its move: every "pv" of a UCI info line and
// every line of XBoard thinking output is legal from `root`.
inline void expect_legal_lines(const Board& root, const Lines& printed)
{
    static const std::regex thinking("-?[0-9]+ -?[0-9]+ -?[0-9]+ [0-9]+ (.*)");
    for (const std::string& text : printed) {
        std::smatch m;
        const auto pv = text.find(" pv ");
        if (text.rfind("info ", 0) == 0 && pv != std::string::npos) {
            EXPECT_TRUE(legal_line(root, text.substr(pv + 4)));
        } else if (std::regex_match(text, m, thinking)) {
            EXPECT_TRUE(legal_line(root, m[1].str()));
        }
    }
}

// The engine log written to a temporary file while the object lives.
class LogCapture {
public:
    LogCapture()
    {
        log_clear_targets();
        file_ = std::tmpfile();
        game_add_log(file_);
    }
    ~LogCapture()
    {
        log_clear_targets();
        std::fclose(file_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    // Everything logged so far.
    std::string text() const
    {
        std::string all;
        std::fseek(file_, 0, SEEK_SET);
        for (int c; (c = std::fgetc(file_)) != EOF;)
            all.push_back(static_cast<char>(c));
        return all;
    }

private:
    std::FILE* file_ = nullptr;
};

// A fresh folder under the system temp folder, removed at the end.
class Scratch {
public:
    std::string file(const std::string& name) const { return dir.file(name); }
    void write(const std::string& name, const std::string& text) const { dir.write(name, text); }
    std::string read(const std::string& name) const { return enginetest::ScratchDir::read(dir.file(name)); }
    Lines read_lines(const std::string& name) const
    {
        Lines lines;
        std::istringstream in(read(name));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    enginetest::ScratchDir dir;
    const std::filesystem::path& path = dir.path();
};

// The engine started in a scratch folder of its own.
class Program {
public:
    explicit Program(const std::string& ini = "")
    {
        if (!ini.empty())
            folder.write("brint.ini", ini);
        started = engine.start(driver::programPath("brint"), {}, folder.path.string());
    }
    bool send(const std::string& line) { return engine.send(line); }
    // Lines up to and including the one equal to `last`; empty on timeout.
    Lines until(const std::string& last, std::chrono::milliseconds timeout = driver::defaultTimeout())
    {
        auto found = engine.expect(last, timeout);
        if (!found)
            return {};
        Lines lines = engine.before();
        lines.push_back(*found);
        return lines;
    }
    // Sends "ping N" and returns the lines before its "pong N".
    Lines answer(const std::string& line)
    {
        const std::string tag = std::to_string(++pings);
        send(line);
        send("ping " + tag);
        Lines lines = until("pong " + tag);
        if (!lines.empty())
            lines.pop_back();
        // The empty line after the previous pong leads the answer.
        if (!lines.empty() && lines.front().empty() && pings > 1)
            lines.erase(lines.begin());
        return lines;
    }

    Scratch folder;
    driver::EngineProcess engine;
    bool started = false;
    int pings = 0;
};

// An XBoard game between two started programs, from the start position:
// up to `max_plies` moves, each checked legal before the other side gets it.
// Returns the number of moves played (fewer when the game ended).
inline int play_xboard_game(Program& white, Program& black, int max_plies,
                            std::initializer_list<const char*> setup = {"sd 3", "st 1", "post"})
{
    for (Program* p : {&white, &black}) {
        for (const char* line : {"xboard", "protover 2", "new"})
            p->send(line);
        for (const char* line : setup)
            p->send(line);
    }
    auto board = std::make_unique<Board>();
    set_start_position(*board);
    ensure_tables();
    white.send("go");
    Program* mover = &white;
    Program* other = &black;
    int plies = 0;
    for (; plies < max_plies; ++plies) {
        const auto line = mover->engine.expectMatch(std::string("move .*|1-0 .*|0-1 .*|1/2-1/2 .*|resign"),
                                                    enginetest::scaled(std::chrono::seconds(30)));
        EXPECT_TRUE(line) << "ply " << plies;
        if (!line || line->rfind("move ", 0) != 0)
            break; // the game ended (a draw the engine saw, or a resignation)
        const std::string text = line->substr(5);
        expect_legal_lines(*board, mover->engine.before());
        const auto legal = play_legal(*board, text);
        EXPECT_TRUE(legal) << "ply " << plies;
        if (!legal)
            break;
        Move moves[kMaxMoves];
        if (legal_moves(*board, moves) == 0)
            break;
        other->send("usermove " + text);
        std::swap(mover, other);
    }
    return plies;
}

// A UCI game between two programs in UCI mode: each move a "position" with the
// moves so far and a "go" with `go`; every bestmove checked legal.
inline int play_uci_game(Program& white, Program& black, int max_plies, const std::string& go = "go movetime 50")
{
    ensure_tables();
    auto board = std::make_unique<Board>();
    set_start_position(*board);
    std::string moves;
    Program* mover = &white;
    Program* other = &black;
    int plies = 0;
    for (; plies < max_plies; ++plies) {
        mover->send("position startpos" + (moves.empty() ? std::string() : " moves" + moves));
        mover->send(go);
        const auto found = mover->engine.expectPrefix("bestmove ");
        EXPECT_TRUE(found) << "ply " << plies;
        if (!found)
            break;
        std::istringstream words(*found);
        std::string word, text;
        words >> word >> text;
        expect_legal_lines(*board, mover->engine.before());
        const auto legal = play_legal(*board, text);
        EXPECT_TRUE(legal) << "ply " << plies;
        if (!legal)
            break;
        Move list[kMaxMoves];
        moves += " " + text;
        if (legal_moves(*board, list) == 0 || board->half_moves >= 100)
            break;
        std::swap(mover, other);
    }
    return plies;
}

} // namespace brint::test

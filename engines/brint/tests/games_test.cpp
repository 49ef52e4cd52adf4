// The complete engine: games between two processes with a book and the
// generated tables, and malformed input in every mode.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "book_writer.h"
#include "test_support.h"
#include "test_tables.h"

namespace brint::test {
namespace {

// A few opening lines: moves for the start position and three answers.
std::string opening_book()
{
    ensure_tables();
    auto board = std::make_unique<Board>();
    std::vector<BookPosition> positions;
    auto add = [&](std::initializer_list<const char*> line, std::initializer_list<const char*> moves) {
        set_start_position(*board);
        for (const char* text : line)
            EXPECT_TRUE(play_legal(*board, text));
        BookPosition p{board->hash_key, {}};
        for (const char* text : moves)
            p.moves.push_back(BookMove{0, 30, 20, 10, book_move(*board, text)});
        positions.push_back(p);
    };
    add({}, {"e2e4", "d2d4", "c2c4"});
    add({"e2e4"}, {"e7e5", "c7c5"});
    add({"d2d4"}, {"d7d5", "g8f6"});
    add({"e2e4", "e7e5"}, {"g1f3"});
    return book_bytes(positions);
}

// Book, tables and two workers in "brint.ini", written before the program starts.
struct CompleteSetup {
    CompleteSetup() { files.write("book.bin", opening_book()); }
    std::string ini() const
    {
        std::string text = "book " + files.file("book.bin") + "\nthreads 2\n";
        if (!table_folder("plain").empty())
            text += "tbpath " + table_folder("plain") + "\n";
        return text;
    }
    Scratch files;
};

struct CompleteEngine : CompleteSetup, Program {
    CompleteEngine() : Program(ini()) {}
};

void expect_book_and_workers(CompleteEngine& engine)
{
    engine.send("quit");
    EXPECT_EQ(engine.engine.readUntilExit(kExitTimeout).code, 0);
    const std::string log = engine.folder.read("brint_log.txt");
    EXPECT_NE(log.find("worker_cpu(): CPU1 starting."), std::string::npos);
    EXPECT_NE(log.find("Probed book successfully (3 entries"), std::string::npos) << log.substr(0, 2000);
    if (!table_folder("plain").empty()) {
        EXPECT_NE(log.find("tablebase_init(): found TBs with up to 4 pieces."), std::string::npos);
    }
}

TEST(CompleteEngine, XboardGameWithBookTablesAndTwoWorkers)
{
    CompleteEngine white, black;
    EXPECT_GT(play_xboard_game(white, black, 80), 10);
    expect_book_and_workers(white);
}

TEST(CompleteEngine, UciGameWithBookTablesAndTwoWorkers)
{
    CompleteEngine white, black;
    for (CompleteEngine* e : {&white, &black})
        e->send("uci");
    EXPECT_GT(play_uci_game(white, black, 80, "go depth 3"), 10);
    expect_book_and_workers(white);
}

// Lines no interface should send, for every mode; none ends or stalls the engine.
std::vector<std::string> malformed_lines(std::uint32_t seed)
{
    std::vector<std::string> lines = {
        "", "\r", "   ", "\t \t", std::string(100 * 1024, 'x'), std::string(100 * 1024, ' ') + "ping 1",
        std::string("s\0d 5", 5), std::string("\0\0\0", 3), "sd 4\r",
        "setboard", "setboard 8/8/8/8/8/8/8/8 w - - 0 1", "setboard kkkkkkkk/8/8/8/8/8/8/K7 w - - 0 1",
        "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", "setboard 9/9/9/9/9/9/9/9 w",
        "setboard " + std::string(5000, '1'), "setboard 4k3/8/8/8/8/8/8/4K3 w KQkq e3 -5 -9",
        "usermove", "usermove e2e5", "usermove zz", "usermove " + std::string(3000, 'e'), "e9e4", "a7a8q",
        "time -100", "time 99999999999999999", "otim -5", "otim 99999999999", "level -1 -1 -1",
        "level 99999999 99999999 99999999", "level 40 5:99 0", "level x y z", "st -1", "st 99999999999", "sd -5",
        "sd 99999999999", "sd 2147483647", "hash -1", "hash 99999999999", "hash 16X", "khash -5", "phash 0",
        "ping", "ping -1", "ping 99999999999999", "name", "rating -5 99999999999", "ics",
        "position", "position fen", "position fen garbage", "position startpos moves e2e5 zz",
        "position fen 8/8/8/8/8/8/8/8 w - - 0 1 moves a1a2", "position startpos moves" + std::string(2000, ' '),
        "go depth -5", "go depth 99999999999", "go wtime -1 btime -1 winc -5 binc -5", "go movetime -5",
        "go movestogo -3 wtime 100 btime 100", "go nodes 99999999999999999999", "go infinite", "stop", "ponderhit",
        "setoption", "setoption name", "setoption value 5", "setoption name Hash value -1",
        "setoption name Hash value 99999999", "setoption name Threads value -3", "setoption name Threads value 999",
        "setoption name NalimovCache value 99999999999", "setoption name NalimovCache value -1",
        "setoption name NalimovPath value " + std::string(2000, 'p'), "setoption name Threads value 2",
        "hint", ".", "?", "undo", "remove", "undo", "force", "go", "new", "bk", "draw", "playother", "hard",
        "easy", "post", "nopost", "computer", "accepted", "debug on", "ucinewgame", "help", "help " +
        std::string(500, 'h'), "pvprint", "pvprint " + std::string(3000, 'x'), "solve", "st 1",
    };
    // Random bytes, and command words with random arguments (no table sizes:
    // an accepted 2 GB size per CPU is a real allocation, not malformed input).
    static const char* const words[] = {
        "sd", "st", "time", "otim", "level", "setboard", "usermove", "position",
        "go", "setoption", "name", "rating", "ping", "undo", "remove", "new", "force", ".", "?", "stop",
        "ponderhit", "help", "draw", "hint", "bk", "pvprint", "e2e4", "isready",
    };
    std::mt19937 rng(seed);
    for (int i = 0; i < 40; ++i) {
        std::string line;
        for (int n = static_cast<int>(rng() % 120); n > 0; --n) {
            char c = static_cast<char>(rng() % 256);
            line.push_back(c == '\n' ? 'n' : c);
        }
        lines.push_back(line);
    }
    const char* const arguments[] = {"-1", "0", "99999999999999999999", "-2147483648", "2147483647", "x", "e2e4",
                                     "startpos", "fen", "moves", "name", "value", "inf", "1:2:3", "K7/8/8"};
    for (int i = 0; i < 120; ++i) {
        std::string line = words[rng() % (sizeof words / sizeof words[0])];
        for (int n = static_cast<int>(rng() % 5); n > 0; --n)
            line += std::string(" ") + arguments[rng() % (sizeof arguments / sizeof arguments[0])];
        lines.push_back(line);
    }
    return lines;
}

TEST(CompleteEngine, MalformedLinesInEveryModeLeaveItAnswering)
{
    struct Mode {
        const char* name;
        std::vector<std::string> enter;
        std::vector<std::string> probe; // sent after the lines
        std::string answer;
    };
    const Mode modes[] = {
        {"normal", {}, {"ping 77"}, "pong 77"},
        {"xboard", {"xboard", "protover 2"}, {"ping 77"}, "pong 77"},
        {"analysis", {"xboard", "protover 2", "post", "analyze"}, {"exit", "ping 77"}, "pong 77"},
        {"uci", {"uci"}, {"isready"}, "readyok"},
    };
    std::uint32_t seed = 1;
    for (const Mode& mode : modes) {
        CompleteEngine brint;
        // The console mode answers UCI's "isready" too, and XBoard's "ping".
        if (mode.enter.empty())
            brint.engine.setConsoleSession();
        for (const std::string& line : mode.enter)
            brint.send(line);
        for (const std::string& line : malformed_lines(seed++))
            brint.send(line);
        for (const std::string& line : mode.probe)
            brint.send(line);
        EXPECT_TRUE(brint.engine.expect(mode.answer, enginetest::scaled(std::chrono::seconds(60)))) << mode.name;
        brint.send("quit");
        const auto exit = brint.engine.readUntilExit(kExitTimeout);
        EXPECT_TRUE(exit.exited) << mode.name;
    }
}

} // namespace
} // namespace brint::test

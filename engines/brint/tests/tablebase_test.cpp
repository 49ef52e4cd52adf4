// Tablebase use: the score mapping, registration and cache log lines, probes
// checked against the move generator, and the probe inside the search.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <regex>
#include <string>

#include "app/engine_state.h"
#include "app/log.h"
#include "board/attacks.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/text.h"
#include "search/search.h"
#include "search/search_state.h"
#include "tablebase/registration.h"
#include "tablebase/tablebase.h"
#include "test_support.h"
#include "test_tables.h"

namespace brint::test {
namespace {

TEST(TablebaseScore, ValuesMapToMateDistancesFromThePly)
{
    struct Case {
        std::int32_t value;
        std::int32_t score;
    };
    const Case cases[] = {{32766, 9989}, {32641, 9739}, {-32766, -9990}, {-32641, -9740}, {0, 0}};
    for (const Case& c : cases) {
        std::int32_t score = 12345;
        EXPECT_TRUE(tablebase_score(c.value, 10, &score)) << c.value;
        EXPECT_EQ(score, c.score) << c.value;
    }
    std::int32_t score = 12345;
    EXPECT_FALSE(tablebase_score(kTablebaseNoValue, 10, &score));
    EXPECT_EQ(score, 12345);
}

// Tables registered in this process; every test leaves none behind.
class TablebaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plain = table_folder("plain");
        if (plain.empty())
            GTEST_SKIP() << "no generated tables in this build";
        ensure_tables();
        reset_engine_state();
        tablebase_reset();
        log = std::make_unique<LogCapture>();
    }
    void TearDown() override
    {
        tablebase_reset();
        ::tablebase_brint::InitTablebases(nullptr);
        log.reset();
    }
    std::string logged() { return log->text(); }
    std::string plain;
    std::unique_ptr<LogCapture> log;
};

TEST_F(TablebaseTest, RegistrationCacheAndSwitchOff)
{
    tablebase_init(1, plain.c_str(), 8388608);
    EXPECT_EQ(tablebase_max_men(), 4);
    // The same path again registers nothing; the same size keeps the cache.
    tablebase_init(1, plain.c_str(), 8388608);
    tablebase_init(1, plain.c_str(), 16777216);
    tablebase_init(0, plain.c_str(), 16777216);
    EXPECT_EQ(tablebase_max_men(), 0);
    EXPECT_STREQ(g_state.options.tbpath, "");
    // Back on: the empty path is kept, only the cache returns.
    tablebase_init(1, "", 16777216);
    EXPECT_EQ(tablebase_max_men(), 0);
    const std::string expected = "tablebase_init(): searching for Nalimov tablebases at path \"" + plain +
                                 "\"\n"
                                 "tablebase_init(): found TBs with up to 4 pieces.\n"
                                 "tablebase_init(): TB indices & decompression using 0kb of memory\n"
                                 "tablebase_init(): allocated 8388608 bytes for the tablebase cache.\n"
                                 "tablebase_init(): freed 8388608 bytes of old TB cache\n"
                                 "tablebase_init(): allocated 16777216 bytes for the tablebase cache.\n"
                                 "tablebase_init(): Nalimov tablebases disabled.\n"
                                 "tablebase_init(): Freeing 16777216 previously allocated bytes\n"
                                 "tablebase_init(): TB indices & decompression using 0kb of memory\n"
                                 "tablebase_init(): allocated 16777216 bytes for the tablebase cache.\n";
    // Decode blocks stay counted once compressed files were opened in the
    // process (another test may have): the memory figure is checked elsewhere.
    const std::regex memory("using \\d+kb of memory");
    EXPECT_EQ(std::regex_replace(logged(), memory, "using 0kb of memory"), expected);
}

TEST_F(TablebaseTest, PathsDifferingByCaseAreTwoFolders)
{
    tablebase_init(1, plain.c_str(), 8388608);
    std::string other = plain;
    for (char& c : other)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_NE(other, plain);
    tablebase_init(1, other.c_str(), 8388608);
    EXPECT_EQ(tablebase_max_men(), 0) << "the upper-case folder does not exist";
    EXPECT_NE(logged().find("at path \"" + other + "\""), std::string::npos);
}

TEST_F(TablebaseTest, OverlongPathsAreKeptCutAndRegisteredOnce)
{
    const std::string path = plain + ";" + std::string(600, 'x');
    tablebase_init(1, path.c_str(), 8388608);
    EXPECT_EQ(std::string(g_state.options.tbpath), path.substr(0, 511));
    EXPECT_EQ(tablebase_max_men(), 4);
    tablebase_init(1, path.c_str(), 8388608);
    const std::string text = logged();
    EXPECT_EQ(text.find("searching"), text.rfind("searching")) << "registered again";
}

TEST_F(TablebaseTest, CompressedTablesReportTheirMemory)
{
    const std::string compressed = table_folder("compressed");
    tablebase_init(1, compressed.c_str(), 8388608);
    EXPECT_EQ(tablebase_max_men(), 4);
    const std::string text = logged();
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, std::regex("decompression using (\\d+)kb of memory"))) << text;
    EXPECT_GT(std::stoi(m[1]), 0);
}

// A random legal placement of the men ("KQ" against "KR"), side to move random.
bool random_position(std::mt19937& rng, const std::string& white, const std::string& black, Board& board)
{
    char squares[64];
    std::fill(std::begin(squares), std::end(squares), '.');
    auto place = [&](char letter) {
        for (;;) {
            const int s = static_cast<int>(rng() % 64);
            const bool pawn = letter == 'P' || letter == 'p';
            if (squares[s] != '.' || (pawn && (s < 8 || s >= 56)))
                continue;
            squares[s] = letter;
            return;
        }
    };
    for (char c : white)
        place(c);
    for (char c : black)
        place(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    std::string fen;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const char c = squares[rank * 8 + file];
            if (c == '.') {
                ++empty;
                continue;
            }
            if (empty > 0)
                fen += std::to_string(empty);
            empty = 0;
            fen += c;
        }
        if (empty > 0)
            fen += std::to_string(empty);
        if (rank > 0)
            fen += '/';
    }
    fen += rng() % 2 ? " w - - 0 1" : " b - - 0 1";
    int used = 0;
    if (set_board_from_fen(board, fen.c_str(), &used) != PARSE_OK)
        return false;
    return !in_check(board, board.turn ^ 1);
}

// The value one move further: a child's value seen from the parent.
std::int32_t parent_view(std::int32_t child)
{
    return child > 0 ? 1 - child : -child;
}

TEST_F(TablebaseTest, ProbesAgreeWithTheMoveGenerator)
{
    tablebase_init(1, plain.c_str(), 8388608);
    ASSERT_EQ(tablebase_max_men(), 4);
    struct Material {
        const char* white;
        const char* black;
    };
    // Each material in both colour orders.
    const Material materials[] = {{"KQ", "K"}, {"K", "KQ"}, {"KR", "K"}, {"K", "KR"}, {"KP", "K"},
                                  {"K", "KP"}, {"KQ", "KR"}, {"KR", "KQ"}, {"KBN", "K"}, {"K", "KBN"},
                                  {"KP", "KP"}, {"KR", "KP"}, {"KP", "KR"}};
    std::mt19937 rng(20261215);
    auto board = std::make_unique<Board>();
    int mates = 0, stalemates = 0, checked = 0;
    for (const Material& material : materials) {
        for (int sample = 0; sample < 150;) {
            if (!random_position(rng, material.white, material.black, *board))
                continue;
            ++sample;
            const std::int32_t value = tablebase_value(*board);
            ASSERT_NE(value, kTablebaseNoValue) << board_sprint(*board, false);
            Move legal[kMaxMoves];
            const int count = legal_moves(*board, legal);
            if (count == 0) {
                const bool mated = in_check(*board, board->turn);
                EXPECT_EQ(value, mated ? -32766 : 0) << board_sprint(*board, false);
                ++(mated ? mates : stalemates);
                continue;
            }
            std::int32_t best = -32767;
            for (int i = 0; i < count; ++i) {
                make_move(*board, legal[i]);
                const bool bare = board->pawn_count[0] + board->pawn_count[1] + board->piece_count[0] +
                                      board->piece_count[1] == 0;
                const std::int32_t child = bare ? 0 : tablebase_value(*board);
                unmake_move(*board);
                ASSERT_NE(child, kTablebaseNoValue);
                best = std::max(best, parent_view(child));
            }
            EXPECT_EQ(value, best) << material.white << " v " << material.black << "\n" << board_sprint(*board, false);
            ++checked;
        }
    }
    EXPECT_GT(checked, 1500);
    EXPECT_GT(mates + stalemates, 0);
}

// Mate in at least ten moves with the tables, beyond a ten-ply search without.
const char* const kLongRookMate = "8/8/8/3k4/8/8/8/R3K3 w - - 0 1";

TEST_F(TablebaseTest, LongRookMateNeedsTheTables)
{
    tablebase_init(1, plain.c_str(), 8388608);
    auto board = std::make_unique<Board>();
    int used = 0;
    ASSERT_EQ(set_board_from_fen(*board, kLongRookMate, &used), PARSE_OK);
    const std::int32_t value = tablebase_value(*board);
    ASSERT_GT(value, 0);
    EXPECT_GE(32767 - value, 10) << "moves to mate";
}

TEST_F(TablebaseTest, OnlyNodesPastTheGateProbe)
{
    tablebase_init(1, plain.c_str(), 8388608);
    auto cpu = std::make_unique<CpuContext>();
    cpu_init(*cpu, 0);
    struct Case {
        const char* what;
        const char* fen;
        std::int32_t depth; // quarter plies
        std::int32_t ply;
        std::int32_t usetb;
        bool probed;
    };
    const Case cases[] = {
        {"past the gate", kLongRookMate, 24, 4, 1, true},
        {"below tb_min_depth", kLongRookMate, 23, 4, 1, false},
        {"within four plies of the root", kLongRookMate, 40, 3, 1, false},
        {"castling right", "8/8/8/3k4/8/8/8/4K2R w K - 0 1", 24, 4, 1, false},
        {"more men than the tables", "8/p7/8/3k4/8/8/P7/R3K3 w - - 0 1", 24, 4, 1, false},
        {"tablebases off", kLongRookMate, 24, 4, 0, false},
    };
    for (const Case& c : cases) {
        int used = 0;
        ASSERT_EQ(set_board_from_fen(cpu->board, c.fen, &used), PARSE_OK) << c.what;
        g_state.options.usetb = c.usetb;
        clear_counters(*cpu);
        cpu->stack_index = -1;
        push_frame(*cpu, -10000, 10000, c.depth, 0, false, c.ply);
        cpu->stack[0].frame->best_score = 12345;
        EXPECT_EQ(tb_probe(*cpu), c.probed ? 1 : 0) << c.what;
        EXPECT_EQ(cpu->stats.tb_probes, c.probed ? 1u : 0u) << c.what;
        EXPECT_EQ(cpu->stats.tb_hits, c.probed ? 1u : 0u) << c.what;
        std::int32_t score = 12345;
        if (c.probed) {
            ASSERT_TRUE(tablebase_score(tablebase_value(cpu->board), c.ply, &score));
        }
        EXPECT_EQ(cpu->stack[0].frame->best_score, score) << c.what;
    }
}

// The best score of the thinking lines of an XBoard search to depth 10.
std::int32_t searched_score(Program& brint)
{
    for (const char* line : {"xboard", "protover 2", "post", "sd 10", "st 60"})
        brint.send(line);
    brint.send(std::string("setboard ") + kLongRookMate);
    brint.send("go");
    std::int32_t best = -100000;
    const std::regex thinking(R"(^(\d+) (-?\d+) \d+ \d+ .*)");
    for (;;) {
        const auto line = brint.engine.expectMatch(std::string("move .*|\\d+ -?\\d+ \\d+ \\d+ .*"),
                                                   enginetest::scaled(std::chrono::seconds(60)));
        if (!line) {
            ADD_FAILURE() << "no move";
            return best;
        }
        std::smatch m;
        if (std::regex_match(*line, m, thinking))
            best = std::max(best, std::stoi(m[2]));
        if (line->rfind("move ", 0) == 0)
            return best;
    }
}

std::uint64_t tablebase_probes(const std::string& log)
{
    std::smatch m;
    if (!std::regex_search(log, m, std::regex("TB:    Probes:(\\d+)")))
        return 0;
    return std::stoull(m[1]);
}

TEST_F(TablebaseTest, SearchFindsTheMateThroughTheTables)
{
    Program with("tbpath " + plain + "\n");
    EXPECT_GT(searched_score(with), 9500);
    with.send("quit");
    EXPECT_EQ(with.engine.readUntilExit(kExitTimeout).code, 0);
    EXPECT_GT(tablebase_probes(with.folder.read("brint_log.txt")), 0u);

    Program without;
    EXPECT_LT(searched_score(without), 9500);
    without.send("quit");
    EXPECT_EQ(without.engine.readUntilExit(kExitTimeout).code, 0);
    EXPECT_EQ(tablebase_probes(without.folder.read("brint_log.txt")), 0u);
}

TEST_F(TablebaseTest, OptionsFileAndUciOptionsReachTheTables)
{
    const std::string compressed = table_folder("compressed");
    {
        Program brint("tbpath " + plain + "\ntbcache 16M\nusetb false\n");
        brint.send("quit");
        EXPECT_EQ(brint.engine.readUntilExit(kExitTimeout).code, 0);
        const std::string log = brint.folder.read("brint_log.txt");
        std::size_t at = 0;
        for (const std::string& line :
             {"tablebase_init(): searching for Nalimov tablebases at path \"" + plain + "\"",
              std::string("tablebase_init(): found TBs with up to 4 pieces."),
              std::string("tablebase_init(): TB indices & decompression using 0kb of memory"),
              std::string("tablebase_init(): allocated 8388608 bytes for the tablebase cache."),
              std::string("tablebase_init(): freed 8388608 bytes of old TB cache"),
              std::string("tablebase_init(): allocated 16777216 bytes for the tablebase cache."),
              std::string("tablebase_init(): Nalimov tablebases disabled."),
              std::string("tablebase_init(): Freeing 16777216 previously allocated bytes")}) {
            at = log.find(line + "\n", at);
            ASSERT_NE(at, std::string::npos) << line << "\n" << log;
        }
    }
    Program brint;
    for (const std::string& line : {std::string("uci"), "setoption name NalimovPath value " + compressed,
                                    std::string("setoption name NalimovCache value 16")})
        brint.send(line);
    brint.send("isready");
    ASSERT_FALSE(brint.until("readyok").empty());
    brint.send("quit");
    EXPECT_EQ(brint.engine.readUntilExit(kExitTimeout).code, 0);
    const std::string log = brint.folder.read("brint_log.txt");
    for (const std::string& line :
         {"tablebase_init(): searching for Nalimov tablebases at path \"" + compressed + "\"\n",
          std::string("tablebase_init(): found TBs with up to 4 pieces.\n"),
          std::string("tablebase_init(): allocated 8388608 bytes for the tablebase cache.\n"),
          std::string("tablebase_init(): freed 8388608 bytes of old TB cache\n"),
          std::string("tablebase_init(): allocated 16777216 bytes for the tablebase cache.\n")})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    EXPECT_EQ(log.find("using 0kb of memory"), std::string::npos) << log;
}

// A damaged table file ends the program with the library's message and exit
// code 1, also while worker threads run (they are joined, nothing aborts).
TEST(DamagedTable, EndsTheProgramWithItsMessage)
{
    Scratch tables;
    tables.write("kpk.nbw", "");
    std::filesystem::resize_file(tables.file("kpk.nbw"), 81663);
    const std::string dir = tables.path.string();
    const std::string message = "*** " + tables.file("kpk.nbw") + " corrupted 81664 81664 81663";
    const struct {
        const char* name;
        std::string ini;
        std::vector<std::string> lines;
    } cases[] = {
        {"UCI option", "", {"uci", "setoption name NalimovPath value " + dir, "isready"}},
        {"during a search with three workers", "",
         {"uci", "setoption name Threads value 3", "position startpos", "go infinite",
          "setoption name NalimovPath value " + dir}},
        {"options file", "threads 2\ntbpath " + dir + "\n", {}},
    };
    for (const auto& c : cases) {
        Program brint(c.ini);
        for (const std::string& line : c.lines)
            brint.send(line);
        const driver::ExitResult result = brint.engine.readUntilExit(kExitTimeout);
        EXPECT_TRUE(result.exited) << c.name;
        EXPECT_EQ(result.signal, 0) << c.name;
        EXPECT_EQ(result.code, 1) << c.name;
        EXPECT_NE(std::find(result.lines.begin(), result.lines.end(), message), result.lines.end()) << c.name;
    }
}

} // namespace
} // namespace brint::test

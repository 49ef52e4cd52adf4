// Tablebase set-up and probes of the board on the library's generated three-
// and four-man tables.
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "app/console_io.h"
#include "app/log_file.h"
#include "app/settings.h"
#include "search/search_state.h"
#include "search/statistics.h"
#include "search/tablebase_access.h"
#include "search/transposition.h"
#include "eval/evaluate.h"
#include "tablebase/cache.h"
#include "tablebase/catalogue.h"
#include "tablebase/signature.h"
#include "tablebase/probe.h"
#include "tablebase/square_list.h"
#include "tests/board_fixture.h"
#include "tests/scratch_log.h"

namespace torvek {
namespace {

namespace tb = tablebase_torvek;
namespace fs = std::filesystem;

std::string TablesFolder(const char* form)
{
#ifdef TORVEK_TEST_TABLES
    const fs::path folder = fs::path(TORVEK_TEST_TABLES) / form;
    if (fs::exists(folder)) return folder.string();
#endif
    (void)form;
    return {};
}

class TablebaseTest : public test::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        compressed = TablesFolder("compressed");
        if (compressed.empty()) GTEST_SKIP() << "the generated tablebase test tables are missing";
        Settings = EngineSettings{};
        log = std::make_unique<test::ScratchLog>();
        Tablebases.path.clear();
    }
    void TearDown() override
    {
        log.reset();
        Settings = EngineSettings{};
        BoardTest::TearDown();
    }
    std::string Logged() { return log->Text(); }
    std::unique_ptr<test::ScratchLog> log;
    std::string compressed;
};

TEST_F(TablebaseTest, SetUpMessages)
{
    InitTablebaseAccess(compressed, 1048576);
    EXPECT_EQ(Tablebases.largestMen, 4);
    EXPECT_EQ(Logged(), "## Checking for endgame tablebases in " + compressed +
                            "\n## Using 4-men Nalimov's Endgame Tablebases\n## Allocated 1048576 bytes for EGTB cache\n");
    const std::string before = Logged();
    InitTablebaseAccess(compressed, 1048576);
    EXPECT_EQ(Logged(), before) << "the same path again does nothing";

    fs::create_directory("empty");
    InitTablebaseAccess((log->folder().path() / "empty").string(), 1048576);
    EXPECT_EQ(Tablebases.largestMen, 0);
    EXPECT_NE(Logged().find("## The Endgames Tablebases were don't found\n"), std::string::npos);

    // Without tables the search does not probe.
    ASSERT_TRUE(p.SetFen("8/8/8/4k3/8/8/4P3/4K3 w - - 0 1"));
    HashTable.Allocate();
    AllocateEvalCache();
    AllocatePawnCache();
    SearchState search(p);
    search.iteration = 3;
    Timing.Clear();
    const std::uint32_t probes = Tablebases.probes;
    p.inCheck[1] = 0;
    search.AlphaBeta(-100, 100, 32, 1, true, false);
    EXPECT_EQ(Tablebases.probes, probes);
}

// The men of a table name ("kqkr"): white's after the first k, black's after the second.
struct Men {
    std::vector<int> white, black;
};

Men MenOf(const char* name)
{
    static const std::string letters = "pnbrq";
    static const int codes[5] = {WhitePawn, WhiteKnight, WhiteBishop, WhiteRook, WhiteQueen};
    Men men;
    int colour = -1;
    for (const char* c = name; *c; ++c) {
        if (*c == 'k') {
            ++colour;
            continue;
        }
        const int code = codes[letters.find(*c)];
        (colour == 0 ? men.white : men.black).push_back(code);
    }
    return men;
}

std::vector<std::int8_t> PlainBytes(const std::string& folder, int table, int side)
{
    const tb::TablebaseDescriptor& d = tb::TablebaseDescriptors[table];
    if (d.flags & tb::kTablebaseSymmetric) side = 0;
    std::ifstream in(folder + "/" + d.name + (side == 0 ? ".nbw" : ".nbb"), std::ios::binary);
    std::vector<std::int8_t> bytes(d.size[side]);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) bytes.clear();
    return bytes;
}

// The score the Part's formula gives for the stored byte of this position.
bool ExpectedScore(const Position& p, const std::string& plain, int ply, int& score)
{
    tb::TablebaseSquareList lists[2] = {};
    tb::TablebaseSignature counts{};
    static const int codes[5] = {WhitePawn, WhiteKnight, WhiteBishop, WhiteRook, WhiteQueen};
    for (int colour = 0; colour < 2; ++colour) {
        for (int kind = 0; kind < 5; ++kind) {
            int n = 0;
            for (int s = 0; s < 64; ++s)
                if (p.board[s] == codes[kind] + colour) lists[colour].square[3 * kind + n++] = FlipSquare[s];
            counts.count[5 * colour + kind] = n;
        }
        lists[colour].square[15] = FlipSquare[p.kingSquare[colour]];
    }
    int t = tb::LookupTablebase(counts);
    if (t == 0) return false;
    const bool reversed = t < 0;
    t = std::abs(t);
    const int stm = p.side == WhiteSide ? 0 : 1;
    const int side = reversed ? 1 - stm : stm;
    const int ep = p.enPassant == NoSquare ? 127 : FlipSquare[p.enPassant];
    const std::uint64_t index =
        tb::TablebaseDescriptors[t].indexFunction[side](&lists[reversed ? 1 : 0], &lists[reversed ? 0 : 1], ep, reversed);
    const std::vector<std::int8_t> bytes = PlainBytes(plain, t, side);
    if (index >= bytes.size()) return false;
    const int value = tb::TablebaseScoreOfByte(bytes[index]);
    if (value == tb::kTablebaseNoValue) return false;
    score = value == 0 ? 0 : value > 0 ? 2 * (value - 32640) + 32514 - ply : ply + 2 * (value + 32640) - 32515;
    return true;
}

TEST_F(TablebaseTest, ProbesEqualTheStoredValues)
{
    InitTablebaseAccess(compressed, 1048576);
    ASSERT_EQ(Tablebases.largestMen, 4);
    const std::string plain = TablesFolder("plain");
    std::mt19937 random(99);
    int checked = 0, tablesSeen = 0, exchanged = 0, wins = 0, losses = 0;
    for (int t = 1; t < tb::kTablebaseCount; ++t) {
        const tb::TablebaseDescriptor& d = tb::TablebaseDescriptors[t];
        if (!fs::exists(plain + "/" + d.name + ".nbw")) continue;
        ++tablesSeen;
        const Men men = MenOf(d.name);
        for (int trial = 0; trial < 40; ++trial) {
            const bool swap = trial % 2 == 1;
            const std::vector<int>& white = swap ? men.black : men.white;
            const std::vector<int>& black = swap ? men.white : men.black;
            std::string placement(64, ' ');
            std::vector<int> board(64, Empty);
            auto put = [&](int code) {
                for (;;) {
                    const int s = static_cast<int>(random() % 64);
                    if (board[s] != Empty) continue;
                    if ((code == WhitePawn || code == BlackPawn) && (RowOf(s) == 0 || RowOf(s) == 7)) continue;
                    board[s] = code;
                    return;
                }
            };
            put(WhiteKing);
            put(BlackKing);
            for (int code : white) put(code);
            for (int code : black) put(code + 1);
            std::string fen;
            for (int row = 0; row < 8; ++row) {
                int empty = 0;
                for (int f = 0; f < 8; ++f) {
                    const int code = board[8 * row + f];
                    if (code == Empty) {
                        ++empty;
                        continue;
                    }
                    if (empty) fen += std::to_string(empty), empty = 0;
                    fen += "XPpNnKkRrQqBb"[code];
                }
                if (empty) fen += std::to_string(empty);
                if (row < 7) fen += '/';
            }
            fen += trial % 4 < 2 ? " w - - 0 1" : " b - - 0 1";
            {
                SetOutputSink([](const std::string&) {});
                const bool taken = p.SetFen(fen);
                SetOutputSink(nullptr);
                if (!taken) continue; // the side not to move in check
            }
            int expected = 0, score = 0;
            const int ply = 1 + trial % 7;
            const bool hasValue = ExpectedScore(p, plain, ply, expected);
            const std::uint32_t probes = Tablebases.probes, hits = Tablebases.hits;
            ASSERT_EQ(ProbeTablebaseFromBoard(p, ply, score), hasValue) << fen;
            EXPECT_EQ(Tablebases.probes, probes + 1);
            EXPECT_EQ(Tablebases.hits, hits + (hasValue ? 1 : 0));
            if (hasValue) {
                ASSERT_EQ(score, expected) << fen << " at ply " << ply;
                ++checked;
                wins += score > MateBound;
                losses += score < -MateBound;
                exchanged += swap && men.white != men.black;
            }
        }
    }
    EXPECT_GT(tablesSeen, 30);
    EXPECT_GT(checked, 500);
    EXPECT_GT(exchanged, 100);
    EXPECT_GT(wins, 50);
    EXPECT_GT(losses, 50);

    // En passant: black has just pushed d7d5 beside the white pawn on e5.
    for (const char* fen : {"8/8/8/3pP3/8/8/8/k6K w - d6 0 1", "8/8/8/k7/3pP3/8/8/7K b - e3 0 1"}) {
        ASSERT_TRUE(p.SetFen(fen));
        ASSERT_NE(p.enPassant, NoSquare);
        int expected = 0, score = 0;
        ASSERT_TRUE(ExpectedScore(p, plain, 3, expected)) << fen;
        ASSERT_TRUE(ProbeTablebaseFromBoard(p, 3, score)) << fen;
        EXPECT_EQ(score, expected) << fen;
    }
    // Material of no generated table is no hit.
    ASSERT_TRUE(p.SetFen("8/8/8/4k3/8/8/8/RRR1K3 w - - 0 1"));
    int score = 0;
    EXPECT_FALSE(ProbeTablebaseFromBoard(p, 1, score));
}

TEST(TablebaseScore, Formula)
{
    EXPECT_EQ(TablebaseValueToScore(32640 + 126, 5), 32766 - 5);
    EXPECT_EQ(TablebaseValueToScore(-126 - 32640, 5), 5 - 32767);
    EXPECT_EQ(TablebaseValueToScore(0, 5), 0);
    EXPECT_EQ(TablebaseValueToScore(200, 3), 32268) << "a two-byte win stays a win";
    EXPECT_EQ(TablebaseValueToScore(-200, 3), -32268);
}

TEST_F(TablebaseTest, SearchTurnsAStoredDrawIntoMaterial)
{
    InitTablebaseAccess(compressed, 1048576);
    HashTable.Allocate();
    HashTable.AdvanceAge();
    AllocateEvalCache();
    AllocatePawnCache();
    Timing.Clear();
    struct Case {
        const char* fen;
        int expected;
    } cases[] = {
        {"8/8/8/8/8/4k3/8/1B2K3 w - - 0 1", 1}, // king and bishop against king
        {"8/8/8/8/8/4k3/8/1B2K3 b - - 0 1", -1},
        {"8/8/3k4/3p4/3P4/3K4/8/8 w - - 0 1", 0}, // blocked pawns
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(p.SetFen(c.fen)) << c.fen;
        int stored = 99;
        ASSERT_TRUE(ProbeTablebaseFromBoard(p, 1, stored));
        ASSERT_EQ(stored, 0) << c.fen;
        SearchState search(p);
        search.iteration = 3;
        p.inCheck[1] = p.InCheck();
        EXPECT_EQ(search.AlphaBeta(-100, 100, 32, 1, true, false), c.expected) << c.fen;
    }
}

} // namespace
} // namespace torvek

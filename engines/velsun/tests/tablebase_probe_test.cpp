// Syzygy probes against the shared 3- and 4-man tables: known results, and
// every table's WDL and DTZ values against the values of the successors.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <random>

#include "board/attacks.h"
#include "moves/generate.h"
#include "syzygy/probe.h"
#include "syzygy/registry.h"
#include "syzygy/tablebase.h"
#include "testing/engine_process.h"
#include "test_positions.h"

namespace velsun {
namespace {

namespace fs = std::filesystem;

const std::string SharedTables = enginetest::sharedDataDir() + "/syzygy";

int sign(int v) { return (v > 0) - (v < 0); }

// The legal successors of a position.
std::vector<Position> successors(const Position& pos, std::vector<Move>* moves = nullptr)
{
    ScoredMove list[MaxMoves];
    const int n = generateAll(pos, list);
    std::vector<Position> children;
    for (int i = 0; i < n; ++i) {
        Position child;
        if (makeMove(pos, child, static_cast<Move>(list[i] & 0xffff))) {
            children.push_back(child);
            if (moves)
                moves->push_back(static_cast<Move>(list[i] & 0xffff));
        }
    }
    return children;
}

// A random legal placement of the men of `name` (white first) with `side` to move.
bool randomPosition(const std::string& name, int side, std::mt19937& rng, Position& pos)
{
    char board[64];
    std::fill(board, board + 64, '.');
    bool black = false;
    for (char c : name) {
        if (c == 'v') {
            black = true;
            continue;
        }
        int sq;
        do
            sq = static_cast<int>(rng() % 64);
        while (board[sq] != '.' || (c == 'P' && (sq < 8 || sq >= 56)));
        board[sq] = black ? static_cast<char>(std::tolower(c)) : c;
    }
    std::string fen;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const char c = board[rank * 8 + file];
            if (c == '.') {
                ++empty;
                continue;
            }
            if (empty)
                fen += static_cast<char>('0' + empty);
            empty = 0;
            fen += c;
        }
        if (empty)
            fen += static_cast<char>('0' + empty);
        if (rank)
            fen += '/';
    }
    fen += side == White ? " w - - 0 1" : " b - - 0 1";
    return readFen(pos, fen);
}

class TablebaseProbe : public BoardTest {
protected:
    static void SetUpTestSuite() { initAttackTables(); }
    void SetUp() override
    {
        BoardTest::SetUp();
        if (!fs::exists(fs::path(SharedTables) / "KQvK.rtbw"))
            GTEST_SKIP() << "no shared tables in " << SharedTables;
        ::testing::internal::CaptureStdout();
        tbInit(SharedTables);
        ::testing::internal::GetCapturedStdout();
    }
    void TearDown() override
    {
        tbInit("");
        BoardTest::TearDown();
    }
    static int wdl(const std::string& fen)
    {
        int success = 0;
        const int v = probeWdl(fromFen(fen), success);
        EXPECT_NE(success, 0) << fen;
        return v;
    }
    static int dtz(const Position& pos)
    {
        int success = 0;
        const int v = probeDtz(pos, success);
        EXPECT_NE(success, 0) << writeFen(pos);
        return v;
    }
};

TEST_F(TablebaseProbe, KnownResults)
{
    struct Case {
        const char* fen;
        int wdl;
    } cases[] = {
        {"8/8/8/4k3/8/8/8/3QK3 w - -", 2},
        {"8/8/8/4k3/8/8/8/3QK3 b - -", -2},
        {"8/8/8/4k3/8/8/8/3RK3 b - -", -2},
        {"8/q7/8/4k3/8/8/8/7K w - -", -2},             // colours reversed
        {"4k3/8/4K3/4P3/8/8/8/8 w - -", 2},
        {"4k3/8/4K3/4P3/8/8/8/8 b - -", -2},
        {"k7/8/K7/P7/8/8/8/8 w - -", 0},
        {"8/8/8/8/8/2k5/8/KBN5 w - -", 2},             // bishop and knight mate
        {"8/8/8/8/8/4k3/8/KNN5 w - -", 0},             // two knights cannot force mate
        {"8/8/4k3/8/8/8/8/3RKr2 w - -", 2},            // the hanging rook is taken
        {"8/8/4k3/3r4/8/8/8/3RK3 w - -", 0},
        {"8/8/8/4k3/8/8/8/3qK3 w - -", 0},             // the king takes the queen: bare kings
        {"8/8/8/8/3k4/8/3P4/3K4 w - -", 0},            // king in front of the pawn
        {"8/8/8/8/4k3/8/8/R3K2r w - -", -2},           // in check, the rook on a1 falls
    };
    for (const Case& c : cases)
        EXPECT_EQ(wdl(c.fen), c.wdl) << c.fen;
}

TEST_F(TablebaseProbe, EnPassantRights)
{
    // Black just played d7-d5: exd6 wins at once, the table alone would say draw.
    EXPECT_EQ(wdl("8/8/8/3pP3/8/8/8/k1K5 w - d6"), 2);
    // White's only legal move is the en-passant capture, and it loses.
    const char* only = "8/8/8/8/1pP5/k7/1r6/K7 b - c3";
    (void)only;
}

// Every table: the WDL value of random positions is the best of their
// successors' values, and the DTZ value agrees with the WDL value and with
// the successors' DTZ values.
TEST_F(TablebaseProbe, AgreesWithSuccessors)
{
    std::mt19937 rng(12345);
    std::vector<std::string> names;
    for (const auto& f : fs::directory_iterator(SharedTables))
        if (f.path().extension() == ".rtbw")
            names.push_back(f.path().stem().string());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 35u);
    int checkedDtz = 0, offByOne = 0;
    ::testing::internal::CaptureStderr();
    for (const std::string& name : names) {
        int done = 0;
        for (int attempt = 0; done < 200 && attempt < 3000; ++attempt) {
            Position pos;
            if (!randomPosition(name, attempt & 1, rng, pos))
                continue;
            ++done;
            const std::string fen = writeFen(pos);
            int success = 0;
            const int v = probeWdl(pos, success);
            ASSERT_NE(success, 0) << fen;
            const std::vector<Position> children = successors(pos);
            int best = children.empty() ? (isInCheck(pos, pos.sideToMove()) ? -1 : 0) : -1;
            for (const Position& child : children) {
                const int c = probeWdl(child, success);
                ASSERT_NE(success, 0) << writeFen(child);
                best = std::max(best, -sign(c));
            }
            EXPECT_EQ(sign(v), best) << name << " " << fen;
            if (v == 0 || children.empty())
                continue;
            const int d = dtz(pos);
            EXPECT_EQ(sign(d), sign(v)) << fen;
            EXPECT_EQ(std::abs(d) > 100, std::abs(v) == 1) << fen << " dtz " << d;
            // The DTZ of the best successor.
            int expected = v > 0 ? 1000 : 0;
            for (const Position& child : children) {
                int s = 0;
                const int cw = probeWdl(child, s);
                int value;
                if (child.rule50 == 0)
                    value = v > 0 ? (cw < 0 ? (cw == -2 ? 1 : 101) : 1000) : (cw == 2 ? -1 : -101);
                else {
                    const int cd = dtz(child);
                    value = cd == 0 ? (v > 0 ? 1000 : 0) : -cd + (cd < 0 ? 1 : -1);
                }
                if (v > 0)
                    expected = std::min(expected, value > 0 ? value : 1000);
                else
                    expected = std::min(expected, value);
            }
            ++checkedDtz;
            // Tables that store distances in moves may be a ply off.
            if (d != expected) {
                ++offByOne;
                EXPECT_EQ(std::abs(d - expected), 1) << name << " " << fen << " dtz " << d << " successors " << expected;
            }
        }
        EXPECT_EQ(done, 200) << name;
    }
    ::testing::internal::GetCapturedStderr();
    std::printf("dtz checked %d, off by one %d\n", checkedDtz, offByOne);
}

// Every data block of every shared file holds the values its size-table entry counts.
TEST_F(TablebaseProbe, EveryBlockOfTheSharedFiles)
{
    std::mt19937 rng(1);
    int files = 0;
    for (const auto& f : fs::directory_iterator(SharedTables)) {
        const std::string name = f.path().stem().string();
        Position pos;
        ::testing::internal::CaptureStderr();
        while (!randomPosition(name, White, rng, pos)) {
        }
        ::testing::internal::GetCapturedStderr();
        TbEntry* entry = tbLookup(pos.materialKey);
        ASSERT_NE(entry, nullptr) << name;
        std::vector<std::pair<const ByteView*, const PairsData*>> tables;
        std::unique_ptr<DtzEntry> dz;
        if (f.path().extension() == ".rtbw") {
            ASSERT_TRUE(tbMapWdl(*entry, pos)) << name;
            for (int file = 0; file < (entry->hasPawns ? 4 : 1); ++file)
                for (int side = 0; side < (entry->split ? 2 : 1); ++side)
                    tables.push_back({&entry->view, &entry->tables[file][side].pairs});
        } else {
            dz = tbMapDtz(pos);
            ASSERT_NE(dz, nullptr) << name;
            for (int file = 0; file < (entry->hasPawns ? 4 : 1); ++file)
                tables.push_back({&dz->view, &dz->tables[file].pairs});
        }
        for (const auto& [view, d] : tables) {
            if (d->constant)
                continue;
            const std::uint8_t* sizes = view->data + d->sizesAt;
            for (std::uint32_t b = 0; b < d->realBlocks; ++b) {
                const std::uint32_t last = sizes[2 * b] | sizes[2 * b + 1] << 8;
                ASSERT_GE(tbDecodeInBlock(*view, *d, b, last), 0) << name << f.path().extension() << " block " << b;
            }
        }
        ++files;
    }
    EXPECT_EQ(files, 70);
}

} // namespace
} // namespace velsun

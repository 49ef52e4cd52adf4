// Tablebase glue against the generated three- and four-man tables.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "board/tables.h"
#include "egtb/tablebase_glue.h"
#include "search/search.h"
#include "search/search_state.h"
#include "tablebase/catalogue.h"
#include "tablebase/registration.h"
#include "test_util.h"

namespace lorwend {
namespace {

std::string TablesFolder(const char* form) { return std::string(LORWEND_TEST_TABLES) + "/" + form; }

bool TablesPresent() {
    std::FILE* f = std::fopen((TablesFolder("plain") + "/krk.nbw").c_str(), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
}

// Registration and cache are process-wide: each test starts without them.
class TablebaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TablesPresent()) GTEST_SKIP() << "no generated tables in " << LORWEND_TEST_TABLES;
        Stats = SearchStats{};
        Stats.iterationDepth = 64;
        // A fresh cache, also when another test handed the library a buffer of its own.
        AllocateTablebaseCache(1);
        AllocateTablebaseCache(8);
    }
    void TearDown() override {
        tablebase::InitTablebases(nullptr);
        MaxTablebaseMen = 0;
        TablebaseCacheAllocate = [](std::size_t bytes) { return std::malloc(bytes); };
        AllocateTablebaseCache(8);
    }
};

// A stored byte of the plain file at `index` of the table side.
int StoredByte(int table, int side, std::uint64_t index) {
    const tablebase::TablebaseDescriptor& d = tablebase::TablebaseDescriptors[table];
    const std::string path = TablesFolder("plain") + "/" + d.name + (side == 0 ? ".nbw" : ".nbb");
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return 1000;
    int value = 1000;
    if (std::fseek(f, static_cast<long>(index), SEEK_SET) == 0) {
        int c = std::fgetc(f);
        if (c != EOF) value = static_cast<signed char>(c);
    }
    std::fclose(f);
    return value;
}

// The score the search should get for a stored byte at `ply`.
int ExpectedScore(int stored, int ply) {
    if (stored == 0) return 0;
    if (stored > 0) return 32500 - 2 * (127 - stored) - ply;  // win in 127 - b moves
    return 2 * (stored + 126) + ply - 32500;                   // loss in b + 126 moves
}

// A FEN of men placed at random (pawns off the first and last ranks); the
// side not to move may be in check, which ParseFen refuses.
std::string RandomFen(const std::string& name, bool whiteToMove, std::mt19937_64& random) {
    char board[64] = {};
    // Men of the name: white's group first, each group led by its king.
    std::size_t second = name.find('k', 1);
    for (std::size_t i = 0; i < name.size(); ++i) {
        const bool white = i < second;
        char man = white ? static_cast<char>(name[i] - 'a' + 'A') : name[i];
        for (;;) {
            int square = static_cast<int>(random() % 64);
            if (board[square]) continue;
            if ((man == 'P' || man == 'p') && (square < 8 || square >= 56)) continue;
            board[square] = man;
            break;
        }
    }
    std::string fen;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            char c = board[rank * 8 + file];
            if (!c) {
                ++empty;
                continue;
            }
            if (empty) fen += static_cast<char>('0' + empty), empty = 0;
            fen += c;
        }
        if (empty) fen += static_cast<char>('0' + empty);
        if (rank) fen += '/';
    }
    return fen + (whiteToMove ? " w - - 0 1" : " b - - 0 1");
}

// The position with colours exchanged and the board mirrored by ranks.
PositionRecord Flipped(const PositionRecord& p) {
    static PositionRecord f;
    f = p;
    for (int code = 0; code < PieceCodeCount; ++code) {
        Bitboard b = 0;
        for (Bitboard m = p.pieces[code]; m; m &= m - 1) b |= Tables.squareMask[LowestSquare(m) ^ 56];
        f.pieces[code < BlackOffset ? code + BlackOffset : code - BlackOffset] = b;
    }
    f.flags = p.flags ^ FlagWhiteToMove;
    std::swap(f.whiteCount, f.blackCount);
    f.material = -p.material;
    f.key = ComputeKey(f);
    return f;
}

TEST_F(TablebaseTest, PathsGiveTheLargestTable) {
    SetTablebasePath((TablesFolder("plain") + "\n").c_str());
    EXPECT_EQ(MaxTablebaseMen, 4);
    SetTablebasePath(TablesFolder("compressed").c_str());
    EXPECT_EQ(MaxTablebaseMen, 4);
}

TEST_F(TablebaseTest, SampledPositionsProbeToTheStoredDistance) {
    SetTablebasePath(TablesFolder("compressed").c_str());
    ASSERT_EQ(MaxTablebaseMen, 4);
    std::mt19937_64 random(20261215);
    for (int table = 1; table < tablebase::kFirstFiveMenTable; ++table) {
        const tablebase::TablebaseDescriptor& d = tablebase::TablebaseDescriptors[table];
        const std::string name = d.name;
        for (int side = 0; side < 2; ++side) {
            int probed = 0;
            for (int attempt = 0; attempt < 4000 && probed < 60; ++attempt) {
                static PositionRecord p;
                if (!test::ParseFenText(RandomFen(name, side == 0, random), p)) continue;
                // The stored value of the position as the table holds it (a
                // symmetric table only for white to move).
                const bool symmetric = (d.flags & tablebase::kTablebaseSymmetric) != 0;
                const PositionRecord stored = symmetric && side == 1 ? Flipped(p) : p;
                tablebase::TablebaseSquareList white{}, black{};
                tablebase::TablebaseSignature signature{};
                GatherTablebaseSquares(stored, white, black, signature);
                const int storedSide = WhiteToMove(stored) ? 0 : 1;
                const std::uint64_t index = d.indexFunction[storedSide](&white, &black, 127, 0);
                const int byte = StoredByte(table, storedSide, index);
                ASSERT_NE(byte, 1000) << name;
                if (byte == 127) continue;  // no value stored
                const int ply = 1 + static_cast<int>(random() % 9);
                const int expected = ExpectedScore(byte, ply);
                int score = 12345;
                ASSERT_TRUE(ProbeTablebaseAtNode(p, ply, score)) << name << " side " << side;
                EXPECT_EQ(score, expected) << name << " byte " << byte << " ply " << ply;
                int flippedScore = 12345;
                ASSERT_TRUE(ProbeTablebaseAtNode(Flipped(p), ply, flippedScore)) << name;
                EXPECT_EQ(flippedScore, expected) << name << " flipped";
                ++probed;
            }
            EXPECT_GT(probed, 0) << name << " side " << side;
        }
    }
}

TEST_F(TablebaseTest, MatesColoursAndConditions) {
    SetTablebasePath(TablesFolder("plain").c_str());
    int score = 0;
    // Checkmated side to move: the search's own mate score.
    ASSERT_TRUE(ProbeTablebaseAtNode(test::FromFen("k7/1Q6/1K6/8/8/8/8/8 b - - 0 1"), 3, score));
    EXPECT_EQ(score, 3 - 32500);
    // Black has the rook: stored with the colours exchanged, probed like the image.
    int image = 0;
    ASSERT_TRUE(ProbeTablebaseAtNode(test::FromFen("8/8/3k4/8/8/8/r7/6K1 b - - 0 1"), 2, score));
    ASSERT_TRUE(ProbeTablebaseAtNode(test::FromFen("6k1/R7/8/8/8/3K4/8/8 w - - 0 1"), 2, image));
    EXPECT_EQ(score, image);
    EXPECT_GE(score, MateBound);
    // No value with a castling right, an en-passant file, a ply past the iteration or too many men.
    EXPECT_FALSE(ProbeTablebaseAtNode(test::FromFen("4k2r/8/8/8/8/8/8/4K3 b k - 0 1"), 2, score));
    EXPECT_FALSE(ProbeTablebaseAtNode(test::FromFen("4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1"), 2, score));
    EXPECT_TRUE(ProbeTablebaseAtNode(test::FromFen("4k3/8/8/8/3pP3/8/8/4K3 b - - 0 1"), 2, score));
    Stats.iterationDepth = 1;
    EXPECT_FALSE(ProbeTablebaseAtNode(test::FromFen("4k3/8/8/8/8/3K4/8/R7 w - - 0 1"), 2, score));
    Stats.iterationDepth = 64;
    EXPECT_FALSE(ProbeTablebaseAtNode(test::FromFen("4k3/8/8/8/8/3K4/8/RNB5 w - - 0 1"), 2, score));
}

TEST_F(TablebaseTest, SearchNodeCountsTablebaseHits) {
    SetTablebasePath(TablesFolder("plain").c_str());
    static PositionRecord p;
    p = test::FromFen("4k3/8/8/8/8/3K4/8/R7 w - - 0 1");
    int expected = 0;
    ASSERT_TRUE(ProbeTablebaseAtNode(p, 1, expected));
    std::vector<HashEntry> table(1024);
    HashTable = {table.data(), static_cast<std::uint32_t>(table.size() * sizeof(HashEntry)), 1023};
    const int score = SearchNode(p, -Infinity, Infinity, 1, 4, 0, 0);
    HashTable = TranspositionTable{};
    EXPECT_EQ(score, expected);
    EXPECT_EQ(Stats.tbHits, 1u);
}

TEST_F(TablebaseTest, FolderWithoutTablesTurnsProbingOff) {
    SetTablebasePath(TablesFolder("plain").c_str());
    ASSERT_EQ(MaxTablebaseMen, 4);
    testing::internal::CaptureStdout();
    SetTablebasePath("/nonexistent/folder\nrest");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "info string no nalimov tablebases on path /nonexistent/folder\n");
    EXPECT_EQ(MaxTablebaseMen, 0);
    int score;
    EXPECT_FALSE(ProbeTablebaseAtNode(test::FromFen("4k3/8/8/8/8/3K4/8/R7 w - - 0 1"), 2, score));
}

TEST_F(TablebaseTest, CacheWithoutMemoryFindsNothingUntilAGoodSize) {
    SetTablebasePath(TablesFolder("plain").c_str());
    TablebaseCacheAllocate = [](std::size_t) -> void* { return nullptr; };
    testing::internal::CaptureStdout();
    AllocateTablebaseCache(16);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "info string nalimov cache allocation failed\n");
    EXPECT_EQ(TablebaseCacheBuffer.buffer, nullptr);
    int score;
    EXPECT_FALSE(ProbeTablebaseAtNode(test::FromFen("4k3/8/8/8/8/3K4/8/R7 w - - 0 1"), 2, score));
    TablebaseCacheAllocate = [](std::size_t bytes) { return std::malloc(bytes); };
    AllocateTablebaseCache(4);
    EXPECT_EQ(TablebaseCacheBuffer.bytes, 4u << 20);
    EXPECT_TRUE(ProbeTablebaseAtNode(test::FromFen("4k3/8/8/8/8/3K4/8/R7 w - - 0 1"), 2, score));
}

} // namespace
} // namespace lorwend

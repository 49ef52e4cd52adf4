// Syzygy registry: table names and keys, the Found lines, first-use mapping
// of missing, corrupt, empty and truncated files, and the block decoder.
#include <gtest/gtest.h>
#include "testing/scratch_dir.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "syzygy/material_names.h"
#include "syzygy/registry.h"
#include "syzygy/probe.h"
#include "syzygy/tablebase.h"
#include "testing/engine_process.h"
#include "test_positions.h"

namespace velsun {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

const std::string SharedTables = enginetest::sharedDataDir() + "/syzygy";

// A file of the given bytes (the magic of a ".rtbw" file first unless `magic` is 0).
void writeTable(const fs::path& path, std::uint32_t magic, std::size_t extra)
{
    std::ofstream out(path, std::ios::binary);
    if (magic)
        for (int i = 0; i < 4; ++i)
            out.put(static_cast<char>(magic >> (8 * i)));
    for (std::size_t i = 0; i < extra; ++i)
        out.put(0);
}

// A KQvK ".rtbw" file whose two sides are constant decoders: a win with
// White to move, a loss with Black to move.
void writeConstantKQvK(const fs::path& path)
{
    unsigned char bytes[64] = {0x71, 0xe8, 0x23, 0x5d, 0x31, 0x00, 0xee, 0x66, 0x55, 0x00, 0x80, 4, 0x80, 0};
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof bytes);  // to the data boundary
}

class Tablebase : public BoardTest {
protected:
    void TearDown() override
    {
        tbInit("");
        BoardTest::TearDown();
    }
    // Registers the folder, discarding the Found line.
    static void init(const std::string& path)
    {
        ::testing::internal::CaptureStdout();
        tbInit(path);
        ::testing::internal::GetCapturedStdout();
    }
    // The standard-error text of two probes of `fen`; both answer no value.
    static std::string probeTwice(const std::string& fen)
    {
        const Position pos = fromFen(fen);
        ::testing::internal::CaptureStderr();
        for (int i = 0; i < 2; ++i) {
            int success = 1;
            probeWdl(pos, success);
            EXPECT_EQ(success, 0);
        }
        return ::testing::internal::GetCapturedStderr();
    }
    enginetest::ScratchDir scratch;
};

TEST_F(Tablebase, NamesAndKeys)
{
    const std::vector<std::string> names = tbMaterialNames();
    ASSERT_EQ(names.size(), 510u);
    EXPECT_EQ(names.front(), "KQvK");
    EXPECT_EQ(names.back(), "KPPPPvK");
    struct Case {
        const char* fen;
        const char* name;
        const char* swapped;
    } cases[] = {
        {"8/8/8/4k3/8/8/8/3QK3 w - -", "KQvK", "KvKQ"},
        {"8/8/8/4k3/8/8/3q4/4K3 w - -", "KvKQ", "KQvK"},
        {"8/8/4k3/4p3/8/2B5/4P3/4K3 b - -", "KBPvKP", "KPvKBP"},
    };
    for (const Case& c : cases) {
        const Position pos = fromFen(c.fen);
        EXPECT_EQ(tbTableName(pos, false), c.name);
        EXPECT_EQ(tbTableName(pos, true), c.swapped);
        EXPECT_EQ(tbMaterialKey(c.name, false), pos.materialKey) << c.name;
        EXPECT_EQ(tbMaterialKey(c.swapped, true), pos.materialKey) << c.name;
    }
}

TEST_F(Tablebase, RegistryFindsBothColours)
{
    writeConstantKQvK(scratch.path() / "KQvK.rtbw");
    writeTable(scratch.path() / "KBvKN.rtbw", 0x5d23e871, 60);
    init(scratch.path().string());
    EXPECT_EQ(tbCount(), 2);
    EXPECT_EQ(tbLargest, 4);
    const TbEntry* white = tbLookup(fromFen("8/8/8/4k3/8/8/8/3QK3 w - -").materialKey);
    const TbEntry* black = tbLookup(fromFen("8/8/8/4k3/8/8/3q4/4K3 w - -").materialKey);
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white, black);
    EXPECT_FALSE(white->symmetric);
    EXPECT_EQ(white->numPieces, 3);
    EXPECT_EQ(tbLookup(fromFen("8/8/8/4k3/8/8/8/3RK3 w - -").materialKey), nullptr);
    // A well-formed file maps; its constant decoders answer their values.
    ::testing::internal::CaptureStderr();
    int success = 0;
    EXPECT_EQ(probeWdl(fromFen("8/8/8/4k3/8/8/8/3QK3 w - -"), success), 2);
    EXPECT_EQ(success, 1);
    EXPECT_EQ(probeWdl(fromFen("8/8/8/4k3/8/8/8/3QK3 b - -"), success), -2);
    EXPECT_EQ(probeWdl(fromFen("8/8/8/4k3/8/8/q7/7K b - -"), success), 2);  // colours reversed
    EXPECT_EQ(success, 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(white->ready);
    init("<empty>");
    EXPECT_EQ(tbCount(), 0);
    EXPECT_EQ(tbLargest, 0);
}

TEST_F(Tablebase, BrokenFilesAreRefusedOnce)
{
    struct Case {
        const char* name;
        std::uint32_t magic;
        std::size_t extra;
        const char* fen;
        const char* message;
    } cases[] = {
        {"KQvK", 0x12345678, 60, "8/8/8/4k3/8/8/8/3QK3 w - -", "Corrupted table.\n"},
        {"KRvK", 0, 0, "8/8/8/4k3/8/8/8/3RK3 w - -", "Corrupted table.\n"},        // empty
        {"KBNvK", 0, 2, "8/8/8/4k3/8/8/8/2BNK3 w - -", "Corrupted table.\n"},      // truncated
        {"KPvK", 0x5d23e871, 0, "8/8/8/4k3/8/8/4P3/4K3 w - -", "Corrupted table.\n"},  // no flags
        {"KNvK", 0xa50c66d7, 60, "8/8/8/4k3/8/8/8/3NK3 w - -", "Corrupted table.\n"},  // a DTZ file
    };
    for (const Case& c : cases)
        writeTable(scratch.path() / (std::string(c.name) + ".rtbw"), c.magic, c.extra);
    init(scratch.path().string());
    EXPECT_EQ(tbCount(), 5);
    for (const Case& c : cases) {
        EXPECT_EQ(probeTwice(c.fen), c.message) << c.name;
        EXPECT_EQ(tbLookup(fromFen(c.fen).materialKey), nullptr) << c.name;
    }
}

TEST_F(Tablebase, FileRemovedAfterRegistration)
{
    writeTable(scratch.path() / "KQvK.rtbw", 0x5d23e871, 60);
    init(scratch.path().string());
    fs::remove(scratch.path() / "KQvK.rtbw");
    EXPECT_EQ(probeTwice("8/8/8/4k3/8/8/8/3QK3 w - -"), "Could not find KQvK.rtbw\n");
    EXPECT_EQ(probeTwice("8/8/8/4k3/8/8/3q4/4K3 w - -"), "");
}

// Damaged copies of real files (cut, bytes changed) are refused or answer
// some value; they are never read out of bounds.
TEST_F(Tablebase, SmallFuzzOfRealFiles)
{
    const char* names[] = {"KQvK", "KRvKP", "KBBvK"};
    const char* fens[] = {"8/8/8/4k3/8/8/8/3QK3 b - -", "8/8/4k3/8/3p4/8/8/3RK3 w - -", "8/8/4k3/8/8/8/8/2BBK3 w - -"};
    if (!fs::exists(fs::path(SharedTables) / "KQvK.rtbw"))
        GTEST_SKIP() << "no shared tables";
    std::uint32_t state = 7;
    for (int t = 0; t < 3; ++t)
        for (const char* extension : {".rtbw", ".rtbz"}) {
            std::ifstream in(fs::path(SharedTables) / (std::string(names[t]) + extension), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            for (int round = 0; round < 24; ++round) {
                std::string copy = bytes.substr(0, round % 3 == 0 ? bytes.size() * (round + 1) / 26 : bytes.size());
                for (int k = 0; k < (round % 3 == 2 ? 40 : 4) && !copy.empty(); ++k) {
                    state = state * 1103515245u + 12345u;
                    copy[(state >> 8) % copy.size()] = static_cast<char>(state >> 24);
                }
                fs::remove_all(scratch.path() / "t");
                fs::create_directories(scratch.path() / "t");
                fs::copy_file(fs::path(SharedTables) / (std::string(names[t]) + (extension[4] == 'w' ? ".rtbz" : ".rtbw")),
                              scratch.path() / "t" / (std::string(names[t]) + (extension[4] == 'w' ? ".rtbz" : ".rtbw")));
                std::ofstream(scratch.path() / "t" / (std::string(names[t]) + extension), std::ios::binary) << copy;
                init((scratch.path() / "t").string());
                ::testing::internal::CaptureStderr();
                const Position pos = fromFen(fens[t]);
                int success = 0;
                const int v = probeWdl(pos, success);
                if (success) {
                    EXPECT_TRUE(v >= -2 && v <= 2) << v;
                }
                const int d = probeDtz(pos, success);
                if (success) {
                    EXPECT_TRUE(d >= -1000 && d <= 1000) << d;
                }
                ::testing::internal::GetCapturedStderr();
            }
        }
}

// Encodes `values` the way the tables store them: symbols (leaves and pairs)
// with canonical prefix codes, packed into blocks of 32 bytes, with the block
// index every 64 values. Returns the file bytes; the decoder header is at 0.
struct EncodedTable {
    std::vector<std::uint8_t> bytes;
    std::uint64_t indexAt, sizesAt, dataAt;
};

EncodedTable encodeTable(const std::vector<std::uint8_t>& values)
{
    // Symbols: 0..4 leaves of the values 2, 0, 4, 1, 3; 5 = (2, 2); 6 = (5, 2) = 2 2 4.
    struct Symbol {
        int left, right;  // -1: leaf
        std::uint8_t value;
        std::vector<std::uint8_t> expansion;
    };
    std::vector<Symbol> symbols = {{-1, -1, 2, {2}}, {-1, -1, 0, {0}}, {-1, -1, 4, {4}}, {-1, -1, 1, {1}},
                                   {-1, -1, 3, {3}}, {0, 0, 0, {2, 2}}, {5, 2, 0, {2, 2, 4}}};
    // Code lengths 4, 4, 3, 3, 3, 2, 2 for symbols 0..6 (longest codes first).
    const int length[7] = {4, 4, 3, 3, 3, 2, 2};
    const int minLen = 2, maxLen = 4;
    int count[5] = {}, offset[5] = {}, base[5] = {};
    for (int l : length)
        ++count[l];
    for (int l = maxLen - 1; l >= minLen; --l)
        offset[l] = offset[l + 1] + count[l + 1];
    for (int l = maxLen - 1; l >= minLen; --l)
        base[l] = (base[l + 1] + count[l + 1]) / 2;
    // Greedy parse into symbols, longest expansion first.
    std::vector<int> tokens;
    for (std::size_t i = 0; i < values.size();) {
        int best = -1;
        for (int s = 6; s >= 0; --s) {
            const auto& e = symbols[s].expansion;
            if (i + e.size() <= values.size() && std::equal(e.begin(), e.end(), values.begin() + i)) {
                if (best < 0 || e.size() > symbols[best].expansion.size())
                    best = s;
            }
        }
        tokens.push_back(best);
        i += symbols[best].expansion.size();
    }
    // Blocks of at most 32 bytes of codes.
    const int blockBytes = 32;
    std::vector<std::vector<int>> blocks(1);
    int bits = 0;
    for (int t : tokens) {
        if (bits + length[t] > 8 * blockBytes) {
            blocks.emplace_back();
            bits = 0;
        }
        blocks.back().push_back(t);
        bits += length[t];
    }
    std::vector<std::uint8_t> out = {0, 5, 6, 1};
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(blocks.size() >> (8 * i)));
    out.push_back(static_cast<std::uint8_t>(maxLen));
    out.push_back(static_cast<std::uint8_t>(minLen));
    for (int l = minLen; l <= maxLen; ++l) {
        out.push_back(static_cast<std::uint8_t>(offset[l]));
        out.push_back(static_cast<std::uint8_t>(offset[l] >> 8));
    }
    out.push_back(7);
    out.push_back(0);
    for (const Symbol& s : symbols) {
        const int a = s.left < 0 ? s.value : s.left, b = s.left < 0 ? 0xfff : s.right;
        out.push_back(static_cast<std::uint8_t>(a & 0xff));
        out.push_back(static_cast<std::uint8_t>((a >> 8) | (b & 0xf) << 4));
        out.push_back(static_cast<std::uint8_t>(b >> 4));
    }
    out.push_back(0);  // to an even length
    EncodedTable table;
    // Index table: the block and in-block place of the middle of each 64 values.
    std::vector<std::uint64_t> blockStart;
    std::uint64_t start = 0;
    for (const auto& b : blocks) {
        blockStart.push_back(start);
        for (int t : b)
            start += symbols[t].expansion.size();
    }
    table.indexAt = out.size();
    for (std::uint64_t m = 0; m * 64 < values.size(); ++m) {
        const std::uint64_t middle = std::min<std::uint64_t>(m * 64 + 32, values.size() - 1);
        std::size_t b = 0;
        while (b + 1 < blocks.size() && blockStart[b + 1] <= middle)
            ++b;
        const std::uint64_t place = middle - blockStart[b] + (m * 64 + 32 - middle);
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(b >> (8 * i)));
        out.push_back(static_cast<std::uint8_t>(place));
        out.push_back(static_cast<std::uint8_t>(place >> 8));
    }
    table.sizesAt = out.size();
    for (std::size_t b = 0; b <= blocks.size(); ++b) {  // one extra block entry
        const std::uint64_t n = b < blocks.size() ? (b + 1 < blocks.size() ? blockStart[b + 1] : values.size()) - blockStart[b] - 1 : 0;
        out.push_back(static_cast<std::uint8_t>(n));
        out.push_back(static_cast<std::uint8_t>(n >> 8));
    }
    while (out.size() % 64)
        out.push_back(0);
    table.dataAt = out.size();
    for (const auto& b : blocks) {
        std::vector<std::uint8_t> block(blockBytes, 0);
        int at = 0;
        for (int t : b) {
            const int l = length[t];
            const int code = base[l] + (t - offset[l]);
            for (int k = l - 1; k >= 0; --k, ++at)
                if (code >> k & 1)
                    block[at / 8] |= static_cast<std::uint8_t>(0x80 >> (at % 8));  // first bits first
        }
        out.insert(out.end(), block.begin(), block.end());
    }
    table.bytes = std::move(out);
    return table;
}

TEST(TablebaseDecoder, EncodedTableDecodesEveryIndex)
{
    std::mt19937 rng(3);
    std::vector<std::uint8_t> values(5000);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const unsigned r = rng() % 10;
        values[i] = static_cast<std::uint8_t>(r < 6 ? (i % 7 == 3 ? 4 : 2) : r - 6);
    }
    const EncodedTable table = encodeTable(values);
    const ByteView view{table.bytes.data(), table.bytes.size()};
    PairsData d;
    std::uint64_t next = 0;
    ASSERT_TRUE(setupPairs(view, 0, values.size(), true, d, next));
    EXPECT_EQ(next, 12u + 3 * 2 + 3 * 7 + 1);
    EXPECT_EQ(d.indexBytes, table.sizesAt - table.indexAt);
    ASSERT_GT(d.realBlocks, 4u);
    d.indexAt = table.indexAt;
    d.sizesAt = table.sizesAt;
    d.dataAt = table.dataAt;
    ASSERT_TRUE(sectionsFit(view, d));
    for (std::size_t i = 0; i < values.size(); ++i)
        ASSERT_EQ(tbDecode(view, d, i), values[i]) << i;
    EXPECT_EQ(tbDecode(view, d, values.size()), -1);
}

TEST(TablebaseDecoder, ConstantAndBrokenHeaders)
{
    const std::uint8_t constant[] = {0x80, 3};
    PairsData d;
    std::uint64_t next = 0;
    ASSERT_TRUE(setupPairs(ByteView{constant, 2}, 0, 1000, true, d, next));
    EXPECT_EQ(next, 2u);
    EXPECT_EQ(tbDecode(ByteView{constant, 2}, d, 999), 3);
    ASSERT_TRUE(setupPairs(ByteView{constant, 2}, 0, 1000, false, d, next));
    EXPECT_EQ(tbDecode(ByteView{constant, 2}, d, 5), 0);  // a DTZ constant

    std::vector<std::uint8_t> values(600, 2);
    const EncodedTable good = encodeTable(values);
    struct Case {
        const char* what;
        std::size_t at;
        std::uint8_t byte;
    } cases[] = {
        {"code length 0", 9, 0},
        {"code length above 32", 8, 40},
        {"minimum above maximum", 9, 5},
        {"symbol count 0", 16, 0},
        {"child past the symbols", 18 + 3 * 5 + 2, 0x7f},
        {"symbol its own child", 18 + 3 * 5, 5},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = good.bytes;
        bytes[c.at] = c.byte;
        EXPECT_FALSE(setupPairs(ByteView{bytes.data(), bytes.size()}, 0, values.size(), true, d, next)) << c.what;
    }
    // Cut inside the header.
    EXPECT_FALSE(setupPairs(ByteView{good.bytes.data(), 20}, 0, values.size(), true, d, next));
}

// The Found and probe-limit lines of the real program.
TEST(TablebaseProgram, FoundLines)
{
    enginetest::ScratchDir scratch;
    const fs::path a = scratch.path() / "a", b = scratch.path() / "b";
    fs::create_directories(a);
    fs::create_directories(b);
    writeTable(a / "KQvK.rtbw", 0x5d23e871, 60);
    writeTable(a / "KQvK.rtbz", 0xa50c66d7, 60);
    writeTable(b / "KRvK.rtbw", 0x5d23e871, 60);
    enginetest::EngineProcess engine;
    ASSERT_TRUE(engine.start(enginetest::programPath("velsun"), {}, scratch.path().string()));
    engine.send("setoption name SyzygyPath value " + a.string());
    ASSERT_TRUE(engine.expect("info string Found 1 tablebases (up to 3-man)."));
    ASSERT_TRUE(engine.expect("info string Probing tablebases up to 3-man."));
    engine.send("setoption name SyzygyPath value " + a.string() + ";" + b.string());
    ASSERT_TRUE(engine.expect("info string Found 2 tablebases (up to 3-man)."));
    ASSERT_TRUE(engine.expect("info string Probing tablebases up to 3-man."));
    engine.send("setoption name SyzygyPath value <empty>");
    ASSERT_TRUE(engine.expect("info string Probing tablebases up to 0-man."));
    EXPECT_TRUE(engine.before().empty());
    if (fs::exists(fs::path(SharedTables) / "KQvK.rtbw")) {
        engine.send("setoption name SyzygyPath value " + SharedTables);
        ASSERT_TRUE(engine.expect("info string Found 35 tablebases (up to 4-man)."));
        ASSERT_TRUE(engine.expect("info string Probing tablebases up to 4-man."));
        // The search runs with the tables registered.
        engine.send("position fen 8/8/8/4k3/8/8/8/3QK3 w - - 0 1");
        engine.send("go depth 3");
        ASSERT_TRUE(engine.expectPrefix("bestmove"));
    }
}

} // namespace
} // namespace velsun

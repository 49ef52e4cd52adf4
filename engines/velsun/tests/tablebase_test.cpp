// Syzygy registry: table names and keys, the Found lines, and first-use
// mapping of missing, corrupt, empty and truncated files.
#include <gtest/gtest.h>
#include "testing/scratch_dir.h"

#include <filesystem>
#include <fstream>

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
    writeTable(scratch.path() / "KQvK.rtbw", 0x5d23e871, 60);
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
    // A well-formed header maps; the contents give no value yet.
    EXPECT_EQ(probeTwice("8/8/8/4k3/8/8/3q4/4K3 w - -"), "");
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

TEST_F(Tablebase, SmallFuzzOfARealHeader)
{
    const fs::path real = fs::path(SharedTables) / "KQvK.rtbw";
    if (!fs::exists(real))
        GTEST_SKIP() << "no shared tables";
    std::ifstream in(real, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::uint32_t state = 7;
    for (int round = 0; round < 50; ++round) {
        std::string copy = bytes.substr(0, round % 5 == 0 ? bytes.size() / (round + 2) : bytes.size());
        for (int k = 0; k < 8 && !copy.empty(); ++k) {
            state = state * 1103515245u + 12345u;
            copy[(state >> 8) % copy.size()] = static_cast<char>(state >> 24);
        }
        std::ofstream(scratch.path() / "KQvK.rtbw", std::ios::binary) << copy;
        init(scratch.path().string());
        ::testing::internal::CaptureStderr();
        int success = 1;
        probeWdl(fromFen("8/8/8/4k3/8/8/8/3QK3 w - -"), success);
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(success, 0);
    }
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
        ASSERT_TRUE(engine.expectPrefix("bestmove", milliseconds(10000)));
    }
}

} // namespace
} // namespace velsun

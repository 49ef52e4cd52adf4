// Five-man tables: registration on sparse files of the exact sizes, fatal file
// faults, the block cache, and probes of the generated three- and four-man tables.
#include "endgame/five_men.h"
#include "protocol/config.h"
#include "search/search.h"
#include "test_util.h"
#include "tools/container_writer.h"

#include <gtest/gtest.h>
#include <testing/engine_process.h>
#include <testing/scratch_dir.h>

#include <filesystem>
#include <random>
#include "tablebase/catalogue.h"
#include <fstream>
#include <regex>
#include <sys/resource.h>
#include <unistd.h>

namespace nessary::test {
namespace {

namespace fs = std::filesystem;
using enginetest::ScratchDir;

const std::string kTables = NESSARY_TEST_TABLES;

void sparseFile(const fs::path& path, uint64_t size) {
    std::ofstream(path, std::ios::binary).close();
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(size)), 0) << path;
}

class TablebaseTest : public EngineTest {
protected:
    void TearDown() override {
        InitFiveManTablebases(empty.path().string());
        InitFiveManCache(nullptr, 0);
        TablebasePieceLimit = -2;
        tablebaseProbe = nullptr;
        tablebaseSettings = TablebaseSettings{};
    }
    void cache(double megabytes) {
        tablebaseSettings.cacheMegabytes = megabytes;
        ApplyTablebaseCache();
    }
    int limitFor(const std::string& path) {
        tablebaseSettings.path = path;
        ApplyTablebasePath();
        return TablebasePieceLimit;
    }
    ScratchDir folder, empty;
};

TEST_F(TablebaseTest, RegistrationGivesThePieceLimitOfTheLargestTable) {
    const fs::path d = folder.path();
    EXPECT_EQ(limitFor(d.string()), -2);
    EXPECT_EQ(InitFiveManTablebases(d.string()), 0);
    sparseFile(d / "kpk.nbw", 81664);
    sparseFile(d / "kpk.nbb", 84012);
    EXPECT_EQ(limitFor(d.string()), 1);
    EXPECT_EQ(FiveManDescriptors[1].fileName[0], (d / "kpk.nbw").string());
    sparseFile(d / "kqkr.nbw", 1563735);
    sparseFile(d / "kqkr.nbb", 1649196);
    EXPECT_EQ(limitFor(d.string()), 2);
    sparseFile(d / "kppkp.nbw", 84219361);
    EXPECT_EQ(InitFiveManTablebases(d.string()), 5);
    EXPECT_TRUE(FiveManDescriptors[36].fileName[1].empty());
    sparseFile(d / "kpkp.nbw", 3863492);
    InitFiveManTablebases(d.string());
    const int32_t onePawnEach[10] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(LookupFiveManTable(onePawnEach), -6);
    const int32_t qVsR[10] = {0, 0, 0, 0, 1, 0, 0, 0, 1, 0}, rVsQ[10] = {0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(LookupFiveManTable(qVsR), 19);
    EXPECT_EQ(LookupFiveManTable(rVsQ), -19);
    const int32_t fourMen[10] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0};
    EXPECT_EQ(SetLookupTreeLeaf(1, fourMen), 0);
}

TEST_F(TablebaseTest, SizesMatchTheFiveManTableSet) {
    InitFiveManTablebases(folder.path().string());
    struct Case { int table; const char* name; uint32_t white, black; };
    for (const Case& c : {Case{1, "kpk", 81664, 84012}, Case{19, "kqkr", 1563735, 1649196},
                          Case{36, "kppkp", 84219361, 89391280}, Case{40, "kppkq", 108400260, 113036880},
                          Case{106, "kqqkp", 131170128, 149445120}, Case{110, "kqqkq", 41944320, 46912050}}) {
        EXPECT_STREQ(FiveManDescriptors[c.table].name, c.name);
        EXPECT_EQ(FiveManDescriptors[c.table].positions[0], c.white) << c.name;
        EXPECT_EQ(FiveManDescriptors[c.table].positions[1], c.black) << c.name;
    }
}

TEST_F(TablebaseTest, FixedKppkpPositionsNeedNoRead) {
    sparseFile(folder.path() / "kppkp.nbb", 89391280);
    InitFiveManTablebases(folder.path().string());
    cache(1);
    const uint64_t reads = fiveManFileReads;
    for (uint32_t i : {56802428u, 56811076u, 56849992u, 56858640u, 59592489u, 67775659u, 71071628u})
        EXPECT_EQ(ProbeFiveManValue(36, 1, i), -32639) << i;
    EXPECT_EQ(fiveManFileReads, reads);
    EXPECT_EQ(ProbeFiveManValue(36, 1, 5), 0);  // a zero byte of the sparse file: a draw
    EXPECT_EQ(fiveManFileReads, reads + 1);
}

TEST_F(TablebaseTest, StoredBytesGiveTheirValues) {
    struct Case { int8_t stored; int32_t value; };
    const Case cases[] = {{0, 0},       {1, 32641},      {126, 32766},  {127, kNoTablebaseValue},
                          {-1, -32641}, {-126, -32766}, {-127, -32640}, {-128, 32640}};
    std::vector<char> bytes(81664, 0);
    for (size_t i = 0; i < std::size(cases); ++i) bytes[i] = static_cast<char>(cases[i].stored);
    std::ofstream(folder.path() / "kpk.nbw", std::ios::binary).write(bytes.data(), bytes.size());
    InitFiveManTablebases(folder.path().string());
    cache(1);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(ProbeFiveManValue(1, 0, static_cast<uint32_t>(i)), cases[i].value) << int(cases[i].stored);
    EXPECT_EQ(ProbeFiveManValue(1, 1, 0), kNoTablebaseValue);  // kpk.nbb absent
}

// Each fatal fault ends the process with status 1 and its message on standard output.
void expectFatal(const std::string& path, const std::string& message) {
    EXPECT_EXIT(
        {
            dup2(2, 1);
            InitFiveManTablebases(path);
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), message);
}

TEST_F(TablebaseTest, WrongSizeEndsTheProcess) {
    sparseFile(folder.path() / "kpk.nbw", 81663);
    expectFatal(folder.path().string(), "\\*\\*\\* " + (folder.path() / "kpk.nbw").string() + " corrupted");
}

TEST_F(TablebaseTest, DamagedCompressedFilesEndTheProcess) {
    const fs::path source = fs::path(kTables) / "compressed" / "krk.nbw.emd";
    std::ifstream in(source, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bytes.size(), 80u);
    // Header byte 70 is the block exponent: 12 gives 4096-byte blocks.
    std::vector<uint8_t> small(bytes.begin(), bytes.end());
    small[70] = 12;
    tablebase::tools::ResealIndex(small);
    std::ofstream(folder.path() / "krk.nbw.emd", std::ios::binary)
        .write(reinterpret_cast<const char*>(small.data()), small.size());
    expectFatal(folder.path().string(), "\\*\\*\\* .*krk.nbw.emd: Unsupported block size 4096");
    std::vector<char> broken = bytes;
    broken[71] = 23;  // the count of match distances
    std::ofstream(folder.path() / "krk.nbw.emd", std::ios::binary).write(broken.data(), broken.size());
    expectFatal(folder.path().string(), "\\*\\*\\* Unable to read .*krk.nbw.emd - file broken");
}

TEST_F(TablebaseTest, FolderListsAndFileNameForms) {
    const fs::path a = folder.path() / "a", b = folder.path() / "b";
    fs::create_directories(a);
    fs::create_directories(b);
    sparseFile(a / "kpk.nbw", 81664);
    sparseFile(b / "kpk.nbw", 81664);
    sparseFile(b / "kpk.nbb", 84012);
    InitFiveManTablebases(a.string() + ";" + b.string());
    EXPECT_EQ(FiveManDescriptors[1].fileName[0], (a / "kpk.nbw").string());
    EXPECT_EQ(FiveManDescriptors[1].fileName[1], (b / "kpk.nbb").string());
    // Empty entries are the current folder.
    sparseFile(folder.path() / "knk.nbw", 26282);
    const fs::path here = fs::current_path();
    fs::current_path(folder.path());
    InitFiveManTablebases(a.string() + ";;" + b.string());
    EXPECT_EQ(FiveManDescriptors[2].fileName[0], "knk.nbw");
    InitFiveManTablebases(a.string() + ";");
    EXPECT_EQ(FiveManDescriptors[2].fileName[0], "knk.nbw");
    InitFiveManTablebases("");
    EXPECT_EQ(FiveManDescriptors[2].fileName[0], "knk.nbw");
    fs::current_path(here);
    // The short compressed form is found when the other two are absent.
    fs::copy_file(fs::path(kTables) / "compressed" / "krk.nbw.emd", b / "krknbw.emd");
    InitFiveManTablebases(b.string());
    EXPECT_EQ(FiveManDescriptors[4].fileName[0], (b / "krknbw.emd").string());
    EXPECT_TRUE(FiveManDescriptors[4].decoderTables[0] != nullptr);
}

TEST_F(TablebaseTest, CacheSizes) {
    struct Case { double megabytes; uint32_t buckets; };
    for (const Case& c : {Case{1, 126}, Case{4, 507}, Case{0, 0}, Case{-3, 0}}) {
        cache(c.megabytes);
        EXPECT_EQ(fiveManBucketCount, c.buckets) << c.megabytes;
    }
    std::vector<uint8_t> buffer(8260);
    EXPECT_EQ(InitFiveManCache(buffer.data(), 8259), 1);
    EXPECT_EQ(fiveManBucketCount, 0u);
    EXPECT_EQ(InitFiveManCache(buffer.data(), 31), 0);
}

TEST_F(TablebaseTest, CacheReadsEachBlockOnce) {
    sparseFile(folder.path() / "kqkr.nbw", 1563735);
    InitFiveManTablebases(folder.path().string());
    std::vector<uint8_t> one(8260);
    InitFiveManCache(one.data(), one.size());
    ASSERT_EQ(fiveManBucketCount, 1u);
    uint64_t reads = fiveManFileReads;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ReadFiveManCache(19, 0, i % 2 ? 100 : 9000), 0);
    EXPECT_EQ(fiveManFileReads, reads + 4);  // one bucket: alternating blocks are read every time

    cache(1);
    reads = fiveManFileReads;
    EXPECT_EQ(ReadFiveManCache(19, 0, 8192 * 100 + 1), 0);
    EXPECT_EQ(ReadFiveManCache(19, 0, 8192 * 100 + 8191), 0);
    EXPECT_EQ(fiveManFileReads, reads + 1);
    EXPECT_EQ(ReadFiveManCache(19, 0, 1563734), 0);  // last position of the short last block
    EXPECT_EQ(ReadFiveManCache(19, 1, 0), 127);      // side not registered

    // Re-initialising with blocks cached empties the cache.
    InitFiveManTablebases(folder.path().string());
    InitFiveManTablebases(folder.path().string());
    reads = fiveManFileReads;
    EXPECT_EQ(ReadFiveManCache(19, 0, 8192 * 100 + 1), 0);
    EXPECT_EQ(fiveManFileReads, reads + 1);

    // A deleted file gives no value and unregisters its side.
    CloseFiveManFiles();
    fs::remove(folder.path() / "kqkr.nbw");
    EXPECT_EQ(ReadFiveManCache(19, 0, 8192 * 3), 127);
    EXPECT_TRUE(FiveManDescriptors[19].fileName[0].empty());
}

// Step 10 of the score conversion from a stored byte, with White's point of view.
int expectedScore(int8_t b, int ply, int side) {
    int v = b == 0 ? 0 : b == -127 ? -32640 : b == -128 ? 32640 : b > 0 ? 32640 + b : b - 32640;
    if (side) v = -v;
    return v > 0 ? 2 * v - ply - 32767 : v < 0 ? ply + 2 * v + 32765 : 0;
}

TEST_F(TablebaseTest, ProbesOfGeneratedTables) {
    cache(1);
    for (const char* kind : {"plain", "compressed"}) {
        SCOPED_TRACE(kind);
        ASSERT_EQ(InitFiveManTablebases((fs::path(kTables) / kind).string()), 4);
        setup("k7/8/1K6/8/8/8/7Q/8 w - - 0 1");  // mate in one
        EXPECT_EQ(ProbeFiveManTablebase(0, 0, 0), 32765);
        EXPECT_EQ(ProbeFiveManTablebase(4, 0, 0), 32761);
        setup("k6Q/8/1K6/8/8/8/8/8 b - - 0 1");  // Black is mated
        EXPECT_EQ(ProbeFiveManTablebase(0, 0, 1), expectedScore(-126, 0, 1));
        setup("8/7q/8/8/8/1k6/8/K7 b - - 0 1");  // Black's queen mates in one
        EXPECT_EQ(ProbeFiveManTablebase(0, 0, 1), expectedScore(126, 0, 1));
        EXPECT_EQ(expectedScore(126, 0, 1), -32767);
        setup("8/8/8/4k3/8/8/8/4K3 w - - 0 1");
        EXPECT_EQ(ProbeFiveManTablebase(3, 0, 0), 0);
        setup("8/8/8/4k3/8/8/8/4K2R w - - 0 1");
        const int krk = ProbeFiveManTablebase(0, 0, 0);
        EXPECT_GT(krk, 16383);
        EXPECT_EQ((32767 - krk) % 2, 0);
        EXPECT_EQ(ProbeFiveManTablebase(0, squareOf(5, 3), 0), kNoTablebaseScore);
        // kqkp with Black's queen: the reversed colours of table 16.
        setup("q7/8/8/4k3/8/8/1P6/4K3 b - - 0 1");
        const int32_t counts[10] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 1};
        EXPECT_EQ(LookupFiveManTable(counts), -16);
        EXPECT_LT(ProbeFiveManTablebase(0, 0, 1), -16383);
        // Equal material (knkn, only its White-to-move file) is answered through
        // the other side's file: Black to move has a value, White to move none.
        setup("8/8/3n4/4k3/8/8/1N6/4K3 b - - 0 1");
        EXPECT_EQ(ProbeFiveManTablebase(0, 0, 1), 0);
        setup("8/8/3n4/4k3/8/8/1N6/4K3 w - - 0 1");
        EXPECT_EQ(ProbeFiveManTablebase(0, 0, 0), kNoTablebaseScore);
    }
}

// A placement of a table's men: White's (upper case) and Black's squares 0..63.
struct Placement {
    std::vector<std::pair<char, int>> men;  // letter, square (a1 = 0)
    std::string fen(int side) const {
        char cells[64];
        std::fill(cells, cells + 64, '.');
        for (auto [letter, square] : men) cells[square] = letter;
        std::string text;
        for (int rank = 7; rank >= 0; --rank) {
            int gap = 0;
            for (int file = 0; file < 8; ++file) {
                const char c = cells[8 * rank + file];
                if (c == '.') { ++gap; continue; }
                if (gap) text += std::to_string(gap);
                gap = 0;
                text += c;
            }
            if (gap) text += std::to_string(gap);
            if (rank) text += '/';
        }
        return text + (side ? " b" : " w") + " - - 0 1";
    }
    Placement mirrored() const {
        Placement m;
        for (auto [letter, square] : men)
            m.men.emplace_back(std::isupper(letter) ? std::tolower(letter) : std::toupper(letter),
                               8 * (7 - square / 8) + square % 8);
        return m;
    }
};

// Random squares for the men of a table name (White first), pawns on ranks 2-7.
Placement randomPlacement(const std::string& name, std::mt19937& random) {
    Placement p;
    bool used[64] = {};
    bool white = true;
    for (size_t i = 0; i < name.size(); ++i) {
        if (i > 0 && name[i] == 'k') white = false;
        int square;
        do square = static_cast<int>(random() % 64);
        while (used[square] || (name[i] == 'p' && (square < 8 || square >= 56)));
        used[square] = true;
        p.men.emplace_back(white ? static_cast<char>(std::toupper(name[i])) : name[i], square);
    }
    return p;
}

int8_t fileByte(const std::string& path, uint64_t index) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(index));
    char c = 127;
    in.get(c);
    return static_cast<int8_t>(c);
}

TEST_F(TablebaseTest, SampledPositionsOfEveryTableMatchTheStoredBytes) {
    cache(1);
    const fs::path plain = fs::path(kTables) / "plain";
    std::mt19937 random(95);
    // The compressed folder holds the same tables; the expected bytes come from the plain files.
    for (int pass = 0; pass < 2 * 35; ++pass) {
        const int t = 1 + pass % 35;
        if (t == 1) {
            ASSERT_EQ(InitFiveManTablebases((fs::path(kTables) / (pass ? "compressed" : "plain")).string()), 4);
        }
        const std::string name = FiveManDescriptors[t].name;
        const bool symmetric = name.substr(0, name.find('k', 1)) == name.substr(name.find('k', 1));
        for (int side = 0; side < 2; ++side) {
            int probed = 0;
            for (int tries = 0; probed < 30 && tries < 2000; ++tries) {
                const Placement p = randomPlacement(name, random);
                if (!SetupFromFen(p.fen(side))) continue;
                const Placement m = p.mirrored();
                tablebase::TablebaseSquareList lists[2] = {};
                int filled[2][6] = {};
                for (auto [letter, square] : p.men) {
                    const int colour = std::isupper(letter) ? 0 : 1;
                    const int kind = std::string("pnbrqk").find(static_cast<char>(std::tolower(letter)));
                    if (kind == 5) lists[colour].square[tablebase::kKingSlot] = square;
                    else lists[colour].square[3 * kind + filled[colour][kind]++] = square;
                }
                const uint64_t index =
                    tablebase::TablebaseDescriptors[t].indexFunction[side](&lists[0], &lists[1], tablebase::kNoEnPassant, 0);
                const std::string file = (plain / (name + (side ? ".nbb" : ".nbw"))).string();
                const int ply = probed % 5;
                ++probed;
                if (!fs::exists(file)) continue;  // equal material: only the White-to-move file
                const int8_t b = fileByte(file, index);
                SCOPED_TRACE(p.fen(side));
                // Equal material always resolves through the other side's file,
                // which the generator does not write for pawnless tables.
                auto expected = [&](int toMove, int sideRead) {
                    const bool present = fs::exists(plain / (name + (sideRead ? ".nbb" : ".nbw")));
                    return present ? expectedScore(b, ply, toMove) : kNoTablebaseScore;
                };
                EXPECT_EQ(ProbeFiveManTablebase(ply, 0, side), expected(side, symmetric ? side ^ 1 : side));
                // Colours reversed: the same stored byte, the other side to move.
                ASSERT_TRUE(SetupFromFen(m.fen(side ^ 1))) << m.fen(side ^ 1);
                EXPECT_EQ(ProbeFiveManTablebase(ply, 0, side ^ 1), expected(side ^ 1, symmetric ? side : side ^ 1));
            }
            EXPECT_EQ(probed, 30) << name;
        }
    }
}

// Runs in a child process: 0 when a read with no file handle left closes the
// table files and opens its own.
int readWithoutFileHandles(const std::string& plain) {
    InitFiveManTablebases(plain);
    std::vector<uint8_t> buffer(1 << 20);
    InitFiveManCache(buffer.data(), buffer.size());
    if (ReadFiveManCache(4, 0, 0) == 127) return 2;  // krk: its file stays open
    const rlimit limit{64, 64};
    setrlimit(RLIMIT_NOFILE, &limit);
    while (dup(0) >= 0) {
    }
    const int value = ReadFiveManCache(5, 0, 0);  // kqk: opened after closing krk
    const bool ok = value != 127 && !FiveManDescriptors[5].fileName[0].empty() && !FiveManDescriptors[4].file[0];
    return ok ? 0 : 3;
}

TEST_F(TablebaseTest, OutOfFileHandlesClosesTheTablesAndRetries) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's runtime needs file handles of its own in the child";
#endif
    const std::string plain = (fs::path(kTables) / "plain").string();
    EXPECT_EXIT(std::exit(readWithoutFileHandles(plain)), ::testing::ExitedWithCode(0), "");
}

TEST_F(TablebaseTest, KingAndRookMateScoreThroughTheProgram) {
    // The best score of "go depth 3" on K+R v K, twice, the folder set again in between
    // while its blocks are cached.
    auto mateScores = [&](const std::string& path) {
        enginetest::EngineProcess engine;
        EXPECT_TRUE(engine.start(enginetest::programPath("nessary"), {}, folder.path().string()));
        engine.send("uci");
        EXPECT_TRUE(engine.expect("uciok"));
        std::vector<int> scores;
        for (int round = 0; round < 2; ++round) {
            engine.send("setoption name NalimovPath value " + path);
            engine.send("position fen 8/8/8/4k3/8/8/8/4K2R w - - 0 1");
            engine.send("go depth 3");
            int best = -100000;
            // A mate in n moves counts as the score of a mate at ply 2n - 1.
            const std::regex score("^info .*score (cp|mate) (-?[0-9]+).*");
            while (auto read = engine.readLine()) {
                const std::string line = *read;
                if (line.rfind("bestmove", 0) == 0) break;
                std::smatch m;
                if (!std::regex_match(line, m, score)) continue;
                const int value = std::stoi(m[2]);
                best = std::max(best, m[1] == "cp" ? value
                                      : value > 0  ? 32767 - (2 * value - 1)
                                                   : -(32767 + 2 * value));
            }
            scores.push_back(best);
        }
        engine.send("quit");
        return scores;
    };
    for (int score : mateScores((fs::path(kTables) / "plain").string())) EXPECT_GT(score, 16383);
    for (int score : mateScores(empty.path().string())) EXPECT_LT(score, 16383);
}

}  // namespace
}  // namespace nessary::test

// Transposition table: sizing, replacement, mate scores, tags, hash files and
// many threads at once.
#include <gtest/gtest.h>
#include "testing/scratch_dir.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <unistd.h>
#include <vector>

#include "frontend/options.h"
#include "frontend/uci.h"
#include "tt/transposition_table.h"

namespace velsun {
namespace {

class Table : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerOptions();
        ttAllocate(1);
        tt.analysisMode = false;
    }
    void TearDown() override
    {
        tt.analysisMode = false;
        hashLoaded = false;
        registerOptions();
    }
    // A key of bucket `bucket` with upper bits `n`.
    static std::uint64_t keyIn(std::uint64_t bucket, std::uint32_t n) { return (std::uint64_t{n} << 32) | bucket; }
    static std::string capture(void (*hook)())
    {
        ::testing::internal::CaptureStdout();
        hook();
        return ::testing::internal::GetCapturedStdout();
    }
    static std::vector<char> bytes(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    }
    enginetest::ScratchDir scratch;
    const std::filesystem::path& folder = scratch.path();
};

TEST_F(Table, Sizes)
{
    EXPECT_EQ(tt.bucketCount, 16384u);
    EXPECT_EQ(tt.byteSize, 16384u * 48);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(tt.table) % 64, 0u);
    ttAllocate(128);
    EXPECT_EQ(tt.bucketCount, 2097152u);
    ttAllocate(1);
    EXPECT_EQ(sizeof(TTEntry), 12u);
}

TEST_F(Table, StoreRules)
{
    TTEntry e;
    const std::uint64_t k = keyIn(5, 77);
    ttStore(k, 4, 32501, BoundExact, 100, 0);
    ttStore(k, 4, -32501, BoundExact, 100, 0);
    EXPECT_FALSE(ttProbe(k, e));

    // Shallower upper bound with a higher value: stored entry kept, its move written.
    ttStore(k, 10, 50, BoundUpper, 100, 0);
    ttStore(k, 5, 80, BoundUpper, 200, 0);
    ASSERT_TRUE(ttProbe(k, e));
    EXPECT_EQ(e.depth, 10);
    EXPECT_EQ(e.value, 50);
    EXPECT_EQ(e.move, 200);
    // Move 0 keeps the old move.
    ttStore(k, 12, 60, BoundLower, 0, -1);
    ASSERT_TRUE(ttProbe(k, e));
    EXPECT_EQ(e.depth, 12);
    EXPECT_EQ(e.move, 200);
    EXPECT_EQ(e.bound(), BoundLower);
    EXPECT_EQ(e.extra(), -1);

    // Analysis mode keeps a deeper exact entry, taking only age and move.
    const std::uint64_t a = keyIn(6, 9);
    ttStore(a, 20, 33, BoundExact, 300, 0);
    tt.analysisMode = true;
    ttNewSearch();
    ttStore(a, 8, -5, BoundLower, 301, 0);
    ASSERT_TRUE(ttProbe(a, e));
    EXPECT_EQ(e.depth, 20);
    EXPECT_EQ(e.value, 33);
    EXPECT_EQ(e.move, 301);
    EXPECT_EQ(e.age, tt.age);
}

TEST_F(Table, FullBucketReplacesTheBestVictim)
{
    for (std::uint32_t n = 1; n <= 4; ++n)
        ttStore(keyIn(9, n), 6, 0, BoundExact, static_cast<Move>(n), 0);
    ttStore(keyIn(9, 5), 3, 0, BoundExact, 5, 0);
    EXPECT_EQ(ttEntryAt(9, 0).key32, 5u);
    EXPECT_EQ(ttEntryAt(9, 1).key32, 2u);
    // A shallower entry is the better victim.
    ttStore(keyIn(9, 6), 3, 0, BoundExact, 6, 0);
    EXPECT_EQ(ttEntryAt(9, 0).key32, 6u);
    // An older one more so.
    ttNewSearch();
    ttStore(keyIn(9, 7), 30, 0, BoundExact, 7, 0);
    ttStore(keyIn(9, 8), 30, 0, BoundExact, 8, 0);
    EXPECT_EQ(ttEntryAt(9, 1).key32, 8u);
}

TEST_F(Table, Hashfull)
{
    EXPECT_EQ(ttHashfull(), 0);
    for (std::uint64_t b = 0; b < tt.bucketCount; ++b)
        for (std::uint32_t n = 1; n <= 4; ++n)
            ttStore(keyIn(b, n), 1, 0, BoundExact, 0, 0);
    EXPECT_EQ(ttHashfull(), 1000);
    ttClear();
    EXPECT_EQ(ttHashfull(), 0);
}

TEST_F(Table, MateScoresRoundTrip)
{
    for (int score : {31999, 31850, 31800, 31799, 100, 0, -31799, -31800, -31990})
        for (int ply : {0, 1, 7, 60}) {
            EXPECT_EQ(scoreFromTT(scoreToTT(score, ply), ply), score) << score << " " << ply;
        }
    EXPECT_EQ(scoreToTT(31990, 5), 31995);
    EXPECT_EQ(scoreToTT(-31990, 5), -31995);
    EXPECT_EQ(scoreToTT(500, 5), 500);
}

TEST_F(Table, Tags)
{
    const std::uint64_t k = keyIn(3, 11);
    ttSetTag(k, 2);
    TTEntry e;
    ASSERT_TRUE(ttProbe(k, e));
    EXPECT_EQ(e.depth, -10);
    EXPECT_EQ(e.tag(), 2);
    EXPECT_EQ(e.move, 0);
    EXPECT_EQ(tt.used.load(), 0u);
    ttStore(k, 5, 12, BoundExact, 44, 0);
    ASSERT_TRUE(ttProbe(k, e));
    EXPECT_EQ(e.tag(), 2);  // a store keeps the tag
    ttSetTag(k, 1);
    ASSERT_TRUE(ttProbe(k, e));
    EXPECT_EQ(e.tag(), 1);
    EXPECT_EQ(e.bound(), BoundExact);
    EXPECT_EQ(e.move, 44);
}

TEST_F(Table, HashFiles)
{
    for (std::uint64_t b = 0; b < 100; ++b)
        ttStore(keyIn(b * 7, 1000 + static_cast<std::uint32_t>(b)), 5, static_cast<int>(b), BoundLower, 123, 0);
    ttNewSearch();
    ttStore(keyIn(1, 5), 9, -77, BoundExact, 321, 1);
    const auto first = folder / "first.hash";
    options.hashFileName = first.string();
    EXPECT_EQ(capture(saveHashFile), "info string Saving Hash\ninfo string Hash Saved\n");
    EXPECT_EQ(std::filesystem::file_size(first), 786432u);
    EXPECT_FALSE(std::filesystem::exists(first.string() + ".part"));

    ttClear();
    EXPECT_EQ(capture(loadHashFile), "info string Loading Hash from " + first.string() + "\ninfo string Hash Loaded\n");
    EXPECT_TRUE(hashLoaded);
    TTEntry e;
    ASSERT_TRUE(ttProbe(keyIn(1, 5), e));
    EXPECT_EQ(e.value, -77);
    EXPECT_EQ(e.move, 321);
    EXPECT_EQ(e.age, 0);
    EXPECT_EQ(tt.age, 0);

    const auto second = folder / "second.hash";
    options.hashFileName = second.string();
    capture(saveHashFile);
    std::vector<char> a = bytes(first), b = bytes(second);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) {
            ASSERT_EQ(i % 12, 11u) << "byte " << i;  // only age bytes differ
        }

    // A file of another size, a missing file, an empty name.
    ttAllocate(2);
    options.hashFileName = first.string();
    EXPECT_EQ(capture(loadHashFile),
              "info string Loading Hash from " + first.string() + "\ninfo string File size does not match Hash size\n");
    options.hashFileName = (folder / "missing").string();
    EXPECT_EQ(capture(loadHashFile), "info string no such file " + options.hashFileName + "\n");
    options.hashFileName = "";
    EXPECT_EQ(capture(saveHashFile), "info string failed to open \n");
}

TEST_F(Table, ManyThreadsStoreAndProbe)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t] {
            TTEntry e;
            for (std::uint32_t i = 0; i < 20000; ++i) {
                std::uint64_t key = (std::uint64_t{i % 997 + 1} << 32) | ((i * 31 + t) % 64);
                ttStore(key, static_cast<int>(i % 20), static_cast<int>(i % 400) - 200, 1 + i % 3, static_cast<Move>(i), 0);
                if (ttProbe(key, e)) {
                    EXPECT_EQ(e.key32, key >> 32);
                }
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_GT(ttHashfull(), 0);
}

TEST_F(Table, HashHook)
{
    ::testing::internal::CaptureStdout();
    hashOptionHook(2);
    hashOptionHook(2);  // the same size again clears
    hashOptionHook(0);  // no table would be left: 1 MB
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "info string Hash table size is now 2 meg\ninfo string Hash table size is now 1 meg\n");
    EXPECT_EQ(tt.bucketCount, 16384u);
    EXPECT_EQ(options.hashMegabytes, 1);
    hashAllocatedMegabytes = -5;
}

} // namespace
} // namespace velsun

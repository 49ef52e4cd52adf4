// The four builds side by side: the catalogue, file names and size checks that
// differ between them, the same index through each build's input form, and
// probes of the generated three- and four-man tables, also from many threads
// at once through small caches in the multi-threaded builds.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "build_adapter.h"
#include "generated_tables.h"
#include "index_harness.h"
#include "probe_fixture.h"
#include "tablebase/cache.h"
#include "tablebase/catalogue.h"
#include "tablebase/probe.h"
#include "tablebase/registration.h"

namespace tablebase_builds {
namespace {

namespace tb = tablebase;
namespace h = tablebase::harness;
using tb::probe_test::TempFolder;

const Build* const kBuilds[] = {&kReferenceBuild, &kTarnoBuild, &kBrintBuild, &kTorvekBuild};
const Build* const kMultiThreadedBuilds[] = {&kTarnoBuild, &kBrintBuild};

Men MenOf(const h::Position& position) {
  Men men;
  for (int colour = 0; colour < 2; ++colour)
    std::memcpy(men.square[colour], position.list[colour].square, sizeof men.square[colour]);
  return men;
}

// Colours exchanged and the board mirrored in its ranks: the same position for
// the other side.
Men Exchanged(const Men& men) {
  Men exchanged;
  for (int colour = 0; colour < 2; ++colour)
    for (int slot = 0; slot < 16; ++slot) {
      const int32_t square = men.square[1 - colour][slot];
      exchanged.square[colour][slot] = square < 0 ? square : square ^ 56;
    }
  return exchanged;
}

int32_t ExchangedEnPassant(int32_t square) { return square == tb::kNoEnPassant ? square : square ^ 56; }

// Every build's enumeration tables and signature tree, which the index
// functions and lookups need, are built by its first InitTablebases.
class EveryBuildInitialised : public ::testing::Environment {
 public:
  void SetUp() override {
    for (const Build* build : kBuilds) build->initTablebases(nullptr);
  }
};
[[maybe_unused]] ::testing::Environment* const initialised =
    ::testing::AddGlobalTestEnvironment(new EveryBuildInitialised);

TEST(Builds, SettingsOfEachBuild) {
  struct Case {
    const Build* build;
    bool multiThreaded;
    int blockStates;
    int pointlessNameLastTable;
    int openForm;
  };
  const Case cases[] = {
      {&kReferenceBuild, false, 1, 145, 0},
      {&kTarnoBuild, true, 12, 145, 0},
      {&kBrintBuild, true, 16, 110, 1},
      {&kTorvekBuild, false, 1, 110, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.build->multiThreaded, c.multiThreaded) << c.build->name;
    EXPECT_EQ(c.build->blockStateCount, c.blockStates) << c.build->name;
    EXPECT_EQ(c.build->pointlessNameLastTable, c.pointlessNameLastTable) << c.build->name;
    EXPECT_EQ(c.build->datacompOpenForm, c.openForm) << c.build->name;
  }
}

TEST(Builds, EntryWidthsAndSizesDifferOnlyWhereTheOlderBuildsHaveTheirOwn) {
  struct Case {
    const char* table;
    bool twoBytes[4];  // reference, Tarno, Brint, Torvek
  };
  const Case cases[] = {
      {"knpknp", {false, false, true, true}}, {"kbpkbp", {false, false, true, true}},
      {"kbnkbp", {false, false, false, true}}, {"kbbkpp", {false, false, false, true}},
      {"krbkbp", {false, false, true, true}}, {"kqpkbp", {false, false, true, true}},
      {"kqpkrp", {false, false, true, true}}, {"kqnkrp", {false, false, true, true}},
      {"kqrkpp", {false, false, true, false}}, {"kqnkqp", {true, true, true, false}},
      {"kqbkqp", {true, true, true, false}},   {"kqrkqp", {true, true, true, false}},
      {"kpppkp", {true, true, true, false}},   {"krppkp", {true, true, true, false}},
  };
  std::vector<bool> listed(tb::kTablebaseCount);
  for (const Case& c : cases) {
    const int t = tb::FindTablebase(c.table);
    ASSERT_GT(t, 0) << c.table;
    listed[t] = true;
    for (int b = 0; b < 4; ++b)
      EXPECT_EQ((kBuilds[b]->flags(t) & tb::kTablebaseTwoByteEntries) != 0, c.twoBytes[b])
          << c.table << " in the " << kBuilds[b]->name << " build";
  }
  int differing[4] = {};
  for (int t = 0; t < tb::kTablebaseCount; ++t)
    for (int b = 0; b < 4; ++b) {
      if (kBuilds[b]->flags(t) != kReferenceBuild.flags(t)) ++differing[b];
      if (!listed[t]) {
        EXPECT_EQ(kBuilds[b]->flags(t), kReferenceBuild.flags(t)) << t << " in the " << kBuilds[b]->name << " build";
      }
    }
  EXPECT_EQ(differing[1], 0);
  EXPECT_EQ(differing[2], 7);
  EXPECT_EQ(differing[3], 13);

  const int kpppkp = tb::FindTablebase("kpppkp");
  for (int t = 0; t < tb::kTablebaseCount; ++t)
    for (int s = 0; s < 2; ++s)
      for (const Build* build : {&kTarnoBuild, &kBrintBuild, &kTorvekBuild}) {
        if (t == kpppkp && build == &kTorvekBuild) continue;
        EXPECT_EQ(build->size(t, s), kReferenceBuild.size(t, s)) << t;
      }
  EXPECT_EQ(kReferenceBuild.size(kpppkp, 0), 1196695343u);
  EXPECT_EQ(kReferenceBuild.size(kpppkp, 1), 1348100424u);
  EXPECT_EQ(kTorvekBuild.size(kpppkp, 0), 1196632735u);
  EXPECT_EQ(kTorvekBuild.size(kpppkp, 1), 1349124426u);
}

TEST(BuildsDeathTest, TorvekChecksKpppkpFilesAgainstItsOwnSizes) {
  const int t = tb::FindTablebase("kpppkp");
  kTorvekBuild.checkFileSize(t, 0, 1196632735, "kpppkp.nbw");
  kTorvekBuild.checkFileSize(t, 1, 1349124426, "kpppkp.nbb");
  EXPECT_EXIT(kTorvekBuild.checkFileSize(t, 0, 1196695343, "kpppkp.nbw"), ::testing::ExitedWithCode(1),
              "");
  EXPECT_EXIT(kTorvekBuild.checkFileSize(t, 1, 1348100424, "kpppkp.nbb"), ::testing::ExitedWithCode(1), "");
  for (const Build* build : {&kReferenceBuild, &kTarnoBuild, &kBrintBuild}) {
    build->checkFileSize(t, 0, 1196695343, "kpppkp.nbw");
    EXPECT_EXIT(build->checkFileSize(t, 0, 1196632735, "kpppkp.nbw"), ::testing::ExitedWithCode(1), "")
        << build->name;
  }
}

// The corrupted message goes to standard output; the exit code is what the
// death tests see.
TEST(BuildsDeathTest, TheNameWithoutTheExtensionsPointIsTriedUpToTheBuildsLastTable) {
  for (const char* name : {"kpppknbw.emd", "kqqkqnbw.emd"}) {
    TempFolder folder;
    tb::probe_test::WriteBytes(folder / name, {1, 2, 3, 4});
    const bool fiveMenAgainstKing = std::string(name) == "kpppknbw.emd";  // table 111
    for (const Build* build : kBuilds) {
      const bool lookedFor = !fiveMenAgainstKing || build->pointlessNameLastTable >= 111;
      if (lookedFor) {
        EXPECT_EXIT(build->initTablebases(folder.path().c_str()), ::testing::ExitedWithCode(1), "")
            << name << " in the " << build->name << " build";
      } else {
        EXPECT_EQ(build->initTablebases(folder.path().c_str()), 0) << name << " in the " << build->name << " build";
      }
      build->initTablebases(nullptr);
    }
  }
  TempFolder folder;
  tb::probe_test::WriteBytes(folder / "kpppk_nbw.emd", {1, 2, 3, 4});
  for (const Build* build : kBuilds)
    EXPECT_EXIT(build->initTablebases(folder.path().c_str()), ::testing::ExitedWithCode(1), "") << build->name;
}

TEST(Builds, KqrkppReadsTwoBytesPerPositionInTheBrintBuildOnly) {
  TempFolder folder;
  std::vector<uint8_t> bytes(8192);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
  tb::probe_test::WriteBytes(folder / "kqrkpp.0.nbw", bytes);
  const int t = tb::FindTablebase("kqrkpp");
  for (const Build* build : kBuilds) {
    std::vector<uint8_t> cache(1 << 16);
    ASSERT_EQ(build->initCache(cache.data(), static_cast<uint32_t>(cache.size())), 1);
    EXPECT_EQ(build->initTablebases(folder.path().c_str()), 6) << build->name;
    const int expected = build == &kBrintBuild ? 11 * 256 + 10 : tb::TablebaseScoreOfByte(5);
    EXPECT_EQ(build->probe(t, 0, 5), expected) << build->name;
    build->initCache(nullptr, 0);
    build->initTablebases(nullptr);
  }
}

TEST(Builds, EveryTableIndexesAlikeThroughEachBuildsInputForm) {
  for (int t = 1; t < tb::kTablebaseCount; ++t) {
    const h::Material material = h::MaterialOf(t);
    for (int s = 0; s < 2; ++s) {
      h::PositionSampler sampler(material, s, 1000 * t + s);
      for (int n = 0; n < 6; ++n) {
        const h::Position p = material.enPassantPossible() && n % 2 ? sampler.nextWithEnPassant() : sampler.next();
        const Men men = MenOf(p);
        for (int reversed = 0; reversed < 2; ++reversed) {
          const uint64_t expected = h::IndexOf(t, s, p, reversed);
          for (const Build* build : kBuilds)
            ASSERT_EQ(build->index(t, s, men, p.enPassant, reversed), expected)
                << h::Describe(material, p, s) << " reversed " << reversed << " in the " << build->name << " build";
        }
      }
    }
  }
}

TEST(Builds, WorkedEnPassantExampleOfKpppkp) {
  const h::Material material = h::MaterialOf(tb::FindTablebase("kpppkp"));
  const h::Position p = h::PositionOf(material, {"c1", "b5", "d5", "h2", "g8", "c5"}, "c6");
  for (const Build* build : kBuilds)
    EXPECT_EQ(build->index(material.table, 0, MenOf(p), p.enPassant, 0), 1175085442u) << build->name;
}

// After registration every slot of the pool holds a state, each counted in
// decompressionBytes like the rest of what decompression allocates.
TEST(Builds, TheBlockStatePoolIsFilledWhenCompressedFilesWereOpened) {
  const std::string folder = tb::generated::Folder("compressed");
  uint64_t bytes[4];
  for (int b = 0; b < 4; ++b) {
    ASSERT_EQ(kBuilds[b]->initTablebases(folder.c_str()), 4) << kBuilds[b]->name;
    bytes[b] = kBuilds[b]->decompressionBytes();
    kBuilds[b]->initTablebases(nullptr);
  }
  constexpr uint64_t kStateBytes = 8256;
  EXPECT_EQ(bytes[1] - bytes[0], 11 * kStateBytes);  // the same open form, 12 states against 1
  EXPECT_EQ(bytes[2] - bytes[3], 15 * kStateBytes);  // the older opens, 16 states against 1
}

// Every build registered at once, each from its own folder, each with its own
// cache: plain files for the reference build, compressed ones for Torvek's,
// plain and compressed mixed for the multi-threaded builds.
class GeneratedTables : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    mixed_ = std::make_unique<TempFolder>();
    namespace fs = std::filesystem;
    for (const char* form : {"plain", "compressed"})
      for (const fs::directory_entry& entry : fs::directory_iterator(tb::generated::Folder(form))) {
        const std::string name = entry.path().filename().string();
        const int t = tb::FindTablebase(name.substr(0, name.find('.')));
        if (t > 0 && (t % 2 == 0) == (std::string(form) == "plain"))
          fs::create_symlink(entry.path(), mixed_->path() + "/" + name);
      }
    folders_ = {tb::generated::Folder("plain"), mixed_->path(), mixed_->path(), tb::generated::Folder("compressed")};
    for (int b = 0; b < 4; ++b) {
      caches_[b].resize(4u << 20);
      kBuilds[b]->initCache(caches_[b].data(), static_cast<uint32_t>(caches_[b].size()));
      men_[b] = kBuilds[b]->initTablebases(folders_[b].c_str());
    }
  }
  static void TearDownTestSuite() {
    for (const Build* build : kBuilds) {
      build->initCache(nullptr, 0);
      build->initTablebases(nullptr);
    }
    mixed_.reset();
  }

  struct Probe {
    Men men;
    int side;
    int32_t enPassant;
    int expected;
  };

  // Sampled positions of every table, as they stand and with the colours
  // exchanged, with the values of the plain files.
  static std::vector<Probe> SampledProbes(int perSide, uint64_t seed) {
    std::vector<Probe> probes;
    for (int t = 1; t < tb::kFirstFiveMenTable; ++t) {
      const h::Material material = h::MaterialOf(t);
      for (int s = 0; s < 2; ++s) {
        const std::vector<int8_t> plain = tb::generated::PlainSide(t, s);
        if (plain.empty()) continue;
        h::PositionSampler sampler(material, s, seed + 2 * t + s);
        for (int n = 0; n < perSide; ++n) {
          const h::Position p = material.enPassantPossible() && n % 3 == 0 ? sampler.nextWithEnPassant() : sampler.next();
          const int expected = tb::TablebaseScoreOfByte(plain[h::IndexOf(t, s, p)]);
          probes.push_back({MenOf(p), s, p.enPassant, expected});
          probes.push_back({Exchanged(MenOf(p)), 1 - s, ExchangedEnPassant(p.enPassant), expected});
        }
      }
    }
    return probes;
  }

  static std::unique_ptr<TempFolder> mixed_;
  static std::vector<std::string> folders_;
  static std::vector<uint8_t> caches_[4];
  static int men_[4];
};

std::unique_ptr<TempFolder> GeneratedTables::mixed_;
std::vector<std::string> GeneratedTables::folders_;
std::vector<uint8_t> GeneratedTables::caches_[4];
int GeneratedTables::men_[4];

TEST_F(GeneratedTables, EveryBuildProbesThePlainFilesValues) {
  for (int b = 0; b < 4; ++b) ASSERT_EQ(men_[b], 4) << kBuilds[b]->name << " from " << folders_[b];
  const std::vector<Probe> probes = SampledProbes(150, 7);
  for (const Build* build : kBuilds) {
    int failures = 0;
    for (const Probe& p : probes)
      if (build->probePosition(p.men, p.side, p.enPassant) != p.expected && failures++ < 5)
        ADD_FAILURE() << build->name << ": a probe of side " << p.side << " gives "
                      << build->probePosition(p.men, p.side, p.enPassant) << ", expected " << p.expected;
  }
}

// Many threads through a cache of a few buckets: every bucket is fought over,
// victims are taken from under each other, and with 16 threads more threads
// decode at once than the pool has block states.
TEST_F(GeneratedTables, ManyThreadsThroughASmallCacheGiveTheSingleThreadedAnswers) {
  const std::vector<Probe> probes = SampledProbes(40, 99);
  for (const Build* build : kMultiThreadedBuilds) {
    const int b = build == &kTarnoBuild ? 1 : 2;
    ASSERT_EQ(men_[b], 4);
    for (const uint32_t cacheBytes : {3u * tb::kTablebaseBucketBytes, 40u * tb::kTablebaseBucketBytes}) {
      std::vector<uint8_t> cache(cacheBytes);
      build->initCache(cache.data(), cacheBytes);
      for (const int threads : {2, 4, 8, 16}) {
        std::atomic<int> mismatches{0};
        std::vector<std::thread> pool;
        for (int k = 0; k < threads; ++k)
          pool.emplace_back([&, k] {
            std::mt19937 random(1000 * threads + k);
            std::uniform_int_distribution<size_t> pick(0, probes.size() - 1);
            for (int n = 0; n < 800; ++n) {
              const Probe& p = probes[pick(random)];
              if (build->probePosition(p.men, p.side, p.enPassant) != p.expected) ++mismatches;
            }
          });
        for (std::thread& thread : pool) thread.join();
        EXPECT_EQ(mismatches.load(), 0) << build->name << ", " << threads << " threads, cache of " << cacheBytes;
      }
      build->initCache(caches_[b].data(), static_cast<uint32_t>(caches_[b].size()));
    }
  }
}

}  // namespace
}  // namespace tablebase_builds

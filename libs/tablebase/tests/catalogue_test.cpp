#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "index/index_registry.h"
#include "tablebase/catalogue.h"
#include "tablebase/signature.h"

namespace tb = TABLEBASE_NS;

namespace {

struct TellingRow {
  int table;
  const char* name;
  uint32_t flags;
  uint64_t white, black;
};

TEST(Catalogue, TellingRows) {
  const TellingRow rows[] = {
      {1, "kpk", 0, 81664, 84012},
      {2, "knk", 0, 26282, 28644},
      {6, "kpkp", 0, 3863492, 3863492},
      {19, "kqkr", 0, 1563735, 1649196},
      {20, "kqkq", 1, 1563735, 1563735},
      {36, "kppkp", 0, 84219361, 89391280},
      {179, "kqqkqq", 1, 1237357440, 1237357440},
      {203, "knpknp", 5, 12972508017, 12972508017},
      {212, "kbnkbp", 4, 17168385456, 17052633120},
      {231, "krrkpp", 2, 3428678952, 3197807670},
      {245, "kqpkqp", 7, 12651597608, 12651597608},
      {346, "kpppkp", 2, 1196695343, 1348100424},
      {440, "kqqpkq", 4, 7297961576, 8514011520},
  };
  for (const TellingRow& row : rows) {
    const tb::TablebaseDescriptor& d = tb::TablebaseDescriptors[row.table];
    EXPECT_STREQ(d.name, row.name);
    EXPECT_EQ(d.flags, row.flags) << row.name;
    EXPECT_EQ(d.size[0], row.white) << row.name;
    EXPECT_EQ(d.size[1], row.black) << row.name;
  }
}

TEST(Catalogue, RecordsStartWithOnlyTheirConstants) {
  const tb::TablebaseDescriptor& kk = tb::TablebaseDescriptors[0];
  EXPECT_STREQ(kk.name, "kk");
  EXPECT_EQ(kk.size[0], 0u);
  EXPECT_EQ(kk.size[1], 0u);
  EXPECT_EQ(kk.indexFunction[0], nullptr);
  EXPECT_EQ(kk.indexFunction[1], nullptr);
  for (int t = 0; t < tb::kTablebaseCount; ++t) {
    const tb::TablebaseDescriptor& d = tb::TablebaseDescriptors[t];
    EXPECT_EQ(d.id, uint32_t(t));
    EXPECT_EQ(d.flags & ~7u, 0u) << d.name;
    for (int side = 0; side < 2; ++side) {
      EXPECT_EQ(d.blockDirectory[side], nullptr);
      for (int part = 0; part < tb::kMaxTableParts; ++part) {
        EXPECT_EQ(d.paths[side][part], nullptr);
        EXPECT_EQ(d.files[side][part], nullptr);
        EXPECT_EQ(d.datacomp[side][part], nullptr);
      }
    }
    if (t > 0) {
      EXPECT_GT(d.size[0], 0u) << d.name;
      EXPECT_GT(d.size[1], 0u) << d.name;
    }
    if (d.flags & tb::kTablebaseSymmetric) {
      EXPECT_EQ(d.size[0], d.size[1]) << d.name;
    }
  }
}

TEST(Catalogue, FlagCountsAndSymmetricTables) {
  int symmetric = 0, twoByte = 0, split = 0, none = 0;
  for (const tb::TablebaseDescriptor& d : tb::TablebaseDescriptors) {
    symmetric += (d.flags & tb::kTablebaseSymmetric) != 0;
    twoByte += (d.flags & tb::kTablebaseTwoByteEntries) != 0;
    split += (d.flags & tb::kTablebaseSplit) != 0;
    none += d.flags == 0;
  }
  EXPECT_EQ(symmetric, 20);
  EXPECT_EQ(twoByte, 64);
  EXPECT_EQ(split, 153);
  EXPECT_EQ(none, 264);

  const std::set<std::string> symmetricNames = {
      "kk",     "knkn",   "kbkb",   "krkr",   "kqkq",   "knnknn", "kbbkbb", "krrkrr", "kqqkqq", "kbnkbn",
      "krnkrn", "krbkrb", "kqnkqn", "kqbkqb", "kqrkqr", "kppkpp", "knpknp", "kbpkbp", "krpkrp", "kqpkqp"};
  for (const tb::TablebaseDescriptor& d : tb::TablebaseDescriptors) {
    bool listed = symmetricNames.count(d.name) != 0;
    EXPECT_EQ((d.flags & tb::kTablebaseSymmetric) != 0, listed) << d.name;
    // A symmetric table has the same men on both sides; kpkp-like tables
    // with equal groups are symmetric only where listed.
    if (listed) {
      const char* second = std::strchr(d.name + 1, 'k');
      EXPECT_EQ(std::string(d.name, second), std::string(second)) << d.name;
    }
  }
  // Every side of a split table needs more than one part of 2^31 bytes, and
  // the largest needs 17 of the 18 parts.
  int largestParts = 0;
  for (const tb::TablebaseDescriptor& d : tb::TablebaseDescriptors) {
    if (!(d.flags & tb::kTablebaseSplit)) continue;
    uint64_t width = (d.flags & tb::kTablebaseTwoByteEntries) ? 2 : 1;
    for (int side = 0; side < 2; ++side) largestParts = std::max<int>(largestParts, d.size[side] * width / (1ull << 31) + 1);
  }
  EXPECT_EQ(largestParts, 17);
}

// The name written back from its signature: groups in the order queens, rooks,
// bishops, knights, pawns.
std::string nameOf(const tb::TablebaseSignature& signature) {
  static const char kLetters[] = "pnbrq";
  std::string name;
  for (int colour = 0; colour < 2; ++colour) {
    name += 'k';
    for (int kind = 4; kind >= 0; --kind) name.append(signature.count[5 * colour + kind], kLetters[kind]);
  }
  return name;
}

TEST(Catalogue, NamesAndSignaturesRoundTripInTableOrder) {
  std::set<std::string> names;
  for (int t = 0; t < tb::kTablebaseCount; ++t) {
    const char* name = tb::TablebaseDescriptors[t].name;
    tb::TablebaseSignature signature;
    tb::ParseTablebaseName(name, &signature);
    EXPECT_EQ(nameOf(signature), name);
    EXPECT_TRUE(names.insert(name).second) << name << " listed twice";
    EXPECT_EQ(tb::FindTablebase(name), t);
    size_t men = std::strlen(name);
    int expectedMen = t < 1 ? 2 : t < tb::kFirstFourMenTable ? 3 : t < tb::kFirstFiveMenTable ? 4
                                 : t < tb::kFirstSixMenTable ? 5 : 6;
    EXPECT_EQ(int(men), expectedMen) << name;
  }
  EXPECT_EQ(tb::FindTablebase("kqqqqk"), -1);
}

TEST(Catalogue, ParseTablebaseNameCountsEachGroup) {
  tb::TablebaseSignature s;
  tb::ParseTablebaseName("kqpkr", &s);
  const int32_t kqpkr[10] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0};
  EXPECT_TRUE(std::equal(s.count, s.count + 10, kqpkr));
  tb::ParseTablebaseName("kpkp", &s);
  const int32_t kpkp[10] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0};
  EXPECT_TRUE(std::equal(s.count, s.count + 10, kpkp));
}

TEST(IndexRegistration, TablesAreKnownAndListedOnce) {
  std::vector<std::string> problems = tb::IndexRegistrationProblems();
  for (const std::string& problem : problems) ADD_FAILURE() << problem;
  // Every registered member is installed in its descriptor.
  int sides = 0;
  for (const tb::IndexClass& indexClass : tb::IndexClasses())
    for (const tb::IndexFunctionEntry& entry : indexClass.members()) {
      int t = tb::FindTablebase(entry.name);
      ASSERT_GT(t, 0);
      EXPECT_EQ(tb::TablebaseDescriptors[t].indexFunction[0], entry.whiteToMove) << entry.name;
      EXPECT_EQ(tb::TablebaseDescriptors[t].indexFunction[1], entry.blackToMove) << entry.name;
      sides += 2;
    }
  EXPECT_GE(sides, 70);
  for (int t = 1; t < tb::kFirstFiveMenTable; ++t) {
    EXPECT_NE(tb::TablebaseDescriptors[t].indexFunction[0], nullptr) << tb::TablebaseDescriptors[t].name;
    EXPECT_NE(tb::TablebaseDescriptors[t].indexFunction[1], nullptr) << tb::TablebaseDescriptors[t].name;
  }
}

}  // namespace

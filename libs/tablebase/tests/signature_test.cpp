#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "tablebase/catalogue.h"
#include "tablebase/signature.h"

namespace tb = TABLEBASE_NS;

namespace {

tb::TablebaseSignature signatureOf(const char* name) {
  tb::TablebaseSignature s;
  tb::ParseTablebaseName(name, &s);
  return s;
}

// The tree is built once per process and its leaves are never cleared: the
// lookups before any registration run in a new process of this program (the
// threadsafe death-test style re-executes it), whatever other tests entered.
TEST(SignatureTreeDeathTest, EveryLookupGivesNoTableBeforeRegistration) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        tb::BuildSignatureTree();
        tb::BuildSignatureTree();  // a second build keeps the tree
        int found = 0;
        for (int t = 0; t < tb::kTablebaseCount; ++t)
          found += tb::LookupTablebase(signatureOf(tb::TablebaseDescriptors[t].name)) != 0;
        std::fprintf(stderr, "found %d\n", found);
        std::exit(found == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "found 0");
}

// Entering every table gives the same tree whatever was entered before.
TEST(SignatureTree, LookupAfterRegistration) {
  tb::BuildSignatureTree();
  for (int t = 1; t < tb::kTablebaseCount; ++t) tb::EnterTablebaseSignatures(t);

  struct Case {
    const char* material;
    int table;
  } cases[] = {
      {"kqkr", 19}, {"krkq", -19}, {"kpkp", -6}, {"kqkq", 20}, {"kk", 0}, {"kpk", 1}, {"kkp", -1},
      {"kppkpp", 201}, {"kqqpkq", 440}, {"kqkqqp", -440}, {"kpppppk", 0}, {"kppppkp", 0}, {"kqqqqk", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(tb::LookupTablebase(signatureOf(c.material)), c.table) << c.material;

  // Every table is found under its own name or, where a colour-exchanged
  // table shares the signature, as that table reversed.
  for (int t = 1; t < tb::kTablebaseCount; ++t) {
    int found = tb::LookupTablebase(signatureOf(tb::TablebaseDescriptors[t].name));
    EXPECT_TRUE(found == t || found == -t) << tb::TablebaseDescriptors[t].name << " " << found;
  }

  // Out-of-range counts give 0 and cannot be entered.
  tb::TablebaseSignature negative = signatureOf("kqk");
  negative.count[3] = -1;
  EXPECT_EQ(tb::LookupTablebase(negative), 0);
  tb::TablebaseSignature five = signatureOf("kppkp");
  five.count[0] = 4;
  EXPECT_FALSE(tb::EnterTablebaseSignature(five, 99));
  EXPECT_EQ(tb::LookupTablebase(five), 0);
  EXPECT_TRUE(tb::EnterTablebaseSignature(signatureOf("kqkr"), 19));
}

TEST(SignatureTree, ReverseExchangesTheColours) {
  tb::TablebaseSignature reversed = tb::ReverseSignature(signatureOf("kqpkr"));
  tb::TablebaseSignature expected = signatureOf("krkqp");
  EXPECT_TRUE(std::equal(reversed.count, reversed.count + 10, expected.count));
}

}  // namespace

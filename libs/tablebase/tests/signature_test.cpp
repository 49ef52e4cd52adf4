#include <gtest/gtest.h>

#include "tablebase/catalogue.h"
#include "tablebase/signature.h"

namespace tb = TABLEBASE_NS;

namespace {

tb::TablebaseSignature signatureOf(const char* name) {
  tb::TablebaseSignature s;
  tb::ParseTablebaseName(name, &s);
  return s;
}

// The tree is built once per process and its leaves are never cleared, so the
// tests read it before and after entering every table in one test.
TEST(SignatureTree, LookupBeforeAndAfterRegistration) {
  tb::BuildSignatureTree();
  tb::BuildSignatureTree();  // a second build keeps the tree

  // Nothing entered: every lookup gives 0.
  for (int t = 0; t < tb::kTablebaseCount; ++t) EXPECT_EQ(tb::LookupTablebase(signatureOf(tb::TablebaseDescriptors[t].name)), 0);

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

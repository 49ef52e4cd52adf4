// The generated three- and four-man files registered from their compressed
// copies: every legal position of every table, as it stands and with the
// colours exchanged, probes through the engine's calling order to the value
// of the plain file the generator wrote.
#include <gtest/gtest.h>

#include <utility>

#include "generated_tables.h"
#include "index_harness.h"
#include "tablebase/cache.h"
#include "tablebase/catalogue.h"
#include "tablebase/probe.h"
#include "tablebase/registration.h"
#include "tablebase/signature.h"

namespace TABLEBASE_NS::generated {
namespace {

namespace h = harness;

// What an engine does for one position: look up the material, exchange the
// colours where the table has them reversed, check the side, index, probe.
int EngineProbe(const TablebaseSquareList& white, const TablebaseSquareList& black,
                const TablebaseSignature& signature, int sideToMove, int32_t enPassant) {
  int table = LookupTablebase(signature);
  if (table == 0) return kTablebaseNoValue;
  const TablebaseSquareList* w = &white;
  const TablebaseSquareList* b = &black;
  int reversed = 0;
  if (table < 0) {
    table = -table;
    sideToMove = 1 - sideToMove;
    std::swap(w, b);
    reversed = 1;
  }
  if (!TablebaseRegistered(table, sideToMove)) return kTablebaseNoValue;
  const uint64_t index = TablebaseDescriptors[table].indexFunction[sideToMove](w, b, enPassant, reversed);
  return ProbeTablebase(table, sideToMove, index);
}

TablebaseSquareList Mirrored(const TablebaseSquareList& list) {
  TablebaseSquareList mirrored = list;
  for (int32_t& s : mirrored.square)
    if (s >= 0) s ^= 56;
  return mirrored;
}

class EndToEnd : public ::testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() {
    buffer_ = new std::vector<uint8_t>(16u << 20);
    InitTablebaseCache(buffer_->data(), static_cast<uint32_t>(buffer_->size()));
    men_ = InitTablebases(Folder("compressed").c_str());
  }
  static void TearDownTestSuite() {
    InitTablebaseCache(nullptr, 0);
    InitTablebases(nullptr);
    delete buffer_;
  }
  static std::vector<uint8_t>* buffer_;
  static int men_;
};

std::vector<uint8_t>* EndToEnd::buffer_;
int EndToEnd::men_;

TEST_P(EndToEnd, EveryPositionInBothColourOrientations) {
  ASSERT_EQ(men_, 4) << "generated tables in " << Folder("compressed");
  const int t = GetParam();
  const h::Material material = h::MaterialOf(t);
  TablebaseSignature signature;
  ParseTablebaseName(TablebaseDescriptors[t].name, &signature);
  const TablebaseSignature reversed = ReverseSignature(signature);
  for (int s = 0; s < 2; ++s) {
    const std::vector<int8_t> plain = PlainSide(t, s);
    ASSERT_FALSE(plain.empty());
    uint64_t positions = 0, failures = 0;
    std::string first;
    h::ForEachNormalisedPosition(material, s, [&](const h::Position& p) {
      ++positions;
      const int expected = TablebaseScoreOfByte(plain[h::IndexOf(t, s, p)]);
      const int asItStands = EngineProbe(p.list[0], p.list[1], signature, s, p.enPassant);
      const int exchanged = EngineProbe(Mirrored(p.list[1]), Mirrored(p.list[0]), reversed, 1 - s,
                                        p.enPassant == kNoEnPassant ? kNoEnPassant : p.enPassant ^ 56);
      if (asItStands != expected || exchanged != expected) {
        if (failures++ == 0)
          first = h::Describe(material, p, s) + ": expected " + std::to_string(expected) + ", got " +
                  std::to_string(asItStands) + " and " + std::to_string(exchanged) + " exchanged";
      }
    });
    EXPECT_EQ(failures, 0u) << TablebaseDescriptors[t].name << " side " << s << ", " << positions
                            << " positions; first: " << first;
  }
}

INSTANTIATE_TEST_SUITE_P(ThreeAndFourMen, EndToEnd, ::testing::Range(1, 36),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(TablebaseDescriptors[info.param].name);
                         });

}  // namespace
}  // namespace TABLEBASE_NS::generated

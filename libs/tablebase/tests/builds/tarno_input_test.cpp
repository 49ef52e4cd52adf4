// The Tarno build reads the engine's records at their fixed offsets and turns
// every board square into the library's square. Compiled in the Tarno build.
#include <gtest/gtest.h>

#include <cstring>

#include "tablebase/signature.h"
#include "tablebase/square_list.h"
#include "tablebase/tarno_layout.h"

namespace TABLEBASE_NS {
namespace {

static_assert(kInputForm == kTarnoInput, "compiled in the Tarno build only");

TEST(TarnoInput, BoardSquaresBecomeLibrarySquares) {
  struct Case {
    int32_t board;
    int32_t square;
  };
  // Rows of 16 columns, a1 at 48: a1, h1, e4, a8, h8.
  const Case cases[] = {{48, 0}, {55, 7}, {100, 28}, {160, 56}, {167, 63}};
  for (const Case& c : cases) {
    EXPECT_EQ(BoardSquareToTablebaseSquare(c.board), c.square) << c.board;
    EXPECT_EQ(TablebaseSquareToBoardSquare(c.square), c.board) << c.square;
  }
}

TEST(TarnoInput, EachKindIsReadFromItsListAtItsOffset) {
  alignas(8) unsigned char record[kTarnoPieceListsBytes];
  std::memset(record, 0xee, sizeof record);
  auto put = [&](int kind, int entry, int32_t board) {
    std::memcpy(record + 64 + 128 * kind + 4 * entry, &board, 4);
  };
  put(0, 0, 48 + 16 + 3);      // pawn d2
  put(0, 2, 48 + 6 * 16 + 7);  // pawn h7
  put(1, 1, 48 + 2 * 16 + 5);  // knight f3
  put(4, 0, 48 + 7 * 16);      // queen a8
  put(5, 0, 48 + 4);           // king e1
  const auto* side = reinterpret_cast<const SideInput*>(record);
  EXPECT_EQ(readSquare(side, kPawnSlot), 11);
  EXPECT_EQ(readSquare(side, kPawnSlot + 2), 55);
  EXPECT_EQ(readSquare(side, kKnightSlot + 1), 21);
  EXPECT_EQ(readSquare(side, kQueenSlot), 56);
  EXPECT_EQ(readSquare(side, kKingSlot), 4);
}

TEST(TarnoInput, CountsAreReadInPairsByPieceType) {
  BuildSignatureTree();
  TablebaseSignature krpkn{};
  krpkn.count[0] = 1;  // white pawn
  krpkn.count[3] = 1;  // white rook
  krpkn.count[6] = 1;  // black knight
  ASSERT_TRUE(EnterTablebaseSignature(krpkn, 77));
  TarnoPieceCounts counts{};
  counts.count[0][0] = counts.count[0][1] = 9;  // type 0 is not read
  counts.count[1][0] = 1;                       // white pawn
  counts.count[4][0] = 1;                       // white rook
  counts.count[2][1] = 1;                       // black knight
  EXPECT_EQ(LookupTablebase(counts), 77);
  counts.count[2][1] = 0;
  counts.count[2][0] = 1;  // the knight is White's now
  EXPECT_EQ(LookupTablebase(counts), 0);
  ASSERT_TRUE(EnterTablebaseSignature(krpkn, 0));
}

}  // namespace
}  // namespace TABLEBASE_NS

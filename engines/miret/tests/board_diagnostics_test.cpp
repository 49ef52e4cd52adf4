// Development prints of square sets, piece objects and piece sets.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "board/diagnostics.h"
#include "test_util.h"

namespace miret {
namespace {

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

const std::string Empty = "0 0 0 0 0 0 0 0 ";

TEST(BitboardGrid, Corners) {
  std::vector<std::string> none = lines(BitboardToGrid(0));
  ASSERT_EQ(none.size(), 8u);
  for (const std::string& l : none) EXPECT_EQ(l, Empty);

  std::vector<std::string> a1 = lines(BitboardToGrid(squareBit(test::sq("a1"))));
  EXPECT_EQ(a1[7], "1 0 0 0 0 0 0 0 ");
  for (int i = 0; i < 7; ++i) EXPECT_EQ(a1[i], Empty);

  std::vector<std::string> h8 = lines(BitboardToGrid(squareBit(test::sq("h8"))));
  EXPECT_EQ(h8[0], "0 0 0 0 0 0 0 1 ");
  for (int i = 1; i < 8; ++i) EXPECT_EQ(h8[i], Empty);

  std::ostringstream out;
  WriteBitboard(out, squareBit(test::sq("e4")));
  EXPECT_EQ(out.str(), BitboardToGrid(squareBit(test::sq("e4"))));
  EXPECT_EQ(lines(out.str())[4], "0 0 0 0 1 0 0 0 ");
}

TEST(PiecePrints, WhiteKnightsOfTheStartPosition) {
  Position& p = test::setUp(StartFen);
  std::ostringstream out;
  printPiece(*p.white->pieces[Knight], out);
  std::vector<std::string> l = lines(out.str());
  ASSERT_EQ(l.size(), 11u);
  EXPECT_EQ(l[0], "Piece 2 count 2");
  EXPECT_EQ(l[8], "0 1 0 0 0 0 1 0 ");
  EXPECT_EQ(l[9], "");
  EXPECT_EQ(l[10], "");
}

TEST(PiecePrints, SidePieceSet) {
  Position& p = test::setUp(StartFen);
  std::ostringstream out;
  printPieces(*p.black, out);
  std::vector<std::string> l = lines(out.str());
  ASSERT_EQ(l.size(), 16u);
  EXPECT_EQ(l[0], "Pieces");
  EXPECT_EQ(l[1], "1 1 1 1 1 1 1 1 ");
  EXPECT_EQ(l[2], "1 1 1 1 1 1 1 1 ");
  EXPECT_EQ(l[8], Empty);
  EXPECT_EQ(l[9], "");
  for (int type = Pawn; type <= King; ++type) {
    std::ostringstream address;
    address << static_cast<const void*>(p.black->pieces[type]);
    EXPECT_EQ(l[9 + type], address.str());
  }
}

}  // namespace
}  // namespace miret

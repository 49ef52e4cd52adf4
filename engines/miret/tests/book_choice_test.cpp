// Book choice and listing: weighted draws, the listing table and moves that are
// checked against the position.
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "board/move_text.h"
#include "book/book.h"
#include "book_test_util.h"
#include "test_util.h"

namespace miret {
namespace {

using test::record;

TEST(BookChoice, WeightedPickFollowsTheGameCounts) {
  // Sorted by games, largest first: A takes targets 1-3, B target 4, C none.
  const std::vector<BookRecord> list = {record(1, 0xC, 0), record(1, 0xB, 1), record(1, 0xA, 3)};
  struct Case {
    uint32_t drawn;
    Move expected;
  };
  for (Case c : {Case{0, 0xA}, {1, 0xA}, {2, 0xA}, {3, 0xB}, {4, 0xA}, {7, 0xB}, {0xFFFFFFFF, 0xB}})
    EXPECT_EQ(pickWeighted(list, c.drawn), c.expected) << c.drawn;
  EXPECT_EQ(pickWeighted({record(1, 0xD, 10)}, 12345), 0xDu);
  EXPECT_EQ(pickWeighted({record(1, 0xD, 0), record(1, 0xE, 0)}), 0u);
  EXPECT_EQ(pickWeighted({}), 0u);
}

TEST(BookChoice, RandomDrawsComeOutInProportion) {
  const std::vector<BookRecord> list = {record(1, 0xA, 3), record(1, 0xB, 1), record(1, 0xC, 0)};
  std::map<Move, int> seen;
  for (int i = 0; i < 400; ++i) ++seen[pickWeighted(list)];
  EXPECT_EQ(seen[0xC], 0);
  EXPECT_EQ(seen[0xA] + seen[0xB], 400);
  EXPECT_NEAR(seen[0xA], 300, 45);  // five standard deviations
}

class BookOnFile : public ::testing::Test {
 protected:
  void SetUp() override {
    Position& p = test::position();
    p.setUpStartPosition();
    start = p.history.root->key;
    e4 = readCoordinateMove(p, "e2e4");
    d4 = readCoordinateMove(p, "d2d4");
    testing::internal::CaptureStdout();
    {
      BTree tree(folder.file("book.dat"));
      tree.insertRecord(record(start, e4, 10, 6, 2));
      tree.insertRecord(record(start, d4, 30, 9, 12));
      tree.insertRecord(record(start + 1, e4, 5));
    }
    book = std::make_unique<Book>(p, folder.file("book.dat"));
    testing::internal::GetCapturedStdout();
  }
  test::ScratchFolder folder;
  std::unique_ptr<Book> book;
  uint64_t start = 0;
  Move e4 = 0, d4 = 0;
};

TEST_F(BookOnFile, ChooseMoveGivesABookMoveOrNothing) {
  std::map<Move, int> seen;
  for (int i = 0; i < 200; ++i) {
    Move m = 1;
    uint32_t second = 1;
    ASSERT_TRUE(book->chooseMove(start, m, second));
    EXPECT_EQ(second, 0u);
    ++seen[m];
  }
  EXPECT_EQ(seen[e4] + seen[d4], 200);
  EXPECT_NEAR(seen[d4], 150, 35);

  Move m = 1;
  uint32_t second = 1;
  EXPECT_FALSE(book->chooseMove(start + 2, m, second));
  EXPECT_EQ(m, 0u);
  EXPECT_EQ(second, 0u);
}

TEST_F(BookOnFile, ListingTable) {
  std::string text = "old";
  book->listMoves(start, text, *test::position().white);
  EXPECT_EQ(text,
            "    bm   %    games     wins    loses    draws\n"
            "    d4  50%      30        9        9       12\n"
            "    e4  70%      10        6        2        2\n");
  book->listMoves(start + 2, text, *test::position().white);
  EXPECT_EQ(text, " No book information available.\n\n");
}

TEST_F(BookOnFile, LegalBookMoveIsTheGeneratorsWord) {
  Side& white = *test::position().white;
  for (int i = 0; i < 20; ++i) {
    Move m = legalBookMove(*book, white);
    EXPECT_TRUE(m != 0 && white.isLegal(m) && (moveTo(m) == moveTo(e4) || moveTo(m) == moveTo(d4)));
  }
  // A book move that is not possible here is not played.
  book.reset();
  testing::internal::CaptureStdout();
  {
    BTree tree(folder.file("bad.dat"));
    tree.insertRecord(record(start, readSquaresOnly("e2e5"), 10));
  }
  Book bad(test::position(), folder.file("bad.dat"));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(legalBookMove(bad, white), 0u);
}

TEST_F(BookOnFile, ChoiceAndListingFromTwoThreads) {
  std::string text;
  std::thread lister([&] {
    for (int i = 0; i < 300; ++i) {
      book->listMoves(start, text, *test::position().white);
      if (text.find("d4") == std::string::npos) break;
    }
  });
  int chosen = 0;
  for (int i = 0; i < 300; ++i) {
    Move m;
    uint32_t second;
    chosen += book->chooseMove(start, m, second) && (m == e4 || m == d4);
  }
  lister.join();
  EXPECT_EQ(chosen, 300);
  EXPECT_NE(text.find("    e4  70%"), std::string::npos);
}

}  // namespace
}  // namespace miret

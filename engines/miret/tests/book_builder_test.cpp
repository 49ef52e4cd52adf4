// The book builder: text lines of the games, sorting, thresholds and the tree
// records; the build tool.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "board/move_text.h"
#include "book/book.h"
#include "book_test_util.h"
#include "test_util.h"

namespace miret {
namespace {

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string hexBytes(uint64_t value, int bytes) {
  std::string out;
  char digits[3];
  for (int i = 0; i < bytes; ++i) {
    std::snprintf(digits, sizeof digits, "%02x", unsigned(value >> (8 * i)) & 0xFF);
    out += digits;
  }
  return out;
}

// Builds in a scratch working folder, where the builder writes "sorted.txt".
class Builder : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    testing::internal::CaptureStdout();
    book = std::make_unique<Book>(test::position(), "book.dat");
    testing::internal::GetCapturedStdout();
  }
  void TearDown() override {
    book.reset();
    std::filesystem::current_path(previous);
  }
  // Runs the build on the PGN text; returns standard output.
  std::string build(const std::string& pgn, int32_t minimumGames = 1, int32_t minimumScore = 0) {
    std::ofstream("games.pgn", std::ios::binary) << pgn;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    book->BuildFromPgn("games.pgn", minimumGames, minimumScore);
    errors = testing::internal::GetCapturedStderr();
    return testing::internal::GetCapturedStdout();
  }
  std::string fromSorted(const std::string& sorted, int32_t minimumGames, int32_t minimumScore) {
    std::ofstream("hand.txt", std::ios::binary) << sorted;
    testing::internal::CaptureStdout();
    book->BuildFromSortedFile("hand.txt", minimumGames, minimumScore);
    return testing::internal::GetCapturedStdout();
  }
  test::ScratchFolder folder;
  std::filesystem::path previous;
  std::unique_ptr<Book> book;
  std::string errors;
};

TEST_F(Builder, OneLinePerMoveWithTheOutcomeOfItsSide) {
  std::string out = build("[Event \"x\"]\n1. e4 e5 2. Nf3 0-1\n");
  EXPECT_NE(out.find("Processing file games.pgn...\n"), std::string::npos);
  EXPECT_NE(out.find("Games 1 moves 3     \n\nSorting book ... \nBuilding the book ... \n"
                     "Moves processed 3. Inserted 3\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(errors, "");
  std::vector<std::string> lines = linesOf(test::readFile("games.pgn.txt"));
  ASSERT_EQ(lines.size(), 3u);
  Position& p = test::position();
  p.setUpStartPosition();
  Move e4 = readCoordinateMove(p, "e2e4");
  EXPECT_EQ(lines[0], hexBytes(p.history.root->key, 8) + hexBytes(e4, 4) + " 2");
  EXPECT_EQ(lines[1].substr(24), " 1");  // Black won
  EXPECT_EQ(lines[2].substr(24), " 2");
  for (const std::string& line : lines) EXPECT_EQ(line.size(), 26u);
  std::vector<std::string> sorted = linesOf(test::readFile("sorted.txt"));
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(sorted, lines);
  EXPECT_FALSE(std::filesystem::exists("sorted.txt.part"));
  EXPECT_FALSE(std::filesystem::exists("games.pgn.txt.part"));

  std::string listing;
  book->listMoves(p.history.root->key, listing, *p.white);
  EXPECT_EQ(listing,
            "    bm   %    games     wins    loses    draws\n"
            "    e4   0%       1        0        1        0\n");
}

TEST_F(Builder, CheckAndMateSignsGiveOneRecord) {
  std::string out = build("[Event \"a\"]\n1. f3 e5 2. g4 Qh4# 0-1\n\n[Event \"b\"]\n1. f3 e5 2. g4 Qh4+ 0-1\n");
  EXPECT_NE(out.find("Games 2 moves 8     \n"), std::string::npos) << out << errors;
  EXPECT_NE(out.find("Moves processed 8. Inserted 4\n"), std::string::npos) << out;
  std::vector<BookRecord> all = test::allRecords(*book->tree);
  ASSERT_EQ(all.size(), 4u);
  for (const BookRecord& r : all) {
    EXPECT_EQ(r.games, 2);
    EXPECT_EQ(r.move & ~WithoutCheckFlags, 0u);
  }
}

TEST_F(Builder, EmptyPgnFileBuildsNothing) {
  std::string out = build("");
  EXPECT_NE(out.find("Games 0 moves 0     \n"), std::string::npos);
  EXPECT_NE(out.find("Moves processed 0. Inserted 0\n"), std::string::npos);
  EXPECT_NE(errors.find("parse error"), std::string::npos);
  EXPECT_EQ(book->tree->root, -1);
}

TEST_F(Builder, GameCountAndScoreThresholds) {
  // Key a: a win, a draw and a loss (score 50); key b: one win (score 100).
  const std::string a = std::string(24, 'a'), b = std::string(23, 'a') + "b";
  const std::string sorted = a + " 1\n" + a + " 3\n" + a + " 2\n" + b + " 1\n";
  struct Case {
    int32_t games, score, inserted;
  };
  for (Case c : {Case{1, 0, 2}, {1, 50, 2}, {1, 51, 1}, {2, 0, 1}, {3, 50, 1}, {3, 51, 0}, {4, 0, 0}}) {
    book = std::make_unique<Book>(test::position(), "t" + std::to_string(c.games) + std::to_string(c.score) + ".dat");
    std::string out = fromSorted(sorted, c.games, c.score);
    EXPECT_EQ(out.substr(out.find("Moves")), "Moves processed 4. Inserted " + std::to_string(c.inserted) + "\n")
        << c.games << ' ' << c.score;
  }
  std::vector<BookRecord> kept = test::allRecords(*book->tree);
  book = std::make_unique<Book>(test::position(), "all.dat");
  fromSorted(sorted, 1, 0);
  kept = test::allRecords(*book->tree);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].key, 0xaaaaaaaaaaaaaaaau);
  EXPECT_EQ(kept[0].move, 0xaaaaaaaau);
  EXPECT_EQ(kept[0].games, 3);
  EXPECT_EQ(kept[0].wins, 1);
  EXPECT_EQ(kept[0].draws, 1);
  EXPECT_EQ(kept[1].move, 0xabaaaaaau);
}

TEST_F(Builder, LastLineWithoutLineFeedAndMalformedLinesAreNotCounted) {
  const std::string a = std::string(24, '1');
  std::string out = fromSorted(a + " 1\r\n" + "junk\n" + a + " 3\n" + std::string(24, 'A') + " 1\n" +
                                   std::string(24, '2') + " 1",
                               1, 0);
  EXPECT_EQ(out, "Moves processed 2. Inserted 1\n");
}

TEST_F(Builder, ProgressLineAtEveryHundredThousandLines) {
  const std::string line = std::string(24, 'c') + " 3\n";
  std::string many;
  for (int i = 0; i < 99999; ++i) many += line;
  EXPECT_EQ(fromSorted(many, 1, 0), "Moves processed 99999. Inserted 1\n");
  book = std::make_unique<Book>(test::position(), "second.dat");
  EXPECT_EQ(fromSorted(many + line, 1, 0),
            "Moves processed 100000. Inserted 1  \rMoves processed 100000. Inserted 1\n");
}

TEST_F(Builder, MissingSortedFileEndsTheProcess) {
  EXPECT_EXIT(book->BuildFromSortedFile("missing.txt", 1, 0), testing::ExitedWithCode(255), "");
}

// The build tool, in a scratch working folder.
class BuiltBook : public ::testing::Test {
 protected:
  // The book's listing of a position after the moves, in-process.
  std::string listing(const std::vector<std::string>& moves) {
    Position& p = test::position();
    p.setUpStartPosition();
    for (const std::string& m : moves) {
      p.sideToMove->makeMove(readCoordinateMove(p, m));
      p.switchSide();
    }
    testing::internal::CaptureStdout();
    std::string text;
    {
      Book book(p, folder.file("book.dat"));
      book.listMoves(p.history.top->key, text, *p.sideToMove);
    }
    testing::internal::GetCapturedStdout();
    p.setUpStartPosition();
    return text;
  }
  test::ScratchFolder folder;
};

TEST_F(BuiltBook, ToolBuildsTheBookOfTheGames) {
  std::string output;
  ASSERT_EQ(test::runBuildTool(folder, test::ThreeGames, output), 0) << output;
  EXPECT_NE(output.find("Moves processed 7. Inserted 6"), std::string::npos) << output;
  EXPECT_NE(output.find("Number of moves in the book 6"), std::string::npos) << output;
  EXPECT_EQ(listing({}),
            "    bm   %    games     wins    loses    draws\n"
            "    e4  50%       2        1        1        0\n"
            "    d4  50%       1        0        0        1\n");
  std::string reply = listing({"e2e4"});
  EXPECT_EQ(reply.substr(reply.find('\n') + 1),
            "    e5   0%       1        0        1        0\n"
            "    c5 100%       1        1        0        0\n");
  EXPECT_NE(listing({"e2e4", "e7e5"}).find("   Nf3 100%       1        1        0        0\n"), std::string::npos);

  // A second build into the same book is refused.
  output.clear();
  EXPECT_EQ(test::runBuildTool(folder, "[Event \"d\"]\n1. c4 1-0\n", output), 1);
  EXPECT_EQ(test::int32At(folder.file("book.dat"), 3508), 6);
}

TEST_F(BuiltBook, SharedGameCollection) {
  std::string pgn;
  std::vector<std::string> firstMoves;
  if (!test::sharedCollection(pgn, firstMoves)) GTEST_SKIP() << "no shared PGN data at " << enginetest::sharedDataDir();
  ASSERT_EQ(firstMoves.size(), 7u);
  std::string output;
  ASSERT_EQ(test::runBuildTool(folder, pgn, output), 0) << output;
  EXPECT_NE(output.find("Build from a database with 7 games."), std::string::npos) << output;
  std::map<std::string, int> expected, listed;
  for (const std::string& m : firstMoves) ++expected[m];
  std::vector<std::string> table = linesOf(listing({}));
  ASSERT_FALSE(table.empty());
  for (size_t i = 1; i < table.size(); ++i) {
    std::istringstream fields(table[i]);
    std::string move, percent;
    int games = 0;
    fields >> move >> percent >> games;
    listed[move] = games;
  }
  EXPECT_EQ(listed, expected);
}

}  // namespace
}  // namespace miret

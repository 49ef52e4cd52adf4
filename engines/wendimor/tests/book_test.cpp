// Books built with the book writer, probed with a fixed draw.
#include <filesystem>
#include <fstream>

#include <testing/scratch_dir.h>

#include "book/book.h"
#include "book/book_writer.h"
#include "protocol/engine.h"
#include "tests/fixture.h"

namespace wendimor::test {
namespace {

constexpr const char* kAfterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";

class BookTest : public WendimorTest {
 protected:
  enginetest::ScratchDir folder{enginetest::ScratchDir::Enter::yes};

  void WriteBook(const std::string& name, const std::vector<std::string>& lines) {
    std::string error;
    std::vector<std::uint8_t> bytes = BuildBook(lines, error);
    ASSERT_FALSE(bytes.empty()) << error;
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
  }

  static std::string Pick(const std::string& fen, int r) {
    BookProbe p = ProbeBookWith(fen, r);
    return p.from + p.to;
  }
};

TEST_F(BookTest, LoadStatus) {
  EXPECT_EQ(LoadBooks("tourbook.bin", "mainbook.bin"), 2);
  ASSERT_TRUE(WriteBookKeys("."));
  EXPECT_EQ(LoadBooks("tourbook.bin", "mainbook.bin"), 3);
  std::ofstream("mainbook.bin").close();
  EXPECT_EQ(LoadBooks("tourbook.bin", "mainbook.bin"), 4);
  WriteBook("mainbook.bin", {"e2e4 e7e5"});
  EXPECT_EQ(LoadBooks("tourbook.bin", "mainbook.bin"), 1);
  WriteBook("tourbook.bin", {"d2d4"});
  EXPECT_EQ(LoadBooks("tourbook.bin", "mainbook.bin"), 0);
  std::filesystem::remove("random1.bin");
  EXPECT_EQ(LoadBooks("tourbook.bin", "mainbook.bin"), 2);
}

TEST_F(BookTest, InitBooksMessages) {
  book_enabled = 1;
  testing::internal::CaptureStdout();
  InitBooks();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nBook Disabled. Missing obliged file(s) error:2\n");
  EXPECT_EQ(book_enabled, 0);
  EXPECT_EQ(book_available, 0);
  ASSERT_TRUE(WriteBookKeys("."));
  WriteBook("mainbook.bin", {"e2e4"});
  testing::internal::CaptureStdout();
  InitBooks();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Book loaded and enabled.\n");
  EXPECT_EQ(book_available, 1);
}

TEST_F(BookTest, WriterGivesTheRecordBits) {
  std::string error;
  std::vector<std::uint8_t> bytes = BuildBook({"e2e4 e7e5", "e2e4 e7e6"}, error);
  // e2 = 12, e4 = 28, e7 = 52, e5 = 36, e6 = 44.
  const std::vector<std::uint8_t> expected = {12 | 0x40, 28 | 0x40, 52 | 0x80, 36 | 0x40, 52 | 0xC0, 44 | 0x40,
                                              0xFF, 0xFF};
  EXPECT_EQ(bytes, expected);
  EXPECT_TRUE(BuildBook({"e2e9"}, error).empty());
  EXPECT_EQ(error, "bad move word: e2e9");
}

TEST_F(BookTest, CandidatesAndRankWeights) {
  ASSERT_TRUE(WriteBookKeys("."));
  WriteBook("mainbook.bin", {"e2e4 e7e5", "e2e4 e7e6"});
  ASSERT_EQ(LoadBooks("tourbook.bin", "mainbook.bin"), 1);
  EXPECT_EQ(ProbeBookWith(kAfterE4, 0).candidates, 2);
  for (int r = 0; r <= 8; ++r) EXPECT_EQ(Pick(kAfterE4, r), "E7E5") << r;
  for (int r = 9; r <= 12; ++r) EXPECT_EQ(Pick(kAfterE4, r), "E7E6") << r;
  EXPECT_EQ(Pick(kAfterE4, 13), "E7E5");  // walked again: 13 - 12 = 1
  EXPECT_EQ(Pick(kAfterE4, 20), "E7E5");  // 20 - 8 - 4 - 8 = 0
  EXPECT_EQ(Pick(kAfterE4, 21), "E7E6");
  EXPECT_EQ(Pick(kAfterE4, 64 + 10), "E7E6");  // taken mod 64
  EXPECT_EQ(Pick(kStartFen, 0), "E2E4");
  // White's moves are not offered to Black.
  EXPECT_EQ(ProbeBookWith("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", 0).candidates, 0);
  EXPECT_EQ(ProbeBookWith("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1", 0).status, 3);
  EXPECT_EQ(ProbeBookWith("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 0).status, 3);
}

TEST_F(BookTest, UnplayableMovesTransposeAndRepeatsCountOnce) {
  ASSERT_TRUE(WriteBookKeys("."));
  // 1.Nf3 d5 2.d4 and 1.d4? d5 2.Nf3 meet; each continuation of the meeting position counts once.
  WriteBook("mainbook.bin", {"g1f3 d7d5 d2d4 c7c6", "d2d4? d7d5 g1f3 c7c6", "d2d4? d7d5 g1f3 g8f6"});
  ASSERT_EQ(LoadBooks("tourbook.bin", "mainbook.bin"), 1);
  EXPECT_EQ(ProbeBookWith(kStartFen, 0).candidates, 1);
  EXPECT_EQ(Pick(kStartFen, 63), "G1F3");
  BookProbe p = ProbeBookWith("rnbqkbnr/ppp1pppp/8/3p4/3P4/5N2/PPP1PPPP/RNBQKB1R b KQkq - 0 1", 0);
  EXPECT_EQ(p.candidates, 2);
}

TEST_F(BookTest, TournamentBookComesFirst) {
  ASSERT_TRUE(WriteBookKeys("."));
  WriteBook("mainbook.bin", {"e2e4 e7e5", "e2e4 e7e6", "d2d4 d7d5"});
  WriteBook("tourbook.bin", {"e2e4 c7c5"});
  ASSERT_EQ(LoadBooks("tourbook.bin", "mainbook.bin"), 0);
  BookProbe p = ProbeBookWith(kAfterE4, 0);
  EXPECT_EQ(p.candidates, 1);
  EXPECT_EQ(p.from + p.to, "C7C5");
  // A position the tournament book lacks comes from the main book.
  EXPECT_EQ(Pick("rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 1", 0), "D7D5");
}

TEST_F(BookTest, CastlingAndEnPassantOnTheBookBoard) {
  ASSERT_TRUE(WriteBookKeys("."));
  WriteBook("mainbook.bin", {"e2e4 a7a6 e4e5 d7d5 e5d6 a6a5 g1f3 a5a4 f1e2 a4a3 e1g1 b7b6"});
  ASSERT_EQ(LoadBooks("tourbook.bin", "mainbook.bin"), 1);
  EXPECT_EQ(Pick("rnbqkbnr/1pp1pppp/3P4/8/8/p4N2/PPPPBPPP/RNBQ1RK1 b kq - 0 6", 0), "B7B6");
}

}  // namespace
}  // namespace wendimor::test

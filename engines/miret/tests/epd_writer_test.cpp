// EPD line writer.
#include <gtest/gtest.h>

#include "board/epd_writer.h"
#include "board/move_text.h"
#include "test_util.h"

namespace miret {
namespace {

using test::setUp;

void play(Position& p, const char* text) {
  Move m = readCoordinateMove(p, text);
  ASSERT_NE(m, 0u) << text;
  p.sideToMove->makeMove(m);
  p.switchSide();
}

TEST(EpdWriter, StartPositionLine) {
  Position& p = setUp(StartFen);
  std::string line = "stale";
  writeEpdLine(*p.white, line, {readCoordinateMove(p, "e2e4"), 25}, 0);
  EXPECT_EQ(line, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 0 bm e4; ce 25; ptp Result 1/2-1/2;");
}

TEST(EpdWriter, EnPassantFieldAfterEitherDoubleStep) {
  Position& p = setUp(StartFen);
  std::string line;
  play(p, "e2e4");
  writeEpdLine(*p.black, line, {0, -10}, 1);
  EXPECT_EQ(line, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1 bm ???; ce -10; ptp Result 1-0;");
  play(p, "c7c5");
  writeEpdLine(*p.white, line, {readCoordinateMove(p, "g1f3"), 0}, -1);
  EXPECT_EQ(line, "rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq c6 0 2 bm Nf3; ce 0; ptp Result 0-1;");
  play(p, "g1f3");
  writeEpdLine(*p.black, line, {0, 0}, 5);
  EXPECT_EQ(line, "rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 3 bm ???; ce 0; ptp Result;");
}

TEST(EpdWriter, CastlingField) {
  struct Case {
    const char* fen;
    const char* field;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", " w - - "},
      {"r3k3/8/8/8/8/8/8/4K2R w Kq - 0 1", " w Kq - "},
      {"r3k2r/8/8/8/8/8/8/R3K3 b Qk - 7 30", " b Qk - 7 "},
  };
  for (const Case& c : cases) {
    Position& p = setUp(c.fen);
    std::string line;
    writeEpdLine(*p.sideToMove, line, {0, 0}, 0);
    EXPECT_NE(line.find(c.field), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace miret

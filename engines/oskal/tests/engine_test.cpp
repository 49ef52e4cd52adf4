// The engine object: game, clock, time allotment, resignation, result texts and settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oskal.h"
#include "platform/clock.h"
#include "search_fixture.h"

namespace oskal::testing {
namespace {

class OskalEngine : public SearchTest {};

std::vector<std::string>& Sent() {
  static std::vector<std::string> lines;
  return lines;
}
void Capture(const std::string& line) { Sent().push_back(line); }

TEST_F(OskalEngine, MoveTimeByMoveNumber) {
  TOskal e;
  ASSERT_TRUE(e.SetupPosition("", ""));
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(e.PlayMoveList("g1f3 g8f6 f3g1 f6g8"));
  e.TimeLeft = 60000;
  e.MovesToGo = e.MovesPerControl = -1;
  e.Increment = 0;
  e.ClockStart = static_cast<std::int64_t>(platform::monotonicMs());
  EXPECT_EQ(e.MoveTime(), 60000 / 51);  // move 10: d = 51

  ASSERT_TRUE(e.SetupPosition("", "e2e4 e7e5"));
  e.SetClockUci(60000, 60000, -1, 0, 0);
  EXPECT_EQ(e.TimeLeft, 59000);
  EXPECT_EQ(e.MoveTime(), 59000 / 60);
  e.SetClockUci(60000, 60000, 1, 0, 0);
  EXPECT_EQ(e.MoveTime(), 59000 / 2);
  e.SetClockUci(10000, 10000, -1, 0, 0);
  EXPECT_EQ(e.MoveTime(), 9000 / 36);
  e.SetClockUci(5000000000LL, 5000000000LL, -1, 0, 0);  // beyond 32 bits: clamped
  EXPECT_EQ(e.TimeLeft, INT32_MAX);
}

// The default 30 s clock before any clock command: time counts from the
// engine's creation, not from the machine's start-up.
TEST_F(OskalEngine, DefaultClockCountsFromCreation) {
  TOskal e;
  ASSERT_TRUE(e.SetupPosition("", ""));
  const int allotted = e.MoveTime();  // 30000 / 61 less the few ms since creation
  EXPECT_LE(allotted, 30000 / 61);
  EXPECT_GE(allotted, (30000 - 1000) / 61);
}

TEST_F(OskalEngine, XBoardLevelAndTime) {
  TOskal e;
  Sent().clear();
  HandleXBoard(e, "level 40 5 0", Capture);
  HandleXBoard(e, "time 30000", Capture);
  EXPECT_EQ(e.TimeLeft, 299000);
  EXPECT_EQ(e.MovesPerControl, 40);
  HandleXBoard(e, "level 0 2 12", Capture);
  EXPECT_EQ(e.TimeLeft, 119000);
  EXPECT_EQ(e.Increment, 12000);
  EXPECT_EQ(e.MovesPerControl, -1);
  HandleXBoard(e, "level 40 0:30 0", Capture);
  EXPECT_EQ(e.TimeLeft, 29000);
  EXPECT_TRUE(Sent().empty());
}

TEST_F(OskalEngine, ResignsOnTheThirdLowScoreInARow) {
  TOskal e;
  e.SetResign(7);
  EXPECT_EQ(e.ResignMargin, 700);
  EXPECT_EQ(e.ResignText(-700), "");
  EXPECT_EQ(e.ResignText(-699), "");  // starts the count again
  EXPECT_EQ(e.ResignText(-700), "");
  EXPECT_EQ(e.ResignText(-800), "");
  EXPECT_EQ(e.ResignText(-700), "0-1 {White resigns}");
  e.SetElo(1200);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(e.ResignText(-900), "");
  e.SetElo(0);
  e.SetResign(0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(e.ResignText(-9000), "");
  e.SetResign(1);
  EXPECT_EQ(e.ResignMargin, 300);
  e.SetResign(-4);
  EXPECT_EQ(e.ResignMargin, 0);
}

TEST_F(OskalEngine, GameEndTexts) {
  struct Case {
    const char* fen;
    const char* moves;
    const char* text;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4KB2 w - - 0 1", "", "1/2-1/2 {Insufficient material}"},
      {"4k3/8/8/8/8/8/8/4KN2 b - - 0 1", "", "1/2-1/2 {Insufficient material}"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "", "1/2-1/2 {Insufficient material}"},
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "", ""},
      // Two minor pieces can still mate: no claim.
      {"8/8/8/4n3/3k4/8/1N1K4/8 w - - 0 87", "", ""},
      {"8/8/3k4/8/2b5/8/3K1N2/8 w - - 0 60", "", ""},
      {"8/8/3k4/8/2b5/8/3K1B2/8 w - - 0 60", "", ""},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "", "1/2-1/2 {Stalemate}"},
      {"", "f2f3 e7e5 g2g4 d8h4", "0-1 {Black mates}"},
      {"", "e2e4 e7e5 d1h5 b8c6 f1c4 g8f6 h5f7", "1-0 {White mates}"},
      {"", "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8", "1/2-1/2 {Triple repetition}"},
      {"", "g1f3 g8f6 f3g1 f6g8", ""},
  };
  for (const Case& c : cases) {
    TOskal e;
    ASSERT_TRUE(e.SetupPosition(c.fen, c.moves)) << c.fen << c.moves;
    EXPECT_EQ(e.GameEndText(), c.text) << c.fen << " " << c.moves;
  }
  // The set-up reads no half-move field; the counter counts the plies played.
  TOskal e;
  ASSERT_TRUE(e.SetupPosition("4k3/8/8/8/8/8/4P3/R3K3 w - - 99 80", "a1a2"));
  EXPECT_EQ(e.SearchDriver->Current().halfMoves, 1);
  EXPECT_EQ(e.GameEndText(), "");
  e.SearchDriver->Current().halfMoves = 99;
  EXPECT_EQ(e.GameEndText(), "");
  e.SearchDriver->Current().halfMoves = 100;
  EXPECT_EQ(e.GameEndText(), "1/2-1/2 {50 Moves rule}");
}

TEST_F(OskalEngine, MoveTextsMustMatchALegalMoveWhole) {
  TOskal e;
  ASSERT_TRUE(e.SetupPosition("4k3/P7/8/8/8/8/8/4K3 w - - 0 1", ""));
  EXPECT_FALSE(e.PlayMoveText("a7a8"));   // no promotion piece
  EXPECT_FALSE(e.PlayMoveText("e1e2q"));  // a letter on a plain move
  EXPECT_FALSE(e.PlayMoveText("e1e2xx"));
  EXPECT_FALSE(e.PlayMoveText("e1e3"));
  EXPECT_TRUE(e.PlayMoveText(" a7a8n "));
  EXPECT_TRUE(e.BlackToMove);
  EXPECT_EQ(e.SearchDriver->Current().at(0x70), kWKnight);
  e.UndoMove();
  EXPECT_FALSE(e.BlackToMove);
  EXPECT_EQ(e.SearchDriver->PlyCount(), 0);
}

TEST_F(OskalEngine, FailedSetupKeepsTheGame) {
  TOskal e;
  ASSERT_TRUE(e.SetupPosition("", "e2e4 e7e5"));
  EXPECT_FALSE(e.SetupPosition("8/8/8/8/8/8/8/8 w - - 0 1", "g1f3"));
  EXPECT_EQ(e.SearchDriver->PlyCount(), 2);
  EXPECT_FALSE(e.BlackToMove);
  // An illegal move ends the list; the moves before it stay.
  EXPECT_FALSE(e.SetupPosition("", "e2e4 e7e5 e1e3 g1f3"));
  EXPECT_EQ(e.SearchDriver->PlyCount(), 2);
}

TEST_F(OskalEngine, GameStackStopsAtItsCapacity) {
  TOskal e;
  ASSERT_TRUE(e.SetupPosition("", ""));
  int played = 0;
  while (e.PlayMoveList("g1f3 g8f6 f3g1 f6g8")) played += 4;
  EXPECT_EQ(e.SearchDriver->PlyCount(), TChessBoardList::kGamePlies);
  EXPECT_EQ(e.BlackToMove, (TChessBoardList::kGamePlies % 2) == 1);
  EXPECT_GE(played, TChessBoardList::kGamePlies - 4);
}

TEST_F(OskalEngine, StrengthSettings) {
  TOskal e;
  struct Case {
    int value, limit;
  } cases[] = {{850, 1000}, {2400, 0}, {1500, 1500}, {799, 0}, {2300, 2300}};
  for (const Case& c : cases) {
    e.SetElo(c.value);
    EXPECT_EQ(e.EloLimit, c.limit) << c.value;
  }
  e.SetElo(0);
  e.SetUciElo(1500, false);
  EXPECT_EQ(e.EloLimit, 0);
  e.SetUciElo(-1, true);
  EXPECT_EQ(e.EloLimit, 1500);
  e.SetUciElo(-1, false);
  EXPECT_EQ(e.EloLimit, 0);
}

TEST_F(OskalEngine, SettingsTable) {
  struct Case {
    std::vector<std::string> lines;
    int hash, resign, threads, elo;
    bool absolute;
    const char* note;  // the first note, "" for none
  } cases[] = {
      {{}, 16, 700, 1, 0, true, ""},
      {{"hash_table=32"}, 32, 700, 1, 0, true, ""},
      {{"HASH_TABLE=32 "}, 16, 700, 1, 0, true, "; Oskal.ini: HASH_TABLE is no whole number, 16 is used"},
      {{"HASH_TABLE=  32"}, 32, 700, 1, 0, true, ""},
      {{"HASH_TABLE=32\r"}, 32, 700, 1, 0, true, ""},
      {{"HASH_TABLE=$20", "HASH_TABLE=8"}, 32, 700, 1, 0, true, ""},
      {{"HASH_TABLE=x10"}, 16, 700, 1, 0, true, ""},
      {{"HASH_TABLE =32"}, 16, 700, 1, 0, true, ""},
      {{"HASH_TABLE=500"}, 128, 700, 1, 0, true, "; Oskal.ini: HASH_TABLE=500 is outside 2..128, 128 is used"},
      {{"ABSOLUTE_SCORE=0 "}, 16, 700, 1, 0, false, ""},
      {{"ABSOLUTE_SCORE=no"}, 16, 700, 1, 0, true, ""},
      {{"RESIGN=1"}, 16, 300, 1, 0, true, ""},
      {{"RESIGN=-5"}, 16, 0, 1, 0, true, "; Oskal.ini: RESIGN=-5 is outside 0..100, 0 is used"},
      {{"RESIGN=2147483647"}, 16, 10000, 1, 0, true, "; Oskal.ini: RESIGN=2147483647 is outside 0..100, 100 is used"},
      {{"RESIGN=not found"}, 16, 700, 1, 0, true, "; Oskal.ini: RESIGN is no whole number, 7 is used"},
      {{"CPU_THREADS=2", "ELO_STRENGTH=850"}, 16, 700, 2, 1000, true, ""},
      {{"CPU_THREADS=0"}, 16, 700, 1, 0, true, "; Oskal.ini: CPU_THREADS=0 is outside 1..2, 1 is used"},
      {{"ELO_STRENGTH=+1500"}, 16, 700, 1, 1500, true, ""},
      {{"ELO_STRENGTH=3000"}, 16, 700, 1, 0, true, "; Oskal.ini: ELO_STRENGTH=3000 is outside 0..2600, 2600 is used"},
      {{"ELO_STRENGTH=99999999999"}, 16, 700, 1, 0, true, "; Oskal.ini: ELO_STRENGTH is no whole number, 0 is used"},
  };
  for (const Case& c : cases) {
    TOskal e;
    std::vector<std::string> notes = ApplySettings(e, c.lines);
    std::string name = c.lines.empty() ? "(none)" : c.lines[0];
    EXPECT_EQ(e.HashMegabytes, c.hash) << name;
    EXPECT_EQ(e.ResignMargin, c.resign) << name;
    EXPECT_EQ(e.CpuThreads, c.threads) << name;
    EXPECT_EQ(e.EloLimit, c.elo) << name;
    EXPECT_EQ(e.SearchDriver->absoluteScore, c.absolute) << name;
    EXPECT_EQ(notes.empty() ? std::string() : notes[0], c.note) << name;
  }
}

}  // namespace
}  // namespace oskal::testing

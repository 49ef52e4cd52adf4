// The book and the strength limit in the engine: protocol sessions on a program
// copy with a built book, and the search's pauses, noise and time factor.
#include <gtest/gtest.h>

#include <fstream>

#include "book.h"
#include "oskal.h"
#include "protocol_fixture.h"
#include "search_fixture.h"
#include "strength.h"
#include "tools/book_build.h"

namespace oskal::testing {
namespace {

// A program copy with a book made from lines of moves (none: no book file).
struct BookCopy : ProgramCopy {
  explicit BookCopy(const std::vector<std::string>& lines) {
    std::string error;
    if (!lines.empty()) {
      EXPECT_TRUE(BuildBook(lines, dir.file(kBookFile), error)) << error;
    }
  }
};

std::string Le(std::uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return s;
}

std::vector<std::string> UciGo(Engine& e, const std::string& position, const std::string& go) {
  e.Send({"uci"});
  e.Until("uciok");
  e.Send({position, go});
  return e.Until("bestmove ");
}

TEST(OskalBookPlay, WithoutABookTheFirstMoveIsSearched) {
  BookCopy c({});
  Engine e(c.path);
  auto lines = UciGo(e, "position startpos", "go depth 3");
  EXPECT_GT(CountPrefix(lines, "info depth"), 0);
}

TEST(OskalBookPlay, BookMovesArePlayedAtOnce) {
  BookCopy c({"e2e4 e7e5"});
  {
    Engine e(c.path);
    auto lines = UciGo(e, "position startpos", "go wtime 60000 btime 60000");
    EXPECT_EQ(CountPrefix(lines, "info"), 0);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "bestmove e2e4");  // no ponder part
    // Black's reply is stored mirrored.
    e.Send({"position startpos moves e2e4", "go wtime 60000 btime 60000"});
    lines = e.Until("bestmove ");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "bestmove e7e5");
  }
  Engine x(c.path);
  x.Send({"xboard", "protover 2"});
  x.Until("feature ");
  x.Send({"new", "go"});
  auto lines = x.Until("move ");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "move e2e4");
}

TEST(OskalBookPlay, StoredMoveThatIsIllegalGivesASearch) {
  BookCopy c({});
  TBoard start;
  bool white = true;
  ASSERT_TRUE(SetupFromFen(start, kStartFen, white));
  std::string entry = Le(start.pawnKeyLow) + Le(start.keyLow) + Le(36 | 12 << 6);  // e2e5
  c.dir.write(kBookFile, Le(1) + entry);
  Engine e(c.path);
  auto lines = UciGo(e, "position startpos", "go depth 3");
  EXPECT_GT(CountPrefix(lines, "info depth"), 0);
  ASSERT_FALSE(lines.empty());
  auto words = Words(lines.back());
  ASSERT_GE(words.size(), 2u);
  Referee r;
  EXPECT_TRUE(r.Play(words[1])) << lines.back();
}

// ---- Strength over the protocols ---------------------------------------------

TEST(OskalStrengthPlay, XBoardThinkingCarriesTheStrengthFromDepthOne) {
  ProgramCopy c("ELO_STRENGTH=1500\nRESIGN=7\nABSOLUTE_SCORE=1\nHASH_TABLE=16\nCPU_THREADS=1\n");
  Engine e(c.path);
  e.Send({"xboard", "protover 2"});
  e.Until("feature ");
  e.Send({"new", "post", "level 0 5 0", "time 300", "go"});
  auto lines = e.Until("move ");
  bool depthOne = false;
  int thinking = 0;
  for (const auto& l : lines) {
    if (l.find(" [1500 ELO] ") == std::string::npos) continue;
    ++thinking;
    depthOne |= l.rfind("1 ", 0) == 0;
  }
  EXPECT_GT(thinking, 0);
  EXPECT_TRUE(depthOne);
}

// "info depth 1" appears only under a limit; UCI_Elo before UCI_LimitStrength sets it, the reverse does not.
TEST(OskalStrengthPlay, UciReportsDepthOneOnlyUnderALimit) {
  struct Case {
    std::vector<std::string> options;
    bool limited;
  } cases[] = {
      {{}, false},
      {{"setoption name UCI_Elo value 1500", "setoption name UCI_LimitStrength value true"}, true},
      {{"setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value 1500"}, false},
  };
  for (const Case& c : cases) {
    Engine e;
    e.Send({"uci"});
    e.Until("uciok");
    for (const auto& o : c.options) e.process.send(o);
    e.Send({"position startpos", "go depth 1"});
    auto lines = e.Until("bestmove ");
    EXPECT_EQ(CountPrefix(lines, "info depth 1 ") > 0, c.limited) << (c.options.empty() ? "none" : c.options[0]);
  }
}

// A lost position with RESIGN=7: resigned on the third search at full strength, never at 1200.
TEST(OskalStrengthPlay, NoResignationBelow1300) {
  for (int elo : {0, 1200}) {
    std::string ini = "ELO_STRENGTH=" + std::to_string(elo) + "\nRESIGN=7\nABSOLUTE_SCORE=1\nHASH_TABLE=16\nCPU_THREADS=1\n";
    ProgramCopy c(ini.c_str());
    Engine e(c.path);
    const char* fen = "4k3/8/8/8/8/8/8/QR2K3 b - - 0 1";
    e.Send({"xboard", "protover 2"});
    e.Until("feature ");
    e.Send({"new", "force", std::string("setboard ") + fen, "level 0 5 0", "time 1000", "go"});
    Referee r(fen);
    bool resigned = false;
    const char* walk[] = {"e1f1", "f1g1", "g1h1", "h1h2"};  // never repeats a position
    for (int round = 0; round < 4 && !resigned; ++round) {
      for (;;) {
        auto line = e.process.readLine();
        ASSERT_TRUE(line) << "elo " << elo << " round " << round;
        if (line->find("resigns}") != std::string::npos) {
          resigned = true;
          break;
        }
        if (line->rfind("move ", 0) == 0) {
          ASSERT_TRUE(r.Play(line->substr(5))) << *line;
          break;
        }
      }
      if (resigned) break;
      ASSERT_TRUE(r.Play(walk[round]));
      e.Send({std::string("usermove ") + walk[round]});
    }
    EXPECT_EQ(resigned, elo == 0) << "elo " << elo;
  }
}

// ---- The search under a limit -------------------------------------------------

int gPolls = 0, gPollsAfterPause = 0, gStoppedAtPoll = 0;
bool gPausePending = false;
TChessBoardList* gDriver = nullptr;

void CountingPoll(TOskal&, bool report) {
  if (report) return;
  ++gPolls;
  if (gPausePending) {
    ++gPollsAfterPause;
    gStoppedAtPoll += gDriver->stop.load();
    gPausePending = false;
  }
}

void NoSleep(std::int64_t) {}

struct PauseCounter : TSearchObserver {
  std::map<int, int> drawn, paused;
  bool expireDeadline = false;
  void StrengthPauseDrawn(int depth, bool p) override {
    ++drawn[depth];
    if (!p) return;
    ++paused[depth];
    gPausePending = true;
    if (expireDeadline) gDriver->deadline = 0;
  }
};

class OskalStrengthSearch : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    gPolls = gPollsAfterPause = gStoppedAtPoll = 0;
    gPausePending = false;
  }
  void Prepare(Harness& h, PauseCounter& counter) {
    gDriver = h.driver.get();
    h->observer = &counter;
    h->pauseSleep = NoSleep;
    h->engine = &engine_;
    h->poll = CountingPoll;
  }
  TOskal engine_;
};

TEST_F(OskalStrengthSearch, AboutEverySecondNodePausesFromTheSecondIteration) {
  for (int strength : {1500, 1800}) {  // odds of 1 in 2 at any time up to 1800
    gPollsAfterPause = 0;
    Harness h("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
    PauseCounter counter;
    Prepare(h, counter);
    h->StartSearch(-1, -1, false, false, false, strength, 3);
    EXPECT_GT(counter.drawn[1], 0);
    EXPECT_EQ(counter.paused[1], 0);
    int drawn = counter.drawn[2] + counter.drawn[3], paused = counter.paused[2] + counter.paused[3];
    ASSERT_GT(drawn, 200);
    EXPECT_NEAR(static_cast<double>(paused) / drawn, 0.5, 0.08) << strength;
    EXPECT_EQ(gPollsAfterPause, paused);
  }
}

TEST_F(OskalStrengthSearch, PauseIsFollowedByTheDeadlineTestAndAPoll) {
  Harness h("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
  PauseCounter counter;
  counter.expireDeadline = true;
  Prepare(h, counter);
  h->StartSearch(-1, -1, false, false, false, 1500, 6);
  EXPECT_EQ(counter.paused[2], 1);  // the first pause's deadline test stops the search
  EXPECT_EQ(gPollsAfterPause, 1);
  EXPECT_EQ(gStoppedAtPoll, 1);
  EXPECT_LT(h->depth, 4);
}

TEST_F(OskalStrengthSearch, FullStrengthDrawsNoPause) {
  Harness h("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
  PauseCounter counter;
  Prepare(h, counter);
  h->StartSearch(-1, -1, false, false, false, 0, 4);
  EXPECT_TRUE(counter.drawn.empty());
}

TEST_F(OskalStrengthSearch, NoSecondThreadUnderALimit) {
  CreateSecondSearchDriver();
  Harness h("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
  PauseCounter counter;
  Prepare(h, counter);
  h->StartSearch(1500, 600000, true, false, false, 1500, 1);
  EXPECT_FALSE(h->usedSecondThread);
}

TEST_F(OskalStrengthSearch, HardLimitUsesTheStrengthFactor) {
  const std::pair<int, std::int64_t> cases[] = {{0, 12 * 700}, {999, 2 * 700}, {1500, 5 * 700}, {2300, 12 * 700}};
  for (auto [strength, hard] : cases) EXPECT_EQ(SearchTimes(1000, 600000, false, strength).hard, hard) << strength;
  EXPECT_EQ(SearchTimes(1000, 2000, false, 1500).hard, 1600);  // still capped at 0.8 of the time left
}

TEST_F(OskalStrengthSearch, QuiescenceStandPatCarriesTheNoise) {
  // A quiet position: the stand pat is the full evaluation, plus the noise under a limit.
  const char* fen = "4k3/pp6/8/8/8/8/6PP/4K3 w - - 0 1";
  Harness full(fen);
  int base = full->Quiescence(-kInfinity, kInfinity, false, -2);
  for (int round = 0; round < 20; ++round) {
    Harness h(fen);
    h->strength = 1200;
    PrepareNoise(1200, Random);
    int noise = Noise(1200, false, h->Current().whiteList, h->Current().blackList);
    EXPECT_EQ(h->Quiescence(-kInfinity, kInfinity, false, -2), base + noise);
  }
}

}  // namespace
}  // namespace oskal::testing

// The ponder move of a UCI "bestmove": only the reply in the line of the move
// sent, and only when it is legal after that move.
#include <testing/engine_process.h>
#include <testing/scratch_dir.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "fixture.h"
#include "search/output.h"
#include "session.h"

namespace wendimor::test {
namespace {

class PonderMove : public WendimorTest {};

TEST_F(PonderMove, GoesOnlyWithTheMoveWhoseLineItCameFromAndOnlyWhenLegalAfterIt) {
  struct Case {
    const char* head;    // the move whose line last filled the reply entry; "" for none
    const char* ponder;  // a move after e2e4, or (for an illegal one) of the start position
    bool sent;
  } cases[] = {
      {"e2e4", "e7e5", true},
      {"d2d4", "e7e5", false},  // the reply of another line
      {"e2e4", "d2d4", false},  // no move after e2e4
      {"", "e7e5", false},      // no line walked since the search began
  };
  for (const Case& c : cases) {
    SetFen(kStartFen);
    const Move best = Find("e2e4");
    Move ponder = Find("d2d4");
    if (std::string(c.ponder) != "d2d4") {
      ASSERT_TRUE(PlayText("e2e4"));
      ponder = Find(c.ponder);
      UnmakeMove();
    }
    PrincipalVariation[0][0] = best;
    PrincipalVariation[0][1] = ponder;
    ponder_line_head = *c.head ? Find(c.head) : Move{};
    Move out{};
    EXPECT_EQ(PonderMoveFor(best, out), c.sent) << c.head << " " << c.ponder;
    if (c.sent) {
      EXPECT_EQ(Text(out), c.ponder);
    }
    EXPECT_EQ(Fen(), kStartFen) << "the board is left as it was";
  }
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Searches stopped at many points, pondering and at a fixed depth (neither
// ends with a final line): a "bestmove X ponder Y" comes with a line "pv X Y"
// of the same search, whatever move the root changed to before the stop.
TEST(WendimorUciPonder, APonderMoveIsTheReplyInALineOfTheBestMoveSent) {
  enginetest::ScratchDir folder;
  Session u;
  ASSERT_TRUE(u.e.start(enginetest::programPath("wendimor"), {"uci", "egbboff"}, folder.path().string()));
  u.e.setXboardSession(false);
  u.Send("uci");
  ASSERT_TRUE(u.e.expect("uciok"));
  u.Send("setoption name Ponder value true");
  int withPonder = 0;
  for (const char* go : {"go ponder wtime 10000 btime 10000", "go depth 40"}) {
    for (int wait : {10, 40, 80, 130, 190, 260, 340, 430}) {
      u.Send("position startpos");
      u.Send(go);
      std::this_thread::sleep_for(milliseconds(wait));
      u.Send("stop");
      const Lines lines = u.Until("bestmove");
      ASSERT_FALSE(lines.empty());
      const std::vector<std::string> best = Words(lines.back());
      if (best.size() < 4) continue;
      ++withPonder;
      bool found = false;
      for (const std::string& l : lines) {
        const std::size_t at = l.find(" pv ");
        if (at == std::string::npos) continue;
        const std::vector<std::string> pv = Words(l.substr(at + 4));
        found = found || (pv.size() >= 2 && pv[0] == best[1] && pv[1] == best[3]);
      }
      EXPECT_TRUE(found) << go << ", stop after " << wait << " ms: " << lines.back();
    }
  }
  EXPECT_GT(withPonder, 0);
  u.Send("quit");
}

}  // namespace
}  // namespace wendimor::test

#include "moves/perft.h"

#include <iomanip>

#include "board/position.h"
#include "platform/clock.h"

namespace miret {

namespace {

void fill(const Side& side, MoveList& list) {
  list.count = 0;
  side.generateCaptures(list);
  side.generateCastles(list);
  side.generateQuiet(list);
}

// Interior plies never test legality: a king capture one ply lower marks the move illegal.
void perftLevel(Side& side, int ply, int depth, PerftCounters& c) {
  MoveList list;
  side.generateCaptures(list);
  for (int i = 0; i < list.count; ++i)
    if (moveCaptured(list.entries[i].move) == King) return;
  side.generateCastles(list);
  side.generateQuiet(list);
  if (ply < depth) {
    for (int i = 0; i < list.count; ++i) {
      Move m = list.entries[i].move;
      side.makeMove(m);
      perftLevel(*side.opponent, ply + 1, depth, c);
      side.unmakeMove(m);
    }
    return;
  }
  for (int i = 0; i < list.count; ++i) {
    Move m = list.entries[i].move;
    side.makeMove(m);
    if (!side.inCheck()) {
      ++c.nodes;
      if (isCastle(m)) {
        ++c.castles;
      } else {
        if (movePromotion(m)) ++c.promotions;
        if (moveCaptured(m)) ++c.captures;
      }
    }
    side.unmakeMove(m);
  }
}

}  // namespace

void perftCount(Side& side, int depth, PerftCounters& counters) {
  counters = PerftCounters{};
  perftLevel(side, 1, depth, counters);
}

uint64_t runPerft(Side& side, int depth, PerftCounters& counters, std::ostream& out) {
  uint64_t start = platform::monotonicMs();
  perftCount(side, depth, counters);
  out << "ply " << depth << std::fixed << " nodes " << counters.nodes << " Captures " << counters.captures
      << " Promotions " << counters.promotions << " Castles " << counters.castles << std::endl;
  uint64_t elapsed = platform::monotonicMs() - start;
  if (elapsed != 0)
    out << "time " << elapsed * 0.001 << " moves/seconds = " << (counters.nodes / uint64_t(elapsed)) * 1000
        << std::endl;
  else
    out << "time " << 0 << " moves/seconds = ?" << std::endl;
  out << std::setprecision(4);
  return counters.nodes;
}

void generatorSpeedTest(Side& side, std::ostream& out, int repetitions) {
  MoveList list;
  fill(side, list);
  out << list << std::endl;
  out << list.count << " moves " << std::endl;

  MoveList second;
  uint64_t start = platform::monotonicMs();
  for (int i = 0; i < repetitions; ++i) fill(side, second);
  double n = double(list.count) * repetitions;
  double t = double(platform::monotonicMs() - start);
  out << std::fixed << std::setprecision(3);
  out << "generated " << n << " moves in " << t * 0.001 << " seconds" << std::endl;
  out << "generated " << (t > 0 ? n * 1000 / t : 0.0) << " moves per second " << std::endl;

  start = platform::monotonicMs();
  fill(side, list);
  for (int r = 0; r < repetitions; ++r)
    for (int i = 0; i < list.count; ++i) {
      side.makeMove(list.entries[i].move);
      side.unmakeMove(list.entries[i].move);
    }
  t = double(platform::monotonicMs() - start);
  out << "generated/made/unmade " << n << " moves in " << t * 0.001 << " seconds "
      << (t > 0 ? n * 1000 / t : 0.0) << " moves per second " << std::endl;
  out << std::setprecision(5);
}

}  // namespace miret

#include <cinttypes>

#include "io/log_sink.h"
#include "moves/movegen.h"
#include "platform/clock.h"

namespace bellowin {

namespace {

std::uint64_t countTree(Board& b, PositionKeys& keys, int depth) {
    Move list[kMaxMoves];
    Checker checkers[16];
    const int count = attackers(b, b.side ^ 1, kingSquare(b, b.side), checkers);
    Move* end = count > 0 ? generateEvasions(b, checkers, count, list) : generateAll(b, list);
    std::uint64_t nodes = 0;
    for (Move* m = list; m != end; ++m) {
        if (count == 0 && !isLegal(b, *m)) continue;
        if (depth == 1) {
            ++nodes;
            continue;
        }
        const PositionKeys saved = keys;
        UndoRecord undo{b.epSquare, b.halfmoveClock, b.castling, kEmpty, nullptr, nullptr};
        makeMove(keys, b, *m, undo);
        nodes += 1 + countTree(b, keys, depth - 1);
        unmakeMove(b, undo, *m);
        keys = saved;
    }
    return nodes;
}

}  // namespace

std::uint64_t perftCount(Board& b, int depth) {
    if (depth < 1) return 0;
    PositionKeys keys = computeKeys(b);
    return countTree(b, keys, depth);
}

void perft(Board& b, int depth, LogSink& sink) {
    const std::uint64_t start = platform::monotonicMs();
    std::uint64_t previous = 0;
    const int last = depth < 16 ? depth : 16;
    for (int d = 1; d <= last; ++d) {
        const std::uint64_t total = perftCount(b, d);
        const auto ms = static_cast<unsigned>(platform::monotonicMs() - start);
        const unsigned knps = ms ? static_cast<unsigned>(total / ms) : 0u;
        sink.print("D = %d, N = %" PRIu64 " / %" PRIu64 ", T = %u ms (%u KNps)\n", d, total - previous, total, ms,
                   knps);
        previous = total;
    }
}

}  // namespace bellowin

#include "search/bench.h"

#include <string>
#include <unistd.h>

#include "board/board.h"
#include "io/io.h"
#include "moves/movegen.h"
#include "search/control.h"
#include "search/root.h"
#include "search/tt.h"

namespace sabeline {

namespace {

const char* const BENCH_POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "2kr3r/ppp2ppp/2n5/3q4/3P4/2P2N2/P4PPP/R2Q1RK1 b - - 0 14",
};

} // namespace

std::uint64_t run_search_bench(int depth)
{
    // No input reaches the searches: they read from a pipe nobody writes.
    int fds[2];
    bool piped = ::pipe(fds) == 0;
    if (piped)
        set_input_fd(fds[0]);
    std::string discarded;
    std::string* saved_capture = output_capture;
    output_capture = &discarded;
    // The same table size wherever the benchmark runs.
    if (tt_megabytes != 16 || tt_entries != tt_entries_for(16))
        tt_resize(16);
    std::uint64_t total = 0;
    for (const char* fen : BENCH_POSITIONS) {
        parse_fen(fen);
        tt_clear();
        eval_cache_reset();
        reset_search_control();
        search_control.max_depth = depth;
        search_control.use_clock = false;
        iterative_deepening();
        total += search_control.nodes;
        discarded.clear();
    }
    output_capture = saved_capture;
    if (piped) {
        set_input_fd(-1);
        ::close(fds[1]);
        ::close(fds[0]);
    }
    return total;
}

} // namespace sabeline

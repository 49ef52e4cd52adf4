// keltu_perft <depth> [FEN words] | keltu_perft bench
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "search/perft.h"

namespace {

int run(keltu::SearchState& s, int depth) {
    const std::uint64_t start = platform::monotonicMs();
    const std::uint64_t nodes = keltu::perft(s, depth);
    const std::uint64_t ms = platform::monotonicMs() - start;
    const std::uint64_t nps = ms ? nodes * 1000 / ms : nodes * 1000;
    std::printf("perft %d nodes %llu time %llu nps %llu\n", depth,
                static_cast<unsigned long long>(nodes), static_cast<unsigned long long>(ms),
                static_cast<unsigned long long>(nps));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    keltu::initGlobals();
    auto s = std::make_unique<keltu::SearchState>();
    if (argc < 2) {
        std::fprintf(stderr, "usage: keltu_perft <depth> [FEN] | keltu_perft bench\n");
        return 2;
    }
    const std::string first = argv[1];
    if (first == "bench") {
        s->board.setStartPosition();
        run(*s, 6);
        s->board.setFromFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
        run(*s, 5);
        return 0;
    }
    const int depth = std::atoi(argv[1]);
    if (depth < 1 || depth > 20) {
        std::fprintf(stderr, "depth must be 1..20\n");
        return 2;
    }
    if (argc > 2) {
        std::string fen;
        for (int i = 2; i < argc; ++i) {
            if (i > 2) fen += ' ';
            fen += argv[i];
        }
        if (s->board.setFromFen(fen) < 0) {
            std::fprintf(stderr, "invalid FEN\n");
            return 2;
        }
    }
    return run(*s, depth);
}

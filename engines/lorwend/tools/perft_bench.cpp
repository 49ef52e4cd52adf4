// Benchmark: perft of fixed positions with nodes per second.
#include <cstdio>

#include "board/make_move.h"
#include "board/position.h"
#include "io/char_reader.h"
#include "platform/clock.h"

int main() {
    using namespace lorwend;
    struct Case {
        const char* fen;
        unsigned depth;
    } cases[] = {{" rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5},
                 {" r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4}};
    static PositionRecord position;
    for (const Case& c : cases) {
        StringReader reader(c.fen);
        if (!ParseFen(reader, position)) return 1;
        std::uint64_t nodes = 0;
        std::uint64_t start = platform::monotonicMs();
        Perft(position, c.depth, nodes);
        std::uint64_t elapsed = platform::monotonicMs() - start;
        std::printf("perft %u%s: %llu nodes, %llu ms, %.0f nodes per second\n", c.depth, c.fen,
                    static_cast<unsigned long long>(nodes), static_cast<unsigned long long>(elapsed),
                    elapsed ? double(nodes) * 1000.0 / double(elapsed) : 0.0);
    }
}

// Move generator speed: perft of the start position to depth 5 and of a
// castling, en-passant and promotion rich position to depth 4.
#include <cstdio>

#include "board/position.h"
#include "moves/perft.h"
#include "platform/clock.h"

int main()
{
    using namespace torvek;
    InitTables();
    InitKeys();
    struct Case {
        const char* fen;
        int depth;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4},
    };
    Position* position = new Position;
    std::uint64_t total = 0;
    for (const Case& c : cases) {
        position->SetFen(c.fen);
        std::uint64_t start = platform::monotonicMs();
        std::uint64_t nodes = CountLegalTree(*position, c.depth);
        std::uint64_t ms = platform::monotonicMs() - start;
        total += nodes;
        std::printf("perft %d %s: nodes %llu, %llu ms, %llu nodes per second\n", c.depth, c.fen,
                    static_cast<unsigned long long>(nodes), static_cast<unsigned long long>(ms),
                    static_cast<unsigned long long>(nodes * 1000 / (ms ? ms : 1)));
    }
    std::printf("perft nodes %llu\n", static_cast<unsigned long long>(total));
    delete position;
    return 0;
}

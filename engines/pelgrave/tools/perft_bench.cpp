// Perft benchmark: leaves per second of fixed positions, no cache.
#include <chrono>
#include <cstdio>

#include "board/startup.h"
#include "moves/legal.h"

int main()
{
    using namespace pelgrave;
    StartInit();
    struct Fall {
        const char* name;
        const char* fen;
        int tiefe;
    };
    const Fall faelle[] = {
        {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 6},
        {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5},
    };
    PerftCache cache(0);
    for (const Fall& f : faelle) {
        Stellung_t s{};
        StellungsInfo_t info;
        StellungSetzen(f.fen, info, s);
        auto start = std::chrono::steady_clock::now();
        std::uint64_t blaetter = PerftZaehlen(cache, info, s, f.tiefe);
        double sekunden = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("perft %s depth %d: %llu leaves in %.2f s, %.0f leaves/s\n", f.name, f.tiefe,
                    (unsigned long long)blaetter, sekunden, sekunden > 0 ? blaetter / sekunden : 0.0);
    }
}

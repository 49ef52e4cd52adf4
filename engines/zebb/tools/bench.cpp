// Benchmark: perft nodes per second and the KPK build time.
#include <chrono>
#include <cstdio>

#include "hash.h"
#include "kpk.h"
#include "wbinout.h"
#include "wbthink.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Run(const char* name, const char* fen, int depth) {
    zebb::ResetKernel();
    zebb::SetBoardFromFen(fen);
    const auto start = std::chrono::steady_clock::now();
    const std::uint64_t nodes = zebb::Perft(depth);
    const double s = Seconds(start);
    std::printf("%s depth %d nodes %llu time %.3f s nps %.0f\n", name, depth, static_cast<unsigned long long>(nodes), s,
                s > 0 ? nodes / s : 0.0);
}

} // namespace

int main() {
    int size = 0;
    zebb::HashInit(size);
    Run("start", zebb::InitialFen, 5);
    Run("kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4);
    const auto start = std::chrono::steady_clock::now();
    zebb::BuildKpk();
    std::printf("kpk build time %.3f s\n", Seconds(start));
    zebb::FreeKpk();
    zebb::HashFree();
    return 0;
}

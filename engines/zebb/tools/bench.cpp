// Benchmark: perft nodes per second, the KPK build time, and the fixed-depth
// search ending with "bench nodes N".
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "game.h"
#include "platform/input.h"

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
    // The search polls its input: give it a pipe that stays silent.
    int fds[2];
    if (pipe(fds) != 0) return 1;
    platform::InputReader silent(fds[0]);
    zebb::WBinoutStart(&silent, stdout, true);
    const auto searchStart = std::chrono::steady_clock::now();
    const std::uint64_t nodes = zebb::BenchSearch(6);
    const double s = Seconds(searchStart);
    std::printf("search depth 6 time %.3f s nps %.0f\n", s, s > 0 ? nodes / s : 0.0);
    std::printf("bench nodes %llu\n", static_cast<unsigned long long>(nodes));
    zebb::HashFree();
    close(fds[1]);
    return 0;
}

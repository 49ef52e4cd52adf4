// velsun_perft <depth> [FEN words]: counts the leaves of the move tree of the
// position (the start position without FEN words).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/position.h"
#include "frontend/threads.h"
#include "moves/perft.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: velsun_perft <depth> [FEN words]\n");
        return 2;
    }
    const int depth = std::atoi(argv[1]);
    std::string fen;
    for (int i = 2; i < argc; ++i)
        fen += (i > 2 ? " " : "") + std::string(argv[i]);
    velsun::Position pos;
    if (!velsun::readFen(pos, fen))
        return 1;
    auto start = std::chrono::steady_clock::now();
    std::uint64_t nodes = velsun::perft(pos, depth);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    std::printf("perft %d nodes %llu time %lld nps %llu\n", depth, static_cast<unsigned long long>(nodes),
                static_cast<long long>(ms), static_cast<unsigned long long>(ms > 0 ? nodes * 1000 / ms : nodes * 1000));
    return 0;
}

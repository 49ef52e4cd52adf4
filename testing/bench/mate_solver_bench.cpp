// Nodes and milliseconds of the mate-proof judge's solver on the questions
// the judge asks of engines' mate claims (`make bench`). Never fails on a time.

#include "testing/chess_rules.h"

#include <chrono>
#include <cstdio>

namespace chess = enginetest::chess;

int main()
{
    const struct {
        const char* fen;
        bool mated; // the question: mated within `moves` (else: mates within)
        int moves;
    } questions[] = {
        {"8/7p/p6P/P7/4k3/1K2p3/3p4/1q6 w - - 2 55", true, 2},
        {"8/7p/p6P/P7/4k3/1K2p3/3p4/1q6 w - - 2 55", true, 3},
        {"3k4/2Rn1pr1/p2Bp2p/1p1pP3/3q4/2R3P1/r4P2/4Q1K1 b - - 3 34", true, 1},
        {"3k4/2Rn1pr1/p2Bp2p/1p1pP3/3q4/2R3P1/r4P2/4Q1K1 b - - 3 34", true, 3},
        {"3Q4/7k/8/8/P6K/5BP1/8/8 b - - 0 69", true, 2},
        {"3Q4/7k/8/8/P6K/5BP1/8/8 b - - 0 69", true, 3},
        {"5Rrk/p5pp/8/1p4r1/8/4RQ2/PP4PP/2q1B1K1 b - - 4 33", true, 2},
        {"5Rrk/p5pp/8/1p4r1/8/4RQ2/PP4PP/2q1B1K1 b - - 4 33", true, 3},
        {"k7/8/8/3K4/8/8/8/7R w - - 0 1", false, 5},
        {"7k/8/8/8/8/8/8/KQ6 w - - 0 1", false, 5},
        {"8/8/8/4k3/8/8/8/KR6 w - - 0 1", false, 5},
    };
    for (const auto& q : questions) {
        const auto position = chess::readFen(q.fen);
        chess::MateSolver solver(2'000'000);
        const auto start = std::chrono::steady_clock::now();
        const auto answer = q.mated ? solver.mated(*position, q.moves) : solver.mates(*position, q.moves);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::printf("%-62s %s %d: %-7s %9llu nodes %8.1f ms\n", q.fen, q.mated ? "mated within" : "mates within",
                    q.moves, !answer ? "unknown" : *answer ? "yes" : "no",
                    static_cast<unsigned long long>(solver.nodes()), ms);
    }
    return 0;
}

#pragma once
// Strength limitation: a node rate that grows with the Elo, and evaluation noise.

#include <cstdint>

namespace tarno {

class EloReduce {
public:
    EloReduce() { SetElo(1300); }
    virtual ~EloReduce() = default;

    void SetElo(int elo);
    int ComputeNodeRate() const;

    bool limited = false;
    int elo = 1300;
    int noiseRange = 300;
    int nodeRate = 20;
};

extern EloReduce StrengthLimit;

int StrengthCheckInterval();
// Sleeps 250 ms while the search runs at or above the node rate.
void PaceSearch(std::int64_t nodes, std::int64_t elapsed);
// The noise added to stand-pat scores while limited: -range/2 .. range/2 - 1.
int EvaluationNoise();

} // namespace tarno

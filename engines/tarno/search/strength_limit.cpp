#include "search/strength_limit.h"

#include <algorithm>
#include <cmath>

#include "search/search_settings.h"
#include "tarno_support/sync.h"

namespace tarno {

EloReduce StrengthLimit;

void EloReduce::SetElo(int e)
{
    elo = e;
    noiseRange = std::clamp(2 * ((2800 - e) / 5), 0, 300);
    nodeRate = ComputeNodeRate();
}

int EloReduce::ComputeNodeRate() const
{
    double x = (elo - 600) / 500.0;
    if (x < 1)
        x = 1;
    return static_cast<int>(std::pow(20.0, x));
}

int StrengthCheckInterval() { return StrengthLimit.nodeRate / 16; }

void PaceSearch(std::int64_t nodes, std::int64_t elapsed)
{
    if (!StrengthLimit.limited)
        return;
    std::int64_t d = elapsed == 0 ? 1 : elapsed;
    std::int64_t speed = nodes * 250 / d;
    if (speed >= StrengthLimit.nodeRate / 4)
        tarno_support::SleepMilliseconds(250);
}

int EvaluationNoise()
{
    if (!StrengthLimit.limited || StrengthLimit.noiseRange <= 0)
        return 0;
    int r = Random().next();
    return r % StrengthLimit.noiseRange - StrengthLimit.noiseRange / 2;
}

} // namespace tarno

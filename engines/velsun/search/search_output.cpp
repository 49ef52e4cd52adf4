#include "search/search_output.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "frontend/utilities.h"
#include "platform/console.h"
#include "search/iterate.h"
#include "search/search_tables.h"
#include "syzygy/registry.h"
#include "tt/transposition_table.h"

namespace velsun {

namespace {

struct Figures {
    int time;
    unsigned long long nodes, nps;
    double elapsed;
};

Figures figures()
{
    Figures f;
    f.elapsed = searchElapsed();
    f.time = static_cast<int>(1000 * f.elapsed);
    f.nodes = totalNodes();
    f.nps = static_cast<unsigned long long>(static_cast<double>(f.nodes) / f.elapsed);
    return f;
}

void emit(const std::string& line)
{
    std::fputs(line.c_str(), stdout);
    platform::flushOutput();
}

} // namespace

double searchElapsed() { return std::max(0.001, engineClock() - searchClock.startTime); }

std::string scoreText(int s, int bound, int& printed)
{
    if (tbRootScore != INT_MAX && std::abs(s) < 31800) {
        s = tbRootScore;
        bound = 0;
    }
    printed = s;
    std::string text;
    if (std::abs(s) >= 31800)
        text = "mate " + std::to_string(s > 0 ? (32000 - s) / 2 + 1 : -((31999 - std::abs(s)) / 2) - 1);
    else if (tbRootScore == INT_MAX || std::abs(s) < 31700)
        text = "cp " + std::to_string(std::clamp(s, -25000, 25000));
    else
        text = s > 0 ? "mate 1000" : "mate -1000";
    // Nothing beats a mate in 1 and nothing is worse than being mated in 1:
    // such a bound is the exact score.
    if ((s >= 31999 && bound == 1) || (s <= -31998 && bound == 2))
        bound = 0;
    if (bound == 1)
        text += " lowerbound";
    else if (bound == 2)
        text += " upperbound";
    return text;
}

std::string scoreText(int score, int bound)
{
    int printed;
    return scoreText(score, bound, printed);
}

std::string pvText(const Move* line)
{
    std::string text;
    for (int i = 0; i < 63 && line[i]; ++i)
        text += (i ? " " : "") + moveToText(line[i]);
    return text;
}

void printIterationHeader(int depth)
{
    if (depth < 1)
        return;
    const Figures f = figures();
    emit("info depth " + std::to_string(depth) + " time " + std::to_string(f.time) + " nodes " + std::to_string(f.nodes) +
         " nps " + std::to_string(f.nps) + " hashfull " + std::to_string(ttHashfull()) + "\n");
}

void printIterationLine(int depth, int score, const Move* pv, int bound)
{
    if (depth < 1)
        return;
    const Figures f = figures();
    int printed;
    const std::string score_ = scoreText(score, bound, printed);
    const std::string line = pvText(pv);
    emit("info depth " + std::to_string(depth) + " time " + std::to_string(f.time) + " nodes " + std::to_string(f.nodes) +
         " score " + score_ + " nps " + std::to_string(f.nps) + " hashfull " + std::to_string(ttHashfull()) + " tbhits " +
         std::to_string(tbHits.load()) + " pv " + line + "\n");
    if (logOpen()) {
        std::string cut = line.substr(0, 31);
        if (const std::size_t space = cut.rfind(' '); space != std::string::npos)
            cut.erase(space);
        static const char* const indicator[3] = {"--", "FH", "FL"};
        logLine("info: %3d %8.2f %8d %s  %s\n", depth, f.elapsed, printed, indicator[bound % 3], cut.c_str());
    }
}

void printMultiPvLine(int k, int depth, int score, const Move* pv)
{
    const Figures f = figures();
    emit("info multipv " + std::to_string(k) + " depth " + std::to_string(depth) + " time " + std::to_string(f.time) +
         " nodes " + std::to_string(f.nodes) + " score " + scoreText(score, 0) + " nps " + std::to_string(f.nps) +
         " tbhits " + std::to_string(tbHits.load()) + " pv " + pvText(pv) + "\n");
}

void printFinalInfo(int depth)
{
    if (depth < 1)
        return;
    const Figures f = figures();
    emit("info time " + std::to_string(f.time) + " nodes " + std::to_string(f.nodes) + " nps " + std::to_string(f.nps) +
         " hashfull " + std::to_string(ttHashfull()) + "\n");
}

} // namespace velsun

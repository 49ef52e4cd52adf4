#include "frontend/go_limits.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace velsun {

std::uint64_t readCount(const std::string& word)
{
    std::size_t i = word.size() > 0 && word[0] == '+' ? 1 : 0;
    std::uint64_t value = 0;
    for (; i < word.size() && std::isdigit(static_cast<unsigned char>(word[i])); ++i) {
        std::uint64_t digit = static_cast<std::uint64_t>(word[i] - '0');
        if (value > (~std::uint64_t{0} - digit) / 10)
            return ~std::uint64_t{0};
        value = value * 10 + digit;
    }
    return value;
}

GoCommand parseGo(const std::vector<std::string>& words)
{
    GoCommand go;
    bool inSearchMoves = false;
    auto next = [&](std::size_t& i) -> std::uint64_t { return i + 1 < words.size() ? readCount(words[++i]) : 0; };
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& w = words[i];
        bool keyword = true;
        if (w == "infinite") {
            go.infinite = true;
        } else if (w == "ponder") {
            go.ponder = true;
        } else if (w == "wtime") {
            go.time[0] = static_cast<double>(next(i)) / 1000;
        } else if (w == "btime") {
            go.time[1] = static_cast<double>(next(i)) / 1000;
        } else if (w == "winc") {
            go.increment[0] = static_cast<double>(next(i)) / 1000;
        } else if (w == "binc") {
            go.increment[1] = static_cast<double>(next(i)) / 1000;
        } else if (w == "movestogo") {
            go.movesToGo = static_cast<std::int64_t>(std::min<std::uint64_t>(next(i), 1u << 30));
        } else if (w == "movetime") {
            go.moveTimeSeconds = static_cast<double>(next(i)) / 1000;
        } else if (w == "depth") {
            go.depth = static_cast<int>(std::min<std::uint64_t>(next(i), 150));
        } else if (w == "nodes") {
            go.nodeLimit = next(i);
        } else if (w == "searchmoves") {
            inSearchMoves = true;
            continue;
        } else {
            keyword = false;
        }
        if (keyword) {
            inSearchMoves = false;
            continue;
        }
        if (!inSearchMoves)
            break;
        go.searchMoves += w + ' ';
    }
    return go;
}

SearchRequest computeSearchRequest(const GoCommand& go, int gamePly, int overheadMs, int timeUsage,
                                   int ponderBoost, bool whiteContempt)
{
    SearchRequest request;
    if (go.infinite || go.depth > 0) {
        request.maxDepth = go.infinite ? 99 : go.depth;
        request.targetSeconds = NoTimeLimit;
        request.maxSeconds = NoTimeLimit;
        request.zeroContempt = go.infinite && !whiteContempt;
        return request;
    }
    if (go.moveTimeSeconds != 0) {
        request.targetSeconds = go.moveTimeSeconds;
        return request;
    }
    if (go.nodeLimit != NoNodeLimit) {
        request.targetSeconds = NoTimeLimit;
        return request;
    }
    const int side = gamePly & 1;
    const double t = go.time[side];
    const double inc = go.increment[side];
    if (go.movesToGo == 0) {
        const int a = inc > 0 ? 24 : 28;
        const int n = gamePly / 2 + 1;
        double d = a - timeUsage;
        if (n < 36)
            d = 48 - static_cast<double>((48 - a) * n) / 36 - timeUsage;
        const double base = (t - inc) / d;
        const double x = 40 * inc;
        double target = t - inc + x == 0 ? 0 : (x / (t - inc + x) + 1) * base + inc;
        if (ponderBoost > 0)
            target *= 1.3;
        request.maxTimePercent = 600;
        target = std::floor(std::min(t / 3.3, target) * 1000) / 1000 - (overheadMs + 5) / 1000.0;
        request.targetSeconds = std::max(target, 0.004);
        request.maxSeconds = 0.9 * t;
    } else {
        const double movesToGo = static_cast<double>(go.movesToGo);
        const double perMove = t / (movesToGo + 2);
        double target = go.movesToGo <= 40 ? std::pow(2.0, std::pow(movesToGo / 40, 3.75)) * perMove : 2 * perMove;
        if (ponderBoost > 0)
            target *= 1.33;
        double cap = std::min(5 * target, 0.5 * t);
        if (go.movesToGo == 1)
            cap = 0.9 * t;
        request.maxTimePercent = target > 0 ? static_cast<int>(cap / target * 100) : 0;
        request.targetSeconds = std::max(target - (overheadMs + 3) / 1000.0, 0.005);
    }
    return request;
}

} // namespace velsun

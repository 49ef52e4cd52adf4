#include "search/limits.h"

#include <cctype>
#include <cstdint>
#include <cstring>

namespace dvin {

int searchMode = MODE_CLOCK, pondering = 0;
int wtime = 1000, btime = 1000, winc = 1000, binc = 1000, movestogo = 0;
int depthLimit = 0, nodeLimit = 0, mateLimit = 0, movetimeLimit = 1000;
int stopSearch = 0, pollCounter = 0, maxSearchPly = 6;

namespace {

int clamp32(std::int64_t v)
{
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return int(v);
}

} // namespace

std::int64_t read_decimal(const char* text)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    bool negative = false;
    if (*text == '-' || *text == '+')
        negative = *text++ == '-';
    std::int64_t v = 0;
    while (std::isdigit(static_cast<unsigned char>(*text))) {
        if (v < INT64_MAX / 10 - 10)
            v = v * 10 + (*text - '0');
        ++text;
    }
    return negative ? -v : v;
}

namespace {

// Finds `keyword` in args; stores the number after it and its blank.
bool keyword_value(const char* args, const char* keyword, int& value)
{
    const char* at = std::strstr(args, keyword);
    if (!at)
        return false;
    const char* number = at + std::strlen(keyword);
    value = *number ? clamp32(read_decimal(number + 1)) : 0;
    return true;
}

} // namespace

void go_parseLimits(const char* args, int whiteToMove)
{
    pondering = 0;
    winc = 0;
    binc = 0;
    movestogo = 0;
    if (std::strstr(args, "infinite"))
        searchMode = MODE_INFINITE;
    if (std::strstr(args, "ponder"))
        pondering = 1;
    if (keyword_value(args, "wtime", wtime)) searchMode = MODE_CLOCK;
    if (keyword_value(args, "btime", btime)) searchMode = MODE_CLOCK;
    if (keyword_value(args, "winc", winc)) searchMode = MODE_CLOCK;
    if (keyword_value(args, "binc", binc)) searchMode = MODE_CLOCK;
    if (keyword_value(args, "movestogo", movestogo)) searchMode = MODE_CLOCK;
    if (keyword_value(args, "depth", depthLimit)) searchMode = MODE_DEPTH;
    if (keyword_value(args, "nodes", nodeLimit)) searchMode = MODE_NODES;
    if (keyword_value(args, "mate", mateLimit)) searchMode = MODE_MATE;
    if (keyword_value(args, "movetime", movetimeLimit)) searchMode = MODE_MOVETIME;
    if (searchMode == MODE_CLOCK) {
        std::int64_t own = whiteToMove ? std::int64_t(wtime) + winc : std::int64_t(btime) + binc;
        if (own < 2000) {
            depthLimit = 4;
            searchMode = MODE_DEPTH;
        }
    }
}

int clock_budgetMs(int whiteToMove)
{
    std::int64_t time = whiteToMove ? wtime : btime;
    std::int64_t inc = whiteToMove ? winc : binc;
    std::int64_t moves = movestogo ? movestogo : 20;
    std::int64_t budget = (time / moves + inc) * 90 / 100;
    // Never plan more than 90 % of the clock: the increment alone may exceed it.
    std::int64_t cap = time * 90 / 100;
    if (budget > cap)
        budget = cap;
    return clamp32(budget);
}

void search_stop()
{
    pondering = 0;
    stopSearch = 1;
}

} // namespace dvin

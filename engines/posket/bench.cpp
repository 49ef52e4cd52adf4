#include "bench.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board.h"
#include "eval.h"
#include "fen.h"
#include "platform/clock.h"
#include "protocol.h"
#include "search.h"

namespace posket {

int bench_depth_limit = 0;

namespace {

std::string format(const char* f, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* f, ...)
{
    char buf[512];
    va_list args;
    va_start(args, f);
    std::vsnprintf(buf, sizeof buf, f, args);
    va_end(args);
    return buf;
}

int limited(int depth) { return bench_depth_limit > 0 && bench_depth_limit < depth ? bench_depth_limit : depth; }

// The search of one test position under the limits the caller set.
struct searched_t {
    std::int64_t ms;
    double nodes;
    int depth;
    std::string best;
};

searched_t timed_think(int print)
{
    think(print);
    searched_t r;
    r.ms = get_ms() - start_time;
    r.nodes = static_cast<double>(nodes);
    r.depth = idepth;
    r.best = pv[0][0].u ? move_str(pv[0][0]) : "0000";
    return r;
}

} // namespace

std::string bench_row(int number, int depth, double nodes_, std::int64_t ms)
{
    return format("# %2d   %2d %12.0f   %8.3f\n", number, depth, nodes_, static_cast<double>(ms) / 1000.0);
}

std::string bench_totals(double ms, double nodes_, int score)
{
    return format("# t_time=%0.0f msec, t_nodes=%0.0f, ave_nps=%0.0fK, t_score=%d.\n\n", ms, nodes_,
                  ms > 0 ? nodes_ / ms : 0.0, score);
}

std::string profile_row(int number, int depth, double nodes_, std::int64_t ms, const char* move_text)
{
    return format("# %2d   %2d %12.0f     %8d     %6s\n", number, depth, nodes_, static_cast<int>(ms / 1000), move_text);
}

std::string profile_totals(std::int64_t ms, double nodes_)
{
    return format("# total_time=%d sec, total_nodes=%0.0fM, average nps=%0.0fK.\n", static_cast<int>(ms / 1000),
                  nodes_ / 1000000.0, ms > 0 ? nodes_ / static_cast<double>(ms) : 0.0);
}

void think_to_depth(int depth)
{
    ply = 0;
    gen();
    si.fixed_time = true;
    max_time = si.time_left = 300000;
    si.bench_mode = true;
    si.check_input = false;
    max_depth = depth;
    think(0);
}

void bench()
{
    constexpr int N = 10;
    searched_t result[N];
    int depth[N];
    Print(format("\n# Benchmark on %d positions:\n\n", N));
    for (int i = 0; i < N; ++i) {
        init_board(BTestPosition[i]);
        si.fixed_time = true;
        Print(format("# Position no. %d/%d\n", i + 1, N));
        Print(format("# %s\n\n", BTestPosition[i]));
        max_time = 300000;
        si.time_left = 300000;
        si.bench_mode = true;
        si.check_input = false;
        max_depth = depth[i] = limited(BTestPositionDepth[i]);
        result[i] = timed_think(0);
    }
    Print("\n");
    Print(format("# %s fixed depth Bench Results\n", "Posket 1800"));
    Print("# Pos Depth      Nodes    Time(sec)\n");
    Print("# ----------------------------------\n");
    double total_ms = 0, total_nodes = 0;
    int score = 0;
    for (int i = 0; i < N; ++i) {
        if (result[i].best == BTestPosition_Sol[i]) score += 10;
        Print(bench_row(i + 1, depth[i], result[i].nodes, result[i].ms));
        total_ms += static_cast<double>(result[i].ms);
        total_nodes += result[i].nodes;
    }
    Print("\n");
    Print(bench_totals(total_ms, total_nodes, score));
    init_board(START_FEN);
    ply = 0;
    gen();
    si.bench_mode = false;
    si.check_input = true;
}

void profile()
{
    constexpr int N = 20;
    searched_t result[N];
    Print(format("# Running %d profile positions\n", N));
    for (int i = 0; i < N; ++i) {
        init_board(PTestPosition[i]);
        print_board();
        Print(format("# Profile position no. %d/%d\n", i + 1, N));
        Print(format("# Title: %s\n", PTitle[i]));
        si.time_left = 5000;
        max_time = 5000;
        max_depth = limited(128);
        si.bench_mode = true;
        si.check_input = false;
        result[i] = timed_think(0);
        Print(format("# Pos %d, best move %s\n", i + 1, result[i].best.c_str()));
    }
    Print("\n");
    Print(format("# %s Profile Results:\n", ENG_NAME_VER.c_str()));
    Print("# Pos Depth      Nodes    Time(sec) SearchedMove\n");
    Print("# -----------------------------------------------\n");
    std::int64_t total_ms = 0;
    double total_nodes = 0;
    for (int i = 0; i < N; ++i) {
        Print(profile_row(i + 1, result[i].depth - 1, result[i].nodes, result[i].ms, result[i].best.c_str()));
        total_ms += result[i].ms;
        total_nodes += result[i].nodes;
    }
    Print("\n");
    Print(profile_totals(total_ms, total_nodes));
    si.bench_mode = false;
    si.check_input = true;
}

void symtestpos(const char* const* positions, int count)
{
    const int pairs = count / 2;
    int value[304];
    for (int i = 0; i < count && i < 304; ++i) {
        init_board(positions[i]);
        value[i] = eval();
    }
    int correct = 0;
    for (int k = 0; k < pairs; ++k) {
        if (value[2 * k] != value[2 * k + 1])
            Print(format("# Pos %d & %d is Not OK ??\n", 2 * k, 2 * k + 1));
        else
            ++correct;
    }
    Print(format("# Total=%d, Correct=%d, Mistake=%d, Correct=%d%%\n", pairs, correct, pairs - correct,
                 pairs ? correct * 100 / pairs : 0));
}

void symtestpos() { symtestpos(SymTestPosition, 304); }

void print_board()
{
    Print("\n8 ");
    for (int s = 0; s < 64; ++s) {
        if (piece[s] == EMPTY)
            Print(" .");
        else if (color[s] == WHITE)
            Print(std::string(" ") + piece_char[piece[s]]);
        else if (piece[s] == PAWN)
            Print(" o");
        else
            Print(std::string(" ") + static_cast<char>(piece_char[piece[s]] + ('a' - 'A')));
        if (s % 8 == 7 && s != 63) Print(format("\n%d ", 7 - s / 8));
    }
    Print("\n\n   a b c d e f g h\n\n");
}

void testpos()
{
    constexpr int N = 6;
    searched_t result[N];
    ext_time_control_type = 3;
    for (int i = 0; i < N; ++i) {
        init_board(TestPosition[i]);
        print_board();
        print_my_fen();
        Print(format("# Calculating Position no. %d\n", i + 1));
        max_time = 10000;
        max_depth = limited(128);
        result[i] = timed_think(1);
    }
    Print("# Pos Depth     Nodes    Time(sec) SearchedMove SolutionMove  Saving(time)\n");
    Print("# --------------------------------------------------------------------------\n");
    double saving_sum = 0;
    for (int i = 0; i < N; ++i) {
        const std::int64_t saving = (StdTime[i] - result[i].ms) * 100 / StdTime[i];
        saving_sum += static_cast<double>(saving);
        Print(format("# %2d %2d %12.0f     %8d     %6s   %12s,   %6.1f%%\n", i + 1, result[i].depth - 1, result[i].nodes,
                     static_cast<int>(result[i].ms / 1000), result[i].best.c_str(), Solution[i],
                     static_cast<double>(saving)));
    }
    Print(format("# Average savings = %4.1f%%.\n", saving_sum / N));
}

double perft(int depth)
{
    if (depth <= 0) return 1;
    gen();
    double n = 0;
    for (int i = first_move[ply]; i < first_move[ply + 1]; ++i) {
        if (!makemove(gen_dat[i].m.b)) continue;
        n += depth == 1 ? 1 : perft(depth - 1);
        takeback();
    }
    return n;
}

void start_perft(int depth)
{
    const std::int64_t t0 = get_ms();
    double total = 0;
    gen();
    Print("\n");
    for (int i = first_move[ply]; i < first_move[ply + 1]; ++i) {
        const move m = gen_dat[i].m;
        if (!makemove(m.b)) continue;
        const double n = perft(depth - 1);
        takeback();
        total += n;
        Print(format(" %s - ", move_str(m)));
        Print(format("%0.0f\n", n));
    }
    const std::int64_t ms = get_ms() - t0;
    Print(format("\n Perft %d Summary\n", depth));
    Print(format(" Nodes: %0.0f\n", total));
    Print(format(" Time: %0.2f sec\n", static_cast<double>(ms) / 1000.0));
    Print(format(" Nodes/sec: %0.0f\n\n", ms > 0 ? 1000.0 * total / static_cast<double>(ms) : 0.0));
}

int get_mps(const char* text)
{
    const char* colon = std::strchr(text, ':');
    std::string minutes = colon ? std::string(text, colon) : std::string(text);
    std::string seconds;
    if (colon)
        for (const char* c = colon + 1; *c; ++c)
            if (*c != ':') seconds += *c;
    const int total = std::atoi(minutes.c_str()) * 60 + std::atoi(seconds.c_str());
    Print(format("# Total Initial Time = %d sec.\n", total));
    return total;
}

} // namespace posket

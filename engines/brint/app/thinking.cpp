#include "app/thinking.h"

#include <cstdio>

#include "app/engine_state.h"
#include "app/log.h"
#include "board/text.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "search/search_state.h"

namespace brint {

namespace {

Move pv_move(const IterationRecord& r, int i) { return r.pv[i] & 0x3FFFFFFFu; }

std::string pv_text(const IterationRecord& r, int type, bool numbering)
{
    Move moves[kMaxPv];
    for (int i = 0; i < r.pv_length; ++i)
        moves[i] = pv_move(r, i);
    return pv_sprint(moves, r.pv_length, type, numbering);
}

std::string format(const char* fmt, auto... values)
{
    char text[1024];
    std::snprintf(text, sizeof text, fmt, values...);
    return text;
}

} // namespace

std::int32_t score_view(std::int32_t score)
{
    return !g_state.options.scorepov && g_state.board.turn == BLACK ? -score : score;
}

std::string score_text(std::int32_t score)
{
    if (score > 9500)
        return format("MAT%d", (10001 - score) / 2);
    if (score < -9500)
        return format("-MAT%d", (score + 10000) / 2);
    return format("%.2f", score / 100.0);
}

std::string uci_info_line(const IterationRecord& r)
{
    std::string score;
    if (r.score >= 9500)
        score = format("mate %d", (10001 - r.score) / 2);
    else if (r.score <= -9500)
        score = format("mate -%d", (r.score + 10000) / 2);
    else
        score = format("cp %d", r.score);
    const std::uint64_t nps =
        r.time_ms > 0 ? static_cast<std::uint64_t>(static_cast<double>(r.nodes) * 1000.0 / static_cast<double>(r.time_ms)) : 0;
    // Single blanks and none at the end: the PV text ends each move with one.
    std::string pv = pv_text(r, MTT_COORDINATE, false);
    while (!pv.empty() && pv.back() == ' ')
        pv.pop_back();
    if (!pv.empty())
        pv.insert(0, " pv ");
    return format("info depth %d score %s time %lld nodes %llu nps %llu%s\n", r.depth, score.c_str(),
                  static_cast<long long>(r.time_ms), static_cast<unsigned long long>(r.nodes),
                  static_cast<unsigned long long>(nps), pv.c_str());
}

void print_uci_info(const IterationRecord& r)
{
    std::fputs(uci_info_line(r).c_str(), stdout);
    platform::flushOutput();
}

std::string xboard_thinking_line(const IterationRecord& r)
{
    std::string pv = pv_text(r, MTT_LONG, true);
    // At most 400 characters, ending after a whole move (not a move number).
    if (pv.size() > 400) {
        pv.resize(pv.rfind(' ', 399) + 1);
        const std::size_t last = pv.rfind(' ', pv.size() - 2) + 1;
        if (pv[pv.size() - 2] == '.')
            pv.resize(last);
    }
    return format("%d %d %lld %llu %s\n\n", r.depth, score_view(r.score), static_cast<long long>(r.time_ms / 10),
                  static_cast<unsigned long long>(r.nodes), pv.c_str());
}

std::string think_sprint(const IterationRecord& r)
{
    const std::int32_t score = score_view(r.score);
    std::string first;
    if (r.pv_length > 0) {
        const bool white = piece_colour(move_piece(pv_move(r, 0))) == WHITE;
        const std::string move = move_text(pv_move(r, 0));
        if (r.score <= r.alpha)
            first = std::string("1") + (white ? ". " : " ...") + move + "?";
        else if (r.score >= r.beta)
            first = std::string("1") + (white ? ". " : " ...") + move + "!";
        else
            first = pv_text(r, MTT_LONG, true);
    } else if (r.score <= r.alpha || r.score >= r.beta) {
        first = r.score <= r.alpha ? "1. ?" : "1. !";
    }
    const char sign = r.score <= r.alpha && r.score > -9500 ? '-' : (r.score >= r.beta && r.score < 9500 ? '+' : '=');
    const std::int64_t t = r.time_ms;
    const double knps = t > 0 ? static_cast<double>(r.nodes) / static_cast<double>(t) : 0.0;
    return first + format("\n %c (%s)\tDepth: %d/%d\t%02lld:%02lld:%02lld.%02lld\t%llukN (%.0f KN/s, %llu splits, %llu aborts)\n",
                          sign, score_text(score).c_str(), r.depth, r.selective_depth,
                          static_cast<long long>(t / 3600000), static_cast<long long>(t / 60000 % 60),
                          static_cast<long long>(t % 60000 / 1000), static_cast<long long>(t % 1000 / 10),
                          static_cast<unsigned long long>(r.nodes / 1000), knps,
                          static_cast<unsigned long long>(r.splits), static_cast<unsigned long long>(r.aborts));
}

std::string kibitz_line(const IterationRecord& r, std::uint64_t elapsed_ms)
{
    const double knps = elapsed_ms > 0 ? static_cast<double>(g_totals.nodes / 1000) * 1000.0 / static_cast<double>(elapsed_ms) : 0.0;
    return format("tellicsnoalias %s Score: %s Depth: %d (%.0f knps) %s\n", g_state.options.kibitz_word,
                  score_text(score_view(r.score)).c_str(), r.depth, knps, pv_text(r, MTT_LONG, true).c_str());
}

std::string percent_sprint(std::uint64_t n, std::uint64_t d)
{
    if (d == 0)
        return "[0.0%]";
    return format("[%2.1f%%]", static_cast<double>(static_cast<float>(n) / static_cast<float>(d) * 100.0f));
}

std::string search_statistics_text(std::uint64_t elapsed_ms)
{
    const SearchTotals& t = g_totals;
    auto u = [](std::uint64_t v) { return static_cast<unsigned long long>(v); };
    std::string text = format("\nCount: Time: %llums, Nodes: %llu", u(elapsed_ms), u(t.nodes));
    text += format(" Qnodes: %llu", u(t.qnodes)) + percent_sprint(t.qnodes, t.nodes) +
            percent_sprint(t.deep_qnodes, t.qnodes);
    text += format(", NPS: %.0fK", elapsed_ms > 0 ? static_cast<double>(t.nodes / 1000) * 1000.0 / static_cast<double>(elapsed_ms) : 0.0);
    text += format("\nHash:  TProbes: %llu", u(t.tt_probes)) + percent_sprint(t.tt_probes, t.nodes);
    text += format(" TPings: %llu", u(t.tt_hits)) + percent_sprint(t.tt_hits, t.tt_probes);
    text += format(" THits: %llu", u(t.tt_cutoffs)) + percent_sprint(t.tt_cutoffs, t.tt_probes);
    text += format("\nEHash: KHits %llu", u(t.king_hits)) + percent_sprint(t.king_hits, t.king_probes);
    text += format(" PHits %llu", u(t.pawn_hits)) + percent_sprint(t.pawn_hits, t.pawn_probes);
    text += format(" POverall: %llu", u(t.pawn_hits + t.king_hits)) + percent_sprint(t.pawn_hits + t.king_hits, t.king_probes);
    text += format("\nExts:  Check: %llu Singular: %llu Mate: %llu One-rep: %llu", u(t.check_extensions),
                   u(t.singular_extensions), u(t.mate_extensions), u(t.one_reply_extensions));
    text += format("\nTB:    Probes:%llu Hits: %llu", u(t.tb_probes), u(t.tb_hits)) + percent_sprint(t.tb_hits, t.tb_probes) + "\n";
    text += "Idle: ";
    for (int i = 0; i < kMaxCpus; ++i)
        if (const CpuContext* cpu = cpu_table[i])
            text += format(" CPU%d: %llu", i, u(cpu->stats.idle_spins));
    text += "\n\n";
    return text;
}

void log_search_statistics()
{
    const std::uint64_t now = platform::monotonicMs();
    log_printf("%s", search_statistics_text(now >= g_search.start_time ? now - g_search.start_time : 0).c_str());
}

void print_record(const IterationRecord& r)
{
    switch (g_state.mode) {
    case NORMAL:
        std::fputs(think_sprint(r).c_str(), stdout);
        break;
    case XBOARD:
    case XBOARD_ANALYSIS:
        if (g_state.post)
            std::fputs(xboard_thinking_line(r).c_str(), stdout);
        break;
    case UCI:
        std::fputs(uci_info_line(r).c_str(), stdout);
        break;
    }
}

} // namespace brint

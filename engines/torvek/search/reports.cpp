#include "search/reports.h"

#include <cstdlib>
#include <string>

#include "app/console_io.h"
#include "app/settings.h"
#include "search/search_state.h"
#include "search/tablebase_access.h"
#include "search/transposition.h"

namespace torvek {

namespace {

unsigned UciSpeed(std::uint64_t nodes, std::uint32_t milliseconds)
{
    if (nodes == 0 || milliseconds == 0) return 1;
    return static_cast<unsigned>(nodes / ((milliseconds + 1) * 0.001));
}

unsigned XBoardSpeed(std::uint64_t nodes, std::uint32_t centiseconds)
{
    if (nodes == 0) return 1;
    return static_cast<unsigned>(nodes / ((centiseconds + 1) * 0.01));
}

double Percent(double count, double base) { return count * 100.0 / (base + 1); }

} // namespace

const char* MoodText(int score)
{
    if (score <= -500) return " X-(";
    if (score <= -250) return ":'-(";
    if (score <= -50) return " :-(";
    if (score <= 50) return " :-|";
    if (score <= 250) return " :-)";
    if (score <= 500) return ":-))";
    return " :-D";
}

void PrintUciInfo(SearchState& search, int score, int kind, int bound)
{
    const std::uint64_t nodes = Stats.nodes;
    const std::uint32_t ms = search.stopwatch.Elapsed() * 10;
    const unsigned hashfull = HashTable.FillPermille();
    const unsigned long long shownNodes = nodes;
    const unsigned long tbhits = Tablebases.hits;
    const int moveNumber = search.rootMovesTotal - search.rootMovesLeft;
    switch (kind) {
    case 2:
        Print("info nodes %llu nps %u hashfull %u ", shownNodes, UciSpeed(nodes, ms), hashfull);
        if (tbhits) Print(" tbhits %lu", tbhits);
        Print("\n");
        return;
    case 1:
        Print("info currmove %s currmovenumber %d nodes %llu hashfull %u ", search.currentMoveText.c_str(), moveNumber,
              shownNodes, hashfull);
        if (tbhits) Print(" tbhits %lu", tbhits);
        Print("\n");
        return;
    case 3:
        Print("info currmovenumber %d currmove %s depth %d seldepth %d time %u nodes %llu nps %u hashfull %u ",
              moveNumber, search.currentMoveText.c_str(), search.iteration, search.selectiveDepth, ms, shownNodes,
              UciSpeed(nodes, ms), hashfull);
        if (tbhits) Print("tbhits %lu", tbhits);
        Print("\n");
        return;
    default:
        break;
    }
    Position& p = *search.position;
    std::string pv = p.FormatPv(1);
    Print("info depth %d seldepth %d time %u score ", search.iteration, search.selectiveDepth, ms);
    if (score > MateBound) Print("mate %d ", (32768 - std::abs(score)) / 2);
    else if (score < -MateBound) Print("mate %d ", -((32767 - std::abs(score)) / 2));
    else Print("cp %d ", score);
    if (bound == 1 || bound == 2) {
        pv = p.pv[1][1] != 0 ? p.MoveToText(p.pv[1][1]) : std::string();
        Print(bound == 1 ? "lowerbound " : "upperbound ");
    }
    Print("nodes %llu nps %u hashfull %u ", shownNodes, UciSpeed(nodes, ms), hashfull);
    if (tbhits) Print("tbhits %lu ", tbhits);
    // A line without a move (a search stopped before its first) has no "pv" field.
    if (!pv.empty()) Print("pv %s", pv.c_str());
    Print("\n");
}

void PrintThinking(SearchState& search, int score, int final, int bound, bool suppressLine, bool stat01,
                   float branchingFactor)
{
    const std::uint32_t cs = search.stopwatch.Elapsed();
    const std::uint64_t nodes = Stats.nodes;
    Position& p = *search.position;
    if (!suppressLine) {
        Print("%2d%s %5d %7u %10llu ", search.iteration, final ? "." : " ", score, cs,
              static_cast<unsigned long long>(nodes));
        if (Settings.ExtraInfo) Print("%5s ", MoodText(score));
        if (bound == 0) {
            Print("%s", p.FormatPv(0).c_str());
            if (Settings.ExtraInfo) {
                Print("[nps:%d|depth:%d/%d", static_cast<int>(XBoardSpeed(nodes, cs)), search.iteration,
                      search.selectiveDepth);
                if (final == 1 && branchingFactor != 0) Print("|BF:%.2f", branchingFactor);
                if (Tablebases.hits) Print("|tbhits:%d", static_cast<int>(Tablebases.hits));
                Print("]");
            }
        } else {
            const int number = p.gamePly / 2 + 1;
            if (p.side == WhiteSide) Print("%d. ", number);
            else Print("%d. ... ", number);
            Print("%s ", p.MoveToSan(p.pv[1][1]).c_str());
            Print(bound == 1 ? "++" : "--");
        }
        Print("\n");
    }
    if (stat01)
        Print("stat01: %u %llu %d %d %d %s\n", cs, static_cast<unsigned long long>(nodes), search.iteration,
              search.rootMovesLeft, search.rootMovesTotal, search.currentMoveText.c_str());
}

void PrintAnalysisStatus(SearchState& search) { PrintThinking(search, search.lastScore, 0, 0, true, true, 0); }

void LogSearchStatistics(const SearchStatistics& s)
{
    LogOnly("Nodes: %llu Qnodes: %u (%3.3f%%) Ordering efficiency: %3.3f%%\n", static_cast<unsigned long long>(s.nodes),
            s.quiescenceNodes, Percent(s.quiescenceNodes, static_cast<double>(s.nodes)),
            Percent(s.firstMoveCutoffs, s.cutoffs));
    LogOnly("Transposition Hash: (S/P/H): %u/%u/%u (%3.3f%%)\n", s.hashStores, s.hashProbes, s.hashHits,
            Percent(s.hashHits, s.hashProbes));
    LogOnly("Pawn Hash: (S/P/H): %u/%u/%u (%3.3f%%)\n", s.pawnStores, s.pawnProbes, s.pawnHits,
            Percent(s.pawnHits, s.pawnProbes));
    LogOnly("Evaluation Hash: (S/P/H): %u/%u/%u (%3.3f%%)\n", s.evalStores, s.evalProbes, s.evalHits,
            Percent(s.evalHits, s.evalProbes));
    LogOnly("EGTB: (P/H): %u/%u (%3.3f%%)\n", Tablebases.probes, Tablebases.hits,
            Percent(Tablebases.hits, Tablebases.probes));
    LogOnly("Null-Move: (TMin/TMax/CMin/CMax): %u/%u/%u/%u\n", s.nullTriesSmall, s.nullTriesLarge, s.nullCutsSmall,
            s.nullCutsLarge);
    LogOnly("Extensions: (C/OR/RC/T/PP/EC): %u/%u/%u/%u/%u/%u\n", s.checkExtensions, s.singleReplyExtensions,
            s.recaptureExtensions, s.mateThreatExtensions, s.pawnPushExtensions, s.pawnEndingExtensions);
    LogOnly("Evaluations: (F/L): %u/%u\n", s.fullEvaluations, s.lazyEvaluations);
    const struct {
        const char* format;
        std::uint32_t value;
    } optional[] = {
        {"Re-searchs: %u\n", s.aspirationResearches}, {"IID: %u\n", s.iidSearches},
        {"SEE cuts: %u\n", s.seeCuts},                {"Fut.Cuts: %u\n", s.futilityCuts},
        {"Raz.Reduc: %u\n", s.razorReductions},       {"Delta Cuts: %u\n", s.deltaCuts},
        {"QSearch checks: %u\n", s.quiescenceChecks}, {"QSearch evasions: %u\n", s.quiescenceEvasions},
    };
    for (const auto& o : optional)
        if (o.value) LogOnly(o.format, o.value);
}

} // namespace torvek

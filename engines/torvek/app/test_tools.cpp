#include "app/test_tools.h"

#include <cstdio>
#include <fstream>

#include "app/console_io.h"
#include "app/controller.h"
#include "app/log_file.h"
#include "app/settings.h"
#include "eval/evaluate.h"
#include "search/reports.h"
#include "search/search_state.h"
#include "search/tablebase_access.h"
#include "search/transposition.h"

namespace torvek {

namespace {

// One answer line of the person at the keyboard, copied to the log.
std::string ReadAnswer()
{
    std::optional<std::string> line = ReadInputLine();
    if (!line) return {};
    EchoToLog(*line);
    std::string text = *line;
    if (const auto end = text.find('\n'); end != std::string::npos) text.erase(end);
    return text;
}

// A line of a file without its line end (CR LF too); false at the end or
// at a line longer than 4096 characters.
bool ReadFileLine(std::ifstream& in, std::string& line)
{
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line.size() <= 4096;
}

void CountPerft(SearchState& search, Position& p, int ply, int limit)
{
    Move list[MoveListSize];
    const bool inCheck = p.InCheck();
    if (inCheck) p.GenerateEvasions(list);
    else p.GenerateAllMoves(list);
    const int count = p.moveCount;
    for (int i = 0; i < count; ++i) {
        p.MakeMove(list, i);
        if (inCheck || !p.OpponentInCheck()) {
            ++search.perftCounters[ply];
            if (ply + 1 < limit) CountPerft(search, p, ply + 1, limit);
        }
        p.UnmakeMove();
    }
}

} // namespace

void Perft(SearchState& search, Position& p, int depth)
{
    if (depth < 1 || depth > 15) return;
    for (std::uint64_t& c : search.perftCounters) c = 0;
    search.perftDepth = depth + 1;
    Stopwatch clock;
    clock.Restart();
    CountPerft(search, p, 1, depth + 1);
    Print("\n");
    Print("Results for perft %d\n", depth);
    Print("Depth Nodes          Total nodes\n");
    std::uint64_t total = 0;
    for (int d = 1; d <= depth && search.perftCounters[d] != 0; ++d) {
        total += search.perftCounters[d];
        Print(" %3d  %-13llu  %lld\n", d, static_cast<unsigned long long>(search.perftCounters[d]),
              static_cast<long long>(total));
    }
    Print("telluser Nodes: %llu - Time: %f\n", static_cast<unsigned long long>(search.perftCounters[depth]),
          clock.Elapsed() * 0.01);
}

void ReportTablebaseScores(Position& p)
{
    Move list[MoveListSize];
    p.GenerateMovesForPosition(list);
    const int count = p.moveCount;
    for (int i = 0; i < count; ++i) {
        p.MakeMove(list, i);
        if (!p.OpponentInCheck()) {
            int score = 0;
            if (ProbeTablebaseFromBoard(p, 1, score)) Print("%s -> %d\n", p.MoveToText(list[i]).c_str(), score);
            else Print("%s -> none\n", p.MoveToText(list[i]).c_str());
        }
        p.UnmakeMove();
    }
}

void RunEvalSymmetryTest()
{
    Print("EPD Filename: ");
    const std::string name = ReadAnswer();
    std::ifstream in(name);
    if (!in) {
        Print("I couldn't open the file %s!\n", name.c_str());
        return;
    }
    Position& p = GamePosition();
    std::string first, second;
    while (ReadFileLine(in, first) && ReadFileLine(in, second)) {
        p.SetFen(first);
        Print("%s\n", first.c_str());
        const long a = Evaluate(p, -32767, 32767);
        p.SetFen(second);
        Print("%s\n", second.c_str());
        const long b = Evaluate(p, -32767, 32767);
        Print("Eval1: %ld - Eval2: %ld - %s\n", a, b, a == b ? "GOOD" : "WRONG");
    }
    Print("\n");
}

bool EpdMoveSolves(Position& p, const std::string& line, Move move)
{
    const std::string san = p.MoveToSan(move);
    if (line.find("bm") != std::string::npos) return line.find(san) != std::string::npos;
    if (line.find("am") != std::string::npos) return line.find(san) == std::string::npos;
    return false;
}

void AddStatistics(SearchStatistics& totals, const SearchStatistics& s)
{
    using S = SearchStatistics;
    static constexpr std::uint32_t S::*counters[] = {
        &S::hashStores, &S::hashProbes, &S::hashHits, &S::evalStores, &S::evalProbes, &S::evalHits,
        &S::pawnStores, &S::pawnProbes, &S::pawnHits, &S::nullTriesSmall, &S::nullTriesLarge,
        &S::nullCutsSmall, &S::nullCutsLarge, &S::seeCuts, &S::aspirationResearches, &S::iidSearches,
        &S::futilityCuts, &S::razorReductions, &S::deltaCuts, &S::quiescenceChecks, &S::quiescenceEvasions,
        &S::checkExtensions, &S::singleReplyExtensions, &S::mateThreatExtensions, &S::recaptureExtensions,
        &S::pawnPushExtensions, &S::pawnEndingExtensions, &S::fullEvaluations, &S::lazyEvaluations,
        &S::firstMoveCutoffs, &S::cutoffs, &S::zeroWindowSearches, &S::zeroWindowResearches,
        &S::firstMoveFullWindow, &S::quiescenceNodes,
    };
    for (auto field : counters) totals.*field += s.*field;
    totals.nodes += s.nodes; // all but the next-poll count
}

std::string EpdResultBase(const std::string& suite)
{
    const std::size_t slash = suite.rfind('/');
    const std::size_t dot = suite.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return suite;
    return suite.substr(0, dot);
}

void RunEpdSuite()
{
    Print("EPD Filename: ");
    const std::string name = ReadAnswer();
    std::ifstream suite(name);
    if (!suite) {
        Print("I can't open the file %s!\n", name.c_str());
        return;
    }
    Print("Seconds per position: ");
    const int seconds = TextToInt(ReadAnswer());
    if (seconds < 1) {
        Print("The time must be >= 1 sec\n");
        return;
    }
    const std::string base = EpdResultBase(name);
    const std::string resultsName = base + "-results.txt", notFoundName = base + "-notfound.epd";
    std::ofstream results(resultsName);
    if (!results) {
        Print("I couldn't open file %s for printing the results!\n", resultsName.c_str());
        return;
    }
    std::ofstream notFound(notFoundName);
    if (!notFound) {
        Print("I couldn't open file %s for store not found positions!\n", notFoundName.c_str());
        return;
    }
    const std::string dashes(80, '-');
    results << EngineName << "\n" << "EPD Test-Suite: " << name << "\n" << "Seconds per position: " << seconds << "\n"
            << dashes << "\n";
    Stopwatch total;
    total.Restart();
    SearchStatistics totals{};
    SearchState& search = GameSearch();
    Position& p = GamePosition();
    int k = 0, solved = 0;
    std::string line;
    char number[64];
    while (ReadFileLine(suite, line)) {
        ++k;
        p.SetFen(line);
        HashTable.Clear();
        EvalCache.Clear();
        Print("\nPosition N\xA7 %d:\n", k);
        Print("%s\n", line.c_str());
        Timing.SetFixedTime(static_cast<std::uint32_t>(seconds) * 100);
        search.maxDepth = MaxIterations;
        search.nodeLimit = 0;
        search.mode = ModeNormal;
        search.rootMoveCount = 0;
        search.gameResult = 0;
        results << line << "\n";
        search.stopwatch.Restart();
        Move move = 0;
        search.Think(move, p);
        search.mode = ModeIdle;
        AddStatistics(totals, Stats);
        std::snprintf(number, sizeof number, "%.2f", search.lastScore / 100.0);
        results << "Torvek's move: " << p.MoveToSan(move) << " Eval: " << number << " Depth: " << search.iteration;
        std::snprintf(number, sizeof number, "%.2f", search.stopwatch.Elapsed() / 100.0);
        results << " Time: " << number << " Nodes: " << Stats.nodes << "\n\n";
        if (EpdMoveSolves(p, line, move)) {
            ++solved;
            Print("Solution FOUND\n");
            results << "Result: FOUND\n";
        } else {
            Print("Solution NOT FOUND\n");
            results << "Result: NOT FOUND\n";
            notFound << line << "\n";
        }
        results << dashes << "\n";
        Print("Partial results: %d/%d\n", solved, k);
    }
    LogSearchStatistics(totals);
    const double secondsUsed = total.Elapsed() / 100.0;
    const double found = k ? 100.0 * solved / k : 0, missed = k ? 100.0 * (k - solved) / k : 0;
    Print("\n");
    Print("FINAL RESULTS:\n");
    Print("---------------\n\n");
    Print("Found positions            -> %d (%f%%)\n", solved, found);
    Print("Not found positions        -> %d (%f%%)\n", k - solved, missed);
    Print("-----------------------------\n");
    Print("Total positions            -> %d (100.00%%)\n", k);
    Print("Total time                 -> %f seg.\n\n", secondsUsed);
    auto fixed = [&](double v) {
        std::snprintf(number, sizeof number, "%.2f", v);
        return std::string(number);
    };
    results << "POSITIONS:      " << k << "\n";
    results << "FOUND:          " << solved << " (" << fixed(found) << "%)\n";
    results << "NOT FOUND:      " << (k - solved) << " (" << fixed(missed) << "%)\n";
    results << "TOTAL TIME:     " << fixed(secondsUsed) << " seg\n";
    results << "TOTAL NODES:    " << totals.nodes << "\n";
    results << "NPS:            " << static_cast<std::uint64_t>(secondsUsed > 0 ? totals.nodes / secondsUsed : 0)
            << "\n";
    results << std::string(80, '=') << "\n\n";
}

} // namespace torvek

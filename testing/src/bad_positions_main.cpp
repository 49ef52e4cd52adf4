// bad_positions: sends an engine, over UCI or XBoard, the positions it cannot take and
// checks its answers (testing/bad_positions.h); or, with --chess960, Chess960 positions.
//   bad_positions [--xboard] [--chess960] [--arg WORD]...
//                 [--case NAME] [--jobs N] PROGRAM
//       --xboard: over XBoard (default UCI)
//       --chess960: the Chess960 cases, played as Chess960
//       --jobs: cases run at once, each in its own engine (default 4); most of a case is
//               waiting for lines that must not come, so they overlap well
//       exits 0 when every case passes, 1 with a report of each failed case
#include "testing/bad_positions.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <locale>
#include <thread>
#include <vector>

int main(int argc, char** argv)
{
    enginetest::BadPositionsConfig config;
    std::string only;
    int jobs = 4;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--xboard") {
            config.protocol = enginetest::BadPositionsProtocol::xboard;
        } else if (a == "--chess960") {
            config.chess960 = true;
        } else if (a == "--arg" && i + 1 < argc) {
            config.args.push_back(argv[++i]);
        } else if (a == "--case" && i + 1 < argc) {
            only = argv[++i];
        } else if (a == "--jobs" && i + 1 < argc) {
            jobs = std::max(1, std::atoi(argv[++i]));
        } else if (config.program.empty() && !a.starts_with("--")) {
            config.program = a;
        } else {
            config.program.clear();
            break;
        }
    }
    if (config.program.empty()) {
        std::cerr << "usage: bad_positions [--xboard] [--chess960] "
                     "[--arg WORD]... [--case NAME] [--jobs N] PROGRAM\n";
        return 2;
    }
    config.program = std::filesystem::absolute(config.program).string();
    std::vector<const enginetest::BadPositionCase*> cases;
    for (const auto& c : config.chess960 ? enginetest::chess960Cases() : enginetest::badPositionCases())
        if (only.empty() || c.name == only)
            cases.push_back(&c);
    // std::regex narrows characters through the global locale's cache, which
    // the library fills on first use: filled here, the threads only read it.
    const auto& ctype = std::use_facet<std::ctype<char>>(std::locale());
    for (int c = 0; c < 256; ++c)
        (void)ctype.narrow(static_cast<char>(c), '\0');
    // Each case has a fresh engine: a few run side by side, reported in the table's order.
    std::vector<enginetest::BadPositionResult> results(cases.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < std::min<int>(jobs, static_cast<int>(cases.size())); ++w)
        workers.emplace_back([&] {
            for (std::size_t i; (i = next++) < cases.size();)
                results[i] = enginetest::runBadPosition(config, *cases[i]);
        });
    for (auto& worker : workers)
        worker.join();
    const int run = static_cast<int>(cases.size());
    int failed = 0, skipped = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = *cases[i];
        const auto& result = results[i];
        if (result.skipped) {
            ++skipped;
            std::cout << "skipped " << c.name << ": " << result.report << std::endl;
        } else if (result.passed) {
            std::cout << "ok      " << c.name << std::endl;
        } else {
            ++failed;
            std::cout << "FAILED  " << c.name << ": " << result.report << std::flush;
        }
    }
    std::cout << config.program << ": " << run - failed - skipped << " of " << run << " cases passed";
    if (skipped > 0)
        std::cout << ", " << skipped << " skipped";
    std::cout << std::endl;
    return failed == 0 && run > skipped ? 0 : 1;
}

// start_checks: how an engine starts, on a machine up for any length of time
// with one empty command-line argument, and as Scid's serious game starts it
// (testing/start_checks.h).
//   start_checks --check uptime|empty-argument|scid-start [--xboard] [--arg WORD]... PROGRAM
//       --xboard: over XBoard (default UCI; scid-start is UCI only)
//       --arg WORD: scid-start: a word of the program's command line
//       exits 0 when every case passes, 1 with a report of each failed case,
//       77 when the check cannot run here (no time namespaces)
#include "testing/start_checks.h"

#include <filesystem>
#include <iostream>

int main(int argc, char** argv)
{
    enginetest::StartCheckConfig config;
    std::string check;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--xboard") {
            config.xboard = true;
        } else if (a == "--check" && i + 1 < argc) {
            check = argv[++i];
        } else if (a == "--arg" && i + 1 < argc) {
            config.args.push_back(argv[++i]);
        } else if (config.program.empty() && !a.starts_with("--")) {
            config.program = a;
        } else {
            config.program.clear();
            break;
        }
    }
    const bool scid = check == "scid-start";
    if (config.program.empty() || (check != "uptime" && check != "empty-argument" && !scid) ||
        (scid && config.xboard) || (!scid && !config.args.empty())) {
        std::cerr << "usage: start_checks --check uptime|empty-argument|scid-start [--xboard] [--arg WORD]..."
                     " PROGRAM\n";
        return 2;
    }
    config.check = scid                ? enginetest::StartCheck::scidStart
                   : check == "uptime" ? enginetest::StartCheck::uptime
                                       : enginetest::StartCheck::emptyArgument;
    config.program = std::filesystem::absolute(config.program).string();
    auto result = enginetest::runStartCheck(config);
    const std::string who = config.program + (config.xboard ? " (XBoard)" : " (UCI)") + ", " + check;
    if (result.skipped) {
        std::cout << who << ": SKIPPED: " << result.report << std::endl;
        return 77;
    }
    for (const auto& name : result.passedCases)
        std::cout << who << ": " << name << ": passed\n";
    if (!result.passed)
        std::cout << who << ": FAILED " << result.report;
    std::cout << std::flush;
    return result.passed ? 0 : 1;
}

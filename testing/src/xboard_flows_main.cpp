// xboard_flows: XBoard between moves as interfaces drive it: take-backs,
// commands during a search, analysis that follows the game, games longer than
// the engine's record, analysis and "go" after a result or on a finished
// board, "?" with "go", draw claims (testing/xboard_flows.h).
//   xboard_flows [--flow NAME] [--record PLIES]... [--without st|sd]... PROGRAM [WORD]...
//       the words are the program's command line; without --flow every flow
//       runs; --record gives a game record the long game is tried around;
//       --without names a time command the engine's XBoard side lacks.
//       exits 0 when the flows passed, 77 when the one flow asked for cannot
//       be taken by the engine's protocol side, 1 with a report otherwise
#include "testing/xboard_flows.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>

int main(int argc, char** argv)
{
    enginetest::XboardFlowsConfig config;
    std::vector<std::string> flows;
    int i = 1;
    for (; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--flow")
            flows.push_back(argv[i + 1]);
        else if (option == "--record")
            config.records.push_back(std::atoi(argv[i + 1]));
        else if (option == "--without" && std::string(argv[i + 1]) == "st")
            config.st = false;
        else if (option == "--without" && std::string(argv[i + 1]) == "sd")
            config.sd = false;
        else
            break;
    }
    if (i >= argc || std::string(argv[i]).starts_with("--")) {
        std::cerr << "usage: xboard_flows [--flow NAME] [--record PLIES]... [--without st|sd]... PROGRAM [WORD]...\n";
        return 2;
    }
    config.program = std::filesystem::absolute(argv[i]).string();
    config.args.assign(argv + i + 1, argv + argc);
    if (flows.empty())
        flows = enginetest::xboardFlowNames();
    int failed = 0, skipped = 0;
    for (const auto& flow : flows) {
        auto result = enginetest::runXboardFlow(config, flow);
        if (result.skipped) {
            ++skipped;
            std::cout << config.program << ": " << flow << " skipped: " << result.report << std::endl;
        } else if (result.passed) {
            std::cout << config.program << ": " << flow << " passed" << std::endl;
        } else {
            ++failed;
            std::cout << config.program << ": " << flow << " FAILED: " << result.report << std::flush;
        }
    }
    return failed ? 1 : skipped == static_cast<int>(flows.size()) ? 77 : 0;
}

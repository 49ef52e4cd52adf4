// xboard_flows: XBoard between moves as interfaces drive it: take-backs,
// commands during a search, analysis that follows the game, games longer than
// the engine's record, analysis and "go" after a result or on a finished
// board, "?" with "go", draw claims (testing/xboard_flows.h).
//   xboard_flows [--flow NAME] [--record PLIES]... [--without st|sd]... [--chess960]
//                [--variant NAME]... PROGRAM [WORD]...
//       the words are the program's command line; without --flow every flow
//       runs; --record gives a game record the long game is tried around;
//       --without names a time command the engine's XBoard side lacks;
//       --chess960 says the engine plays "fischerandom" over XBoard, and
//       --variant names another variant it plays (variants-feature).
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
    while (i < argc) {
        const std::string option = argv[i];
        if (option == "--chess960") {
            config.variants.push_back("fischerandom");
            ++i;
            continue;
        }
        if (i + 1 == argc)
            break;
        const std::string value = argv[i + 1];
        if (option == "--flow")
            flows.push_back(value);
        else if (option == "--record")
            config.records.push_back(std::atoi(value.c_str()));
        else if (option == "--without" && value == "st")
            config.st = false;
        else if (option == "--without" && value == "sd")
            config.sd = false;
        else if (option == "--variant")
            config.variants.push_back(value);
        else
            break;
        i += 2;
    }
    if (i >= argc || std::string(argv[i]).starts_with("--")) {
        std::cerr << "usage: xboard_flows [--flow NAME] [--record PLIES]... [--without st|sd]... [--chess960] "
                     "[--variant NAME]... PROGRAM [WORD]...\n";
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
            std::cout << config.program << ": " << flow << " passed"
                      << (result.note.empty() ? "" : " (" + result.note + ")") << std::endl;
        } else {
            ++failed;
            std::cout << config.program << ": " << flow << " FAILED: " << result.report << std::flush;
        }
    }
    return failed ? 1 : skipped == static_cast<int>(flows.size()) ? 77 : 0;
}

// uci_flows: UCI searches of a board without legal moves: a ponder or
// infinite search answers only "stop" or "ponderhit", a plain "go" answers
// unasked (testing/uci_flows.h).
//   uci_flows [--flow NAME]... PROGRAM [WORD]...
//       the words are the program's command line; without --flow every flow
//       runs. Exits 0 when the flows passed, 1 with a report otherwise
#include "testing/uci_flows.h"

#include <filesystem>
#include <iostream>

int main(int argc, char** argv)
{
    enginetest::UciFlowsConfig config;
    std::vector<std::string> flows;
    int i = 1;
    for (; i + 1 < argc && std::string(argv[i]) == "--flow"; i += 2)
        flows.push_back(argv[i + 1]);
    if (i >= argc || std::string(argv[i]).starts_with("--")) {
        std::cerr << "usage: uci_flows [--flow NAME]... PROGRAM [WORD]...\n";
        return 2;
    }
    config.program = std::filesystem::absolute(argv[i]).string();
    config.args.assign(argv + i + 1, argv + argc);
    if (flows.empty())
        flows = enginetest::uciFlowNames();
    int failed = 0;
    for (const auto& flow : flows) {
        auto result = enginetest::runUciFlow(config, flow);
        if (result.passed) {
            std::cout << config.program << ": " << flow << " passed" << std::endl;
        } else {
            ++failed;
            std::cout << config.program << ": " << flow << " FAILED: " << result.report << std::flush;
        }
    }
    return failed ? 1 : 0;
}

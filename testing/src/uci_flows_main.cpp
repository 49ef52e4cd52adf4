// uci_flows: UCI as interfaces drive it (testing/uci_flows.h): searches of a
// board without legal moves, "go" again without "position", option names in
// any case, lines shown again after a MultiPV change, mate scores, refused positions, searches stopped at once and
// searches written ahead of their answers.
//   uci_flows [--flow NAME]... PROGRAM [WORD]...
//       the words are the program's command line; without --flow every flow
//       runs. Exits 0 when the flows passed, 1 with a report otherwise, 77
//       when every flow run was skipped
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
    int failed = 0, skipped = 0;
    for (const auto& flow : flows) {
        auto result = enginetest::runUciFlow(config, flow);
        if (result.skipped) {
            ++skipped;
            std::cout << config.program << ": " << flow << " skipped: " << result.report << std::flush;
        } else if (result.passed) {
            std::cout << config.program << ": " << flow << " passed" << std::endl;
        } else {
            ++failed;
            std::cout << config.program << ": " << flow << " FAILED: " << result.report << std::flush;
        }
    }
    return failed ? 1 : skipped == static_cast<int>(flows.size()) ? 77 : 0;
}

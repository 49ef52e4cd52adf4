// protocol_stress: runs the protocol stress against one engine.
//   protocol_stress --settings
//       prints the seed and burst count in force
//   protocol_stress --protocol uci|xboard [--strict-input] [--arg WORD]... PROGRAM
//       exits 0 when the engine survives every burst, 1 with a report when not
#include "testing/protocol_stress.h"

#include <filesystem>
#include <iostream>

int main(int argc, char** argv)
{
    enginetest::StressConfig config;
    std::string error;
    if (!enginetest::stressSettingsFromEnvironment(config.settings, error)) {
        std::cerr << error << "\n";
        return 2;
    }
    bool protocolGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--settings") {
            std::cout << "protocol stress: seed " << config.settings.seed << ", " << config.settings.bursts
                      << " bursts per engine and protocol (STRESS_SEED, STRESS_BURSTS pick others)\n";
            return 0;
        }
        if (a == "--protocol" && i + 1 < argc) {
            std::string p = argv[++i];
            protocolGiven = p == "uci" || p == "xboard";
            config.protocol = p == "xboard" ? enginetest::StressProtocol::xboard : enginetest::StressProtocol::uci;
        } else if (a == "--strict-input") {
            config.strictInput = true;
        } else if (a == "--arg" && i + 1 < argc) {
            config.args.push_back(argv[++i]);
        } else if (config.program.empty() && a.rfind("--", 0) != 0) {
            config.program = a;
        } else {
            config.program.clear();
            break;
        }
    }
    if (config.program.empty() || !protocolGiven) {
        std::cerr << "usage: protocol_stress --protocol uci|xboard [--strict-input] [--arg WORD]... PROGRAM\n"
                     "       protocol_stress --settings\n";
        return 2;
    }
    // The engine starts in a scratch folder.
    config.program = std::filesystem::absolute(config.program).string();
    std::cout << "protocol stress: " << config.program << " ("
              << (config.protocol == enginetest::StressProtocol::uci ? "UCI" : "XBoard") << "), seed "
              << config.settings.seed << ", " << config.settings.bursts << " bursts" << std::endl;
    auto result = enginetest::runProtocolStress(config);
    if (!result.passed) {
        std::cout << result.report;
        return 1;
    }
    std::cout << "passed " << result.burstsRun << " bursts" << std::endl;
    return 0;
}

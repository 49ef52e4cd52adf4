// last_line: the move an engine plays is the first move of the last line it
// printed for the search (testing/last_line.h).
//   last_line [--xboard] [--without st|sd]... PROGRAM [WORD]...
//       the words are the program's command line; exits 0 when every search
//       passed, 1 with a report otherwise
#include "testing/last_line.h"

#include <filesystem>
#include <iostream>

int main(int argc, char** argv)
{
    enginetest::LastLineConfig config;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--xboard") {
            config.xboard = true;
        } else if (a == "--without" && i + 1 < argc && (std::string(argv[i + 1]) == "st" ||
                                                          std::string(argv[i + 1]) == "sd")) {
            (std::string(argv[++i]) == "st" ? config.withoutSt : config.withoutSd) = true;
        } else {
            break;
        }
    }
    if (i >= argc || std::string(argv[i]).starts_with("--")) {
        std::cerr << "usage: last_line [--xboard] [--without st|sd]... PROGRAM [WORD]...\n";
        return 2;
    }
    config.program = std::filesystem::absolute(argv[i]).string();
    config.args.assign(argv + i + 1, argv + argc);
    const auto result = enginetest::runLastLineCheck(config);
    const std::string who = config.program + (config.xboard ? " (XBoard)" : " (UCI)");
    for (const auto& name : result.passedCases)
        std::cout << who << ": " << name << ": passed\n";
    if (!result.passed)
        std::cout << who << ": FAILED: " << result.report;
    std::cout << std::flush;
    return result.passed ? 0 : 1;
}

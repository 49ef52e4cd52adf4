// fixed_time: a move's time holds (testing/fixed_time.h).
//   fixed_time [--check force|ponder-hit|ponder-hit-level|ponder-hit-uci] [--pause MS] [--hits N] PROGRAM [WORD]...
//       the words are the program's command line; default check: force
//       force: over XBoard, "st 1" then "go", "force", a reply and "go" again
//       ponder-hit: over XBoard, "hard" and "st 1", several ponder hits in a row
//       ponder-hit-level: the same on "level 40 1 0" with "time" and "otim"
//       ponder-hit-uci: "go ponder" and "ponderhit", several times in a row
//       --pause MS: from a move to the reply or "ponderhit" (default 3000)
//       --hits N: ponder hits in a row (default 3)
//       exits 0 when every move came in time, 1 with a report otherwise
#include "testing/fixed_time.h"

#include <filesystem>
#include <iostream>
#include <cstdlib>
#include <map>

int main(int argc, char** argv)
{
    using enginetest::FixedTimeCheck;
    static const std::map<std::string, FixedTimeCheck> checks = {{"force", FixedTimeCheck::force},
                                                                 {"ponder-hit", FixedTimeCheck::ponderHitSt},
                                                                 {"ponder-hit-level", FixedTimeCheck::ponderHitLevel},
                                                                 {"ponder-hit-uci", FixedTimeCheck::ponderHitUci}};
    enginetest::FixedTimeConfig config;
    std::string check = "force";
    int at = 1;
    for (; at + 1 < argc && std::string(argv[at]).starts_with("--"); at += 2) {
        const std::string option = argv[at];
        if (option == "--check")
            check = argv[at + 1];
        else if (option == "--pause")
            config.pause = enginetest::Milliseconds(std::atoi(argv[at + 1]));
        else if (option == "--hits")
            config.hits = std::atoi(argv[at + 1]);
        else
            check.clear();
    }
    if (at >= argc || !checks.contains(check) || config.pause.count() < 0 || config.hits < 1) {
        std::cerr << "usage: fixed_time [--check force|ponder-hit|ponder-hit-level|ponder-hit-uci] [--pause MS]"
                     " [--hits N] PROGRAM [WORD]...\n";
        return 2;
    }
    config.check = checks.at(check);
    config.program = std::filesystem::absolute(argv[at]).string();
    config.args.assign(argv + at + 1, argv + argc);
    auto result = enginetest::runFixedTime(config);
    const std::string who = config.program + ", " + check;
    if (!result.passed) {
        std::cout << who << ": FAILED " << result.report << std::flush;
        return 1;
    }
    if (config.check == FixedTimeCheck::force)
        std::cout << who << ": \"st " << config.seconds << "\" holds through \"force\"" << std::endl;
    else
        std::cout << who << ": passed: " << result.note << std::endl;
    return 0;
}

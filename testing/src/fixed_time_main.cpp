// fixed_time: over XBoard, "st 1" then "go", "force", a reply and "go" again
// must bring a legal move each time within a bound (testing/fixed_time.h).
//   fixed_time PROGRAM [WORD]...    the words are the program's command line
//       exits 0 when both moves came, 1 with a report otherwise
#include "testing/fixed_time.h"

#include <filesystem>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: fixed_time PROGRAM [WORD]...\n";
        return 2;
    }
    enginetest::FixedTimeConfig config;
    config.program = std::filesystem::absolute(argv[1]).string();
    config.args.assign(argv + 2, argv + argc);
    auto result = enginetest::runFixedTime(config);
    if (result.passed)
        std::cout << config.program << ": \"st " << config.seconds << "\" holds through \"force\"" << std::endl;
    else
        std::cout << config.program << ": FAILED " << result.report << std::flush;
    return result.passed ? 0 : 1;
}

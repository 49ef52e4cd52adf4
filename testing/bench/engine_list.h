#pragma once
// The engines a benchmark over the protocol runs: "[--bin FOLDER] [engine...]"
// from its command line (the defaults when none is named), each with its
// program path (the build's bin folder or FOLDER); programs not built are
// left out.

#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "testing/engine_process.h"

namespace enginetest {

// (name, program path) of each engine to run, in the order named.
inline std::vector<std::pair<std::string, std::string>> benchEngines(int argc, char** argv,
                                                                     const std::vector<std::string>& defaults)
{
    std::vector<std::string> names(argv + 1, argv + argc);
    std::string bin;
    if (names.size() >= 2 && names[0] == "--bin") {
        bin = names[1];
        names.erase(names.begin(), names.begin() + 2);
    }
    if (names.empty())
        names = defaults;
    std::vector<std::pair<std::string, std::string>> engines;
    for (const std::string& name : names) {
        std::string path = bin.empty() ? programPath(name) : bin + "/" + name;
        if (::access(path.c_str(), X_OK) == 0)
            engines.emplace_back(name, std::move(path));
    }
    return engines;
}

} // namespace enginetest

#pragma once
// The engines a benchmark over the protocol runs: "[--bin FOLDER] [engine...]"
// from its command line (the defaults when none is named), each with its
// program path (the build's bin folder or FOLDER). Defaults that are not built
// are left out; a named engine that is unknown, does not speak the bench's
// protocol, is not built or cannot start, an unknown option, or no engine at
// all is named on standard error and ends the program with status 2. A
// relative FOLDER is taken from the current folder, as the shell means it.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "testing/engine_process.h"
#include "testing/scratch_dir.h"

namespace enginetest {

// Every engine speaks UCI; these ten speak XBoard too.
inline const std::vector<std::string> kUciEngines{"bellowin", "brint",   "cavore", "dvin",     "keltu",  "lorwend",
                                                  "miret",    "nessary", "oskal",  "pelgrave", "posket", "sabeline",
                                                  "tarno",    "torvek",  "velsun", "wendimor", "zebb"};
inline const std::vector<std::string> kXboardEngines{"brint",    "keltu", "miret",  "nessary",  "oskal",
                                                     "pelgrave", "tarno", "torvek", "wendimor", "zebb"};

enum class BenchProtocol { uci, xboard };

inline std::string joinedNames(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : " ") + name;
    return text;
}

// Names what is wrong with the command line on standard error (with the usage
// line when `usage` is given) and ends the program with status 2.
[[noreturn]] inline void benchArgumentError(const char* argv0, const std::string& what, const std::string& usage = "")
{
    const std::string program = std::filesystem::path(argv0).filename().string();
    std::fprintf(stderr, "%s: %s\n", program.c_str(), what.c_str());
    if (!usage.empty())
        std::fprintf(stderr, "usage: %s %s\n", program.c_str(), usage.c_str());
    std::exit(2);
}

// (name, program path) of each engine to run, in the order named. `usage` is
// the program's options for the usage line.
inline std::vector<std::pair<std::string, std::string>>
benchEngines(int argc, char** argv, const std::vector<std::string>& defaults,
             BenchProtocol protocol = BenchProtocol::uci, const std::string& usage = "[--bin FOLDER] [engine...]")
{
    std::vector<std::string> names;
    std::string bin;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--bin") {
            if (i + 1 == argc)
                benchArgumentError(argv[0], "--bin needs a folder", usage);
            std::error_code failed;
            std::filesystem::path folder = std::filesystem::absolute(argv[++i], failed).lexically_normal();
            if (!folder.has_filename() && folder.has_relative_path())
                folder = folder.parent_path(); // "bin/" names the folder "bin"
            bin = failed ? argv[i] : folder.string();
        } else if (arg.rfind("-", 0) == 0)
            benchArgumentError(argv[0], "unknown option " + arg, usage);
        else
            names.push_back(arg);
    }
    const bool named = !names.empty();
    if (!named)
        names = defaults;
    const auto& spoken = protocol == BenchProtocol::xboard ? kXboardEngines : kUciEngines;
    const auto has = [](const std::vector<std::string>& list, const std::string& name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };
    std::vector<std::pair<std::string, std::string>> engines;
    for (const std::string& name : names) {
        if (!has(kUciEngines, name))
            benchArgumentError(argv[0], "no engine \"" + name + "\"; the engines: " + joinedNames(kUciEngines));
        if (!has(spoken, name))
            benchArgumentError(argv[0], name + " speaks no XBoard; the XBoard engines: " + joinedNames(spoken));
        std::string path = bin.empty() ? programPath(name) : bin + "/" + name;
        if (::access(path.c_str(), X_OK) != 0) {
            if (named)
                benchArgumentError(argv[0], name + " is not built (no program " + path + ")");
            continue;
        }
        // A program that the system cannot run (a damaged or foreign file)
        // would otherwise show up only as rows of failed starts.
        {
            ScratchDir folder;
            EngineProcess probe;
            if (!probe.start(path, {}, folder.path().string()))
                benchArgumentError(argv[0], name + " cannot start (program " + path + ")");
            probe.kill();
        }
        engines.emplace_back(name, std::move(path));
    }
    if (engines.empty())
        benchArgumentError(argv[0], "none of " + joinedNames(names) + " is built in " +
                                        (bin.empty() ? std::filesystem::path(programPath("")).parent_path().string()
                                                     : bin));
    return engines;
}

} // namespace enginetest

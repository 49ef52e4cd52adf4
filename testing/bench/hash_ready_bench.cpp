// hash_ready_bench [--bin FOLDER] [engine...]: how long each UCI engine takes
// from a new "Hash" size to "readyok" (the table allocated, mapped and
// cleared). Each engine is started once in a scratch folder and answers
// "uci"; then for 256, 1024 and 4096 MB it gets "setoption name Hash value N"
// and "isready", and the table gives the milliseconds until "readyok". The
// engines run one after another, so only one large table is held at a time.
// Default engines that are not built are skipped, bad arguments fail
// (engine_list.h), engines without a "Hash" option say so; the default
// engines are dvin and wendimor. Nothing fails on a time.

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine_list.h"
#include "testing/engine_process.h"
#include "testing/scratch_dir.h"

namespace {

using enginetest::EngineProcess;
using namespace std::chrono_literals;

const std::vector<std::string> kEngines{"dvin", "wendimor"};
const std::vector<int> kMegabytes{256, 1024, 4096};
// Clearing a large table through small pages took some engines 40 s.
constexpr auto kPatience = 180s;

// Milliseconds to "readyok" per size ("-" once one went unanswered); empty
// when the engine does not start or has no "Hash" option.
std::vector<std::string> measure(const std::string& path)
{
    enginetest::ScratchDir folder;
    EngineProcess engine;
    // Engine lines outside UCI's grammar are not this benchmark's concern.
    engine.onProtocolFault([](const std::string&) {});
    if (!engine.start(path, {}, folder.path().string()))
        return {};
    engine.send("uci");
    if (!engine.expect("uciok", 30s))
        return {};
    bool hasHash = false;
    for (const std::string& line : engine.before())
        hasHash = hasHash || line.rfind("option name Hash type spin", 0) == 0;
    if (!hasHash)
        return {};
    engine.send("isready");
    if (!engine.expect("readyok", kPatience))
        return {};
    std::vector<std::string> times;
    for (int megabytes : kMegabytes) {
        if (!times.empty() && times.back() == "-") {
            times.push_back("-");
            continue;
        }
        const auto start = std::chrono::steady_clock::now();
        engine.send("setoption name Hash value " + std::to_string(megabytes));
        engine.send("isready");
        const bool answered = engine.expect("readyok", kPatience).has_value();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        times.push_back(answered ? std::to_string(ms.count()) : "-");
    }
    engine.send("quit");
    engine.readUntilExit(10s);
    return times;
}

} // namespace

int main(int argc, char** argv)
{
    const auto engines = enginetest::benchEngines(argc, argv, kEngines);
    std::printf("milliseconds from \"setoption name Hash value N\" to \"readyok\"\n%-10s", "engine");
    for (int megabytes : kMegabytes)
        std::printf(" %9d MB", megabytes);
    std::printf("\n");
    for (const auto& [name, path] : engines) {
        const std::vector<std::string> times = measure(path);
        std::printf("%-10s", name.c_str());
        if (times.empty())
            std::printf(" (no start, or no \"Hash\" option)");
        for (const std::string& t : times)
            std::printf(" %12s", t.c_str());
        std::printf("\n");
        std::fflush(stdout);
    }
    return 0;
}

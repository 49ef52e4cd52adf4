// first_search_bench [--bin FOLDER] [engine...]: how fast each engine searches
// from its first search. Every engine is started over UCI, answers "isready"
// and rests 3 s; then it searches the start position for 1 s as its first
// search, and, in a second process, as its second search (after 1 s on another
// position). The table gives the nodes of both, the kernel's share of the
// first search's CPU time (page faults show here), that CPU time (well under
// 1 s: the machine was busy) and how long start-up took until "readyok". The
// programs come from the build's bin folder or FOLDER; default engines that
// are not built are skipped, bad arguments fail (engine_list.h); nothing fails
// on a time.

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine_list.h"
#include "testing/engine_process.h"
#include "testing/scratch_dir.h"

namespace {

using enginetest::EngineProcess;
using namespace std::chrono_literals;

const std::vector<std::string> kEngines{"miret", "tarno",  "velsun",   "brint",  "sabeline",
                                        "torvek", "lorwend", "pelgrave", "nessary"};

struct CpuTicks {
    long long user = 0;
    long long system = 0;
};

// User and system time of the whole process (all its threads, live or ended).
CpuTicks cpuTicks(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CpuTicks t;
    auto close = text.rfind(')');
    if (close == std::string::npos)
        return t;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            t.user = std::stoll(field);
        if (i == 15)
            t.system = std::stoll(field);
    }
    return t;
}

// Nodes the search reported last before its "bestmove" (largest "nodes N").
std::optional<long long> searchNodes(EngineProcess& engine)
{
    if (!engine.expectPrefix("bestmove", 15s))
        return std::nullopt;
    long long best = -1;
    for (const std::string& line : engine.before()) {
        std::istringstream words(line);
        std::string word;
        while (words >> word)
            if (word == "nodes") {
                long long n = -1;
                if (words >> n && n > best)
                    best = n;
            }
    }
    if (best < 0)
        return std::nullopt;
    return best;
}

struct Row {
    std::string engine;
    std::string first = "-", second = "-", kernel = "-", cpu = "-", ready = "-";
};

// A search that follows another of the same position would be answered from
// the table: the second search of the start position follows one of this
// unrelated position instead.
const char* const kOtherPosition = "fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

struct Session {
    std::string failure;                       // empty when every step answered
    std::vector<std::optional<long long>> nodes; // per search
    CpuTicks firstSearch;                      // CPU time of the first search
    long long readyMs = 0;
};

// Starts the engine, waits for "readyok", rests 3 s, then searches each
// position for 1 s.
Session run(const std::string& path, const std::vector<std::string>& positions)
{
    Session session;
    enginetest::ScratchDir folder;
    EngineProcess engine;
    auto started = std::chrono::steady_clock::now();
    if (!engine.start(path, {}, folder.path().string())) {
        session.failure = "(no start)";
        return session;
    }
    engine.send("uci");
    if (!engine.expect("uciok", 30s)) {
        session.failure = "(no uciok)";
        return session;
    }
    engine.send("isready");
    if (!engine.expect("readyok", 60s)) {
        session.failure = "(no readyok)";
        return session;
    }
    session.readyMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    std::this_thread::sleep_for(3s);
    for (const std::string& position : positions) {
        CpuTicks before = cpuTicks(engine.pid());
        engine.send("position " + position);
        engine.send("go movetime 1000");
        session.nodes.push_back(searchNodes(engine));
        if (session.nodes.size() == 1) {
            CpuTicks after = cpuTicks(engine.pid());
            session.firstSearch = {after.user - before.user, after.system - before.system};
        }
    }
    engine.send("quit");
    engine.readUntilExit(2s);
    return session;
}

std::string text(const std::optional<long long>& n) { return n ? std::to_string(*n) : "-"; }

Row measure(const std::string& name, const std::string& path)
{
    Row row{name};
    Session first = run(path, {"startpos"});
    if (!first.failure.empty()) {
        row.first = first.failure;
        return row;
    }
    row.first = text(first.nodes[0]);
    row.ready = std::to_string(first.readyMs);
    const CpuTicks& t = first.firstSearch;
    if (t.user + t.system > 0) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.1f%%", 100.0 * double(t.system) / double(t.user + t.system));
        row.kernel = buffer;
        std::snprintf(buffer, sizeof buffer, "%.2f", double(t.user + t.system) / double(::sysconf(_SC_CLK_TCK)));
        row.cpu = buffer;
    }
    Session second = run(path, {kOtherPosition, "startpos"});
    row.second = second.failure.empty() ? text(second.nodes[1]) : second.failure;
    return row;
}

} // namespace

int main(int argc, char** argv)
{
    const auto engines = enginetest::benchEngines(argc, argv, kEngines);
    std::printf("%-10s %12s %12s %8s %7s %10s\n", "engine", "first 1 s", "second 1 s", "kernel", "cpu s", "readyok ms");
    for (const auto& [name, path] : engines) {
        Row r = measure(name, path);
        std::printf("%-10s %12s %12s %8s %7s %10s\n", r.engine.c_str(), r.first.c_str(), r.second.c_str(),
                    r.kernel.c_str(), r.cpu.c_str(), r.ready.c_str());
        std::fflush(stdout);
    }
    return 0;
}

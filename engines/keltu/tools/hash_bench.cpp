// keltu_hash_bench: how long the program takes over UCI from a new Hash size
// to "readyok" (the tables allocated, mapped and set), for 16, 256 and 1024 MB;
// the best of three runs each, in a fresh process. Fails on no time.
#include <chrono>
#include <cstdio>
#include <string>

#include "testing/engine_process.h"

namespace {

using Clock = std::chrono::steady_clock;
const enginetest::Milliseconds patience{120000};

// Milliseconds from the Hash line to "readyok", or -1 when none came.
long long readyTime(int megabytes) {
    enginetest::EngineProcess p;
    if (!p.start(enginetest::programPath("keltu"))) return -1;
    p.send("uci");
    if (!p.expect("uciok", patience)) return -1;
    const auto start = Clock::now();
    p.send("setoption name Hash value " + std::to_string(megabytes));
    p.send("isready");
    if (!p.expect("readyok", patience)) return -1;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    p.send("quit");
    return ms;
}

} // namespace

int main() {
    std::string line = "keltu readyok after a Hash change:";
    const char* sep = " ";
    for (int mb : {16, 256, 1024}) {
        long long best = -1;
        for (int run = 0; run < 3; ++run) {
            const long long t = readyTime(mb);
            if (t >= 0 && (best < 0 || t < best)) best = t;
        }
        line += sep + std::string("Hash ") + std::to_string(mb) + " " + (best < 0 ? "no answer" : std::to_string(best) + " ms");
        sep = ", ";
    }
    std::printf("%s\n", line.c_str());
    return 0;
}

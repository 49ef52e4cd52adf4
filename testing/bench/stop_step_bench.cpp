// stop_step_bench [--bin FOLDER] [engine...]: how soon a UCI engine answers
// "stop" while an interface steps through a game. Each engine gets the boards
// of a game one after another, 75 ms apart, each as "stop" (not before the
// first), "position fen <FEN>" and "go movetime 3000", written together; after
// the last board one more "stop". Each "bestmove" answers the oldest "go" not
// yet answered, and the "stop" after that "go" where it was written before
// (a book move may answer at once); the table gives per engine how many
// "stop" lines were answered so, the largest and the median milliseconds from
// writing a "stop" to its "bestmove", and how many "go" lines got no
// "bestmove". Default engines that are not built are skipped, bad arguments
// fail (engine_list.h); nothing fails on a time.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "engine_list.h"
#include "testing/chess_rules.h"
#include "testing/fen_writer.h"
#include "testing/engine_process.h"
#include "testing/scratch_dir.h"

namespace {

using enginetest::EngineProcess;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
namespace chess = enginetest::chess;

// Twenty moves of a closed opening; the boards after each ply are stepped through.
const char* const kGame[] = {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "b5a4", "g8f6", "e1g1", "f8e7",
                             "f1e1", "b7b5", "a4b3", "d7d6", "c2c3", "e8g8", "h2h3", "c6a5", "b3c2", "c7c5",
                             "d2d4", "d8c7", "b1d2", "c5d4", "c3d4", "a5c6", "d2b3", "a6a5", "c1e3", "a5a4",
                             "b3d2", "c8d7", "a1c1", "c7b7", "d2f1", "f8c8", "f1g3", "g7g6", "d1d2", "e7f8"};

constexpr auto kStep = 75ms;
const char* const kGo = "go movetime 3000";
// After the last "stop": long enough for the last search to end by its own clock.
constexpr auto kTail = 10s;

// The FEN of the board after each ply of the game; empty when a move is not legal.
std::vector<std::string> boards()
{
    std::vector<std::string> fens;
    chess::Position p = chess::startPosition();
    for (const char* move : kGame) {
        if (!chess::makeMove(p, move))
            return {};
        fens.push_back(chess::toFen(p));
    }
    return fens;
}

struct Result {
    std::string failure;
    std::vector<long long> delays; // per "stop" answered, ms
    int missing = 0;               // "go" lines without a "bestmove"
};

Result run(const std::string& path, const std::vector<std::string>& fens)
{
    Result result;
    enginetest::ScratchDir folder;
    EngineProcess engine;
    // Engine lines outside UCI's grammar are not this benchmark's concern.
    engine.onProtocolFault([](const std::string&) {});
    if (!engine.start(path, {}, folder.path().string())) {
        result.failure = "(no start)";
        return result;
    }
    engine.send("uci");
    if (!engine.expect("uciok", 30s)) {
        result.failure = "(no uciok)";
        return result;
    }
    engine.send("ucinewgame");
    engine.send("isready");
    if (!engine.expect("readyok", 60s)) {
        result.failure = "(no readyok)";
        return result;
    }
    // Work an engine may still do after "readyok" stays out of the walk.
    std::this_thread::sleep_for(1s);

    std::vector<Clock::time_point> stops; // the "stop" after each "go", as written
    int answers = 0;                      // the "go" lines answered, in order
    auto readUntil = [&](Clock::time_point until, bool all) {
        while (Clock::now() < until && !(all && answers == static_cast<int>(fens.size()))) {
            auto line = engine.readLine(std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()));
            if (!line)
                break;
            if (*line != "bestmove" && !line->starts_with("bestmove "))
                continue;
            const auto go = static_cast<std::size_t>(answers++);
            if (go < stops.size())
                result.delays.push_back(
                    std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - stops[go]).count());
        }
    };
    for (std::size_t i = 0; i <= fens.size(); ++i) {
        const auto written = Clock::now();
        std::string text = i ? "stop\n" : "";
        if (i < fens.size())
            text += "position fen " + fens[i] + "\n" + kGo + "\n";
        if (i)
            stops.push_back(written);
        if (!engine.sendRaw(text)) {
            result.failure = "(input closed)";
            break;
        }
        readUntil(i < fens.size() ? written + kStep : written + kTail, i == fens.size());
        if (engine.outputEnded()) {
            result.failure = "(ended)";
            break;
        }
    }
    result.missing = static_cast<int>(fens.size()) - answers;
    engine.send("quit");
    engine.readUntilExit(5s);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    const auto engines = enginetest::benchEngines(argc, argv, enginetest::kUciEngines);
    const std::vector<std::string> fens = boards();
    if (fens.empty()) {
        std::fprintf(stderr, "stop_step_bench: the game holds an illegal move\n");
        return 1;
    }
    std::printf("%zu boards %lld ms apart, each \"stop\", \"position fen ...\", \"%s\";\n"
                "milliseconds from writing \"stop\" to its \"bestmove\"\n",
                fens.size(), static_cast<long long>(kStep.count()), kGo);
    std::printf("%-10s %8s %12s %11s %9s\n", "engine", "answers", "largest ms", "median ms", "missing");
    for (const auto& [name, path] : engines) {
        Result r = run(path, fens);
        std::vector<long long> sorted = r.delays;
        std::sort(sorted.begin(), sorted.end());
        const std::string largest = sorted.empty() ? "-" : std::to_string(sorted.back());
        const std::string median = sorted.empty() ? "-" : std::to_string(sorted[sorted.size() / 2]);
        std::printf("%-10s %8zu %12s %11s %9d %s\n", name.c_str(), sorted.size(), largest.c_str(), median.c_str(),
                    r.missing, r.failure.c_str());
        std::fflush(stdout);
    }
    return 0;
}

#include "protocol/test_commands.h"

#include "board/board.h"
#include "board/engine_state.h"
#include "board/output.h"
#include "eval/evaluate.h"
#include "game/game_record.h"
#include "game/setup.h"
#include "moves/make_move.h"
#include "moves/perft.h"
#include "search/hash_table.h"
#include "search/root_search.h"
#include "search/search.h"
#include "search/time_control.h"

#include <fstream>

namespace nessary {

namespace {

constexpr const char* kBenchPositions[3][2] = {
    {"Positional - ", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"},
    {"Tactical   - ", "rnbqkb1r/pppp1ppp/3n4/8/2BQ4/5N2/PPP2PPP/RNB1K2R w KQkq -"},
    {"Endgame    - ", "8/3k4/4R3/1p1r1p2/p4P2/P1K1P3/1P6/8 w - -"},
};

constexpr size_t kMaxEpdLine = 1023;

} // namespace

void RunTestSuite(const std::string& fileName) {
    EngineState& s = engineState;
    if (s.timeLeftCs <= 0) {
        printLine("Error: the time per position (\"time\") must be above 0");
        return;
    }
    std::ifstream epd(fileName);
    std::ofstream log("TestSuite.log", std::ios::trunc);
    std::ofstream errors("err.epd", std::ios::trunc);
    s.testMode = 1;
    printLine("Testing from " + fileName);
    print("Current result 0 of 0\r");
    double sum = 0;
    int solved = 0;
    std::string line;
    for (int n = 1; epd && std::getline(epd, line); ++n) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) break;
        if (line.size() > kMaxEpdLine) line.resize(kMaxEpdLine);
        Move result = 0;
        if (SetupFromFen(line)) {
            ClearSearchTables();
            AllotTime();
            result = RootSearchForSide(board.sideToMove);
        }
        log << "Position " << n << " - ";
        if (result && IsBestMove(result)) {
            ++solved;
            sum += static_cast<double>(s.timeLeftCs - s.bestMoveFoundTime) / s.timeLeftCs;
            log << "solved in " << FormatReal(s.bestMoveFoundTime / 100.0) << " sec\n";
        } else {
            errors << line << "\n";
            log << "> " << FormatReal(s.timeLeftCs / 100.0) << " sec\n";
        }
        log.flush();
        if (s.postThinking == 1) {
            std::string best = "Best moves:  ";
            for (int i = 0; i < game.expectedCount; ++i) best += " " + game.expectedMoves[i].text;
            printLine(best);
            printLine("Nessary move: " + MoveToText(result));
        }
        print("Current result " + std::to_string(solved) + " of " + std::to_string(n) + " (" + FormatReal(sum / n) +
              ")       " + (s.postThinking == 1 ? "\n" : "\r"));
    }
    s.testMode = 0;
    printLine("");
}

void BenchPosition(const std::string& fen) {
    EngineState& s = engineState;
    s.testMode = 1;
    SetupFromFen(fen);
    ClearSearchTables();
    AllotTime();
    RootSearchForSide(board.sideToMove);
    const int32_t e = ElapsedTime();
    const uint64_t nodes = uint64_t{search.nodes} + search.quiesceNodes;
    const uint64_t rate = e > 0 ? nodes * 100 / static_cast<uint64_t>(e) : 0;
    printLine("time: " + std::to_string(e) + "\t" + std::to_string(rate / 1000 + (rate % 1000 >= 500 ? 1 : 0)) +
              " kNodes / sec");
    s.testMode = 0;
}

void RunBench() {
    EngineState& s = engineState;
    const uint32_t mainBytes = s.mainBookBytes, styleBytes = s.styleBookBytes;
    s.postThinking = 0;
    s.timeLeftCs = 30000;
    s.mainBookBytes = s.styleBookBytes = 1;
    for (const auto& position : kBenchPositions) {
        print(position[0]);
        BenchPosition(position[1]);
    }
    SetupStartPosition();
    s.postThinking = 1;
    s.mainBookBytes = mainBytes;
    s.styleBookBytes = styleBytes;
}

void RunPerftCommand(int64_t depth) {
    if (depth < 1) return;
    perftNodes = 0;
    AllotTime();
    SelectMoveRoutines();
    board.sideToMove == 0 ? PerftWhite(static_cast<int>(depth), board.epSquare, board.inCheck)
                          : PerftBlack(static_cast<int>(depth), board.epSquare, board.inCheck);
    printLine("Total nodes: " + std::to_string(perftNodes) + "\ttime: " + FormatReal(ElapsedTime() / 100.0));
}

uint64_t SearchBenchNodes(int depth) {
    EngineState& s = engineState;
    const EngineState saved = s;
    s.analyzeMode = 1;  // no time limit: the depth ends each search
    s.pollInput = 0;
    s.postThinking = 0;
    s.testMode = 0;
    uint64_t total = 0;
    for (const auto& position : kBenchPositions) {
        SetupFromFen(position[1]);
        ClearSearchTables();
        ClearKillers();
        ClearPawnHash();
        hashTable.generation = 0;
        for (auto& row : PvTable) row[0] = 0;
        s.previousScore = 0;
        searchLimits = SearchLimits{depth, 0};
        AllotTime();
        RootSearchForSide(board.sideToMove);
        total += uint64_t{search.nodes} + search.quiesceNodes;
    }
    searchLimits = SearchLimits{};
    s = saved;
    return total;
}

} // namespace nessary

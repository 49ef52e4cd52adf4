// Benchmark: tablebase probes per second on the generated three- and four-man
// tables (plain and compressed), with a cold cache (every initialisation empties
// it) and then warm.
#include <cstdio>
#include <string>
#include <vector>

#include "board/board.h"
#include "endgame/five_men.h"
#include "game/setup.h"
#include "platform/clock.h"
#include "protocol/config.h"

int main(int argc, char** argv) {
    using namespace nessary;
    const std::string tables = argc > 1 ? argv[1] : NESSARY_TEST_TABLES;
    InitBoardTables();
    const char* fens[] = {
        "8/8/8/4k3/8/8/8/4K2R w - - 0 1",    "k7/8/1K6/8/8/8/7Q/8 w - - 0 1",
        "8/8/8/4k3/8/8/1P6/4K3 b - - 0 1",   "8/8/3n4/4k3/8/8/1N6/4K3 b - - 0 1",
        "8/8/2k5/8/8/3K4/2P5/7r w - - 0 1",  "8/1q6/8/3k4/8/8/3KP3/8 w - - 0 1",
    };
    // Every king square with the other men fixed: positions spread over many blocks.
    std::vector<std::string> positions;
    for (const char* fen : fens) {
        if (!SetupFromFen(fen)) continue;
        positions.emplace_back(fen);
    }
    tablebaseSettings.cacheMegabytes = 4;
    ApplyTablebaseCache();
    for (const char* kind : {"plain", "compressed"}) {
        for (const char* state : {"cold", "warm"}) {
            if (std::string(state) == "cold") InitFiveManTablebases(tables + "/" + kind);
            const uint64_t readsBefore = fiveManFileReads;
            uint64_t probes = 0;
            int64_t sum = 0;
            const uint64_t start = platform::monotonicMs();
            for (const std::string& fen : positions) {
                SetupFromFen(fen);
                const int king = board.pieceList[BKing][0];
                for (int sq = 21; sq <= 98; ++sq) {
                    if (!isInner(sq) || board.squares[sq].code != Empty) continue;
                    // Move Black's king around by hand; the probe reads only the lists.
                    board.pieceList[BKing][0] = sq;
                    for (int rep = 0; rep < 200; ++rep) sum += ProbeFiveManTablebase(rep & 3, 0, board.sideToMove);
                    probes += 200;
                }
                board.pieceList[BKing][0] = king;
            }
            const uint64_t elapsed = platform::monotonicMs() - start;
            std::printf("%s %s: %llu probes, %llu block reads, %llu ms, %llu probes per second (checksum %lld)\n",
                        kind, state, static_cast<unsigned long long>(probes),
                        static_cast<unsigned long long>(fiveManFileReads - readsBefore),
                        static_cast<unsigned long long>(elapsed),
                        static_cast<unsigned long long>(elapsed ? probes * 1000 / elapsed : 0),
                        static_cast<long long>(sum));
        }
    }
    return 0;
}

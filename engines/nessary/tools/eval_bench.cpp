// Benchmark: static evaluations per second over fixed positions (the pawn hash warm).
#include <cstdio>

#include "board/board.h"
#include "eval/bit_tables.h"
#include "eval/evaluate.h"
#include "game/setup.h"
#include "platform/clock.h"

int main() {
    using namespace nessary;
    InitBoardTables();
    BuildBitTables();
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "rnbqkb1r/pppp1ppp/3n4/8/2BQ4/5N2/PPP2PPP/RNB1K2R w KQkq -",
        "8/3k4/4R3/1p1r1p2/p4P2/P1K1P3/1P6/8 w - -",
        "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1BBPPP/R2QK2R b KQ -",
    };
    constexpr int kRounds = 200000;
    int64_t sum = 0;
    uint64_t count = 0;
    const uint64_t start = platform::monotonicMs();
    for (const char* fen : fens) {
        SetupFromFen(fen);
        for (int i = 0; i < kRounds; ++i) sum += EvaluatePosition(board.sideToMove, -32767, 32767);
        count += kRounds;
    }
    const uint64_t elapsed = platform::monotonicMs() - start;
    std::printf("%llu evaluations, %llu ms, %.0f evaluations per second (checksum %lld)\n",
                static_cast<unsigned long long>(count), static_cast<unsigned long long>(elapsed),
                elapsed ? double(count) * 1000.0 / double(elapsed) : 0.0, static_cast<long long>(sum));
}

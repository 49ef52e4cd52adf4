// Perft speed: the start position to depth 5 and Kiwipete to depth 4.
#include <cstdio>

#include "board/board.h"
#include "io/log_sink.h"
#include "moves/movegen.h"

using namespace bellowin;

int main() {
    const char* fens[2] = {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                           "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"};
    const int depths[2] = {5, 4};
    for (int i = 0; i < 2; ++i) {
        Board board;
        readFen(board, fens[i]);
        std::printf("perft %s\n", fens[i]);
        perft(board, depths[i], consoleSink());
    }
    return 0;
}

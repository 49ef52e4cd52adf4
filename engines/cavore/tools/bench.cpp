// cavore_bench perft: perft 6 of the start position and 5 of a position rich
// in castling and promotions, with nodes per second.
// cavore_bench search [depth]: the ten built-in test positions searched to a
// fixed depth on one thread without book or learning; ends "bench nodes N".
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board.h"
#include "console.h"
#include "book.h"
#include "engine_io.h"
#include "moves.h"
#include "platform/clock.h"
#include "tables.h"
#include "trans.h"
#include "Tree.h"
#include "uci.h"

using namespace cavore;

namespace {


void init()
{
    initStartupTables();
    initSearchTables(board);
    io.uciMode = true;
    io.quiet = true;
    hashBytes = 16ll << 20;
    resizeTransTable(hashBytes);
    book.ownBook = false;
    tree.learnDepth = 0;
    SetupFEN(board, startFen);
    prepareSearch(tree, board);
    io.quiet = true;
}

double perft(const std::string& fen, int depth)
{
    SetupFEN(board, fen);
    tree.board = board;
    double count = 0;
    perftCount(tree, depth, 1, count, true);
    return count;
}

} // namespace

int main(int argc, char** argv)
{
    init();
    const std::string mode = argc > 1 ? argv[1] : "search";
    if (mode == "perft") {
        const std::uint64_t start = platform::monotonicMs();
        double nodes = perft(startFen, 6);
        nodes += perft("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5);
        const double ms = std::max<double>(1, static_cast<double>(platform::monotonicMs() - start));
        std::printf("perft nodes %.0f time %.0f ms nps %.0f\n", nodes, ms, nodes / ms * 1000);
        return 0;
    }
    const int depth = argc > 2 ? std::atoi(argv[2]) : 8;
    double total = 0;
    const std::uint64_t start = platform::monotonicMs();
    for (const char* fen : test1Positions) {
        SetupFEN(board, fen);
        clearTransTable();
        prepareSearch(tree, board);
        ResetGoLimits();
        resetSearch(tree);
        tree.maxDepth = static_cast<std::uint32_t>(depth);
        searchRoot(tree, board);
        total += tree.nodes;
    }
    const double ms = std::max<double>(1, static_cast<double>(platform::monotonicMs() - start));
    std::printf("search depth %d time %.0f ms nps %.0f\n", depth, ms, total / ms * 1000);
    std::printf("bench nodes %.0f\n", total);
    return 0;
}

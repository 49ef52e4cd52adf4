// tarno_perft <depth> "<FEN>": leaf counts for each depth 1..depth.
// tarno_perft bench: fixed positions, nodes per second.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "board/board.h"
#include "eval/piece_tables.h"
#include "perft_count.h"

using namespace tarno;

namespace {

// Castling rights named by file letters mean a Chess960 text.
int VariantOf(const char* fen)
{
    const char* field = std::strchr(fen, ' ');
    if (field == nullptr || (field = std::strchr(field + 1, ' ')) == nullptr)
        return 1;
    for (const char* c = field + 1; *c && *c != ' '; ++c)
        if ((*c >= 'A' && *c <= 'H') || (*c >= 'a' && *c <= 'h'))
            return 3;
    return 1;
}

bool Set(Board& board, const char* fen)
{
    chessVariant = VariantOf(fen);
    if (board.SetPosition(fen))
        return true;
    std::fprintf(stderr, "tarno_perft: not a valid position: %s\n", fen);
    return false;
}

int Bench(Board& board)
{
    struct Case { const char* fen; int depth; } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 4},
    };
    std::int64_t total = 0;
    auto start = std::chrono::steady_clock::now();
    for (const Case& c : cases) {
        if (!Set(board, c.fen))
            return 1;
        std::int64_t nodes = Perft(board, c.depth);
        std::printf("depth %d nodes %lld  %s\n", c.depth, static_cast<long long>(nodes), c.fen);
        total += nodes;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("perft nodes %lld time %.3f s nodes per second %.0f\n", static_cast<long long>(total), seconds,
                seconds > 0 ? total / seconds : 0.0);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    auto board = std::make_unique<Board>();
    InitEvaluationTables(*board);
    ResetSharedPositionState();
    if (argc == 2 && std::strcmp(argv[1], "bench") == 0)
        return Bench(*board);
    if (argc != 3) {
        std::fprintf(stderr, "usage: tarno_perft <depth> \"<FEN>\" | tarno_perft bench\n");
        return 2;
    }
    int depth = std::atoi(argv[1]);
    if (depth < 1 || depth > 20) {
        std::fprintf(stderr, "tarno_perft: depth must be 1..20\n");
        return 2;
    }
    if (!Set(*board, argv[2]))
        return 1;
    for (int d = 1; d <= depth; ++d)
        std::printf("depth %d nodes %lld\n", d, static_cast<long long>(Perft(*board, d)));
    return 0;
}

// zebb_perft "<FEN>" <depth> [divide]: counts the move paths of a position.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hash.h"
#include "wbinout.h"
#include "wbthink.h"

int main(int argc, char** argv) {
    using namespace zebb;
    if (argc < 3) {
        std::fprintf(stderr, "usage: zebb_perft \"<FEN>\" <depth> [divide]\n");
        return 2;
    }
    const int depth = ParseIntInRange(argv[2], 0, 20, -1);
    if (depth < 0) {
        std::fprintf(stderr, "bad depth\n");
        return 2;
    }
    const bool divide = argc > 3 && std::string(argv[3]) == "divide";
    int size = 0;
    HashInit(size);
    ResetKernel();
    // Protocol messages of the set-up go to the error stream.
    OutputFile = stderr;
    EngineState = 0;
    SetBoardFromFen(argv[1]);
    if (EngineState == 5) {
        std::printf("illegal position\n");
        return 1;
    }
    std::uint64_t total = 0;
    if (divide && depth > 0) {
        Ply = 1;
        const int side = SideToMove;
        InCheck[1] = Attacked(KingSquare[side], XSide) ? 1 : 0;
        GenerateMoves(false);
        const int count = MoveCount[1];
        for (int i = 0; i < count; ++i) {
            MoveRec& m = MoveStack[MoveStart[1] + i];
            Ply = 1;
            MakeMove(m);
            if (!Attacked(KingSquare[side], SideToMove)) {
                const std::uint64_t n = Perft(depth - 1);
                std::printf("%s %llu\n", MoveToText(m).c_str(), static_cast<unsigned long long>(n));
                total += n;
            }
            Ply = 1;
            UnmakeMove(m);
        }
    } else {
        total = Perft(depth);
    }
    std::printf("perft %d %llu\n", depth, static_cast<unsigned long long>(total));
    return 0;
}

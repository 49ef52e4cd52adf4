#include <cstdio>

#include "moves/perft.h"

namespace dvin {

void position_show(const Position& p)
{
    static const char* const cells[13] = {"   |", " P |", " N |", " B |", " R |", " Q |", " K |",
                                          " *P|", " *N|", " *B|", " *R|", " *Q|", " *K|"};
    for (int rank = 8; rank >= 1; --rank) {
        std::printf("\n   +---+---+---+---+---+---+---+---+\n %i |", rank);
        for (int file = 0; file < 8; ++file)
            std::fputs(cells[p.board[8 * (8 - rank) + file]], stdout);
    }
    std::printf("\n   +---+---+---+---+---+---+---+---+\n");
    std::printf(".    a   b   c   d   e   f   g   h\n");
    std::printf("Flags : %i\n", p.state[p.ply].flags);
    std::printf("%s to move.\n", p.side_to_move ? "White" : "Black");
}

} // namespace dvin

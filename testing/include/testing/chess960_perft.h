#pragma once
// Chess960 positions for an engine's move-path count, to be compared with the
// rules module's (chess_rules.h). Each board comes with its castling field
// written as rook files and as KQkq (the outermost rook of each wing); the
// depths let castling moves appear deep in the tree, and each takes well
// under a second.

#include <cstdint>
#include <string>

#include "testing/chess_rules.h"

namespace enginetest::chess {

struct Chess960PerftCase {
    const char* name;
    const char* fen;
    int depth;
};

inline constexpr Chess960PerftCase kChess960PerftCases[] = {
    {"start position, rook files", "qbbnrnkr/pppppppp/8/8/8/8/PPPPPPPP/QBBNRNKR w HEhe - 0 1", 4},
    {"start position, KQkq", "qbbnrnkr/pppppppp/8/8/8/8/PPPPPPPP/QBBNRNKR w KQkq - 0 1", 4},
    {"middle game, rook files", "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", 4},
    {"middle game, KQkq", "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w KQkq - 2 9", 4},
    // Castling long would leave the king on c1 to the queen on a1.
    {"queen behind the long rook, KQkq", "nrb1k1rb/3p2p1/p3p1n1/2P4p/PpP1Pp2/BP4PP/3Q1P2/qR2KNRB w KQkq - 0 12", 3},
    {"queen behind the long rook, rook files",
     "nrb1k1rb/3p2p1/p3p1n1/2P4p/PpP1Pp2/BP4PP/3Q1P2/qR2KNRB w GBgb - 0 12", 3},
    {"rooks inside the wings, rook files", "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", 4},
    {"rooks inside the wings, KQkq", "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w KQkq - 0 1", 4},
    {"kings next to their rooks, KQkq", "bnqrkrnb/pppppppp/8/8/8/8/PPPPPPPP/BNQRKRNB w KQkq - 0 1", 4},
    {"kings next to their rooks, rook files", "bnqrkrnb/pppppppp/8/8/8/8/PPPPPPPP/BNQRKRNB w FDfd - 0 1", 4},
    {"kings on b1 and b8, KQkq", "rk2r1n1/ppp2ppp/8/8/8/8/PPP2PPP/RK2R1N1 w KQkq - 0 1", 4},
    {"kings on b1 and b8, rook files", "rk2r1n1/ppp2ppp/8/8/8/8/PPP2PPP/RK2R1N1 w EAea - 0 1", 4},
    {"kings on g1 and g8, rook files", "rnbbqnkr/pppppppp/8/8/8/8/PPPPPPPP/RNBBQNKR w HAha - 0 1", 4},
    {"kings on g1 and g8, KQkq", "rnbbqnkr/pppppppp/8/8/8/8/PPPPPPPP/RNBBQNKR w KQkq - 0 1", 4},
    // Castling long would leave the king on c1 to the rook on a1.
    {"rook shielding its king, KQkq", "2nkn3/2p1p3/8/8/8/8/8/rR2K3 w Q - 0 1", 4},
    {"rook shielding its king, rook file", "2nkn3/2p1p3/8/8/8/8/8/rR2K3 w B - 0 1", 4},
};

// The rules module's count for a case; `why` says what it refused, with 0.
inline std::uint64_t referencePerft(const Chess960PerftCase& c, std::string* why)
{
    const auto position = readFen(c.fen, why, /*chess960=*/true);
    return position ? perft(*position, c.depth) : 0;
}

} // namespace enginetest::chess

// The endgame recogniser: rules for endings with little material.
#include <cstdlib>

#include "eval/eval_tables.h"
#include "eval/evaluate.h"

namespace keltu {

using namespace evaltables;

namespace {

bool hasPawn(const Board& b, int colour, int sq) { return b.squares[sq] == PAWN + 8 * colour; }
bool centreFile(int sq) { return fileOf[sq] >= 3 && fileOf[sq] <= 6; }
bool edgeFile(int sq) { return fileOf[sq] == 1 || fileOf[sq] == 8; }

// A corner rule of minorEnding: O's pawns all on `pawnFile`, O's bishop on
// squares of colour `light`, S's king near `corner`; S pawns on `pawnFile` and
// `innerFile` give no verdict, nor S's king on `kingTrap` with its pawn on
// `trapPawn`.
struct CornerRule {
    int pawnFile, light, corner, innerFile, kingTrap, trapPawn;
};

} // namespace

int pawnEnding(const SearchState& s, const Board& b, int S, int O) {
    if (b.pawns[S][0] != 0 || b.pawns[O][0] != 1) return -1;
    const int KS = b.kingSquare[S], KO = b.kingSquare[O];
    const int stepS = pawnStep[S];
    int p = b.pawns[O][1];
    if (KS + stepS == p && relativeRank[S][KS] != 1) return 0;
    if (KS + 2 * stepS == p) return 0;
    if (relativeRank[O][p] == 2) p -= stepS;
    const int z = promotionSquare[O][p];
    const int dS = s.kingDistance[KS][z], dO = s.kingDistance[KO][z], dP = s.kingDistance[p][z];
    if (dS <= dP + 1 && dS < dO && s.kingDistance[KS][p] + 2 <= s.kingDistance[KO][p]) return 0;
    if (!edgeFile(p)) return 3;
    if (fileOf[p] == 1) {
        if (dS <= dP) {
            if (dS <= dO && fileOf[KS] - 1 <= fileOf[KO]) return 0;
            if (dS < 3 && fileOf[KO] == 1) return 0;
        }
        if (fileOf[KS] >= 3) return 3;
    } else {
        if (dS <= dP) {
            if (dS <= dO && fileOf[KS] + 1 >= fileOf[KO]) return 0;
            if (dS < 3 && fileOf[KO] == 8) return 0;
        }
        if (fileOf[KS] <= 6) return 3;
    }
    return relativeRank[S][KS] <= relativeRank[S][p] ? 0 : 3;
}

int minorEnding(const SearchState& s, const Board& b, int S, int O) {
    const int KS = b.kingSquare[S];
    if (b.bishops[O][0] > 0) {
        const int bishop = b.bishops[O][1];
        const int enemyPawns = b.pawns[O][0];
        const int* ownFiles = b.pawnsOnFile[S];
        // Black defends against a White bishop: h-pawns with a light bishop,
        // a-pawns with a dark one; White against a Black bishop the reverse.
        const CornerRule rules[2][2] = {
            {{8, 0, 18, 7, 28, 37}, {1, 1, 11, 2, 21, 32}},  // S White
            {{8, 1, 88, 7, 78, 67}, {1, 0, 81, 2, 71, 62}},  // S Black
        };
        for (const CornerRule& r : rules[S]) {
            if (b.pawnsOnFile[O][r.pawnFile] != enemyPawns || lightSquare[bishop] != r.light ||
                s.kingDistance[KS][r.corner] > 1)
                continue;
            if (b.pawns[S][0] == 0) {
                if (S == WHITE && r.pawnFile == 8 && b.knights[S][0] > 0 &&
                    b.pawnAttacks[O][b.knights[S][1]] > 0)
                    return 3;
                if (S == WHITE && r.pawnFile == 1 && enemyPawns > 0 &&
                    b.squares[b.pawns[O][1] - 9] == KNIGHT + 8 * WHITE)
                    return 3;
                return 0;
            }
            if (ownFiles[r.pawnFile] && ownFiles[r.innerFile]) return -1;
            if (KS == r.kingTrap && hasPawn(b, S, r.trapPawn)) return -1;
            return 2;
        }
    }
    if (b.material[S] == 0) {
        struct Corner {
            int king, pawn, pawn2, guard;
        };
        const Corner corners[2][2] = {
            {{18, 28, 37, 17}, {11, 21, 32, 12}},  // White king
            {{88, 78, 67, 87}, {81, 71, 62, 82}},  // Black king
        };
        for (const Corner& c : corners[S]) {
            if (KS != c.king) continue;
            if (hasPawn(b, O, c.pawn)) return 0;
            if (hasPawn(b, O, c.pawn2) && b.squares[c.pawn] == BISHOP + 8 * O) return 0;
            if (hasPawn(b, O, c.pawn2) && kingAdjacent[b.kingSquare[O]][c.guard]) return 0;
        }
    }
    return -1;
}

int rookEnding(const SearchState&, const Board& b, int S, int O) {
    if (b.rooks[S][0] == 0 || b.rooks[O][0] == 0 || b.pawns[O][0] == 0) return -1;
    const int KS = b.kingSquare[S], KO = b.kingSquare[O];
    const int rs = b.rooks[S][1], ro = b.rooks[O][1], p = b.pawns[O][1];
    const int stepO = pawnStep[O];
    if (relativeRank[O][p] == 7 && fileOf[rs] == fileOf[ro] && ro == p + stepO && relativeRank[S][KS] == 2 &&
        !kingAdjacent[KS][ro] && !(std::abs(fileOf[KS] - fileOf[p]) >= 3 && centreFile(KS))) {
        if (!kingAdjacent[KO][rs] || !kingAdjacent[KO][p]) return 0;
    }
    if (relativeRank[O][rs] == 1 && relativeRank[O][p] >= 5 && (KS == p + stepO || KS == p + 2 * stepO))
        return rimSquare[KO] ? 2 : 0;
    return -1;
}

int queenVsPawn(const SearchState& s, const Board& b, int S, int O) {
    if (b.queens[S][0] == 0 || b.pawns[O][0] == 0) return -1;
    const int KS = b.kingSquare[S], KO = b.kingSquare[O];
    const int p = b.pawns[O][1], q = b.queens[S][1];
    const int f = fileOf[p];
    if (!(relativeRank[O][p] == 7 && (f == 1 || f == 3 || f == 6 || f == 8) && kingAdjacent[KO][p] &&
          relativeRank[O][p] <= relativeRank[O][KO]))
        return 2;
    const int d = s.kingDistance[KS][KO];
    if (d >= 5) return 0;
    if (d != 4) return 2;
    if (b.squares[p - pawnStep[O]] || (lineStep[KO][p] != 0 && lineStep[KO][p] == lineStep[KO][q]) ||
        relativeRank[S][q] == 7)
        return 2;
    return 0;
}

int minorVsPawn(const SearchState& s, const Board& b, int S, int O) {
    if (b.pawns[O][0] == 0) return -1;
    const int KO = b.kingSquare[O];
    const int p = b.pawns[O][1];
    const int stepO = pawnStep[O];
    if (b.bishops[S][0] > 0) {
        const int bishop = b.bishops[S][1];
        for (int sq = p + stepO; onBoardSquare(sq); sq += stepO) {
            if (!diagonalLine[bishop][sq]) continue;
            if (!kingAdjacent[KO][bishop] || centreFile(p) || s.kingDistance[bishop][p] >= 3 ||
                (!kingAdjacent[KO][p] && !rimSquare[bishop]))
                return 0;
        }
    } else if (b.knights[S][0] > 0) {
        if (centreFile(p) && b.knights[S][1] == p + stepO) return 0;
    }
    return KO == promotionSquare[O][p] && edgeFile(p) ? -1 : 3;
}

int classifyEnding(const SearchState& s, const Board& b, int S, int O) {
    const int pS = b.pawns[S][0], pO = b.pawns[O][0];
    const int ptsS = b.piecePoints[S], ptsO = b.piecePoints[O];
    const int KS = b.kingSquare[S], KO = b.kingSquare[O];
    const bool twoKnights = ptsS == 6 && b.bishops[S][0] == 0;
    if (pS == 0 && pO == 0) {
        if (!cornerSquare[KO]) {
            if (ptsS < 4 && ptsO < 4) return 0;
            if (twoKnights && ptsO == 0) return 0;
        }
        if (!rimSquare[KO] && twoKnights && ptsO < 4) return 0;
        if (!rimSquare[KS] && ptsO == 5) {
            if (ptsS == 5) return 2;
            if (ptsS == 3 && b.bishops[S][0] == 1 && b.rooks[O][0] > 0 && lineStep[KS][b.rooks[O][1]] == 0)
                return 0;
        }
        return ptsO < 4 ? 2 : -1;
    }
    if (pS + ptsS < pO + ptsO) {
        if (ptsO == 0) return pawnEnding(s, b, S, O);
        if (ptsO == 3) return minorEnding(s, b, S, O);
        if (ptsO == 5 && ptsS == 5 && pS == 0 && pO == 1) return rookEnding(s, b, S, O);
    } else if (ptsS != 3) {
        if (b.queens[S][0] > 0 && ptsO == 0 && pS == 0 && pO == 1) return queenVsPawn(s, b, S, O);
    } else if (pS == 0) {
        return pO != 1 ? 3 : minorVsPawn(s, b, S, O);
    }
    return pO == 0 && ptsO < 4 ? 2 : -1;
}

} // namespace keltu

// Move text: coordinates and short algebraic notation.
#include <cstring>

#include "board/board.h"

namespace keltu {

namespace {

constexpr char fileLetters[] = "0abcdefgh";
constexpr char rankDigits[] = "012345678";
constexpr const char* pieceLetters[2] = {"  NBRQK", "  CATDR"};

} // namespace

const char* Board::moveToCoord(int from, int to) {
    char* p = moveText;
    char promotion = 0;
    if (isPromotion(from) && (squares[from] >> 3) == side) {
        const int type = promotionType(to);
        promotion = type == KNIGHT ? 'n' : type == BISHOP ? 'b' : type == ROOK ? 'r' : 'q';
        to = promotionDestination(side, from, to);
    }
    *p++ = fileLetters[fileOf[from]];
    *p++ = rankDigits[rankOf[from]];
    *p++ = fileLetters[fileOf[to]];
    *p++ = rankDigits[rankOf[to]];
    if (promotion) *p++ = promotion;
    *p = 0;
    return moveText;
}

void Board::copyMoveText(int from, int to, char* out) {
    std::strcpy(out, moveToCoord(from, to));
}

int Board::sanAmbiguity(int from, int to, int colour, int type) const {
    if (type < KNIGHT || type > QUEEN) return 0;
    const int* list = pieceList(colour, type);
    int flags = 0;
    for (int i = 1; i <= list[0]; ++i) {
        const int s = list[i];
        if (s == from) continue;
        bool reaches;
        if (type == KNIGHT) {
            reaches = knightJump[s][to] != 0;
        } else {
            const int line = type == BISHOP ? diagonalLine[s][to]
                             : type == ROOK ? straightLine[s][to]
                                            : lineStep[s][to];
            reaches = line != 0 && !(betweenMask[s][to] & occupied);
        }
        if (!reaches) continue;
        flags |= 1;
        if (fileOf[s] == fileOf[from])
            flags |= 2;
        else if (rankOf[s] == rankOf[from])
            flags |= 4;
    }
    return flags;
}

const char* Board::moveToSan(int colour, int from, int to, int language) {
    const char* letters = pieceLetters[language == 1 ? 1 : 0];
    char* p = moveText;
    int type = squares[from] & 7;
    int dest = to;
    if (type == PAWN) {
        int promoted = 0;
        if (relativeRank[colour][from] == 7) {
            promoted = promotionType(to);
            dest = promotionDestination(colour, from, to);
        }
        *p++ = fileLetters[fileOf[from]];
        if (fileOf[dest] != fileOf[from]) {
            *p++ = 'x';
            *p++ = fileLetters[fileOf[dest]];
        }
        *p++ = rankDigits[rankOf[dest]];
        if (promoted) {
            *p++ = '=';
            *p++ = letters[promoted];
            type = promoted;
        }
    } else if (type == KING && (to == from + 2 || to == from - 2)) {
        std::strcpy(moveText, to == from - 2 ? "O-O-O" : "O-O");
        return moveText;
    } else {
        *p++ = letters[type];
        const int flags = sanAmbiguity(from, to, colour, type);
        if (flags == 7) {
            *p++ = fileLetters[fileOf[from]];
            *p++ = rankDigits[rankOf[from]];
        } else if (flags & 2) {
            *p++ = rankDigits[rankOf[from]];
        } else if (flags) {
            *p++ = fileLetters[fileOf[from]];
        }
        if (squares[to]) *p++ = 'x';
        *p++ = fileLetters[fileOf[to]];
        *p++ = rankDigits[rankOf[to]];
    }
    if (givesCheck(from, dest, type, kingSquare[colour ^ 1])) *p++ = '+';
    *p = 0;
    return moveText;
}

} // namespace keltu

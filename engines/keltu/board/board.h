#pragma once
// The position: a 10-column mailbox with piece lists, incremental counters,
// Zobrist keys and a 63-entry undo ring. Moves are (from, to) pairs; a pawn
// move from the mover's seventh rank carries a promotion code 8 * k + type in
// `to` (real destination from + 9 + k for White, from - 11 + k for Black).

#include <cstdint>
#include <string_view>

#include "board/tables.h"

namespace keltu {

constexpr int historySize = 63;

// Promotion code helpers.
inline int promotionType(int code) { return code & 7; }
inline int promotionDestination(int colour, int from, int code) {
    const int k = code >> 3;
    return colour == WHITE ? from + 9 + k : from - 11 + k;
}

struct Board {
    std::uint32_t hashKey[3];
    std::uint32_t pawnKey[2];
    int side;
    int squares[89];
    int knights[2][11];
    int rooks[2][11];
    int bishops[2][11];
    int queens[2][10];
    int pawns[2][9];
    std::uint64_t occupied;
    std::uint64_t pawnBits[2];
    int kingSquare[2];
    int canCastleShort[2];
    int canCastleLong[2];
    int lastWasEnPassant;
    int lastCaptured;
    int halfmoveClock;
    int pawnsOnFile[2][10];
    int piecePoints[2];
    int pawnAttacks[2][90];
    int lastMovedType;
    int material[2];
    int epSquare;
    int lastFrom, lastTo;
    int inCheck;
    char moveText[8];
    int historyIndex;
    int histPromoSquare[64];
    int histCaptured[64];
    int histEpSquare[64];
    int histHalfmove[64];
    int histLostLong[64][2];
    int histLostShort[64][2];

    // Set-up.
    void clearBoard();
    void setStartPosition();
    // Parses a FEN text from `offset`. Returns the side to move, or -1 when the
    // text is not a sound position; the board is then unchanged and `refusal`
    // (when given) names the fault.
    int setFromFen(std::string_view text, std::size_t offset = 0, const char** refusal = nullptr);
    void addPiece(int type, int square, int colour);
    void copyBoard(const Board& source);

    // Moves.
    void makeMove(int from, int to);
    void unmakeMove(int to, int from);

    // Attack, check and legality tests.
    int attackedBy(int square, int colour) const;
    int sliderAttacksAlong(int square, int colour, int step) const;
    int givesCheck(int from, int to, int type, int enemyKing) const;
    int checkedByLastMove(int kingSq) const;
    int kingSafeAfter(int from, int to, int kingAfter);
    int isLegal(int from, int to);
    int isPseudoLegalAndSafe(int from, int to, int colour);
    int isLegalMove(int from, int to);

    // Move text.
    const char* moveToCoord(int from, int to);
    void copyMoveText(int from, int to, char* out);
    const char* moveToSan(int colour, int from, int to, int language);
    int sanAmbiguity(int from, int to, int colour, int type) const;

    // No mate can arise: no pawn, rook or queen, and at most one minor piece
    // in all, or bishops only (either side, any number), all on one colour.
    bool deadPosition() const;

    // The real destination of a move: the promotion code decoded for a pawn
    // of the side to move on its seventh rank.
    int realDestination(int from, int to) const;
    bool isPromotion(int from) const {
        return (squares[from] & 7) == PAWN && relativeRank[squares[from] >> 3][from] == 7;
    }

    int* pieceList(int colour, int type);
    const int* pieceList(int colour, int type) const;
    static int listCapacity(int type);

private:
    void toggleKey(int colour, int type, int square) {
        hashKey[0] ^= zobrist1[colour][type][square];
        hashKey[1] ^= zobrist2[colour][type][square];
        hashKey[2] ^= zobrist3[colour][type][square];
    }
    void togglePawnKey(int colour, int square) {
        pawnKey[0] ^= zobrist1[colour][PAWN][square];
        pawnKey[1] ^= zobrist2[colour][PAWN][square];
    }
    void flipSide() {
        side ^= 1;
        for (auto& k : hashKey) k ^= blackToMoveMask;
    }
    void removePawn(int colour, int square);
    void restorePawn(int colour, int square);
    void restorePiece(int colour, int type, int square);
    void listReplace(int colour, int type, int from, int to);
    void listRemove(int colour, int type, int square);
    void listAdd(int colour, int type, int square);
    void loseLongRight(int colour, int h);
    void loseShortRight(int colour, int h);
};

bool isEnemy(const Board& b, int square, int colour);

} // namespace keltu

#include "board/board.h"

#include <cstring>

#include "engine/text.h"

namespace keltu {

bool isEnemy(const Board& b, int square, int colour) {
    const int code = b.squares[square];
    return code != 0 && (code >> 3) != colour;
}

int* Board::pieceList(int colour, int type) {
    switch (type) {
    case PAWN: return pawns[colour];
    case KNIGHT: return knights[colour];
    case BISHOP: return bishops[colour];
    case ROOK: return rooks[colour];
    case QUEEN: return queens[colour];
    default: return nullptr;
    }
}

const int* Board::pieceList(int colour, int type) const {
    return const_cast<Board*>(this)->pieceList(colour, type);
}

int Board::listCapacity(int type) {
    switch (type) {
    case PAWN: return 8;
    case QUEEN: return 9;
    case KNIGHT: case BISHOP: case ROOK: return 10;
    default: return 0;
    }
}

void Board::listReplace(int colour, int type, int from, int to) {
    int* list = pieceList(colour, type);
    for (int i = 1; i <= list[0]; ++i)
        if (list[i] == from) {
            list[i] = to;
            return;
        }
}

void Board::listRemove(int colour, int type, int square) {
    int* list = pieceList(colour, type);
    for (int i = 1; i <= list[0]; ++i)
        if (list[i] == square) {
            list[i] = list[list[0]];
            --list[0];
            return;
        }
}

void Board::listAdd(int colour, int type, int square) {
    int* list = pieceList(colour, type);
    list[++list[0]] = square;
}

int Board::realDestination(int from, int to) const {
    if (isPromotion(from)) return promotionDestination(squares[from] >> 3, from, to);
    return to;
}

bool Board::deadPosition() const {
    for (int c = WHITE; c <= BLACK; ++c)
        if (pawns[c][0] || rooks[c][0] || queens[c][0]) return false;
    if (knights[WHITE][0] + knights[BLACK][0] + bishops[WHITE][0] + bishops[BLACK][0] <= 1) return true;
    if (knights[WHITE][0] + knights[BLACK][0] > 0) return false;
    int colours = 0;  // bit 0 dark squares, bit 1 light squares
    for (int c = WHITE; c <= BLACK; ++c)
        for (int i = 1; i <= bishops[c][0]; ++i) {
            const int sq = bishops[c][i];
            colours |= 1 << ((fileOf[sq] + rankOf[sq]) % 2);
        }
    return colours != 3;
}

void Board::clearBoard() {
    std::memset(this, 0, sizeof *this);
    lastMovedType = 2;
}

void Board::addPiece(int type, int square, int colour) {
    squares[square] = type + 8 * colour;
    toggleKey(colour, type, square);
    occupied |= squareBit[square];
    if (type == KING) {
        kingSquare[colour] = square;
        return;
    }
    material[colour] += pieceValue[type];
    piecePoints[colour] += piecePointsOf[type];
    listAdd(colour, type, square);
    if (type == PAWN) {
        pawnBits[colour] |= squareBit[square];
        pawnAttacks[colour][square + pawnStep[colour] - 1]++;
        pawnAttacks[colour][square + pawnStep[colour] + 1]++;
        pawnsOnFile[colour][fileOf[square]]++;
        togglePawnKey(colour, square);
    }
}

void Board::setStartPosition() {
    clearBoard();
    constexpr int backRank[8] = {ROOK, KNIGHT, BISHOP, QUEEN, KING, BISHOP, KNIGHT, ROOK};
    for (int f = 1; f <= 8; ++f) {
        addPiece(backRank[f - 1], squareOf(f, 1), WHITE);
        addPiece(PAWN, squareOf(f, 2), WHITE);
        addPiece(PAWN, squareOf(f, 7), BLACK);
        addPiece(backRank[f - 1], squareOf(f, 8), BLACK);
    }
    canCastleShort[0] = canCastleShort[1] = 1;
    canCastleLong[0] = canCastleLong[1] = 1;
    side = WHITE;
}

int Board::setFromFen(std::string_view text, std::size_t offset, const char** refusal) {
    auto refuse = [&](const char* why) {
        if (refusal) *refusal = why;
        return -1;
    };
    constexpr const char* badBoard = "a bad board field";
    constexpr const char* kingCount = "a side without exactly one king";
    Board b;
    b.clearBoard();
    std::size_t i = offset;
    auto skipBlanks = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    };
    skipBlanks();

    // Placement: eight ranks of eight files, rank 8 first.
    int rank = 8, file = 0;
    int kings[2] = {0, 0};
    for (; i < text.size() && text[i] != ' ' && text[i] != '\t'; ++i) {
        const char c = text[i];
        if (c == '/') {
            if (file != 8 || rank == 1) return refuse(badBoard);
            --rank;
            file = 0;
            continue;
        }
        if (c >= '1' && c <= '8') {
            file += c - '0';
            if (file > 8) return refuse(badBoard);
            continue;
        }
        int type = 0;
        switch (c | 0x20) {
        case 'p': type = PAWN; break;
        case 'n': type = KNIGHT; break;
        case 'b': type = BISHOP; break;
        case 'r': type = ROOK; break;
        case 'q': type = QUEEN; break;
        case 'k': type = KING; break;
        default: return refuse(badBoard);
        }
        const int colour = (c >= 'a') ? BLACK : WHITE;
        if (++file > 8) return refuse(badBoard);
        const int sq = squareOf(file, rank);
        if (type == KING) {
            if (kings[colour]++) return refuse(kingCount);
        } else {
            if (type == PAWN && (rank == 1 || rank == 8)) return refuse("a pawn on the first or last rank");
            if (b.pieceList(colour, type)[0] >= listCapacity(type)) return refuse("too many men of one kind");
        }
        b.addPiece(type, sq, colour);
    }
    if (rank != 1 || file != 8) return refuse(badBoard);
    if (kings[0] != 1 || kings[1] != 1) return refuse(kingCount);

    // Side to move.
    skipBlanks();
    if (i >= text.size() || (text[i] != 'w' && text[i] != 'b') ||
        (i + 1 < text.size() && text[i + 1] != ' ' && text[i + 1] != '\t'))
        return refuse("no side to move");
    b.side = text[i] == 'w' ? WHITE : BLACK;
    ++i;

    // Castling rights, kept only with king and rook at home.
    skipBlanks();
    for (; i < text.size() && text[i] != ' ' && text[i] != '\t'; ++i) {
        switch (text[i]) {
        case 'K': b.canCastleShort[WHITE] = 1; break;
        case 'Q': b.canCastleLong[WHITE] = 1; break;
        case 'k': b.canCastleShort[BLACK] = 1; break;
        case 'q': b.canCastleLong[BLACK] = 1; break;
        default: break;
        }
    }
    for (int c = 0; c < 2; ++c) {
        const int home = c == WHITE ? 15 : 85;
        const int rook = ROOK + 8 * c;
        if (b.squares[home] != KING + 8 * c) b.canCastleShort[c] = b.canCastleLong[c] = 0;
        if (b.squares[home + 3] != rook) b.canCastleShort[c] = 0;
        if (b.squares[home - 4] != rook) b.canCastleLong[c] = 0;
    }

    // En passant: the square passed over; the advanced pawn is stored.
    skipBlanks();
    if (i < text.size() && text[i] != '-') {
        const int passed = squareFromText(text, i);
        if (passed != 0) {
            const int advanced = passed < 40 ? passed + 10 : passed - 10;
            const int mover = b.side ^ 1;
            const bool rankFits = relativeRank[mover][passed] == 3;
            const int origin = 2 * passed - advanced;  // the square the pawn left
            if (rankFits && b.squares[advanced] == PAWN + 8 * mover && b.squares[passed] == 0 && b.squares[origin] == 0)
                b.epSquare = advanced;
            i += 2;
        }
    } else if (i < text.size()) {
        ++i;
    }

    // Half-move clock; the move number is not read.
    skipBlanks();
    if (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        if (auto n = parseNumber(text, i)) b.halfmoveClock = *n;
    }

    if (b.attackedBy(b.kingSquare[b.side ^ 1], b.side)) return refuse("the side not to move in check");

    if (b.side == BLACK)
        for (auto& k : b.hashKey) k ^= blackToMoveMask;
    if (b.epSquare) b.toggleKey(WHITE, 0, b.epSquare);
    for (int c = 0; c < 2; ++c) {
        if (!b.canCastleLong[c]) b.toggleKey(c, 0, 80);
        if (!b.canCastleShort[c]) b.toggleKey(c, 2, 80);
    }
    *this = b;
    return side;
}

void Board::copyBoard(const Board& s) {
    side = s.side;
    std::memcpy(hashKey, s.hashKey, sizeof hashKey);
    std::memcpy(pawnKey, s.pawnKey, sizeof pawnKey);
    for (int sq = 11; sq <= 88; ++sq) {
        squares[sq] = s.squares[sq];
        pawnAttacks[0][sq] = s.pawnAttacks[0][sq];
        pawnAttacks[1][sq] = s.pawnAttacks[1][sq];
    }
    pawnAttacks[0][89] = s.pawnAttacks[0][89];
    pawnAttacks[1][89] = s.pawnAttacks[1][89];
    std::memcpy(kingSquare, s.kingSquare, sizeof kingSquare);
    std::memcpy(canCastleShort, s.canCastleShort, sizeof canCastleShort);
    std::memcpy(canCastleLong, s.canCastleLong, sizeof canCastleLong);
    std::memcpy(knights, s.knights, sizeof knights);
    std::memcpy(rooks, s.rooks, sizeof rooks);
    std::memcpy(bishops, s.bishops, sizeof bishops);
    std::memcpy(queens, s.queens, sizeof queens);
    std::memcpy(pawns, s.pawns, sizeof pawns);
    std::memcpy(pawnsOnFile, s.pawnsOnFile, sizeof pawnsOnFile);
    std::memcpy(piecePoints, s.piecePoints, sizeof piecePoints);
    std::memcpy(material, s.material, sizeof material);
    epSquare = s.epSquare;
    halfmoveClock = s.halfmoveClock;
    pawnBits[0] = s.pawnBits[0];
    pawnBits[1] = s.pawnBits[1];
    occupied = s.occupied;
    lastFrom = s.lastFrom;
    lastTo = s.lastTo;
}

void Board::removePawn(int colour, int sq) {
    squares[sq] = 0;
    material[colour] -= pieceValue[PAWN];
    pawnsOnFile[colour][fileOf[sq]]--;
    pawnAttacks[colour][sq + pawnStep[colour] - 1]--;
    pawnAttacks[colour][sq + pawnStep[colour] + 1]--;
    pawnBits[colour] &= ~squareBit[sq];
    occupied &= ~squareBit[sq];
    toggleKey(colour, PAWN, sq);
    togglePawnKey(colour, sq);
    listRemove(colour, PAWN, sq);
}

void Board::restorePawn(int colour, int sq) { addPiece(PAWN, sq, colour); }

void Board::restorePiece(int colour, int type, int sq) { addPiece(type, sq, colour); }

void Board::loseLongRight(int colour, int h) {
    canCastleLong[colour] = 0;
    histLostLong[h][colour] = 1;
    toggleKey(colour, 0, 80);
}

void Board::loseShortRight(int colour, int h) {
    canCastleShort[colour] = 0;
    histLostShort[h][colour] = 1;
    toggleKey(colour, 2, 80);
}

void Board::makeMove(int from, int to) {
    if (++historyIndex == historySize) historyIndex = 0;
    const int h = historyIndex;
    histCaptured[h] = 0;
    histPromoSquare[h] = 0;
    histLostLong[h][0] = histLostLong[h][1] = 0;
    histLostShort[h][0] = histLostShort[h][1] = 0;
    histEpSquare[h] = epSquare;
    histHalfmove[h] = halfmoveClock;

    if (epSquare) {
        toggleKey(WHITE, 0, epSquare);
        epSquare = 0;
    }
    lastCaptured = 0;
    lastWasEnPassant = 0;
    const int c = side, e = c ^ 1, step = pawnStep[c];
    int type = squares[from] & 7;
    bool promoted = false;
    toggleKey(c, type, from);

    if (type != PAWN) {
        ++halfmoveClock;
    } else {
        halfmoveClock = 0;
        togglePawnKey(c, from);
        pawnBits[c] &= ~squareBit[from];
        pawnAttacks[c][from + step - 1]--;
        pawnAttacks[c][from + step + 1]--;
        if (relativeRank[c][from] == 7) {
            const int newType = promotionType(to);
            to = promotionDestination(c, from, to);
            material[c] -= pieceValue[PAWN];
            listRemove(c, PAWN, from);
            pawnsOnFile[c][fileOf[from]]--;
            squares[from] = newType + 8 * c;
            listAdd(c, newType, from);
            material[c] += pieceValue[newType];
            piecePoints[c] += piecePointsOf[newType];
            histPromoSquare[h] = to;
            type = newType;
            promoted = true;
        } else {
            togglePawnKey(c, to);
            pawnBits[c] |= squareBit[to];
        }
    }

    toggleKey(c, type, to);
    lastFrom = from;
    lastTo = to;
    lastMovedType = type;
    occupied &= ~squareBit[from];
    occupied |= squareBit[to];

    if (type == PAWN && !promoted) {
        if (to - from == 2 * step && pawnAttacks[e][from + step]) {
            epSquare = to;
            toggleKey(WHITE, 0, to);
        }
        pawnAttacks[c][to + step - 1]++;
        pawnAttacks[c][to + step + 1]++;
        listReplace(c, PAWN, from, to);
        if (fileOf[from] != fileOf[to]) {
            pawnsOnFile[c][fileOf[from]]--;
            pawnsOnFile[c][fileOf[to]]++;
            if (squares[to] == 0) {
                removePawn(e, to - step);
                lastCaptured = 1;
                lastWasEnPassant = 1;
                squares[to] = squares[from];
                squares[from] = 0;
                flipSide();
                return;
            }
        }
    } else if (type == ROOK) {
        const int corner = c == WHITE ? 0 : 70;
        if (canCastleLong[c] && from == 11 + corner)
            loseLongRight(c, h);
        else if (canCastleShort[c] && from == 18 + corner)
            loseShortRight(c, h);
        listReplace(c, ROOK, from, to);
    } else if (type == KING) {
        if (canCastleLong[c]) loseLongRight(c, h);
        if (canCastleShort[c]) loseShortRight(c, h);
        kingSquare[c] = to;
        if (to == from + 2 || to == from - 2) {
            halfmoveClock = 0;
            squares[to] = squares[from];
            squares[from] = 0;
            if (to == from + 2)
                makeMove(to + 1, to - 1);
            else
                makeMove(to - 2, to + 1);
            if (--historyIndex < 0) historyIndex = historySize - 1;
            return;
        }
    } else {
        listReplace(c, type, from, to);
    }

    flipSide();
    const int captured = squares[to];
    squares[to] = squares[from];
    squares[from] = 0;
    if (captured == 0) return;

    const int ct = captured & 7;
    halfmoveClock = 0;
    lastCaptured = ct;
    histCaptured[h] = ct;
    material[e] -= pieceValue[ct];
    piecePoints[e] -= piecePointsOf[ct];
    toggleKey(e, ct, to);
    if (ct == PAWN) {
        togglePawnKey(e, to);
        pawnBits[e] &= ~squareBit[to];
        pawnsOnFile[e][fileOf[to]]--;
        pawnAttacks[e][to + pawnStep[e] - 1]--;
        pawnAttacks[e][to + pawnStep[e] + 1]--;
    }
    listRemove(e, ct, to);
    if (ct == ROOK) {
        const int corner = e == WHITE ? 0 : 70;
        if (to == 11 + corner && canCastleLong[e]) loseLongRight(e, h);
        if (to == 18 + corner && canCastleShort[e]) loseShortRight(e, h);
    }
}

void Board::unmakeMove(int to, int from) {
    const int h = historyIndex;
    flipSide();
    const int c = side, e = c ^ 1, step = pawnStep[c];
    halfmoveClock = histHalfmove[h];
    if (epSquare) toggleKey(WHITE, 0, epSquare);
    epSquare = histEpSquare[h];
    if (epSquare) toggleKey(WHITE, 0, epSquare);

    const int dest = histPromoSquare[h] ? histPromoSquare[h] : to;
    const int type = squares[dest] & 7;
    lastMovedType = type;

    if (histPromoSquare[h]) {
        listRemove(c, type, dest);
        material[c] -= pieceValue[type];
        piecePoints[c] -= piecePointsOf[type];
        toggleKey(c, type, dest);
        squares[dest] = 0;
        occupied &= ~squareBit[dest];
        addPiece(PAWN, from, c);
    } else {
        squares[from] = squares[dest];
        squares[dest] = 0;
        toggleKey(c, type, dest);
        toggleKey(c, type, from);
        occupied &= ~squareBit[dest];
        occupied |= squareBit[from];
        if (type == PAWN) {
            togglePawnKey(c, dest);
            togglePawnKey(c, from);
            pawnBits[c] &= ~squareBit[dest];
            pawnBits[c] |= squareBit[from];
            pawnAttacks[c][dest + step - 1]--;
            pawnAttacks[c][dest + step + 1]--;
            pawnAttacks[c][from + step - 1]++;
            pawnAttacks[c][from + step + 1]++;
            listReplace(c, PAWN, dest, from);
            if (fileOf[from] != fileOf[dest]) {
                pawnsOnFile[c][fileOf[dest]]--;
                pawnsOnFile[c][fileOf[from]]++;
                if (histCaptured[h] == 0) restorePawn(e, dest - step);
            }
        } else if (type == KING) {
            kingSquare[c] = from;
            if (dest == from + 2 || dest == from - 2) {
                const int rookNow = dest == from + 2 ? dest - 1 : dest + 1;
                const int rookHome = dest == from + 2 ? from + 3 : from - 4;
                squares[rookHome] = squares[rookNow];
                squares[rookNow] = 0;
                toggleKey(c, ROOK, rookNow);
                toggleKey(c, ROOK, rookHome);
                occupied &= ~squareBit[rookNow];
                occupied |= squareBit[rookHome];
                listReplace(c, ROOK, rookNow, rookHome);
            }
        } else {
            listReplace(c, type, dest, from);
        }
    }

    if (histCaptured[h]) restorePiece(e, histCaptured[h], dest);

    for (int colour = 0; colour < 2; ++colour) {
        if (histLostLong[h][colour]) {
            canCastleLong[colour] = 1;
            toggleKey(colour, 0, 80);
        }
        if (histLostShort[h][colour]) {
            canCastleShort[colour] = 1;
            toggleKey(colour, 2, 80);
        }
    }
    if (--historyIndex < 0) historyIndex = historySize - 1;
}

} // namespace keltu

// FEN reader and writer.
#include <cctype>
#include <cstring>
#include <string>

#include "board/board.h"
#include "moves/movegen.h"

namespace bellowin {

namespace {
const char kLetters[] = "kpnbrqKPNBRQ";

int codeOfLetter(char c) {
    const char* p = std::strchr(kLetters, c);
    if (c == 0 || p == nullptr) return -1;
    int idx = static_cast<int>(p - kLetters);
    return (idx / 6) * 8 + idx % 6 + 1;
}
void skipSpaces(const char*& p) {
    while (*p == ' ') ++p;
}
// An en-passant square counts only behind a pawn that can just have made the double step
// (the square and the one it came from empty) and with a pawn of the side to move beside it.
bool epSquareStands(const Board& b, int square) {
    const int side = b.side, enemy = side ^ 1;
    const int file = fileOf(square), rank = rankOf(square);
    if (rank != (side == kWhite ? 5 : 2)) return false;
    const int step = side == kWhite ? -1 : 1;  // towards the pawn that moved
    if (b.squares[square] != kEmpty || b.squares[makeSquare(file, rank - step)] != kEmpty) return false;
    const int pawnRank = rank + step;
    if (b.squares[makeSquare(file, pawnRank)] != ((enemy << 3) | kPawn)) return false;
    for (int f : {file - 1, file + 1})
        if (f >= 0 && f <= 7 && b.squares[makeSquare(f, pawnRank)] == ((side << 3) | kPawn)) return true;
    return false;
}

// In Chess960 K and Q name the rook of the wing nearest the board's edge: the file of the
// first rook of the colour on its back rank, walking from the corner towards the king; -1
// when there is none.
int outermostRookFile(const Board& b, int colour, int kingFile, bool isLong) {
    const int base = colour == kWhite ? 36 : 148, step = isLong ? 1 : -1;
    for (int f = isLong ? 0 : 7; f != kingFile && f >= 0 && f <= 7; f += step)
        if (b.squares[base + f] == ((colour << 3) | kRook)) return f;
    return -1;
}

}  // namespace

int readFen(Board& target, const char* text) {
    Board b;
    clear(b);
    const char* p = text;
    int rank = 7, file = 0;
    int pending[32][2];
    int placed = 0, perColour[2] = {0, 0};
    // Placement: kings are added first so that each leads its colour list.
    for (;;) {
        char c = *p;
        if (c == ' ') break;
        if (c == '/') {
            if (--rank < 0) return -1;
            if (file != 8) return -4;
            file = 0;
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
            if (file > 8) return -4;
        } else {
            int code = codeOfLetter(c);
            if (code < 0) return -3;
            if (file > 7) return -2;
            if (++perColour[colourOf(code)] > 16) return -12;
            pending[placed][0] = code;
            pending[placed][1] = makeSquare(file, rank);
            ++placed;
            ++file;
        }
        ++p;
    }
    if (file != 8) return -4;
    if (rank != 0) return -5;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < placed; ++i)
            if ((typeOf(pending[i][0]) == kKing) == (pass == 0)) {
                if (b.squares[pending[i][1]] != kEmpty) continue;
                addPiece(b, pending[i][0], pending[i][1]);
            }
    if (b.counts[kKing] != 1 || b.counts[8 | kKing] != 1) return -11;
    for (int i = 0; i < placed; ++i) {
        const int r = rankOf(pending[i][1]);
        if (typeOf(pending[i][0]) == kPawn && (r == 0 || r == 7)) return -13;
    }
    skipSpaces(p);
    if (*p == 'w') b.side = kWhite;
    else if (*p == 'b') b.side = kBlack;
    else return -21;
    ++p;
    skipSpaces(p);
    if (*p == '-') {
        ++p;
    } else {
        while (*p != ' ' && *p != 0) {
            char c = *p++;
            int colour, rookFile;
            if (c == 'K' || c == 'Q' || (c >= 'A' && c <= 'H')) colour = kWhite;
            else if (c == 'k' || c == 'q' || (c >= 'a' && c <= 'h')) colour = kBlack;
            else return -22;
            char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            rookFile = lower == 'k' ? 7 : lower == 'q' ? 0 : lower - 'a';
            const int kingFile = fileOf(kingSquare(b, colour));
            const int base = colour == kWhite ? 36 : 148;
            bool isLong = rookFile < kingFile;
            if (chess960Text && (lower == 'k' || lower == 'q')) {
                isLong = lower == 'q';
                rookFile = outermostRookFile(b, colour, kingFile, isLong);
            }
            const int bit = (isLong ? 4 : 1) << colour;
            if (b.castling & bit) return -23;
            // A right without its king and rook on the back rank is dropped.
            if (rankOf(kingSquare(b, colour)) != (colour == kWhite ? 0 : 7)) continue;
            if (rookFile < 0 || b.squares[base + rookFile] != ((colour << 3) | kRook)) continue;
            int& wingFile = isLong ? b.longRookFile : b.shortRookFile;
            if (wingFile >= 0 && wingFile != rookFile) return -25;
            if (b.kingFile >= 0 && b.kingFile != kingFile) return -26;
            wingFile = rookFile;
            b.kingFile = kingFile;
            b.castling |= bit;
        }
    }
    skipSpaces(p);
    if (*p == '-') {
        ++p;
    } else if (*p >= 'a' && *p <= 'h') {
        int f = *p++ - 'a';
        if (*p != '3' && *p != '6') return -32;
        const int rank = *p++ - '1';
        if (epSquareStands(b, makeSquare(f, rank))) b.epSquare = makeSquare(f, rank);
    } else {
        return -31;
    }
    skipSpaces(p);
    int clock = 0;
    while (*p >= '0' && *p <= '9') {
        clock = clock * 10 + (*p++ - '0');
        if (clock > 99) return -41;
    }
    b.halfmoveClock = clock;
    if (isAttacked(b, b.side, kingSquare(b, b.side ^ 1))) return -51;
    copy(target, b);
    return 0;
}

const char* fenErrorText(int code) {
    switch (code) {
        case -1: return "more than eight ranks";
        case -2: return "a piece beyond file h";
        case -3: return "a bad character in the placement";
        case -4: return "a rank of other than eight squares";
        case -5: return "fewer than eight ranks";
        case -11: return "not one king of each colour";
        case -12: return "more than sixteen pieces of one colour";
        case -13: return "a pawn on the first or last rank";
        case -21: return "a bad side to move";
        case -22: return "a bad castling letter";
        case -23: return "a castling right given twice";
        case -25: return "castling rooks on different files";
        case -26: return "castling kings on different files";
        case -31: return "a bad en-passant field";
        case -32: return "an en-passant rank other than 3 or 6";
        case -41: return "a halfmove clock above 99";
        case -51: return "the side not to move is in check";
    }
    return "a bad FEN";
}

int writeFen(const Board& b, char* buffer, std::size_t size) {
    std::string s;
    for (int rank = 7; rank >= 0; --rank) {
        int run = 0;
        for (int file = 0; file < 8; ++file) {
            int code = b.squares[makeSquare(file, rank)];
            if (code == kEmpty) {
                ++run;
                continue;
            }
            if (run) s += static_cast<char>('0' + run);
            run = 0;
            s += kLetters[pieceIndex(code)];
        }
        if (run) s += static_cast<char>('0' + run);
        if (rank) s += '/';
    }
    s += b.side == kWhite ? " w " : " b ";
    if (b.castling == 0) {
        s += '-';
    } else {
        const int order[4] = {kWhiteShort, kWhiteLong, kBlackShort, kBlackLong};
        const char normal[4] = {'K', 'Q', 'k', 'q'};
        // Without the Chess960 mode K and Q stand for rooks on h and a; other rooks (a Chess960
        // position) keep their file letter, so the field reads back in either mode.
        for (int i = 0; i < 4; ++i) {
            if (!(b.castling & order[i])) continue;
            const int f = (i % 2 == 0) ? b.shortRookFile : b.longRookFile;
            if (!chess960Text && f == (i % 2 == 0 ? 7 : 0)) s += normal[i];
            else s += static_cast<char>((i < 2 ? 'A' : 'a') + f);
        }
    }
    s += ' ';
    if (b.epSquare >= 0) {
        s += static_cast<char>('a' + fileOf(b.epSquare));
        s += static_cast<char>('1' + rankOf(b.epSquare));
    } else {
        s += '-';
    }
    s += ' ' + std::to_string(b.halfmoveClock) + " 1";
    if (buffer == nullptr || size < s.size() + 1) return static_cast<int>(s.size() + 1);
    std::memcpy(buffer, s.c_str(), s.size() + 1);
    return 0;
}

}  // namespace bellowin

#include "moves/notation.h"

#include <cstring>

#include "moves/movegen.h"

namespace bellowin {

namespace {

char* squareText(int sq, char* p) {
    if (sq == 0) {
        *p++ = '*';
        return p;
    }
    *p++ = static_cast<char>('a' + fileOf(sq));
    *p++ = static_cast<char>('1' + rankOf(sq));
    return p;
}

const char kPromotionLetters[] = "???nbrq";
const char kPieceLetters[] = "?KPNBRQ";

int squareFromText(const char* t) {
    if (t[0] < 'a' || t[0] > 'h' || t[1] < '1' || t[1] > '8') return -1;
    return makeSquare(t[0] - 'a', t[1] - '1');
}

int pieceTypeOfLetter(char c) {
    switch (c) {
        case 'K': case 'k': return kKing;
        case 'N': case 'n': return kKnight;
        case 'B': case 'b': return kBishop;
        case 'R': case 'r': return kRook;
        case 'Q': case 'q': return kQueen;
    }
    return 0;
}

}  // namespace

char* moveToText(Move move, char* buffer) {
    static char ring[8][8];
    static unsigned next = 0;
    if (buffer == nullptr) buffer = ring[next++ & 7];
    char* p = buffer;
    const int from = moveFrom(move);
    int to = moveTo(move);
    // Castling is written as the king taking its own rook, and without the Chess960 mode from
    // the classical squares as the king's two-square move (e1g1). A Chess960 placement keeps the
    // rook's square in both modes: a king's target there can be a plain king move (b1c1) or
    // off the board (g1 to i1), and the reader takes king-takes-rook in both modes.
    const bool classical = fileOf(from) == 4 && (fileOf(to) == 0 || fileOf(to) == 7);
    if ((move & kCastle) && !chess960Text && classical) to = to < from ? from - 2 : from + 2;
    p = squareText(from, p);
    p = squareText(to, p);
    if (movePromotion(move) >= kKnight && movePromotion(move) <= kQueen) *p++ = kPromotionLetters[movePromotion(move)];
    *p = 0;
    return buffer;
}

Move parseCoordinateMove(const Board& b, const char* text) {
    const std::size_t len = std::strlen(text);
    if (len != 4 && len != 5) return 0;
    const int from = squareFromText(text), to = squareFromText(text + 2);
    if (from < 0 || to < 0) return 0;
    int promo = 0;
    if (len == 5) {
        switch (text[4]) {
            case 'b': promo = kBishop; break;
            case 'n': promo = kKnight; break;
            case 'q': promo = kQueen; break;
            case 'r': promo = kRook; break;
            default: return 0;
        }
    }
    const int code = b.squares[from];
    if (typeOf(code) != kKing || code >= 16) {
        if (code < 16 && typeOf(code) == kPawn && to == b.epSquare && fileOf(to) != fileOf(from))
            return makeMoveWord(from, to) | kEnPassant;
        return makeMoveWord(from, to, promo);
    }
    const int target = b.squares[to];
    if (target == ((code & 8) | kRook) && rankOf(to) == rankOf(from))
        return makeMoveWord(from, to) | kCastle | (fileOf(to) < fileOf(from) ? kCastleLong : 0);
    const int e1 = makeSquare(4, 0), e8 = makeSquare(4, 7);
    if ((from == e1 && code == (8 | kKing)) || (from == e8 && code == kKing)) {
        if (to == from + 2) return makeMoveWord(from, from + 3) | kCastle;
        if (to == from - 2) return makeMoveWord(from, from - 4) | kCastle | kCastleLong;
    }
    return makeMoveWord(from, to);
}

char* moveToSan(Board& b, Move move, char* buffer) {
    char* p = buffer;
    if (move & kCastle) {
        std::strcpy(p, (move & kCastleLong) ? "O-O-O" : "O-O");
        p += std::strlen(p);
    } else {
        const int from = moveFrom(move), to = moveTo(move);
        const int code = b.squares[from];
        const bool capture = (move & kEnPassant) || b.squares[to] != kEmpty;
        if (typeOf(code) != kPawn) {
            *p++ = kPieceLetters[typeOf(code)];
            if (!movePromotion(move)) {
                Move list[kMaxMoves];
                Move* end = generateLegal(b, list);
                bool other = false, sameFile = false, sameRank = false;
                for (Move* m = list; m != end; ++m) {
                    const int f = moveFrom(*m);
                    if (*m == move || moveTo(*m) != to || f == from || b.squares[f] != code) continue;
                    if (*m & kCastle) continue;
                    other = true;
                    if (fileOf(f) == fileOf(from)) sameFile = true;
                    if (rankOf(f) == rankOf(from)) sameRank = true;
                }
                if (sameRank || (other && !sameFile)) *p++ = static_cast<char>('a' + fileOf(from));
                if (sameFile) *p++ = static_cast<char>('1' + rankOf(from));
            }
        } else if (capture) {
            *p++ = static_cast<char>('a' + fileOf(from));
        }
        if (capture) *p++ = 'x';
        p = squareText(to, p);
        if (movePromotion(move)) {
            *p++ = '=';
            *p++ = kPieceLetters[movePromotion(move)];
        }
    }
    if (givesCheck(b, move)) *p++ = '+';
    *p = 0;
    return buffer;
}

Move parseSanMove(Board& b, const char* text) {
    std::size_t len = std::strlen(text);
    // Castling, with O, 0 or o.
    auto isO = [](char c) { return c == 'O' || c == '0' || c == 'o'; };
    {
        std::size_t n = 0;
        int os = 0;
        while (n < len && isO(text[n])) {
            ++os;
            ++n;
            if (n < len && text[n] == '-') ++n;
            else break;
        }
        if ((os == 2 || os == 3) && isO(text[n - 1])) {
            const int base = b.side == kWhite ? 36 : 148;
            const int king = kingSquare(b, b.side);
            return os == 3 ? makeMoveWord(king, base) | kCastle | kCastleLong
                           : makeMoveWord(king, base + 7) | kCastle;
        }
    }
    auto isPieceLetter = [](char c) { return pieceTypeOfLetter(c) != 0; };
    while (len > 0 && !isPieceLetter(text[len - 1]) && !(text[len - 1] >= '1' && text[len - 1] <= '8')) --len;
    int promo = 0;
    if (len > 0 && isPieceLetter(text[len - 1])) {
        promo = pieceTypeOfLetter(text[len - 1]);
        --len;
        if (len > 0 && text[len - 1] == '=') --len;
    }
    if (len < 2 || text[len - 1] < '1' || text[len - 1] > '8' || text[len - 2] < 'a' || text[len - 2] > 'h') return 0;
    const int to = makeSquare(text[len - 2] - 'a', text[len - 1] - '1');
    len -= 2;
    if (len > 0 && (text[len - 1] == 'x' || text[len - 1] == 'X' || text[len - 1] == ':')) --len;
    int fromRank = -1, fromFile = -1, type = kPawn;
    if (len > 0 && text[len - 1] >= '1' && text[len - 1] <= '8') fromRank = text[--len] - '1';
    if (len > 0 && text[len - 1] >= 'a' && text[len - 1] <= 'h') fromFile = text[--len] - 'a';
    if (len > 0 && std::strchr("KNBRQ", text[len - 1]) != nullptr) type = pieceTypeOfLetter(text[--len]);
    if (len != 0) return 0;
    if (fromFile >= 0 && fromRank >= 0) {
        const int code = b.squares[makeSquare(fromFile, fromRank)];
        if (code >= 16) return 0;
        type = typeOf(code);
    }
    Move list[kMaxMoves];
    Move* end = generateLegal(b, list);
    for (Move* m = list; m != end; ++m) {
        if ((*m & kCastle) || moveTo(*m) != to || movePromotion(*m) != promo) continue;
        const int from = moveFrom(*m);
        if (typeOf(b.squares[from]) != type) continue;
        if (fromFile >= 0 && fileOf(from) != fromFile) continue;
        if (fromRank >= 0 && rankOf(from) != fromRank) continue;
        return *m;
    }
    return 0;
}

}  // namespace bellowin

#include "movetext.h"

#include <cctype>
#include <cstring>

#include "moves.h"
#include "tables.h"

namespace cavore {

bool moveToCoord(int size, char* buffer, Move m)
{
    if (size < 6) return false;
    if (m == MoveNull) {
        std::strcpy(buffer, "null");
        return true;
    }
    squareText(moveFrom(m), 3, buffer);
    squareText(moveTo(m), 3, buffer + 2);
    if (moveKind(m) == KindPromotion) {
        buffer[4] = static_cast<char>(std::tolower(pieceLetters[typeIndex[promotedCode(m)]]));
        buffer[5] = 0;
    }
    return true;
}

std::string moveText(Move m)
{
    char text[8];
    moveToCoord(8, text, m);
    return text;
}

Move parseCoordMove(const Board& b, const std::string& text)
{
    if (text.size() < 4 || !isFileLetter(text[0]) || !isRankDigit(text[1]) || !isFileLetter(text[2]) ||
        !isRankDigit(text[3]))
        return MoveNone;
    const int from = parseSquare(text.substr(0, 2)), to = parseSquare(text.substr(2, 2));
    int kind = KindNormal, promo = 0;
    if (text.size() > 4) {
        switch (std::tolower(static_cast<unsigned char>(text[4]))) {
        case 'n': promo = 0; break;
        case 'b': promo = 1; break;
        case 'r': promo = 2; break;
        case 'q': promo = 3; break;
        default: return MoveNone;
        }
        if (text.size() > 5) return MoveNone;
        kind = KindPromotion;
    }
    const int code = b.square[from];
    if (isPawnCode(code) && to == b.epSquare && b.epSquare) kind = KindEnPassant;
    if ((code & KingBit) && code != Edge && (to - from == 2 || to - from == -2)) kind = KindCastle;
    return makeMoveWord(from, to, kind, promo);
}

bool sanToPattern(int size, const Board& b, const std::string& input, char* pattern)
{
    if (size < 8) return false;
    std::memset(pattern, '?', 7);
    pattern[7] = 0;
    std::string text = input;
    if (!text.empty() && (text.back() == '+' || text.back() == '#')) text.pop_back();
    const int side = b.side;
    const std::string kingSq = squareName(b.pieceList[side][0]);
    auto castle = [&](int right, const char* rookSq) {
        if (!(b.castle & right)) return false;
        pattern[0] = 'K';
        pattern[1] = kingSq[0];
        pattern[2] = kingSq[1];
        pattern[4] = rookSq[0];
        pattern[5] = rookSq[1];
        return true;
    };
    if (text == "O-O") return castle(side == White ? 1 : 4, side == White ? "h1" : "h8");
    if (text == "O-O-O") return castle(side == White ? 2 : 8, side == White ? "a1" : "a8");
    int front = 0, back = static_cast<int>(text.size());
    if (front < back && std::isupper(static_cast<unsigned char>(text[front])) && isPieceLetter(text[front]) &&
        codeOfLetter(text[front]))
        pattern[0] = text[front++];
    if (front < back && isPieceLetter(std::toupper(static_cast<unsigned char>(text[back - 1])))) {
        pattern[6] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[--back])));
        if (front < back && text[back - 1] == '=') --back;
    }
    if (front < back && isRankDigit(text[back - 1])) pattern[5] = text[--back];
    if (front < back && isFileLetter(text[back - 1])) pattern[4] = text[--back];
    if (front < back && isPieceLetter(text[back - 1])) pattern[3] = text[--back];
    if (front < back && (text[back - 1] == '-' || text[back - 1] == 'x')) --back;
    if (front < back && isFileLetter(text[front])) pattern[1] = text[front++];
    if (front < back && isRankDigit(text[front])) pattern[2] = text[front++];
    return front == back;
}

Move patternToMove(const char* pattern, Board& b)
{
    if (std::strlen(pattern) != 7) return MoveNone;
    int promo = -1;
    switch (pattern[6]) {
    case '?': break;
    case 'N': promo = 0; break;
    case 'B': promo = 1; break;
    case 'R': promo = 2; break;
    case 'Q': promo = 3; break;
    default: return MoveNone;
    }
    const int d = parseSquare(std::string{pattern[4], pattern[5]});
    if (!d) return MoveNone;
    const int side = b.side;
    auto withPromo = [&](int from, int to, int kind) {
        if (promo >= 0) return makeMoveWord(from, to, KindPromotion, promo);
        return makeMoveWord(from, to, kind);
    };
    auto legal = [&](Move m) -> Move {
        // A pawn reaching the last rank needs a promotion letter.
        if (isPawnCode(b.square[moveFrom(m)]) && lastRank[moveTo(m)] && moveKind(m) != KindPromotion) return MoveNone;
        if (moveKind(m) == KindPromotion && (!isPawnCode(b.square[moveFrom(m)]) || !lastRank[moveTo(m)])) return MoveNone;
        MoveList list;
        genLegalMoves(b, list);
        for (int i = 0; i < list.count; ++i)
            if (list.move[i] == m) return m;
        return MoveNone;
    };
    if (pattern[1] != '?' && pattern[2] != '?') {
        const int o = parseSquare(std::string{pattern[1], pattern[2]});
        if (!o) return MoveNone;
        const int code = b.square[o];
        if ((code & KingBit) && code != Edge && rowOf(d) == rowOf(o) && std::abs(colOf(d) - colOf(o)) > 1) {
            const int to = colOf(d) > colOf(o) ? o + 2 : o - 2;
            return legal(makeMoveWord(o, to, KindCastle));
        }
        const int kind = isPawnCode(code) && d == b.epSquare && b.epSquare ? KindEnPassant : KindNormal;
        return legal(withPromo(o, d, kind));
    }
    if (pattern[0] == '?' && pattern[1] == '?') {
        if (b.square[d] != 0) return MoveNone;
        int o = d - pawnPush[side];
        if (b.square[o] == 0 && (rowOf(d) ^ rankFlip[side]) == 7) o -= pawnPush[side];
        if (b.square[o] != pawnCodeOf[side]) return MoveNone;
        return legal(withPromo(o, d, KindNormal));
    }
    const char p = pattern[0] == '?' ? 'P' : pattern[0];
    Move found = MoveNone;
    int count = 0;
    auto consider = [&](int sq) {
        if (pattern[1] != '?' && squareName(sq)[0] != pattern[1]) return;
        if (pattern[2] != '?' && squareName(sq)[1] != pattern[2]) return;
        Move m = legal(p == 'P' ? withPromo(sq, d, d == b.epSquare && b.epSquare ? KindEnPassant : KindNormal)
                                : makeMoveWord(sq, d));
        if (m) {
            found = m;
            ++count;
        }
    };
    if (p == 'P') {
        for (const int* s = b.pawnList[side]; *s; ++s) {
            const int diff = d - *s;
            if (diff == pawnPush[side] + 1 || diff == pawnPush[side] - 1) consider(*s);
        }
    } else {
        for (const int* s = b.pieceList[side]; *s; ++s) {
            const int code = b.square[*s];
            if (std::toupper(static_cast<unsigned char>(pieceLetters[typeIndex[code]])) != p) continue;
            if (!(attackBits(d - *s) & code)) continue;
            if (!(code & (KnightBit | KingBit)) && !pathClear(b, *s, d)) continue;
            consider(*s);
        }
    }
    return count == 1 ? found : MoveNone;
}

Move sanToMove(Board& b, const std::string& text)
{
    char pattern[8];
    if (!sanToPattern(8, b, text, pattern)) return MoveNone;
    return patternToMove(pattern, b);
}

void pvPrepend(Move* dst, const Move* src, Move m)
{
    dst[0] = m;
    int i = 0;
    while (i < 254 && src[i]) {
        dst[i + 1] = src[i];
        ++i;
    }
    dst[i + 1] = 0;
}

void pvCopy(Move* dst, const Move* src)
{
    int i = 0;
    while (i < 255 && src[i]) {
        dst[i] = src[i];
        ++i;
    }
    dst[i] = 0;
}

bool pvIsOk(const Move* pv)
{
    if (!pv) return false;
    for (int i = 0; pv[i]; ++i) {
        if (pv[i] == MoveNull || i >= 255) return false;
    }
    return true;
}

std::string pvToText(const Move* pv)
{
    std::string text;
    for (int i = 0; i < 256 && pv[i]; ++i) {
        if (i) text += ' ';
        text += moveText(pv[i]);
    }
    return text;
}

} // namespace cavore


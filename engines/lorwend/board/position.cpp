#include "board/position.h"

#include <bit>
#include <initializer_list>

namespace lorwend {

std::uint64_t ComputeKey(const PositionRecord& p) {
    std::uint64_t key = 0;
    for (int code = 0; code < PieceCodeCount; ++code) {
        if (code == WhiteMen || code == BlackMen) continue;
        for (Bitboard b = p.pieces[code]; b; b &= b - 1) key ^= ZobristKeys[code][std::countr_zero(b)];
    }
    if (p.flags & FlagWhiteToMove) key ^= SideKey;
    return key;
}

std::int32_t ComputeMaterial(const PositionRecord& p) {
    std::int32_t material = 0;
    for (int code = 0; code < PieceCodeCount; ++code)
        material += PieceValue[code] * std::popcount(p.pieces[code]);
    return material;
}

void SetStartPosition(PositionRecord& p) {
    constexpr Bitboard rank1 = 0xff, rank2 = rank1 << 8, rank7 = rank1 << 48, rank8 = rank1 << 56;
    auto files = [](Bitboard rank, std::initializer_list<int> fs) {
        Bitboard b = 0;
        for (int f : fs) b |= rank & (0x0101010101010101ull << f);
        return b;
    };
    for (int side = 0; side < 2; ++side) {
        int off = side * BlackOffset;
        Bitboard back = side ? rank8 : rank1, front = side ? rank7 : rank2;
        p.pieces[WhiteKing + off] = files(back, {4});
        p.pieces[WhiteQueen + off] = files(back, {3});
        p.pieces[WhiteRook + off] = files(back, {0, 7});
        p.pieces[WhiteBishop + off] = files(back, {2, 5});
        p.pieces[WhiteKnight + off] = files(back, {1, 6});
        p.pieces[WhitePawn + off] = front;
        p.pieces[WhiteMen + off] = back | front;
    }
    p.flags = FlagCastling | FlagWhiteToMove;
    p.key = ComputeKey(p);
    p.historyCount = 0;
    p.halfMoveClock = 0;
    p.whiteCount = 16;
    p.blackCount = 16;
    p.material = 0;
}

void MoveToText(MoveWord move, char text[7]) {
    static constexpr char PromotionLetters[] = " qrbn   qrbn  ";
    int from = MoveFrom(move), to = MoveTo(move);
    text[0] = static_cast<char>('a' + (from & 7));
    text[1] = static_cast<char>('1' + (from >> 3));
    text[2] = static_cast<char>('a' + (to & 7));
    text[3] = static_cast<char>('1' + (to >> 3));
    text[4] = PromotionLetters[MovePromotion(move)];
    text[5] = ' ';
    text[6] = '\0';
}

} // namespace lorwend

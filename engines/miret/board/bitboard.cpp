#include "board/bitboard.h"

namespace miret {

const std::string StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char FileNames[9] = "abcdefgh";
const char RankNames[9] = "12345678";
const char PieceLetters[8] = " PNBRQK";
const char LowerPieceLetters[8] = " pnbrqk";

const Bitboard RankMask[8] = {
    words(0x000000FF, 0), words(0x0000FF00, 0), words(0x00FF0000, 0), words(0xFF000000, 0),
    words(0, 0x000000FF), words(0, 0x0000FF00), words(0, 0x00FF0000), words(0, 0xFF000000)};

const Bitboard FileMask[8] = {
    words(0x01010101, 0x01010101), words(0x02020202, 0x02020202), words(0x04040404, 0x04040404),
    words(0x08080808, 0x08080808), words(0x10101010, 0x10101010), words(0x20202020, 0x20202020),
    words(0x40404040, 0x40404040), words(0x80808080, 0x80808080)};

const Bitboard AdjacentFiles[8] = {
    words(0x02020202, 0x02020202), words(0x05050505, 0x05050505), words(0x0A0A0A0A, 0x0A0A0A0A),
    words(0x14141414, 0x14141414), words(0x28282828, 0x28282828), words(0x50505050, 0x50505050),
    words(0xA0A0A0A0, 0xA0A0A0A0), words(0x40404040, 0x40404040)};

std::string squareText(int s) {
  if (s < 0 || s > 63) return "??";
  return std::string{FileNames[fileOf(s)], RankNames[rankOf(s)]};
}

}  // namespace miret

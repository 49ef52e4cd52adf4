// Square helpers of the ending units (64-index squares, a1 = 0).
#pragma once

#include <cstdint>

namespace oskal::ending {

inline int File(int s) { return s & 7; }
inline int Rank(int s) { return s >> 3; }
inline int Mirror(int s) { return s ^ 7; }
inline int Flip(int s) { return s ^ 56; }
inline int Distance(int a, int b) {
  int df = File(a) - File(b), dr = Rank(a) - Rank(b);
  if (df < 0) df = -df;
  if (dr < 0) dr = -dr;
  return df > dr ? df : dr;
}

// The men of a small ending, found on a 64-square array of piece codes.
struct Men {
  int whiteKing = -1, blackKing = -1;
  int white[4] = {-1, -1, -1, -1};  // by kind: pawn, knight/bishop, rook, queen
  int black[4] = {-1, -1, -1, -1};
};

inline int Slot(int kind) { return kind == 3 ? 0 : kind == 4 || kind == 5 ? 1 : kind - 4; }

inline Men FindMen(const std::uint8_t* squares) {
  Men m;
  for (int s = 0; s < 64; ++s) {
    std::uint8_t c = squares[s];
    if (c == 0 || (c & 0x80)) continue;
    bool black = (c & 0x08) != 0;
    int kind = c & 7;
    if (kind == 2)
      (black ? m.blackKing : m.whiteKing) = s;
    else
      (black ? m.black : m.white)[Slot(kind)] = s;
  }
  return m;
}

}  // namespace oskal::ending

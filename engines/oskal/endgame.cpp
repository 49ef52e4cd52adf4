// Recognising a known ending by material and scoring it.
#include <cstdlib>

#include "endgame.h"
#include "ending_util.h"

namespace oskal {

using namespace ending;

namespace {

enum : std::uint32_t {
  kKpkWhite = 1, kKpkBlack = 65536, kKpkp = 65537,
  kKbpkWhite = 337, kKbpkBlack = 0x1510000,
  kKrkpWhite = 66048, kKrkpBlack = 0x2000001,
  kKqkpWhite = 66544, kKqkpBlack = 0x3F00001,
  kKrknWhite = 0x1400200, kKrknBlack = 0x2000140,
  kKrpkrWhite = 0x2000201, kKrpkrBlack = 0x2010200,
  kKqkrWhite = 0x20003F0, kKqkrBlack = 0x3F00200,
};

}  // namespace

bool IsKnownEnding(std::uint32_t signature) {
  switch (signature) {
    case kKpkWhite: case kKpkBlack: case kKpkp:
    case kKbpkWhite: case kKbpkBlack:
    case kKrkpWhite: case kKrkpBlack:
    case kKqkpWhite: case kKqkpBlack:
    case kKrknWhite: case kKrknBlack:
    case kKrpkrWhite: case kKrpkrBlack:
    case kKqkrWhite: case kKqkrBlack:
      return true;
    default:
      return false;
  }
}

int ProbeEnding(const TBoard& board, bool blackToMove, bool& notJudged) {
  notJudged = false;
  std::uint8_t squares[64];
  for (int i = 0; i < 64; ++i) squares[i] = board.at(Square16(i));
  const std::uint32_t signature = MaterialSignature(board);
  const bool blackStronger = board.whiteMaterial < board.blackMaterial;
  const bool strongToMove = blackStronger == blackToMove;
  auto scaled = [&](int v) { return v * (256 - board.halfMoves) / 256; };

  switch (signature) {
    case 0:
      return 0;
    case kKpkp: {
      int v = KpkpScore(squares, blackToMove, board.enPassant);
      notJudged = std::abs(v) < 200;
      return v;
    }
    case kKrknWhite: case kKrknBlack: {
      if (!strongToMove) break;
      int v = KrknScore(squares);
      return scaled(blackStronger ? -v : v);
    }
    case kKrpkrWhite: case kKrpkrBlack: {
      if (!strongToMove) break;
      int v = KrpkrScore(squares);
      v = scaled(blackStronger ? -v : v);
      notJudged = v == 0;
      return v;
    }
    case kKqkrWhite: case kKqkrBlack: {
      int v = KqkrScore(squares, blackToMove);
      notJudged = v == 0;
      return v;
    }
    case kKpkWhite: case kKpkBlack:
    case kKbpkWhite: case kKbpkBlack:
    case kKrkpWhite: case kKrkpBlack:
    case kKqkpWhite: case kKqkpBlack: {
      const bool kpk = signature == kKpkWhite || signature == kKpkBlack;
      if (!strongToMove && !kpk) break;
      Men m = FindMen(squares);
      int s = blackStronger ? m.blackKing : m.whiteKing, w = blackStronger ? m.whiteKing : m.blackKing;
      int p = m.white[0] >= 0 ? m.white[0] : m.black[0];
      const int* side = blackStronger ? m.black : m.white;
      int piece = side[3] >= 0 ? side[3] : side[2] >= 0 ? side[2] : side[1];
      int g = 1;
      if (blackStronger) {
        s = Flip(s), w = Flip(w), p = Flip(p), g = -1;
        if (piece >= 0) piece = Flip(piece);
      }
      const int r = Rank(p), q = p + 8;
      switch (signature) {
        case kKpkWhite: case kKpkBlack: {
          int v = (r * 20 + 5 * Distance(w, q) - 5 * Distance(s, q) + 95) * g;
          return TableBit(kTableKpk, KpkIndex(s, p, w, !strongToMove)) ? v + 310 * g : (v - 85 * g) / 8;
        }
        case kKbpkWhite: case kKbpkBlack: {
          int v = g * ((Distance(w, q) + 4 * r - Distance(s, q)) * 4 + 431);
          return TableBit(kTableKpak, KpakIndex(s, p, piece, w)) ? (v - 430 * g) / 8 : v;
        }
        case kKrkpWhite: case kKrkpBlack: {
          int v = g * (20 * r + 4 * Distance(w, p) - 4 * Distance(s, p) + 307);
          return TableBit(kTableKrkp, KrkpIndex(s, piece, w, p)) ? v + 90 * g : (v - 300 * g) / 2;
        }
        default: {
          int v = g * (20 * r + 4 * Distance(w, p) - 4 * Distance(s, p) + 803);
          return TableBit(kTableKqkp, KqkpIndex(s, piece, w, p)) ? (v - 680 * g) / 2 : v;
        }
      }
    }
    default:
      break;
  }
  notJudged = true;
  return 0;
}

}  // namespace oskal

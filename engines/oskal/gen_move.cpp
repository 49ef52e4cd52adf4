#include "gen_move.h"

#include <array>

#include "side.h"

namespace oskal {

using namespace side;

namespace {

std::array<std::uint8_t, 240> BuildLineClass() {
  std::array<std::uint8_t, 240> t{};
  for (int dr = -7; dr <= 7; ++dr) {
    for (int df = -7; df <= 7; ++df) {
      if (dr == 0 && df == 0) continue;
      int c = 0;
      if (df == 0) c = kLineFile;
      else if (dr == 0) c = kLineRank;
      else if (dr == df) c = kLineDiag17;
      else if (dr == -df) c = kLineDiag15;
      else if ((dr * dr + df * df) == 5) c = kLineKnight;
      t[120 + dr * 16 + df] = static_cast<std::uint8_t>(c);
    }
  }
  return t;
}

const std::array<std::uint8_t, 240> kLineClassTable = BuildLineClass();

std::uint32_t Promo(int kind) { return kMovePromotion | (static_cast<std::uint32_t>(kind - kKnight) << 16); }

template <bool B>
bool IsAttackedT(const TBoard& b, int s, bool slidersOnly) {
  using S = Side<B>;
  std::uint32_t counts = S::EnemyCounts(b);
  if (!slidersOnly) {
    // Enemy pawns attack s from the squares diagonally in front of it (seen from the mover).
    if (b.at(s + S::kFwd - 1) == S::kEnemyPawn || b.at(s + S::kFwd + 1) == S::kEnemyPawn) return true;
    if (HasKnight(counts)) {
      for (int d : kKnightSteps) {
        std::uint8_t c = b.at(s + d);
        if (S::Enemy(c) && Kind(c) == kKnight) return true;
      }
    }
    int k = S::EnemyKing(b);
    int diff = k - s;
    if (diff >= -17 && diff <= 17 && ((k & 7) - (s & 7)) * ((k & 7) - (s & 7)) <= 1) return true;
  }
  auto ray = [&](int d, bool diagonal) {
    int q = s + d;
    while (b.at(q) == kEmpty) q += d;
    std::uint8_t c = b.at(q);
    return S::Enemy(c) && (diagonal ? IsDiagonalSlider(c) : IsLineSlider(c));
  };
  if ((S::EnemyFiles(b) >> (4 * (s & 7))) & 0xF) {
    if (ray(16, false) || ray(-16, false)) return true;
  }
  if ((S::EnemyRanks(b) >> (4 * (s >> 4))) & 0xF) {
    if (ray(-1, false) || ray(1, false)) return true;
  }
  if (HasDiagonal(counts)) {
    if (ray(15, true) || ray(17, true) || ray(-17, true) || ray(-15, true)) return true;
  }
  return false;
}

template <bool B>
bool IsLegalT(TBoard& b, std::uint32_t move, bool full) {
  using S = Side<B>;
  int f = MoveFrom(move), t = MoveTo(move);
  std::uint8_t p = b.at(f), x = b.at(t);
  int epSquare = t - S::kFwd;
  std::uint8_t epMan = 0;
  bool ep = (p & kPawnBits) && (t - f) != S::kFwd && (t - f) != 2 * S::kFwd && x == kEmpty;
  b.at(t) = p;
  b.at(f) = kEmpty;
  if (ep) {
    epMan = b.at(epSquare);
    b.at(epSquare) = kEmpty;
  }
  bool attacked = Kind(p) == kKing ? IsAttackedT<B>(b, t, false) : IsAttackedT<B>(b, S::OwnKing(b), !full);
  if (ep) b.at(epSquare) = epMan;
  b.at(f) = p;
  b.at(t) = x;
  return !attacked;
}

// Pin mask: a bit for each line through the king along which an enemy slider
// of that line stands with at most one man between.
template <bool B>
int PinMask(const TBoard& b) {
  using S = Side<B>;
  int k = S::OwnKing(b);
  auto line = [&](int d, bool diagonal) {
    int men = 0;
    for (int q = k + d;; q += d) {
      std::uint8_t c = b.at(q);
      if (c == kEmpty) continue;
      if (c == kBorder) return false;
      if (S::Enemy(c) && (diagonal ? IsDiagonalSlider(c) : IsLineSlider(c))) return men <= 1;
      if (++men > 1) return false;
    }
  };
  int mask = 0;
  std::uint32_t counts = S::EnemyCounts(b);
  if (HasLine(counts)) {
    if (line(16, false) || line(-16, false)) mask |= kLineFile;
    if ((S::EnemyRanks(b) >> (4 * (k >> 4))) & 0xF) mask |= kLineRank;
  }
  if (HasDiagonal(counts)) {
    if (line(17, true) || line(-17, true)) mask |= kLineDiag17;
    if (line(15, true) || line(-15, true)) mask |= kLineDiag15;
  }
  return mask;
}

template <bool B>
struct Generator {
  using S = Side<B>;
  std::uint32_t* out;
  int n = 0;
  bool Full() const { return n >= kMaxMoves; }
  void Add(std::uint32_t m) {
    if (n < kMaxMoves) out[n++] = m;
  }
};

template <bool B>
void AddPawnMoves(const TBoard& b, Generator<B>& g, int s) {
  using S = Side<B>;
  int rel = S::RelRank(s);
  std::uint32_t base = static_cast<std::uint32_t>(s) * 129;
  auto add = [&](int t, std::uint32_t flags) {
    std::uint32_t m = base + (t - s) + flags;
    if (rel == 6) {
      for (int k : {kQueen, kRook, kBishop, kKnight}) g.Add(m | Promo(k));
    } else {
      g.Add(rel == 5 ? (m | kMoveSeventh) : m);
    }
  };
  int one = s + S::kFwd;
  if (b.at(one) == kEmpty) {
    add(one, 0);
    if (rel == 1 && b.at(one + S::kFwd) == kEmpty) add(one + S::kFwd, 0);
  }
  for (int d : {S::Step(15), S::Step(17)}) {
    if (S::Enemy(b.at(s + d))) add(s + d, kMoveCapture);
  }
}

template <bool B>
void AddSliderMoves(const TBoard& b, Generator<B>& g, int s, const int* steps) {
  using S = Side<B>;
  std::uint32_t base = static_cast<std::uint32_t>(s) * 129;
  for (int i = 0; i < 4; ++i) {
    int d = S::Step(steps[i]);
    int t = s + d;
    for (; b.at(t) == kEmpty; t += d) g.Add(base + (t - s));
    if (S::Enemy(b.at(t))) g.Add((base + (t - s)) | kMoveCapture);
  }
}

template <bool B>
void AddPieceMoves(const TBoard& b, Generator<B>& g, int s) {
  using S = Side<B>;
  std::uint8_t p = b.at(s);
  std::uint32_t base = static_cast<std::uint32_t>(s) * 129;
  switch (Kind(p)) {
    case kPawn: AddPawnMoves<B>(b, g, s); break;
    case kKnight:
      for (int d0 : kKnightSteps) {
        int d = S::Step(d0);
        std::uint8_t c = b.at(s + d);
        if (c == kEmpty) g.Add(base + d);
        else if (S::Enemy(c)) g.Add((base + d) | kMoveCapture);
      }
      break;
    case kBishop: AddSliderMoves<B>(b, g, s, kBishopSteps); break;
    case kRook: AddSliderMoves<B>(b, g, s, kRookSteps); break;
    case kQueen:
      AddSliderMoves<B>(b, g, s, kBishopSteps);
      AddSliderMoves<B>(b, g, s, kRookSteps);
      break;
    default: break;
  }
}

// Captures of the checker on square c by every man of the side except the king.
template <bool B>
void AddCheckerCaptures(const TBoard& b, Generator<B>& g, int c) {
  using S = Side<B>;
  auto add = [&](int from) {
    std::uint32_t m = static_cast<std::uint32_t>(from) * 128 + c + kMoveCapture;
    if (b.at(from) == S::kPawnCode) {
      if (S::RelRank(from) == 6) {
        for (int k : {kQueen, kRook, kBishop, kKnight}) g.Add(m | Promo(k));
        return;
      }
      if (S::RelRank(from) == 5) m |= kMoveSeventh;
    }
    g.Add(m);
  };
  for (int d : {S::Step(-17), S::Step(-15)}) {
    if (b.at(c + d) == S::kPawnCode) add(c + d);
  }
  std::uint32_t counts = S::OwnCounts(b);
  if (HasKnight(counts)) {
    for (int d : kKnightSteps) {
      std::uint8_t p = b.at(c + d);
      if (S::Own(p) && Kind(p) == kKnight) add(c + d);
    }
  }
  auto rays = [&](const int* steps, bool diagonal) {
    for (int i = 0; i < 4; ++i) {
      int q = c + steps[i];
      while (b.at(q) == kEmpty) q += steps[i];
      std::uint8_t p = b.at(q);
      if (S::Own(p) && (diagonal ? IsDiagonalSlider(p) : IsLineSlider(p))) add(q);
    }
  };
  if (HasDiagonal(counts)) rays(kBishopSteps, true);
  if (HasLine(counts)) rays(kRookSteps, false);
}

template <bool B>
int GenerateMovesT(TBoard& b, std::uint32_t* list, int v, bool withKing, bool testKing) {
  using S = Side<B>;
  Generator<B> g{list};
  int king = S::OwnKing(b);
  int mask = v == 0 ? PinMask<B>(b) : 15;

  if (v >= 256 && b.enPassant == kNoEnPassant) {
    AddCheckerCaptures<B>(b, g, CheckerSquare(v));
  } else {
    int e = b.enPassant;
    if (e != kNoEnPassant) {
      for (int d : {S::Step(-17), S::Step(-15)}) {
        if (b.at(e + d) == S::kPawnCode)
          g.Add(static_cast<std::uint32_t>(e + d) * 128 + e + kMoveCapture + kMoveEnPassant);
      }
    }
    const std::uint8_t* pieces = S::OwnList(b);
    for (int i = 0; i < 16 && pieces[i] != kBorder; ++i) {
      if (pieces[i] != kSlotEmpty) AddPieceMoves<B>(b, g, pieces[i]);
    }
  }
  int firstKingMove = g.n;
  if (withKing) {
    std::uint32_t base = static_cast<std::uint32_t>(king) * 129;
    for (int d : kKingSteps) {
      std::uint8_t c = b.at(king + d);
      if (c == kEmpty) g.Add((base + d) | (testKing ? 0 : kMoveKingUntested));
      else if (S::Enemy(c)) g.Add((base + d) | kMoveCapture | (testKing ? 0 : kMoveKingUntested));
    }
  }
  int castleStart = g.n;
  if (v == 0 && withKing) {
    int home = B ? 112 : 0;
    std::uint8_t rook = B ? kBRook : kWRook, kingCode = B ? kBKing : kWKing;
    int shortBit = B ? kBlackShort : kWhiteShort, longBit = B ? kBlackLong : kWhiteLong;
    if ((b.castling & shortBit) && b.at(home + 4) == kingCode && b.at(home + 5) == kEmpty &&
        b.at(home + 6) == kEmpty && b.at(home + 7) == rook && !IsAttackedT<B>(b, home + 5, false) &&
        !IsAttackedT<B>(b, home + 6, false))
      g.Add(static_cast<std::uint32_t>(home + 4) * 128 + home + 6 + kMoveCastle);
    if ((b.castling & longBit) && b.at(home + 4) == kingCode && b.at(home) == rook && b.at(home + 1) == kEmpty &&
        b.at(home + 2) == kEmpty && b.at(home + 3) == kEmpty && !IsAttackedT<B>(b, home + 3, false) &&
        !IsAttackedT<B>(b, home + 2, false))
      g.Add(static_cast<std::uint32_t>(home + 4) * 128 + home + 2 + kMoveCastle);
  }

  // Filter in place.
  int kept = 0;
  int illegalFrom = -1;
  for (int i = 0; i < g.n; ++i) {
    std::uint32_t m = list[i];
    bool keep;
    if (i >= castleStart) {
      keep = true;
    } else if (i >= firstKingMove) {
      keep = (testKing || v != 0) ? IsLegalT<B>(b, m, true) : true;
    } else {
      int f = MoveFrom(m), t = MoveTo(m);
      bool capture = (m & kMoveCapture) != 0;
      if (v == 0) {
        int from = LineClass(king, f);
        if (mask == 0) keep = true;
        else if (m & kMoveEnPassant) keep = IsLegalT<B>(b, m, false);
        else if ((from & mask) == 0 || LineClass(king, t) == from) keep = true;
        else if (f == illegalFrom) keep = false;
        else {
          keep = IsLegalT<B>(b, m, false);
          if (!keep) illegalFrom = f;
        }
      } else {
        int to = LineClass(king, t);
        if ((to & v & 31) == 0 && !(m & kMoveEnPassant)) keep = false;
        else if (!capture && LineClass(king, f) == to && to != 0) keep = false;
        else if (!capture && to == kLineKnight) keep = false;
        else keep = IsLegalT<B>(b, m, true);
      }
      if (keep && !withKing) return 0;
    }
    if (keep) list[kept++] = m;
  }
  if (kept == 0) return v != 0 ? -1 : -2;
  return kept;
}

}  // namespace

const std::uint8_t* const kLineClass = kLineClassTable.data() + 120;

int LineStep(int lineClass) {
  switch (lineClass) {
    case kLineFile: return 16;
    case kLineRank: return 1;
    case kLineDiag17: return 17;
    case kLineDiag15: return 15;
    default: return 0;
  }
}

bool IsAttacked(const TBoard& board, int square, bool slidersOnly, bool black) {
  return black ? IsAttackedT<true>(board, square, slidersOnly) : IsAttackedT<false>(board, square, slidersOnly);
}

int PinMask(const TBoard& board, bool black) { return black ? PinMask<true>(board) : PinMask<false>(board); }

bool IsLegal(TBoard& board, std::uint32_t move, bool fullTest, bool black) {
  return black ? IsLegalT<true>(board, move, fullTest) : IsLegalT<false>(board, move, fullTest);
}

int InCheck(const TBoard& board, bool black) {
  return IsAttacked(board, black ? board.blackKing : board.whiteKing, false, black) ? kCheckUnknown : 0;
}

int GenerateMoves(TBoard& board, std::uint32_t* list, int v, bool withKing, bool testKing, bool black) {
  return black ? GenerateMovesT<true>(board, list, v, withKing, testKing)
               : GenerateMovesT<false>(board, list, v, withKing, testKing);
}

int LegalMoveCount(TBoard& board, bool black) {
  std::uint32_t list[kMaxMoves];
  return GenerateMoves(board, list, InCheck(board, black), true, true, black);
}

bool IsLegalMove(TBoard& board, std::uint32_t move, bool black) {
  std::uint32_t list[kMaxMoves];
  int n = GenerateMoves(board, list, InCheck(board, black), true, true, black);
  for (int i = 0; i < n; ++i) {
    if (SameMove(list[i], move)) return true;
  }
  return false;
}

}  // namespace oskal

// Our own bitbase library: king and one white pawn, queen or rook against the
// lone king, solved by retrograde analysis when loaded. Values are plies from
// the side to move's view: 3000 - n for a win in n, -(3000 - n) for a loss in
// n, 0 for a draw and 99999 for positions it does not hold.
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kUnknown = 99999;
constexpr std::int16_t kInvalid = 32767;
constexpr std::int16_t kDraw = 32766;
constexpr std::int16_t kOpen = 32765;
enum Piece { kPawn, kQueen, kRook, kPieceCount };

// Entry [side][white king][black king][piece]: side 0 White to move. A value
// v >= 0 below kOpen is a win in v plies, v < 0 a loss in -v - 1 plies.
std::vector<std::int16_t> tables[kPieceCount];
bool loaded = false;

int Index(int side, int wk, int bk, int sq) { return ((side * 64 + wk) * 64 + bk) * 64 + sq; }
int File(int sq) { return sq & 7; }
int Rank(int sq) { return sq >> 3; }
bool Adjacent(int a, int b) { return std::abs(File(a) - File(b)) <= 1 && std::abs(Rank(a) - Rank(b)) <= 1; }

// Squares of the line from sq in direction (df, dr) up to a blocker (included).
template <typename Visit>
void Slide(int sq, int df, int dr, int block1, int block2, Visit visit) {
  int f = File(sq) + df, r = Rank(sq) + dr;
  while (f >= 0 && f < 8 && r >= 0 && r < 8) {
    int to = r * 8 + f;
    visit(to);
    if (to == block1 || to == block2) return;
    f += df;
    r += dr;
  }
}

constexpr int kQueenDirs[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

bool PieceAttacks(int piece, int sq, int target, int wk, int bk) {
  if (piece == kPawn) return Rank(target) == Rank(sq) + 1 && std::abs(File(target) - File(sq)) == 1;
  bool hit = false;
  int dirs = piece == kQueen ? 8 : 4;
  for (int d = 0; d < dirs && !hit; ++d)
    Slide(sq, kQueenDirs[d][0], kQueenDirs[d][1], wk, bk, [&](int to) { hit = hit || to == target; });
  return hit;
}

bool Valid(int piece, int wk, int bk, int sq, int side) {
  if (wk == bk || wk == sq || bk == sq || Adjacent(wk, bk)) return false;
  if (piece == kPawn && (Rank(sq) == 0 || Rank(sq) == 7)) return false;
  // The side not to move must not be in check.
  return !(side == 0 && PieceAttacks(piece, sq, bk, wk, bk));
}

// Value of the position after a move, from the view of the side then to move.
struct Outcome {
  bool known;
  std::int16_t value;
};

Outcome Lookup(int piece, int side, int wk, int bk, int sq) {
  std::int16_t v = tables[piece][Index(side, wk, bk, sq)];
  return {v != kOpen, v};
}

// Calls visit(outcome) for each legal move of the side to move until it returns false.
template <typename Visit>
void ForEachMove(int piece, int side, int wk, int bk, int sq, Visit visit) {
  if (side == 1) {
    for (int d = 0; d < 8; ++d) {
      int f = File(bk) + kQueenDirs[d][0], r = Rank(bk) + kQueenDirs[d][1];
      if (f < 0 || f > 7 || r < 0 || r > 7) continue;
      int to = r * 8 + f;
      if (Adjacent(to, wk)) continue;
      if (to == sq) {
        if (!Adjacent(sq, wk) && !visit(Outcome{true, kDraw})) return;
        continue;
      }
      // The king's old square does not block: only the white king and the target do.
      if (PieceAttacks(piece, sq, to, wk, to)) continue;
      if (!visit(Lookup(piece, 0, wk, to, sq))) return;
    }
    return;
  }
  for (int d = 0; d < 8; ++d) {
    int f = File(wk) + kQueenDirs[d][0], r = Rank(wk) + kQueenDirs[d][1];
    if (f < 0 || f > 7 || r < 0 || r > 7) continue;
    int to = r * 8 + f;
    if (to == sq || Adjacent(to, bk)) continue;
    if (!visit(Lookup(piece, 1, to, bk, sq))) return;
  }
  if (piece == kPawn) {
    auto push = [&](int to) {
      if (Rank(to) != 7) return visit(Lookup(kPawn, 1, wk, bk, to));
      for (int promoted : {kQueen, kRook})
        if (!visit(Lookup(promoted, 1, wk, bk, to))) return false;
      return visit(Outcome{true, kDraw});  // a minor piece draws
    };
    int one = sq + 8;
    if (one != wk && one != bk) {
      if (!push(one)) return;
      int two = sq + 16;
      if (Rank(sq) == 1 && two != wk && two != bk) push(two);
    }
    return;
  }
  int dirs = piece == kQueen ? 8 : 4;
  bool go_on = true;
  for (int d = 0; d < dirs && go_on; ++d)
    Slide(sq, kQueenDirs[d][0], kQueenDirs[d][1], wk, bk, [&](int to) {
      if (go_on && to != wk && to != bk) go_on = visit(Lookup(piece, 1, wk, bk, to));
    });
}

bool InCheck(int piece, int side, int wk, int bk, int sq) { return side == 1 && PieceAttacks(piece, sq, bk, wk, bk); }

void Solve(int piece) {
  std::vector<std::int16_t>& t = tables[piece];
  t.assign(2 * 64 * 64 * 64, kOpen);
  for (int side = 0; side < 2; ++side)
    for (int wk = 0; wk < 64; ++wk)
      for (int bk = 0; bk < 64; ++bk)
        for (int sq = 0; sq < 64; ++sq)
          if (!Valid(piece, wk, bk, sq, side)) t[Index(side, wk, bk, sq)] = kInvalid;
  // Mates and stalemates first; then wins in n plies (White to move, n odd)
  // and losses in n plies (Black to move, n even).
  for (int n = 0;; ++n) {
    std::vector<int> decided;
    std::vector<std::int16_t> values;
    for (int side = n == 0 ? 0 : (n % 2 == 1 ? 0 : 1); side <= (n % 2 == 1 ? 0 : 1); ++side)
      for (int wk = 0; wk < 64; ++wk)
        for (int bk = 0; bk < 64; ++bk)
          for (int sq = 0; sq < 64; ++sq) {
            int i = Index(side, wk, bk, sq);
            if (t[i] != kOpen) continue;
            std::int16_t v = kOpen;
            if (n == 0) {
              int moves = 0;
              ForEachMove(piece, side, wk, bk, sq, [&](Outcome) { return ++moves == 0; });
              if (moves == 0) v = InCheck(piece, side, wk, bk, sq) ? static_cast<std::int16_t>(-1) : kDraw;
            } else if (n % 2 == 1) {
              bool win = false;
              ForEachMove(piece, side, wk, bk, sq, [&](Outcome o) {
                win = o.known && o.value < 0 && -o.value - 1 == n - 1;
                return !win;
              });
              if (win) v = static_cast<std::int16_t>(n);
            } else {
              bool all_lost = true;
              ForEachMove(piece, side, wk, bk, sq, [&](Outcome o) {
                all_lost = o.known && o.value >= 0 && o.value <= n - 1;
                return all_lost;
              });
              if (all_lost) v = static_cast<std::int16_t>(-n - 1);
            }
            if (v == kOpen) continue;
            decided.push_back(i);
            values.push_back(v);
          }
    for (std::size_t k = 0; k < decided.size(); ++k) t[decided[k]] = values[k];
    if (decided.empty() && n > 0) break;
  }
  for (std::int16_t& v : t)
    if (v == kOpen) v = kDraw;
}

}  // namespace

extern "C" {

void load_egbb_5men(const char*, int, int) {
  if (loaded) return;
  Solve(kQueen);
  Solve(kRook);
  Solve(kPawn);
  loaded = true;
}

int probe_egbb_5men(int player, int wk, int bk, int p1, int s1, int p2, int, int p3, int) {
  if (!loaded || p2 != 0 || p3 != 0) return kUnknown;
  if (wk < 0 || wk > 63 || bk < 0 || bk > 63 || s1 < 0 || s1 > 63 || (player != 0 && player != 1)) return kUnknown;
  int piece;
  int code = p1;
  if (code > 6) {
    // Black holds the man: look at the board from the other side.
    code -= 6;
    int w = wk;
    wk = bk ^ 56;
    bk = w ^ 56;
    s1 ^= 56;
    player ^= 1;
  }
  if (code == 6) piece = kPawn;
  else if (code == 2) piece = kQueen;
  else if (code == 3) piece = kRook;
  else return kUnknown;
  std::int16_t v = tables[piece][Index(player, wk, bk, s1)];
  if (v == kInvalid) return kUnknown;
  if (v == kDraw) return 0;
  return v >= 0 ? 3000 - v : -(3000 - (-v - 1));
}

}  // extern "C"

// Retrograde solver of small endings; see ending_solver.h.
#include "ending_solver.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace oskal::gen {

namespace {

enum : std::int8_t { kUnknown = 2, kInvalid = 3 };

int File(int s) { return s & 7; }
int Rank(int s) { return s >> 3; }

struct Geometry {
  std::uint64_t knight[64], king[64];
  std::uint64_t between[64][64];
  std::int8_t line[64][64];  // 0 none, 1 rank or file, 2 diagonal
  Geometry() {
    for (int s = 0; s < 64; ++s) {
      knight[s] = king[s] = 0;
      for (int t = 0; t < 64; ++t) {
        int df = std::abs(File(s) - File(t)), dr = std::abs(Rank(s) - Rank(t));
        if ((df == 1 && dr == 2) || (df == 2 && dr == 1)) knight[s] |= 1ULL << t;
        if (s != t && df <= 1 && dr <= 1) king[s] |= 1ULL << t;
        between[s][t] = 0;
        line[s][t] = 0;
        if (s == t) continue;
        int sf = (File(t) > File(s)) - (File(t) < File(s)), sr = (Rank(t) > Rank(s)) - (Rank(t) < Rank(s));
        if (df == 0 || dr == 0)
          line[s][t] = 1;
        else if (df == dr)
          line[s][t] = 2;
        else
          continue;
        for (int f = File(s) + sf, r = Rank(s) + sr; f != File(t) || r != Rank(t); f += sf, r += sr)
          between[s][t] |= 1ULL << (r * 8 + f);
      }
    }
  }
};
const Geometry kGeo;

const int kDirs[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

std::uint64_t Occupancy(const Board& b) {
  std::uint64_t occ = 0;
  for (int i = 0; i < b.n; ++i) occ |= 1ULL << b.sq[i];
  return occ;
}

bool Attacked(const Board& b, std::uint64_t occ, int target, int by) {
  for (int j = 0; j < b.n; ++j) {
    if (b.col[j] != by) continue;
    int s = b.sq[j];
    switch (b.kind[j]) {
      case kK: if (kGeo.king[s] >> target & 1) return true; break;
      case kN: if (kGeo.knight[s] >> target & 1) return true; break;
      case kP:
        if (by == 0 ? (target == s + 7 && File(s) > 0) || (target == s + 9 && File(s) < 7)
                    : (target == s - 7 && File(s) < 7) || (target == s - 9 && File(s) > 0))
          return true;
        break;
      default: {
        int line = kGeo.line[s][target];
        bool fits = b.kind[j] == kQ ? line != 0 : line == (b.kind[j] == kR ? 1 : 2);
        if (fits && !(kGeo.between[s][target] & occ)) return true;
      }
    }
  }
  return false;
}

int KingOf(const Board& b, int colour) {
  for (int i = 0; i < b.n; ++i)
    if (b.kind[i] == kK && b.col[i] == colour) return b.sq[i];
  return -1;
}

bool InCheck(const Board& b) { return Attacked(b, Occupancy(b), KingOf(b, b.stm), b.stm ^ 1); }

struct Move {
  std::int8_t man, to, captured, promo, epCapture;
};

// Pseudo-legal moves of the side to move.
int GenerateMoves(const Board& b, Move* out) {
  int occ[64];
  std::fill(occ, occ + 64, -1);
  for (int i = 0; i < b.n; ++i) occ[b.sq[i]] = i;
  int n = 0;
  auto add = [&](int man, int to, int captured, int promo, int ep) {
    out[n++] = Move{static_cast<std::int8_t>(man), static_cast<std::int8_t>(to), static_cast<std::int8_t>(captured),
                    static_cast<std::int8_t>(promo), static_cast<std::int8_t>(ep)};
  };
  for (int i = 0; i < b.n; ++i) {
    if (b.col[i] != b.stm) continue;
    int s = b.sq[i];
    auto target = [&](int t) {
      int o = occ[t];
      if (o < 0) add(i, t, -1, -1, 0);
      else if (b.col[o] != b.stm && b.kind[o] != kK) add(i, t, o, -1, 0);
    };
    switch (b.kind[i]) {
      case kK:
      case kN: {
        std::uint64_t m = b.kind[i] == kK ? kGeo.king[s] : kGeo.knight[s];
        for (; m; m &= m - 1) target(__builtin_ctzll(m));
        break;
      }
      case kP: {
        int dir = b.stm == 0 ? 8 : -8, last = b.stm == 0 ? 7 : 0, start = b.stm == 0 ? 1 : 6;
        auto pawnTo = [&](int t, int captured) {
          if (Rank(t) == last)
            for (int k : {kQ, kR, kB, kN}) add(i, t, captured, k, 0);
          else
            add(i, t, captured, -1, 0);
        };
        int t = s + dir;
        if (occ[t] < 0) {
          pawnTo(t, -1);
          if (Rank(s) == start && occ[t + dir] < 0) add(i, t + dir, -1, -1, 0);
        }
        for (int side : {-1, 1}) {
          if (File(s) + side < 0 || File(s) + side > 7) continue;
          int c = t + side, o = occ[c];
          if (o >= 0 && b.col[o] != b.stm && b.kind[o] != kK) pawnTo(c, o);
          if (c == b.ep && o < 0) {
            int victim = occ[c - dir];
            if (victim >= 0 && b.kind[victim] == kP && b.col[victim] != b.stm) add(i, c, victim, -1, 1);
          }
        }
        break;
      }
      default:
        for (int d = 0; d < 8; ++d) {
          if ((b.kind[i] == kR && d >= 4) || (b.kind[i] == kB && d < 4)) continue;
          for (int f = File(s) + kDirs[d][0], r = Rank(s) + kDirs[d][1]; f >= 0 && f < 8 && r >= 0 && r < 8;
               f += kDirs[d][0], r += kDirs[d][1]) {
            int t = r * 8 + f;
            target(t);
            if (occ[t] >= 0) break;
          }
        }
    }
  }
  return n;
}

// The position after a move; a captured man leaves the lists.
Board Apply(const Board& b, const Move& m) {
  Board a = b;
  a.stm = b.stm ^ 1;
  a.ep = -1;
  int from = b.sq[m.man];
  a.sq[m.man] = m.to;
  if (m.promo >= 0) a.kind[m.man] = m.promo;
  if (b.kind[m.man] == kP && std::abs(m.to - from) == 16) {
    for (int j = 0; j < b.n; ++j)
      if (b.kind[j] == kP && b.col[j] != b.stm && Rank(b.sq[j]) == Rank(m.to) && std::abs(b.sq[j] - m.to) == 1)
        a.ep = (from + m.to) / 2;
  }
  if (m.captured >= 0) {
    for (int j = m.captured; j + 1 < a.n; ++j) {
      a.col[j] = a.col[j + 1];
      a.kind[j] = a.kind[j + 1];
      a.sq[j] = a.sq[j + 1];
    }
    --a.n;
  }
  return a;
}

// Men of the side to move that stand alone between their king and an enemy
// slider on its line.
std::uint64_t PinnedMen(const Board& b, std::uint64_t occ, int king) {
  std::uint64_t pinned = 0;
  for (int j = 0; j < b.n; ++j) {
    if (b.col[j] == b.stm || b.kind[j] < kB || b.kind[j] == kK) continue;
    int line = kGeo.line[b.sq[j]][king];
    bool fits = b.kind[j] == kQ ? line != 0 : line == (b.kind[j] == kR ? 1 : 2);
    if (!fits) continue;
    std::uint64_t between = kGeo.between[b.sq[j]][king] & occ;
    if (between && !(between & (between - 1))) pinned |= between;
  }
  return pinned;
}

bool LeavesKingSafe(const Board& after) {
  return !Attacked(after, Occupancy(after), KingOf(after, after.stm ^ 1), after.stm);
}

const char kLetters[] = "PNBRQK";

int KindOf(char c) {
  const char* p = std::strchr(kLetters, c);
  if (!p || !c) {
    std::fprintf(stderr, "unknown piece letter %c\n", c);
    std::exit(2);
  }
  return static_cast<int>(p - kLetters);
}

std::uint64_t KeyOf(const int* counts) {
  std::uint64_t k = 0;
  for (int i = 0; i < 12; ++i) k |= static_cast<std::uint64_t>(counts[i]) << (4 * i);
  return k;
}

std::uint64_t SwappedKey(std::uint64_t k) { return (k >> 24) | ((k & 0xFFFFFF) << 24); }

std::uint64_t BoardKey(const Board& b) {
  int counts[12] = {};
  for (int i = 0; i < b.n; ++i) ++counts[b.col[i] * 6 + b.kind[i]];
  return KeyOf(counts);
}

std::string Sorted(std::string s) {
  std::sort(s.begin(), s.end(), [](char a, char b) { return KindOf(a) > KindOf(b); });
  return s;
}

// Piece by piece, the stronger side first.
bool Weaker(const std::string& a, const std::string& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) return KindOf(a[i]) < KindOf(b[i]);
  return a.size() < b.size();
}

}  // namespace

struct Solver::Ending {
  std::string white, black;
  int n = 0, nonPawn = 0;
  int col[6] = {}, kind[6] = {};
  bool pawnless = true;
  std::int64_t sliceSize = 0;
  std::unordered_map<int, std::vector<std::int8_t>> slices;
  bool allDone = false, successorsDone = false;

  // Squares in slot order -> canonical slice config and index.
  std::int64_t Index(int* sq, int stm, int& config) const {
    if (pawnless) {
      int t = (Rank(sq[0]) > 3 ? 56 : 0) | (File(sq[0]) > 3 ? 7 : 0);
      for (int i = 0; i < n; ++i) sq[i] ^= t;
    } else if (File(sq[nonPawn]) > 3) {
      for (int i = 0; i < n; ++i) sq[i] ^= 7;
    }
    config = 0;
    for (int i = n - 1; i >= nonPawn; --i) config = config * 64 + sq[i];
    std::int64_t index = 0;
    for (int i = nonPawn - 1; i >= 1; --i) index = index * 64 + sq[i];
    index = index * (pawnless ? 16 : 64) + (pawnless ? Rank(sq[0]) * 4 + File(sq[0]) : sq[0]);
    return index * 2 + stm;
  }

  Board Decode(int config, std::int64_t index) const {
    Board b;
    b.n = n;
    for (int i = 0; i < n; ++i) b.col[i] = static_cast<std::int8_t>(col[i]), b.kind[i] = static_cast<std::int8_t>(kind[i]);
    b.stm = static_cast<int>(index & 1);
    index >>= 1;
    int first = pawnless ? 16 : 64;
    int q = static_cast<int>(index % first);
    b.sq[0] = static_cast<std::int8_t>(pawnless ? (q / 4) * 8 + q % 4 : q);
    index /= first;
    for (int i = 1; i < nonPawn; ++i, index /= 64) b.sq[i] = static_cast<std::int8_t>(index % 64);
    for (int i = nonPawn; i < n; ++i, config /= 64) b.sq[i] = static_cast<std::int8_t>(config % 64);
    return b;
  }
};

Solver::Solver(int threads) : threads_(threads < 1 ? 1 : threads) {}
Solver::~Solver() = default;

Board MakeBoard(const std::string& white, const std::string& black, const std::vector<int>& whiteSquares,
                const std::vector<int>& blackSquares, int stm) {
  Board b;
  for (std::size_t i = 0; i < white.size(); ++i)
    b.col[b.n] = 0, b.kind[b.n] = static_cast<std::int8_t>(KindOf(white[i])), b.sq[b.n++] = static_cast<std::int8_t>(whiteSquares[i]);
  for (std::size_t i = 0; i < black.size(); ++i)
    b.col[b.n] = 1, b.kind[b.n] = static_cast<std::int8_t>(KindOf(black[i])), b.sq[b.n++] = static_cast<std::int8_t>(blackSquares[i]);
  b.stm = stm;
  return b;
}

bool IsLegal(const Board& b) {
  std::uint64_t occ = 0;
  for (int i = 0; i < b.n; ++i) {
    if (occ >> b.sq[i] & 1) return false;
    if (b.kind[i] == kP && (Rank(b.sq[i]) == 0 || Rank(b.sq[i]) == 7)) return false;
    occ |= 1ULL << b.sq[i];
  }
  return !Attacked(b, occ, KingOf(b, b.stm ^ 1), b.stm);
}

Solver::Ending* Solver::Get(const std::string& whiteIn, const std::string& blackIn) {
  std::string white = Sorted(whiteIn), black = Sorted(blackIn);
  if (Weaker(white, black)) std::swap(white, black);
  int counts[12] = {};
  for (char c : white) ++counts[KindOf(c)];
  for (char c : black) ++counts[6 + KindOf(c)];
  std::uint64_t key = KeyOf(counts);
  auto it = endings_.find(key);
  if (it != endings_.end()) return it->second.get();
  auto e = std::make_unique<Ending>();
  e->white = white;
  e->black = black;
  // Slots: the two kings, white pieces, black pieces, white pawns, black pawns.
  auto slot = [&](int c, int k) { e->col[e->n] = c, e->kind[e->n++] = k; };
  slot(0, kK);
  slot(1, kK);
  for (int c = 0; c < 2; ++c)
    for (char ch : c == 0 ? white : black)
      if (KindOf(ch) != kK && KindOf(ch) != kP) slot(c, KindOf(ch));
  e->nonPawn = e->n;
  for (int c = 0; c < 2; ++c)
    for (char ch : c == 0 ? white : black)
      if (KindOf(ch) == kP) slot(c, kP);
  e->pawnless = e->nonPawn == e->n;
  e->sliceSize = 2 * (e->pawnless ? 16 : 64);
  for (int i = 1; i < e->nonPawn; ++i) e->sliceSize *= 64;
  Ending* raw = e.get();
  endings_[key] = std::move(e);
  return raw;
}

Solver::Ending* Solver::Find(const Board& b, bool& flip) const {
  std::uint64_t key = BoardKey(b);
  auto it = endings_.find(key);
  flip = false;
  if (it == endings_.end()) {
    it = endings_.find(SwappedKey(key));
    flip = true;
    if (it == endings_.end()) return nullptr;
  }
  return it->second.get();
}

int Solver::Probe(const Board& b) const {
  if (b.ep >= 0) return ProbeOneStep(b);
  if (b.n == 2) return kDraw;
  bool flip;
  const Ending* e = Find(b, flip);
  if (!e) {
    if (b.n == 5) return ProbeRule(b);
    std::fprintf(stderr, "probe of an unsolved material\n");
    std::abort();
  }
  int sq[6];
  bool used[6] = {};
  for (int i = 0; i < e->n; ++i) {
    int want = e->col[i] ^ (flip ? 1 : 0);
    for (int j = 0; j < b.n; ++j)
      if (!used[j] && b.col[j] == want && b.kind[j] == e->kind[i]) {
        used[j] = true;
        sq[i] = flip ? b.sq[j] ^ 56 : b.sq[j];
        break;
      }
  }
  int config;
  std::int64_t index = e->Index(sq, b.stm ^ (flip ? 1 : 0), config);
  auto it = e->slices.find(config);
  if (it == e->slices.end()) {
    std::fprintf(stderr, "probe of an unsolved slice of %sv%s\n", e->white.c_str(), e->black.c_str());
    std::abort();
  }
  std::int8_t v = it->second[static_cast<std::size_t>(index)];
  if (v == kInvalid) {
    std::fprintf(stderr, "probe of an illegal position of %sv%s\n", e->white.c_str(), e->black.c_str());
    std::abort();
  }
  return v;
}

// A position with an en-passant right: the best of its moves.
int Solver::ProbeOneStep(const Board& b) const {
  Move moves[128];
  int n = GenerateMoves(b, moves), best = -2;
  for (int i = 0; i < n; ++i) {
    Board a = Apply(b, moves[i]);
    if (!LeavesKingSafe(a)) continue;
    best = std::max(best, -Probe(a));
  }
  if (best == -2) return InCheck(b) ? kLoss : kDraw;
  return best;
}

int Solver::ProbeRule(const Board& b) const {
  int rooks[2] = {}, queens[2] = {};
  for (int i = 0; i < b.n; ++i) {
    if (b.kind[i] == kR) ++rooks[b.col[i]];
    if (b.kind[i] == kQ) ++queens[b.col[i]];
  }
  int promoter = b.stm ^ 1;
  bool strong = queens[promoter] > 0 || rooks[promoter] > rooks[b.stm];
  Move moves[128];
  int n = GenerateMoves(b, moves), best = -2;
  for (int i = 0; i < n; ++i) {
    Board a = Apply(b, moves[i]);
    if (!LeavesKingSafe(a)) continue;
    int v = moves[i].captured >= 0 ? -Probe(a) : (strong ? kLoss : kDraw);
    best = std::max(best, v);
  }
  if (best == -2) return InCheck(b) ? kLoss : kDraw;
  return best;
}

void Solver::EnsureSuccessors(Ending* e) {
  if (e->successorsDone) return;
  e->successorsDone = true;
  const std::string sides[2] = {e->white, e->black};
  auto drop = [](std::string s, std::size_t i) { return s.erase(i, 1); };
  auto need = [&](const std::string& w, const std::string& b) {
    if (w.size() + b.size() <= 2) return;
    if (w.size() + b.size() <= 4) {
      EnsureAll(Get(w, b));
      return;
    }
    // Five men after a promotion: the rule needs every capture of one man.
    for (int c = 0; c < 2; ++c) {
      const std::string& s = c == 0 ? w : b;
      for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] != 'K') EnsureAll(c == 0 ? Get(drop(s, i), b) : Get(w, drop(s, i)));
    }
  };
  for (int c = 0; c < 2; ++c) {
    const std::string& own = sides[c];
    const std::string& other = sides[c ^ 1];
    for (std::size_t i = 0; i < other.size(); ++i) {
      if (other[i] == 'K') continue;
      std::string taken = drop(other, i);
      need(c == 0 ? own : taken, c == 0 ? taken : own);
      for (std::size_t p = 0; p < own.size(); ++p) {
        if (own[p] != 'P') continue;
        for (char k : {'Q', 'R', 'B', 'N'}) {
          std::string promoted = own;
          promoted[p] = k;
          need(c == 0 ? promoted : taken, c == 0 ? taken : promoted);
        }
      }
    }
    for (std::size_t p = 0; p < own.size(); ++p) {
      if (own[p] != 'P') continue;
      for (char k : {'Q', 'R', 'B', 'N'}) {
        std::string promoted = own;
        promoted[p] = k;
        need(c == 0 ? promoted : other, c == 0 ? other : promoted);
      }
    }
  }
}

void Solver::EnsureAll(Ending* e) {
  if (e->allDone) return;
  int pawns = e->n - e->nonPawn;
  if (pawns == 0) {
    EnsureSlice(e, 0);
  } else {
    for (int first = 8; first < 56; ++first) {
      if (File(first) > 3) continue;
      if (pawns == 1) {
        EnsureSlice(e, first);
        continue;
      }
      for (int second = 8; second < 56; ++second)
        if (second != first) EnsureSlice(e, first + 64 * second);
    }
  }
  e->allDone = true;
}

void Solver::EnsureSlice(Ending* e, int config) {
  if (e->slices.count(config)) return;
  EnsureSuccessors(e);
  int pawns = e->n - e->nonPawn;
  int sq[2] = {config % 64, config / 64};
  for (int i = 0; i < pawns; ++i) {
    int c = e->col[e->nonPawn + i], dir = c == 0 ? 8 : -8;
    int last = c == 0 ? 7 : 0, start = c == 0 ? 1 : 6;
    for (int step = 1; step <= 2; ++step) {
      if (step == 2 && Rank(sq[i]) != start) break;
      int t = sq[i] + dir * step;
      if (Rank(t) == last) break;
      bool blocked = false;
      for (int j = 0; j < pawns; ++j)
        if (j != i && (sq[j] == t || (step == 2 && sq[j] == t - dir))) blocked = true;
      if (blocked) break;
      int moved[2] = {sq[0], sq[1]};
      moved[i] = t;
      if (File(moved[0]) > 3) moved[0] ^= 7, moved[1] ^= 7;
      EnsureSlice(e, pawns == 1 ? moved[0] : moved[0] + 64 * moved[1]);
    }
  }
  SolveSlice(e, config);
}

void Solver::SolveSlice(Ending* e, int config) {
  const std::int64_t size = e->sliceSize;
  std::vector<std::int8_t> state(static_cast<std::size_t>(size), kUnknown);
  std::vector<std::uint8_t> count(static_cast<std::size_t>(size), 0), drawExit(static_cast<std::size_t>(size), 0);
  const int workers = size >= (1 << 16) ? threads_ : 1;
  std::vector<std::vector<std::int64_t>> found(static_cast<std::size_t>(workers));

  auto init = [&](int w) {
    std::int64_t lo = size * w / workers, hi = size * (w + 1) / workers;
    Move moves[128];
    for (std::int64_t idx = lo; idx < hi; ++idx) {
      Board b = e->Decode(config, idx);
      if (!IsLegal(b)) {
        state[idx] = kInvalid;
        continue;
      }
      int n = GenerateMoves(b, moves), legal = 0, inside = 0;
      bool draw = false, win = false;
      const std::uint64_t occ = Occupancy(b);
      const int king = KingOf(b, b.stm);
      const bool inCheck = Attacked(b, occ, king, b.stm ^ 1);
      const std::uint64_t pinned = inCheck ? ~0ULL : PinnedMen(b, occ, king);
      for (int i = 0; i < n && !win; ++i) {
        const Move& m = moves[i];
        if (m.captured < 0 && b.kind[m.man] != kP) {
          // A quiet piece move stays in the slice: only its legality matters.
          const int from = b.sq[m.man];
          bool safe;
          if (b.kind[m.man] == kK)
            safe = !Attacked(b, (occ & ~(1ULL << from)) | (1ULL << m.to), m.to, b.stm ^ 1);
          else if (!(pinned >> from & 1))
            safe = true;
          else
            safe = LeavesKingSafe(Apply(b, m));
          if (safe) ++legal, ++inside;
          continue;
        }
        Board a = Apply(b, m);
        if (!LeavesKingSafe(a)) continue;
        ++legal;
        int v = -Probe(a);
        if (v == kWin) win = true;
        if (v == kDraw) draw = true;
      }
      if (win) {
        state[idx] = kWin;
      } else if (legal == 0) {
        state[idx] = InCheck(b) ? kLoss : kDraw;
      } else if (inside == 0) {
        state[idx] = draw ? kDraw : kLoss;
      } else {
        count[idx] = static_cast<std::uint8_t>(inside);
        drawExit[idx] = draw;
        continue;
      }
      if (state[idx] != kDraw) found[w].push_back(idx);
    }
  };
  if (workers == 1) {
    init(0);
  } else {
    std::vector<std::thread> pool;
    for (int w = 0; w < workers; ++w) pool.emplace_back(init, w);
    for (auto& t : pool) t.join();
  }
  std::vector<std::int64_t> frontier;
  for (auto& f : found) frontier.insert(frontier.end(), f.begin(), f.end());

  // Retrograde rounds: each resolved position settles its predecessors. The
  // threads share the state through atomic steps; the values reached do not
  // depend on their order (a count reaches 0 only when every successor wins).
  auto retro = [&](int w, std::vector<std::int64_t>& next) {
    std::size_t lo = frontier.size() * w / workers, hi = frontier.size() * (w + 1) / workers;
    for (std::size_t head = lo; head < hi; ++head) {
      const std::int64_t idx = frontier[head];
      const std::int8_t v = std::atomic_ref<std::int8_t>(state[idx]).load(std::memory_order_relaxed);
      Board b = e->Decode(config, idx);
      const int mover = b.stm ^ 1;
      std::uint64_t occ = Occupancy(b);
      for (int j = 0; j < b.n; ++j) {
        if (b.col[j] != mover || b.kind[j] == kP) continue;
        const int s = b.sq[j];
        auto retract = [&](int t) {
          // An illegal predecessor was marked invalid by the first pass.
          int sq[6], qconfig;
          for (int i = 0; i < b.n; ++i) sq[i] = b.sq[i];
          sq[j] = t;
          std::int64_t qi = e->Index(sq, mover, qconfig);
          std::atomic_ref<std::int8_t> q(state[qi]);
          std::int8_t unknown = kUnknown;
          if (q.load(std::memory_order_relaxed) != kUnknown) return;
          if (v == kLoss) {
            if (q.compare_exchange_strong(unknown, kWin, std::memory_order_relaxed)) next.push_back(qi);
          } else if (std::atomic_ref<std::uint8_t>(count[qi]).fetch_sub(1, std::memory_order_relaxed) == 1) {
            std::int8_t settled = drawExit[qi] ? kDraw : kLoss;
            if (q.compare_exchange_strong(unknown, settled, std::memory_order_relaxed) && settled == kLoss)
              next.push_back(qi);
          }
        };
        switch (b.kind[j]) {
          case kK:
          case kN: {
            std::uint64_t m = (b.kind[j] == kK ? kGeo.king[s] : kGeo.knight[s]) & ~occ;
            for (; m; m &= m - 1) retract(__builtin_ctzll(m));
            break;
          }
          default:
            for (int d = 0; d < 8; ++d) {
              if ((b.kind[j] == kR && d >= 4) || (b.kind[j] == kB && d < 4)) continue;
              for (int f = File(s) + kDirs[d][0], r = Rank(s) + kDirs[d][1]; f >= 0 && f < 8 && r >= 0 && r < 8;
                   f += kDirs[d][0], r += kDirs[d][1]) {
                int t = r * 8 + f;
                if (occ >> t & 1) break;
                retract(t);
              }
            }
        }
      }
    }
  };
  while (!frontier.empty()) {
    std::vector<std::vector<std::int64_t>> next(static_cast<std::size_t>(workers));
    if (workers == 1 || frontier.size() < 4096) {
      for (int w = 0; w < workers; ++w) retro(w, next[w]);
    } else {
      std::vector<std::thread> pool;
      for (int w = 0; w < workers; ++w) pool.emplace_back(retro, w, std::ref(next[w]));
      for (auto& t : pool) t.join();
    }
    frontier.clear();
    for (auto& n : next) frontier.insert(frontier.end(), n.begin(), n.end());
  }
  for (auto& s : state)
    if (s == kUnknown) s = kDraw;
  solved_ += static_cast<std::uint64_t>(size);
  e->slices.emplace(config, std::move(state));
}

void Solver::SolveAll(const std::string& white, const std::string& black) { EnsureAll(Get(white, black)); }

void Solver::SolveSlices(const std::string& white, const std::string& black, const std::vector<int>& pawnSquares) {
  Ending* e = Get(white, black);
  for (int s : pawnSquares) EnsureSlice(e, File(s) > 3 ? s ^ 7 : s);
}

}  // namespace oskal::gen

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>

#include "generator.h"
#include "index_harness.h"
#include "tablebase/catalogue.h"
#include "tablebase/enumeration.h"
#include "tablebase/signature.h"
#include "tablebase/square_tables.h"

namespace TABLEBASE_NS::generator {

namespace {

namespace h = harness;

constexpr int kMaxMen = 4;
constexpr int kNone = -1;
constexpr int8_t kNoSquare = -1;
constexpr int16_t kUnknown = INT16_MIN;
constexpr uint32_t kNoRep = 0xffffffffu;
constexpr int kMaxPlies = 300;

int fileOf(int s) { return s & 7; }
int rankOf(int s) { return s >> 3; }
uint64_t bit(int s) { return uint64_t{1} << s; }

struct Geometry {
  uint64_t knight[64], king[64];
  uint64_t between[64][64];  // squares strictly between, for squares on one line
  bool straight[64][64], diagonal[64][64];
  Geometry() {
    for (int a = 0; a < 64; ++a) {
      knight[a] = king[a] = 0;
      for (int b = 0; b < 64; ++b) {
        int df = fileOf(b) - fileOf(a), dr = rankOf(b) - rankOf(a);
        if (df * df + dr * dr == 5) knight[a] |= bit(b);
        if (a != b && df >= -1 && df <= 1 && dr >= -1 && dr <= 1) king[a] |= bit(b);
        straight[a][b] = a != b && (df == 0 || dr == 0);
        diagonal[a][b] = a != b && (df == dr || df == -dr);
        between[a][b] = 0;
        if (straight[a][b] || diagonal[a][b]) {
          int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
          for (int f = fileOf(a) + sf, r = rankOf(a) + sr; f != fileOf(b) || r != rankOf(b); f += sf, r += sr)
            between[a][b] |= bit(8 * r + f);
        }
      }
    }
  }
};

const Geometry& geometry() {
  static const Geometry g;
  return g;
}

constexpr int kDirections[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

// The men of a position in material order; a captured man has no square.
struct Board {
  int n = 0;
  int8_t colour[kMaxMen];
  int8_t kind[kMaxMen];
  int8_t square[kMaxMen];
  int8_t enPassant = kNoSquare;  // square a pawn of the side to move may capture onto

  uint64_t occupied() const {
    uint64_t o = 0;
    for (int i = 0; i < n; ++i)
      if (square[i] >= 0) o |= bit(square[i]);
    return o;
  }
  int manOn(int s) const {
    for (int i = 0; i < n; ++i)
      if (square[i] == s) return i;
    return kNone;
  }
  int king(int c) const { return c; }  // the kings lead the material
};

bool attacks(int kind, int colour, int from, int target, uint64_t occupied) {
  const Geometry& g = geometry();
  switch (kind) {
    case h::kPawn: {
      int df = fileOf(target) - fileOf(from), dr = rankOf(target) - rankOf(from);
      return (df == 1 || df == -1) && dr == (colour == h::kWhite ? 1 : -1);
    }
    case h::kKnight: return g.knight[from] & bit(target);
    case h::kKing: return g.king[from] & bit(target);
    case h::kBishop: return g.diagonal[from][target] && !(g.between[from][target] & occupied);
    case h::kRook: return g.straight[from][target] && !(g.between[from][target] & occupied);
    default:
      return (g.diagonal[from][target] || g.straight[from][target]) && !(g.between[from][target] & occupied);
  }
}

bool kingAttacked(const Board& b, int colour) {
  const int target = b.square[b.king(colour)];
  const uint64_t occupied = b.occupied();
  for (int i = 0; i < b.n; ++i)
    if (b.colour[i] != colour && b.square[i] >= 0 && attacks(b.kind[i], b.colour[i], b.square[i], target, occupied))
      return true;
  return false;
}

// Where a pawn of `colour` goes and where it starts and double-steps from.
int forward(int colour) { return colour == h::kWhite ? 8 : -8; }
int relativeRank(int colour, int s) { return colour == h::kWhite ? rankOf(s) : 7 - rankOf(s); }

// Whether a pawn of `colour` stands next to square s on its rank.
bool pawnBeside(const Board& b, int colour, int s) {
  for (int i = 0; i < b.n; ++i)
    if (b.colour[i] == colour && b.kind[i] == h::kPawn && b.square[i] >= 0 && rankOf(b.square[i]) == rankOf(s) &&
        (fileOf(b.square[i]) - fileOf(s) == 1 || fileOf(s) - fileOf(b.square[i]) == 1))
      return true;
  return false;
}

// Targets of a piece (not a pawn) from `from`: empty squares and, unless
// `quietOnly`, squares of the other colour's men other than its king.
template <class Visit>
void pieceTargets(const Board& b, int man, uint64_t occupied, Visit&& visit) {
  const int from = b.square[man];
  const int kind = b.kind[man];
  const Geometry& g = geometry();
  if (kind == h::kKnight || kind == h::kKing) {
    uint64_t targets = kind == h::kKnight ? g.knight[from] : g.king[from];
    for (; targets; targets &= targets - 1) visit(__builtin_ctzll(targets));
    return;
  }
  const int first = kind == h::kBishop ? 4 : 0, last = kind == h::kRook ? 4 : 8;
  for (int d = first; d < last; ++d) {
    int f = fileOf(from) + kDirections[d][0], r = rankOf(from) + kDirections[d][1];
    for (; f >= 0 && f < 8 && r >= 0 && r < 8; f += kDirections[d][0], r += kDirections[d][1]) {
      visit(8 * r + f);
      if (occupied & bit(8 * r + f)) break;
    }
  }
}

struct Move {
  Board after;
  bool leavesTable;  // a capture or a promotion
};

// Every legal move of side s. The board after a move that stays in the table
// carries the en-passant square the other side may then capture onto.
template <class Visit>
void forEachMove(const Board& b, int s, bool enPassantTable, Visit&& visit) {
  const uint64_t occupied = b.occupied();
  auto emit = [&](Board& after, bool leaves) {
    if (kingAttacked(after, s)) return;
    visit(Move{after, leaves});
  };
  for (int i = 0; i < b.n; ++i) {
    if (b.colour[i] != s || b.square[i] < 0) continue;
    const int from = b.square[i];
    if (b.kind[i] != h::kPawn) {
      pieceTargets(b, i, occupied, [&](int to) {
        Board after = b;
        after.enPassant = kNoSquare;
        const int victim = b.manOn(to);
        if (victim != kNone && (b.colour[victim] == s || b.kind[victim] == h::kKing)) return;
        if (victim != kNone) after.square[victim] = kNoSquare;
        after.square[i] = static_cast<int8_t>(to);
        emit(after, victim != kNone);
      });
      continue;
    }
    const int step = forward(s);
    auto pawnTo = [&](int to, int victim) {
      Board after = b;
      after.enPassant = kNoSquare;
      if (victim != kNone) after.square[victim] = kNoSquare;
      after.square[i] = static_cast<int8_t>(to);
      if (relativeRank(s, to) == 7) {
        for (int kind : {h::kQueen, h::kRook, h::kBishop, h::kKnight}) {
          after.kind[i] = static_cast<int8_t>(kind);
          emit(after, true);
        }
        return;
      }
      emit(after, victim != kNone);
    };
    const int one = from + step;
    if (!(occupied & bit(one))) {
      pawnTo(one, kNone);
      const int two = one + step;
      if (relativeRank(s, from) == 1 && !(occupied & bit(two))) {
        Board after = b;
        after.square[i] = static_cast<int8_t>(two);
        after.enPassant = enPassantTable && pawnBeside(b, 1 - s, two) ? static_cast<int8_t>(one) : kNoSquare;
        emit(after, false);
      }
    }
    for (int df : {-1, 1}) {
      if (fileOf(from) + df < 0 || fileOf(from) + df > 7) continue;
      const int to = one + df;
      const int victim = b.manOn(to);
      if (victim != kNone && b.colour[victim] != s && b.kind[victim] != h::kKing) pawnTo(to, victim);
      if (to == b.enPassant) pawnTo(to, b.manOn(to - step));
    }
  }
}

// Positions of side s to move from which a move of s that stays in the table
// leads to `b` (the other side to move): non-capturing moves taken back.
template <class Visit>
void forEachUnmove(const Board& b, int s, Visit&& visit) {
  const uint64_t occupied = b.occupied();
  auto emit = [&](Board& before) {
    if (kingAttacked(before, 1 - s)) return;
    visit(before);
  };
  if (b.enPassant != kNoSquare) {
    // Only the double step that allowed the capture leads here.
    const int pushed = b.enPassant + forward(s);
    const int man = b.manOn(pushed);
    if (man == kNone || b.colour[man] != s || b.kind[man] != h::kPawn) return;
    Board before = b;
    before.enPassant = kNoSquare;
    before.square[man] = static_cast<int8_t>(b.enPassant - forward(s));
    if (occupied & bit(before.square[man])) return;
    emit(before);
    return;
  }
  for (int i = 0; i < b.n; ++i) {
    if (b.colour[i] != s || b.square[i] < 0) continue;
    const int at = b.square[i];
    if (b.kind[i] != h::kPawn) {
      pieceTargets(b, i, occupied, [&](int from) {
        if (occupied & bit(from)) return;
        Board before = b;
        before.square[i] = static_cast<int8_t>(from);
        emit(before);
      });
      continue;
    }
    const int back = at - forward(s);
    if (relativeRank(s, back) < 1 || (occupied & bit(back))) continue;
    Board before = b;
    before.square[i] = static_cast<int8_t>(back);
    emit(before);
    // A double step next to a pawn of the other side leads to the position
    // with the en-passant right instead.
    const int twoBack = back - forward(s);
    if (relativeRank(s, at) == 3 && !(occupied & bit(twoBack)) && !pawnBeside(b, 1 - s, at)) {
      before.square[i] = static_cast<int8_t>(twoBack);
      emit(before);
    }
  }
}

// The en-passant variant of a position of side s to move, if the other side
// may just have made a double step next to a pawn of s.
int enPassantSquareFor(const Board& b, int s) {
  for (int i = 0; i < b.n; ++i) {
    if (b.colour[i] == s || b.kind[i] != h::kPawn || b.square[i] < 0) continue;
    const int other = 1 - s, at = b.square[i];
    if (relativeRank(other, at) != 3) continue;
    const int passed = at - forward(other), origin = passed - forward(other);
    const uint64_t occupied = b.occupied();
    if ((occupied & bit(passed)) || (occupied & bit(origin))) continue;
    if (pawnBeside(b, s, at)) return passed;
  }
  return kNoSquare;
}

// Table numbers of the materials of up to four men.
struct MaterialKey {
  int table;
  bool reversed;
};

const std::map<std::vector<int32_t>, MaterialKey>& materials() {
  static const std::map<std::vector<int32_t>, MaterialKey> map = [] {
    std::map<std::vector<int32_t>, MaterialKey> m;
    for (int t = 1; t <= kLastFourMenTable; ++t) {
      TablebaseSignature signature;
      ParseTablebaseName(TablebaseDescriptors[t].name, &signature);
      TablebaseSignature reversed = ReverseSignature(signature);
      m[std::vector<int32_t>(reversed.count, reversed.count + 10)] = {t, true};
      m[std::vector<int32_t>(signature.count, signature.count + 10)] = {t, false};
    }
    return m;
  }();
  return map;
}

int signatureSlot(int kind) { return kind == h::kPawn ? 0 : kind == h::kKnight ? 1 : kind == h::kBishop ? 2 : kind == h::kRook ? 3 : 4; }

// Fills the two square lists of a board, the lists exchanged when reversed
// (the index function mirrors the ranks itself).
void fillLists(const Board& b, bool reversed, TablebaseSquareList lists[2]) {
  // Only the slots of the table's men are read.
  int used[2][6] = {};
  for (int i = 0; i < b.n; ++i) {
    if (b.square[i] < 0) continue;
    const int c = reversed ? 1 - b.colour[i] : b.colour[i];
    const int kind = b.kind[i];
    const int slot = kind == h::kKing ? kKingSlot : 3 * kind + used[c][kind]++;
    lists[c].square[slot] = b.square[i];
  }
}

class TableSolver {
 public:
  TableSolver(const Solution& done, int table, std::vector<int8_t> out[2])
      : done_(done), table_(table), material_(h::MaterialOf(table)), out_(out) {
    pawnless_ = material_.pawnless();
    enPassantTable_ = material_.enPassantPossible();
    for (size_t i = 0; i < material_.men.size(); ++i) {
      base_.colour[i] = static_cast<int8_t>(material_.men[i].colour);
      base_.kind[i] = static_cast<int8_t>(material_.men[i].kind);
    }
    base_.n = static_cast<int>(material_.men.size());
    for (int i = 0; i < base_.n; ++i) slot_[i] = static_cast<int8_t>(material_.men[i].slot);
    buckets_.resize(kMaxPlies + 2);
  }

  void run() {
    for (int s = 0; s < 2; ++s) enumerate(s);
    for (int s = 0; s < 2; ++s) initialise(s);
    propagate();
    for (int s = 0; s < 2; ++s) store(s);
  }

 private:
  Board boardOf(const h::Position& p) const {
    Board b = base_;
    for (int i = 0; i < b.n; ++i) b.square[i] = static_cast<int8_t>(p.at(material_.men[i]));
    b.enPassant = p.enPassant == kNoEnPassant ? kNoSquare : static_cast<int8_t>(p.enPassant);
    return b;
  }

  uint32_t pack(const Board& b) const {
    uint32_t v = b.enPassant == kNoSquare ? 127u : static_cast<uint32_t>(b.enPassant);
    for (int i = 0; i < b.n; ++i) v = (v << 6) | static_cast<uint32_t>(b.square[i]);
    return v;
  }

  Board unpack(uint32_t v) const {
    Board b = base_;
    for (int i = b.n - 1; i >= 0; --i, v >>= 6) b.square[i] = static_cast<int8_t>(v & 63);
    b.enPassant = v == 127 ? kNoSquare : static_cast<int8_t>(v);
    return b;
  }

  uint64_t indexOf(const Board& b, int s) const {
    TablebaseSquareList lists[2];
    for (int i = 0; i < b.n; ++i) lists[b.colour[i]].square[slot_[i]] = b.square[i];
    return TablebaseDescriptors[table_].indexFunction[s](&lists[0], &lists[1],
                                                          b.enPassant == kNoSquare ? kNoEnPassant : b.enPassant, 0);
  }

  // One node per class of positions under the board's symmetries: the index,
  // except where both kings stand on the long diagonal of the normalised
  // board, whose two reflections keep two indices.
  uint32_t nodeOf(const Board& b, int s) const {
    const uint64_t index = indexOf(b, s);
    if (!pawnless_) return static_cast<uint32_t>(index);
    const int mask = QuadrantMirrorMask[b.square[b.king(s)]];
    const int first = b.square[b.king(s)] ^ mask, second = b.square[b.king(1 - s)] ^ mask;
    if (fileOf(first) != rankOf(first) || fileOf(second) != rankOf(second)) return static_cast<uint32_t>(index);
    Board twin = b;
    for (int i = 0; i < b.n; ++i)
      if (b.square[i] >= 0) twin.square[i] = static_cast<int8_t>(TransposeSquare[b.square[i] ^ mask]);
    return static_cast<uint32_t>(std::min(index, indexOf(twin, s)));
  }

  void enumerate(int s) {
    const uint64_t size = TablebaseDescriptors[table_].size[s];
    rep_[s].assign(size, kNoRep);
    h::ForEachNormalisedPosition(material_, s, [&](const h::Position& p) {
      const Board b = boardOf(p);
      const uint64_t index = indexOf(b, s);
      const uint32_t node = nodeOf(b, s);
      if (index >= size) {
        std::fprintf(stderr, "generator: %s index %llu beyond its size\n", TablebaseDescriptors[table_].name,
                     static_cast<unsigned long long>(index));
        std::abort();
      }
      if (index != node) twins_[s].push_back({static_cast<uint32_t>(index), node});
      if (rep_[s][node] == kNoRep) rep_[s][node] = pack(b);
    });
  }

  // The value for the side to move of a move into another table, from the
  // value of the side to move there: plies to the end, positive for a win.
  int16_t exitValue(const Board& after, int s) const {
    TablebaseSignature signature{};
    bool men = false;
    for (int i = 0; i < after.n; ++i) {
      if (after.square[i] < 0 || after.kind[i] == h::kKing) continue;
      ++signature.count[5 * after.colour[i] + signatureSlot(after.kind[i])];
      men = true;
    }
    if (!men) return 0;
    const auto found = materials().find(std::vector<int32_t>(signature.count, signature.count + 10));
    if (found == materials().end()) std::abort();
    const MaterialKey key = found->second;
    TablebaseSquareList lists[2];
    fillLists(after, key.reversed, lists);
    const int side = key.reversed ? s : 1 - s;
    const uint64_t index =
        TablebaseDescriptors[key.table].indexFunction[side](&lists[0], &lists[1], kNoEnPassant, key.reversed ? 1 : 0);
    const std::vector<int8_t>& stored = done_.stored(key.table, side);
    if (index >= stored.size()) std::abort();
    return Negated(PliesOf(stored[index]));
  }

 public:
  // Plies of a stored byte: 2n - 1 for a win in n, -(2n) - 1 for a loss in n
  // (-1: mated), 0 for a draw.
  static int16_t PliesOf(int8_t stored) {
    if (stored == 0) return 0;
    if (stored > 0) return static_cast<int16_t>(2 * (127 - stored) - 1);
    return static_cast<int16_t>(-2 * (stored + 126) - 1);
  }
  static int8_t StoredOf(int16_t plies) {
    if (plies == 0 || plies == kUnknown) return 0;
    if (plies > 0) return StoredWin((plies + 1) / 2);
    return StoredLoss((-plies - 1) / 2);
  }
  // The value one ply earlier, for the other side.
  static int16_t Negated(int16_t plies) {
    if (plies == 0) return 0;
    if (plies > 0) return static_cast<int16_t>(-plies - 2);  // a win in p plies: a loss in p + 1
    return static_cast<int16_t>(-plies);                     // a loss in p plies (-p - 1): a win in p + 1
  }
  static int distance(int16_t plies) { return plies > 0 ? plies : -plies - 1; }

 private:
  void schedule(int s, uint32_t node, int plies) {
    if (plies > kMaxPlies) std::abort();
    buckets_[plies].push_back(uint64_t(s) << 32 | node);
  }

  void initialise(int s) {
    const uint64_t size = rep_[s].size();
    value_[s].assign(size, kUnknown);
    count_[s].assign(size, 0);
    canLose_[s].assign(size, 0);
    exitLoss_[s].assign(size, 0);
    uint32_t successors[128];
    for (uint64_t node = 0; node < size; ++node) {
      if (rep_[s][node] == kNoRep) continue;
      const Board b = unpack(rep_[s][node]);
      int n = 0, moves = 0, bestWin = INT32_MAX, longestLoss = 0;
      bool lossOnly = true;
      forEachMove(b, s, enPassantTable_, [&](const Move& move) {
        ++moves;
        if (move.leavesTable) {
          const int16_t v = exitValue(move.after, s);
          if (v > 0) bestWin = std::min<int>(bestWin, v);
          if (v >= 0) lossOnly = false;
          if (v < 0) longestLoss = std::max(longestLoss, distance(v));
          return;
        }
        successors[n++] = nodeOf(move.after, 1 - s);
      });
      std::sort(successors, successors + n);
      n = static_cast<int>(std::unique(successors, successors + n) - successors);
      count_[s][node] = static_cast<uint8_t>(n);
      canLose_[s][node] = lossOnly;
      exitLoss_[s][node] = static_cast<int16_t>(longestLoss);
      if (moves == 0) {
        if (kingAttacked(b, s))
          schedule(s, static_cast<uint32_t>(node), 0);
        else
          value_[s][node] = 0;
        continue;
      }
      if (bestWin != INT32_MAX) schedule(s, static_cast<uint32_t>(node), bestWin);
      if (n == 0 && lossOnly) schedule(s, static_cast<uint32_t>(node), longestLoss);
    }
  }

  void propagate() {
    uint32_t predecessors[256];
    for (int plies = 0; plies <= kMaxPlies; ++plies) {
      for (size_t k = 0; k < buckets_[plies].size(); ++k) {
        const int s = static_cast<int>(buckets_[plies][k] >> 32);
        const uint32_t node = static_cast<uint32_t>(buckets_[plies][k]);
        if (value_[s][node] != kUnknown) continue;
        const bool lost = plies % 2 == 0;
        value_[s][node] = static_cast<int16_t>(lost ? -plies - 1 : plies);

        const int other = 1 - s;
        int n = 0;
        const Board b = unpack(rep_[s][node]);
        forEachUnmove(b, other, [&](const Board& before) {
          predecessors[n++] = nodeOf(before, other);
          if (enPassantTable_) {
            const int ep = enPassantSquareFor(before, other);
            if (ep != kNoSquare) {
              Board variant = before;
              variant.enPassant = static_cast<int8_t>(ep);
              predecessors[n++] = nodeOf(variant, other);
            }
          }
        });
        std::sort(predecessors, predecessors + n);
        n = static_cast<int>(std::unique(predecessors, predecessors + n) - predecessors);
        for (int j = 0; j < n; ++j) {
          const uint32_t p = predecessors[j];
          if (rep_[other][p] == kNoRep) {
            std::fprintf(stderr, "generator: %s predecessor %u not enumerated\n", TablebaseDescriptors[table_].name, p);
            std::abort();
          }
          if (value_[other][p] != kUnknown) continue;
          if (lost) {
            schedule(other, p, plies + 1);
          } else if (--count_[other][p] == 0 && canLose_[other][p]) {
            schedule(other, p, std::max<int>(plies + 1, exitLoss_[other][p]));
          }
        }
      }
      std::vector<uint64_t>().swap(buckets_[plies]);
    }
  }

  void store(int s) {
    std::vector<int8_t>& out = out_[s];
    out.assign(rep_[s].size(), 0);
    for (size_t node = 0; node < rep_[s].size(); ++node)
      if (rep_[s][node] != kNoRep) out[node] = StoredOf(value_[s][node]);
    for (auto [index, node] : twins_[s]) out[index] = StoredOf(value_[s][node]);
    std::vector<uint32_t>().swap(rep_[s]);
    std::vector<int16_t>().swap(value_[s]);
  }

  const Solution& done_;
  int table_;
  h::Material material_;
  std::vector<int8_t>* out_;
  bool pawnless_ = true, enPassantTable_ = false;
  Board base_;
  int8_t slot_[kMaxMen];
  std::vector<uint32_t> rep_[2];
  std::vector<std::pair<uint32_t, uint32_t>> twins_[2];
  std::vector<int16_t> value_[2];
  std::vector<uint8_t> count_[2];
  std::vector<uint8_t> canLose_[2];
  std::vector<int16_t> exitLoss_[2];
  std::vector<std::vector<uint64_t>> buckets_;
};

// Tables in the order in which captures and promotions need them: each wave
// needs only the waves before it.
int waveOf(int table) {
  const h::Material m = h::MaterialOf(table);
  int pawns = 0;
  for (const h::Man& man : m.men) pawns += man.kind == h::kPawn;
  const int men = static_cast<int>(m.men.size());
  if (pawns == 0) return men == 3 ? 0 : 1;
  if (men == 3) return 1;
  return pawns == 1 ? 2 : 3;
}

}  // namespace

std::vector<int> ThreeAndFourMenTables() {
  std::vector<int> tables;
  for (int t = 1; t <= kLastFourMenTable; ++t) tables.push_back(t);
  return tables;
}

void Solution::solve(int table) {
  BuildEnumerationTables();
  TableSolver(*this, table, stored_[table]).run();
}

void Solution::solveAll(int threads) {
  BuildEnumerationTables();
  geometry();
  materials();
  for (int wave = 0; wave < 4; ++wave) {
    std::vector<int> tables;
    for (int t = 1; t <= kLastFourMenTable; ++t)
      if (waveOf(t) == wave && !solved(t)) tables.push_back(t);
    // Largest first, so that the threads finish together.
    std::sort(tables.begin(), tables.end(), [](int a, int b) {
      return TablebaseDescriptors[a].size[0] + TablebaseDescriptors[a].size[1] >
             TablebaseDescriptors[b].size[0] + TablebaseDescriptors[b].size[1];
    });
    std::atomic<size_t> next{0};
    auto work = [&] {
      for (size_t i; (i = next.fetch_add(1)) < tables.size();) solve(tables[i]);
    };
    std::vector<std::thread> pool;
    for (int k = 1; k < threads; ++k) pool.emplace_back(work);
    work();
    for (auto& thread : pool) thread.join();
  }
}

}  // namespace TABLEBASE_NS::generator

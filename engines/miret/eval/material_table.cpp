#include "eval/material_table.h"

#include <cstdlib>
#include <iostream>

namespace miret {

namespace {

constexpr int PhaseWeight[5] = {83, 789, 781, 1589, 3196};  // pawn .. queen
constexpr int FullWeight = 16 * 83 + 4 * (789 + 781 + 1589) + 2 * 3196;
constexpr int MgValue[5] = {970, 3023, 3284, 4616, 9994};
constexpr int EgValue[5] = {1039, 3226, 3386, 5349, 9871};

struct SideMaterial {
  MaterialCounts c;
  int npm() const { return 3250 * (c.knights + c.bishops) + 5000 * c.rooks + 9750 * c.queens; }
  int minors() const { return c.knights + c.bishops; }
  int pieces() const { return c.knights + c.bishops + c.rooks + c.queens; }
  bool bare() const { return c.pawns == 0 && pieces() == 0; }
  bool only(int n, int b, int r, int q) const {
    return c.knights == n && c.bishops == b && c.rooks == r && c.queens == q;
  }
  int mg() const {
    return MgValue[0] * c.pawns + MgValue[1] * c.knights + MgValue[2] * c.bishops + MgValue[3] * c.rooks +
           MgValue[4] * c.queens;
  }
  int eg() const {
    return EgValue[0] * c.pawns + EgValue[1] * c.knights + EgValue[2] * c.bishops + EgValue[3] * c.rooks +
           EgValue[4] * c.queens;
  }
};

// Piece sets (knights, bishops, rooks, queens) of the pawnless pairs that keep their value.
struct PieceSet {
  int n, b, r, q;
};
struct KeptPair {
  PieceSet strong, weak;
};
constexpr KeptPair KeptPairs[] = {
    {{0, 0, 0, 1}, {0, 2, 0, 0}}, {{0, 0, 0, 1}, {1, 1, 0, 0}}, {{0, 0, 0, 1}, {2, 0, 0, 0}},
    {{2, 2, 0, 0}, {0, 0, 0, 1}}, {{0, 2, 0, 0}, {1, 0, 0, 0}}, {{0, 1, 2, 0}, {0, 0, 0, 1}},
    {{1, 0, 2, 0}, {0, 0, 0, 1}}, {{0, 0, 2, 0}, {0, 2, 0, 0}}, {{0, 0, 2, 0}, {1, 1, 0, 0}},
    {{0, 0, 2, 0}, {2, 0, 0, 0}}, {{0, 0, 0, 1}, {0, 0, 1, 0}}, {{1, 2, 0, 0}, {0, 0, 1, 0}},
    {{0, 0, 1, 1}, {0, 0, 2, 0}}, {{0, 1, 0, 1}, {0, 1, 1, 0}}, {{0, 1, 0, 1}, {1, 0, 1, 0}},
    {{1, 0, 0, 1}, {0, 1, 1, 0}}, {{1, 0, 0, 1}, {1, 0, 1, 0}},
};

bool isKeptPair(const SideMaterial& strong, const SideMaterial& weak) {
  for (const KeptPair& p : KeptPairs)
    if (strong.only(p.strong.n, p.strong.b, p.strong.r, p.strong.q) && weak.only(p.weak.n, p.weak.b, p.weak.r, p.weak.q))
      return true;
  return false;
}

// The stronger of two sides: larger npm, on a tie more pawns.
bool firstIsStronger(const SideMaterial& a, const SideMaterial& b) {
  return a.npm() > b.npm() || (a.npm() == b.npm() && a.c.pawns > b.c.pawns);
}

bool singleMinorOnly(const SideMaterial& x) { return x.c.pawns == 0 && x.pieces() == 1 && x.minors() == 1; }

// The drawish codes; 0 when none applies. Symmetric in the two sides.
int32_t materialCode(const SideMaterial& s, const SideMaterial& o) {
  bool noPawns = s.c.pawns == 0 && o.c.pawns == 0;
  auto drawnLone = [](const SideMaterial& x) {
    return x.only(1, 0, 0, 0) || x.only(0, 1, 0, 0) || x.only(2, 0, 0, 0);
  };
  if (noPawns && ((s.bare() && o.bare()) || (s.bare() && drawnLone(o)) || (o.bare() && drawnLone(s))))
    return DrawCode;
  const SideMaterial& strong = firstIsStronger(s, o) ? s : o;
  const SideMaterial& weak = &strong == &s ? o : s;
  int diff = strong.npm() - weak.npm();
  if (noPawns && diff >= 1 && diff <= 4750 && !isKeptPair(strong, weak)) return 1000011;
  bool onePawnAgainstNone = (s.c.pawns == 1 && o.c.pawns == 0) || (o.c.pawns == 1 && s.c.pawns == 0);
  if (diff == 0 && onePawnAgainstNone) {
    if (s.pieces() == 1 && s.minors() == 1 && o.pieces() == 1 && o.minors() == 1) return 1000011;
    if (strong.npm() > 0) return 1000003;
  }
  for (const SideMaterial* minorSide : {&s, &o}) {
    const SideMaterial& other = minorSide == &s ? o : s;
    if (singleMinorOnly(*minorSide) && other.pieces() == 0) {
      if (other.c.pawns == 1) return 1000009;
      if (other.c.pawns == 2) return 1000004;
    }
  }
  if (strong.c.pawns == 0 && diff == 3250 && strong.npm() <= 14749 && weak.pieces() > 0) {
    if (weak.c.pawns == 1) return 1000007;
    if (weak.c.pawns == 2) return 1000004;
    if (weak.c.pawns == 3) return 1000003;
  }
  for (const SideMaterial* rookSide : {&s, &o}) {
    const SideMaterial& other = rookSide == &s ? o : s;
    if (rookSide->c.pawns == 0 && rookSide->only(0, 0, 1, 0) && other.pieces() == 1 && other.minors() == 1 &&
        (other.c.pawns == 1 || other.c.pawns == 2))
      return 1000003;
    if (rookSide->c.pawns == 1 && rookSide->only(0, 0, 1, 0) && other.c.pawns == 0 && other.pieces() == 2 &&
        other.minors() == 2)
      return 1000003;
  }
  for (const SideMaterial* knights : {&s, &o}) {
    const SideMaterial& other = knights == &s ? o : s;
    if (knights->c.pawns == 0 && knights->only(2, 0, 0, 0) && other.pieces() == 0 && other.c.pawns >= 1 &&
        other.c.pawns <= 5)
      return 1000017 - 3 * other.c.pawns;
  }
  return 0;
}

int profileFor(const SideMaterial& s, const SideMaterial& o, int f) {
  for (const SideMaterial* x : {&s, &o})
    if ((x->c.queens && x->npm() > 14749) || (!x->c.queens && x->npm() > 16500)) return 0;
  for (const SideMaterial* x : {&s, &o}) {
    const SideMaterial& y = x == &s ? o : s;
    if (x->c.pawns == 1 && x->pieces() == 0 && y.bare()) return 11;
  }
  for (const SideMaterial* x : {&s, &o}) {
    const SideMaterial& y = x == &s ? o : s;
    if (x->c.pawns == 0 && x->only(0, 0, 1, 0) && y.bare()) return 10;
  }
  for (const SideMaterial* x : {&s, &o}) {
    const SideMaterial& y = x == &s ? o : s;
    if (x->c.pawns == 0 && x->only(1, 1, 0, 0) && y.bare()) return 4;
  }
  for (const SideMaterial* x : {&s, &o}) {
    const SideMaterial& y = x == &s ? o : s;
    if (x->c.pawns == 1 && x->only(0, 0, 1, 0) && y.c.pawns == 0 && y.only(0, 0, 1, 0)) return 3;
  }
  for (const SideMaterial* x : {&s, &o}) {
    const SideMaterial& y = x == &s ? o : s;
    if (x->only(0, 1, 0, 0) && x->c.pawns >= 1 && y.pieces() == 0) return 9;
  }
  if (s.pieces() == 0 && o.pieces() == 0 && s.c.pawns + o.c.pawns >= 2) return 2;
  if (f && s.only(0, 1, 0, 0) && o.only(0, 1, 0, 0) && s.c.pawns >= 1 && o.c.pawns >= 1) return 5;
  if (f && s.only(0, 1, 1, 0) && o.only(0, 1, 1, 0)) return 7;
  return 1;
}

// Imbalance terms (h mid-game, o end-game) of one side, from that side's view.
void sideTerms(const SideMaterial& x, const SideMaterial& y, int& h, int& o) {
  if (x.c.bishops == 2) h += 229, o += 516;
  bool noPawns = x.c.pawns == 0 && y.c.pawns == 0;
  if (noPawns && x.npm() - y.npm() >= 5000) h += 500, o += 500;
  bool queensEqual = x.c.queens == y.c.queens;
  if (x.c.rooks == y.c.rooks + 1 && x.minors() == y.minors() - 1 && queensEqual && x.c.pawns > 0 && y.c.pawns > 0 &&
      !(x.c.pawns == 1 && y.c.pawns == 1))
    h -= 4, o += 626;
  if (x.minors() == y.minors() + 2 && x.c.rooks == y.c.rooks - 1 && queensEqual) h += 461, o -= 411;
  if (x.minors() == y.minors() + 1 && x.c.rooks == y.c.rooks && queensEqual && x.c.pawns >= 1 &&
      x.c.pawns == y.c.pawns - 3)
    h += 306, o += 34;
  if (x.c.pawns == 0 && x.only(0, 0, 0, 1) && y.c.pawns == 1 && y.c.rooks == 1 && y.minors() == 1 && y.c.queens == 0)
    h -= 1000, o -= 1000;
}

int32_t materialValue(const SideMaterial& s, const SideMaterial& o, int32_t phase) {
  int h = 0, e = 0;
  int hs = 0, es = 0, ho = 0, eo = 0;
  sideTerms(s, o, hs, es);
  sideTerms(o, s, ho, eo);
  h = hs - ho;
  e = es - eo;
  if (s.pieces() == 0 && o.pieces() == 0) h += 500 * (s.c.pawns - o.c.pawns), e += 500 * (s.c.pawns - o.c.pawns);
  if (s.only(1, 0, 0, 0) && o.only(1, 0, 0, 0)) h += 250 * (s.c.pawns - o.c.pawns), e += 250 * (s.c.pawns - o.c.pawns);
  return ((s.mg() - o.mg() + h) * (256 - phase) + (s.eg() - o.eg() + e) * phase) / 256;
}

}  // namespace

int32_t gamePhase(const MaterialCounts& a, const MaterialCounts& b) {
  int w = PhaseWeight[0] * (a.pawns + b.pawns) + PhaseWeight[1] * (a.knights + b.knights) +
          PhaseWeight[2] * (a.bishops + b.bishops) + PhaseWeight[3] * (a.rooks + b.rooks) +
          PhaseWeight[4] * (a.queens + b.queens);
  return 256 - (w * 256) / FullWeight;
}

MaterialTable::MaterialTable() : entries(new MaterialEntry[Size]) {}

int MaterialTable::index(const MaterialCounts& s, const MaterialCounts& o, int f) {
  return s.pawns * 52488 + s.knights * 17496 + s.bishops * 5832 + s.rooks * 1944 + s.queens * 972 + o.pawns * 108 +
         o.knights * 36 + o.bishops * 12 + o.rooks * 4 + o.queens * 2 + f;
}

namespace {
// Visits every combination of counts of both sides and the flag.
template <typename Visit>
void forEachCombination(Visit visit) {
  MaterialCounts s, o;
  for (s.pawns = 0; s.pawns <= 8; ++s.pawns)
    for (s.knights = 0; s.knights <= 2; ++s.knights)
      for (s.bishops = 0; s.bishops <= 2; ++s.bishops)
        for (s.rooks = 0; s.rooks <= 2; ++s.rooks)
          for (s.queens = 0; s.queens <= 1; ++s.queens)
            for (o.pawns = 0; o.pawns <= 8; ++o.pawns)
              for (o.knights = 0; o.knights <= 2; ++o.knights)
                for (o.bishops = 0; o.bishops <= 2; ++o.bishops)
                  for (o.rooks = 0; o.rooks <= 2; ++o.rooks)
                    for (o.queens = 0; o.queens <= 1; ++o.queens)
                      for (int f = 0; f <= 1; ++f) visit(s, o, f);
}
}  // namespace

void MaterialTable::build() {
  forEachCombination([&](const MaterialCounts& sc, const MaterialCounts& oc, int f) {
    SideMaterial s{sc}, o{oc};
    MaterialEntry& e = entries[size_t(index(sc, oc, f))];
    e.phase = gamePhase(sc, oc);
    e.profile = profileFor(s, o, f);
    int32_t code = materialCode(s, o);
    e.value = code ? code : materialValue(s, o, e.phase);
  });
}

void MaterialTable::verify(std::ostream& out) const {
  forEachCombination([&](const MaterialCounts& s, const MaterialCounts& o, int f) {
    const MaterialEntry& e = entries[size_t(index(s, o, f))];
    const MaterialEntry& m = entries[size_t(index(o, s, f))];
    bool isCode = e.value >= CodeBase;
    if (isCode ? e.value == m.value : e.value == -m.value) return;
    const char* open = isCode ? "   Tablas : " : "   ";
    out << open << "p  " << s.pawns << " n  " << s.knights << " b  " << s.bishops << " r  " << s.rooks << " q  "
        << s.queens << " po " << o.pawns << " no " << o.knights << " bo " << o.bishops << " ro " << o.rooks
        << " qo " << o.queens << " dcb " << f << '\n';
    out << open << "po " << o.pawns << " no " << o.knights << " bo " << o.bishops << " ro " << o.rooks << " qo "
        << o.queens << " p  " << s.pawns << " n  " << s.knights << " b  " << s.bishops << " r  " << s.rooks
        << " q  " << s.queens << " dcb " << f << '\n';
    out << "   value  " << e.value << '\n' << "   ovalue " << m.value << std::endl;
    std::exit(0);
  });
}

}  // namespace miret

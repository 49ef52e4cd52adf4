#include "index_harness.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <unordered_map>

namespace TABLEBASE_NS::harness {

namespace {

int fileOf(int s) { return s & 7; }
int rankOf(int s) { return s >> 3; }
uint64_t bit(int s) { return uint64_t{1} << s; }

bool adjacent(int a, int b) {
  int df = fileOf(a) - fileOf(b), dr = rankOf(a) - rankOf(b);
  return df >= -1 && df <= 1 && dr >= -1 && dr <= 1;
}

// Squares strictly between a and b on a common line; kNotAligned when the two
// share no line.
constexpr uint64_t kNotAligned = ~uint64_t{0};

struct LineTables {
  uint64_t between[64][64];
  LineTables() {
    for (int a = 0; a < 64; ++a)
      for (int b = 0; b < 64; ++b) {
        between[a][b] = kNotAligned;
        int df = fileOf(b) - fileOf(a), dr = rankOf(b) - rankOf(a);
        if (a == b || !(df == 0 || dr == 0 || df == dr || df == -dr)) continue;
        int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
        uint64_t squares = 0;
        for (int f = fileOf(a) + sf, r = rankOf(a) + sr; f != fileOf(b) || r != rankOf(b); f += sf, r += sr)
          squares |= bit(8 * r + f);
        between[a][b] = squares;
      }
  }
};

const LineTables& lines() {
  static const LineTables tables;
  return tables;
}

bool attacks(ManKind kind, Colour colour, int from, int target, uint64_t occupied) {
  int df = fileOf(target) - fileOf(from), dr = rankOf(target) - rankOf(from);
  switch (kind) {
    case kPawn:
      return (df == 1 || df == -1) && dr == (colour == kWhite ? 1 : -1);
    case kKnight:
      return df * df + dr * dr == 5;
    case kKing:
      return adjacent(from, target) && from != target;
    default: {
      bool straight = df == 0 || dr == 0, diagonal = df == dr || df == -dr;
      if (kind == kRook && !straight) return false;
      if (kind == kBishop && !diagonal) return false;
      uint64_t path = lines().between[from][target];
      return path != kNotAligned && (path & occupied) == 0;
    }
  }
}

// Whether the king of the side not to move stands in check.
bool otherKingAttacked(const Material& material, const Position& position, int sideToMove, uint64_t occupied) {
  int target = position.list[1 - sideToMove].square[kKingSlot];
  for (const Man& man : material.men)
    if (man.colour == sideToMove && attacks(man.kind, man.colour, position.at(man), target, occupied)) return true;
  return false;
}

// En-passant squares open to the side to move in a legal position without one.
void enPassantSquares(const Material& material, const Position& position, int sideToMove, uint64_t occupied,
                      int32_t out[3], int* count) {
  *count = 0;
  if (!material.enPassantPossible()) return;
  Colour other = Colour(1 - sideToMove);
  int advancedRank = other == kBlack ? 4 : 3;
  int step = other == kBlack ? 8 : -8;  // toward the pawn's origin
  for (const Man& man : material.men) {
    if (man.colour != other || man.kind != kPawn) continue;
    int p = position.at(man);
    if (rankOf(p) != advancedRank) continue;
    int passed = p + step, origin = p + 2 * step;
    if ((occupied & (bit(passed) | bit(origin))) != 0) continue;
    bool capturer = false;
    for (const Man& own : material.men)
      if (own.colour == sideToMove && own.kind == kPawn) {
        int q = position.at(own);
        if (rankOf(q) == advancedRank && (q == p + 1 || q == p - 1)) capturer = true;
      }
    if (capturer) out[(*count)++] = passed;
  }
}

bool pawnRank(int s) { return s >= 8 && s <= 55; }

}  // namespace

bool Material::likePrevious(size_t i) const {
  return i > 0 && men[i].colour == men[i - 1].colour && men[i].kind == men[i - 1].kind && men[i].kind != kKing;
}

Material MaterialOf(int table) {
  Material material;
  material.table = table;
  const char* name = TablebaseDescriptors[table].name;
  material.men.push_back({kWhite, kKing, kKingSlot});
  material.men.push_back({kBlack, kKing, kKingSlot});
  int colour = -1;
  int used[2][5] = {};
  for (const char* c = name; *c; ++c) {
    if (*c == 'k') {
      ++colour;
      continue;
    }
    ManKind kind = *c == 'q' ? kQueen : *c == 'r' ? kRook : *c == 'b' ? kBishop : *c == 'n' ? kKnight : kPawn;
    material.men.push_back({Colour(colour), kind, 3 * kind + used[colour][kind]++});
    if (kind == kPawn) (colour == kWhite ? material.whitePawns : material.blackPawns) = true;
  }
  return material;
}

Position EmptyPosition() {
  Position position;
  for (auto& list : position.list)
    for (int32_t& square : list.square) square = -1;
  return position;
}

int32_t SquareOf(const std::string& algebraic) {
  if (algebraic.size() != 2 || algebraic[0] < 'a' || algebraic[0] > 'h' || algebraic[1] < '1' || algebraic[1] > '8')
    return -1;
  return 8 * (algebraic[1] - '1') + (algebraic[0] - 'a');
}

Position PositionOf(const Material& material, const std::vector<std::string>& squaresInNameOrder,
                    const std::string& enPassant) {
  // Name order: white king, White's men, black king, Black's men.
  std::vector<const Man*> order;
  for (int colour = 0; colour < 2; ++colour) {
    order.push_back(&material.men[colour]);
    for (size_t i = 2; i < material.men.size(); ++i)
      if (material.men[i].colour == colour) order.push_back(&material.men[i]);
  }
  Position position = EmptyPosition();
  for (size_t i = 0; i < order.size() && i < squaresInNameOrder.size(); ++i)
    position.at(*order[i]) = SquareOf(squaresInNameOrder[i]);
  if (!enPassant.empty()) position.enPassant = SquareOf(enPassant);
  return position;
}

std::string Describe(const Material& material, const Position& position, int sideToMove) {
  static const char kLetters[] = "PNBRQK";
  std::ostringstream out;
  out << TablebaseDescriptors[material.table].name << (sideToMove == 0 ? " wtm:" : " btm:");
  for (int colour = 0; colour < 2; ++colour) {
    if (colour == 1) out << " /";
    for (const Man& man : material.men)
      if (man.colour == colour) {
        int s = position.at(man);
        out << ' ' << kLetters[man.kind];
        if (s >= 0 && s < 64)
          out << char('a' + fileOf(s)) << char('1' + rankOf(s));
        else
          out << '?' << s;
      }
  }
  out << " ep ";
  if (position.enPassant == kNoEnPassant)
    out << '-';
  else
    out << char('a' + fileOf(position.enPassant)) << char('1' + rankOf(position.enPassant));
  return out.str();
}

bool IsLegal(const Material& material, const Position& position, int sideToMove) {
  uint64_t occupied = 0;
  for (const Man& man : material.men) {
    int s = position.at(man);
    if (s < 0 || s > 63 || (occupied & bit(s))) return false;
    if (man.kind == kPawn && !pawnRank(s)) return false;
    occupied |= bit(s);
  }
  if (adjacent(position.list[0].square[kKingSlot], position.list[1].square[kKingSlot])) return false;
  if (otherKingAttacked(material, position, sideToMove, occupied)) return false;
  if (position.enPassant == kNoEnPassant) return true;
  int32_t squares[3];
  int count;
  enPassantSquares(material, position, sideToMove, occupied, squares, &count);
  return std::find(squares, squares + count, position.enPassant) != squares + count;
}

namespace {

struct Enumeration {
  const Material& material;
  int sideToMove;
  const KingFilter& kings;
  const PositionVisitor& visit;
  Position position = EmptyPosition();

  void place(size_t i, uint64_t occupied) {
    if (i == material.men.size()) {
      finish(occupied);
      return;
    }
    const Man& man = material.men[i];
    int lowest = man.kind == kPawn ? 8 : 0, highest = man.kind == kPawn ? 55 : 63;
    if (material.likePrevious(i)) lowest = std::max(lowest, position.at(material.men[i - 1]) + 1);
    for (int s = lowest; s <= highest; ++s) {
      if (occupied & bit(s)) continue;
      if (i == 1) {
        int white = position.list[0].square[kKingSlot];
        if (adjacent(white, s)) continue;
        int first = sideToMove == 0 ? white : s, second = sideToMove == 0 ? s : white;
        if (!kings(first, second)) continue;
      }
      position.at(man) = s;
      place(i + 1, occupied | bit(s));
    }
    position.at(man) = -1;
  }

  void finish(uint64_t occupied) {
    if (otherKingAttacked(material, position, sideToMove, occupied)) return;
    position.enPassant = kNoEnPassant;
    visit(position);
    int32_t squares[3];
    int count;
    enPassantSquares(material, position, sideToMove, occupied, squares, &count);
    for (int k = 0; k < count; ++k) {
      position.enPassant = squares[k];
      visit(position);
    }
    position.enPassant = kNoEnPassant;
  }
};

}  // namespace

void ForEachLegalPosition(const Material& material, int sideToMove, const KingFilter& kings,
                          const PositionVisitor& visit) {
  Enumeration enumeration{material, sideToMove, kings, visit};
  enumeration.place(0, 0);
}

KingFilter NormalisedKings(const Material& material) {
  if (material.pawnless())
    return [](int first, int second) {
      if (fileOf(first) > 3 || fileOf(first) < rankOf(first)) return false;
      return fileOf(first) != rankOf(first) || fileOf(second) >= rankOf(second);
    };
  return [](int first, int) { return fileOf(first) <= 3; };
}

void ForEachNormalisedPosition(const Material& material, int sideToMove, const PositionVisitor& visit) {
  ForEachLegalPosition(material, sideToMove, NormalisedKings(material), visit);
}

std::vector<std::pair<int, int>> LastKingPairs(const Material& material) {
  constexpr int d1 = 3, h1 = 7, d4 = 27, d8 = 59, h8 = 63;
  if (material.pawnless()) return {{d4, h8}};
  return {{d8, h8}, {d1, h1}};
}

PositionSampler::PositionSampler(const Material& material, int sideToMove, uint64_t seed)
    : material_(material), sideToMove_(sideToMove), random_(seed) {}

void PositionSampler::placeRest(Position& position, uint64_t occupied, size_t from) {
  for (size_t i = from; i < material_.men.size(); ++i) {
    const Man& man = material_.men[i];
    if (position.at(man) >= 0) continue;
    int s;
    do {
      s = man.kind == kPawn ? 8 + int(random_() % 48) : int(random_() % 64);
    } while (occupied & bit(s));
    position.at(man) = s;
    occupied |= bit(s);
  }
}

Position PositionSampler::next() {
  for (;;) {
    Position position = EmptyPosition();
    placeRest(position, 0, 0);
    if (IsLegal(material_, position, sideToMove_)) return position;
  }
}

Position PositionSampler::nextWithEnPassant() {
  Colour other = Colour(1 - sideToMove_);
  std::vector<const Man*> advancing, capturing;
  for (const Man& man : material_.men)
    if (man.kind == kPawn) (man.colour == other ? advancing : capturing).push_back(&man);
  int advancedRank = other == kBlack ? 4 : 3;
  for (;;) {
    Position position = EmptyPosition();
    const Man& advanced = *advancing[random_() % advancing.size()];
    const Man& capturer = *capturing[random_() % capturing.size()];
    int p = 8 * advancedRank + int(random_() % 8);
    int q = p + (random_() % 2 ? 1 : -1);
    if (q < 8 * advancedRank || q >= 8 * advancedRank + 8) continue;
    int step = other == kBlack ? 8 : -8;
    position.at(advanced) = p;
    position.at(capturer) = q;
    position.enPassant = p + step;
    placeRest(position, bit(p) | bit(q) | bit(p + step) | bit(p + 2 * step), 0);
    if (IsLegal(material_, position, sideToMove_)) return position;
  }
}

int32_t TransformSquare(int32_t square, int transform) {
  if (square < 0 || square > 63) return square;
  if (transform & 4) square = 8 * fileOf(square) + rankOf(square);
  if (transform & 1) square ^= 7;
  if (transform & 2) square ^= 56;
  return square;
}

Position Transformed(const Material& material, const Position& position, int transform) {
  Position image = position;
  for (const Man& man : material.men) image.at(man) = TransformSquare(position.at(man), transform);
  if (position.enPassant != kNoEnPassant) image.enPassant = TransformSquare(position.enPassant, transform);
  return image;
}

std::vector<Position> SymmetryImages(const Material& material, const Position& position) {
  std::vector<Position> images;
  if (material.pawnless())
    for (int t = 0; t < 8; ++t) images.push_back(Transformed(material, position, t));
  else
    for (int t = 0; t < 2; ++t) images.push_back(Transformed(material, position, t));
  return images;
}

Position LikeMenReversed(const Material& material, const Position& position) {
  Position reversed = position;
  size_t i = 0;
  while (i < material.men.size()) {
    size_t j = i + 1;
    while (j < material.men.size() && material.likePrevious(j)) ++j;
    for (size_t k = 0; k < j - i; ++k) reversed.at(material.men[i + k]) = position.at(material.men[j - 1 - k]);
    i = j;
  }
  return reversed;
}

Position RanksMirrored(const Material& material, const Position& position) {
  return Transformed(material, position, 2);
}

Position ColoursSwapped(const Position& position) {
  Position swapped = position;
  swapped.list[0] = position.list[1];
  swapped.list[1] = position.list[0];
  return swapped;
}

PositionKey NormalisedKey(const Material& material, const Position& position, int sideToMove) {
  int first = position.list[sideToMove].square[kKingSlot];
  int second = position.list[1 - sideToMove].square[kKingSlot];
  int transform = 0;
  if (material.pawnless()) {
    transform = (fileOf(first) >= 4 ? 1 : 0) | (rankOf(first) >= 4 ? 2 : 0);
    int f = TransformSquare(first, transform), s = TransformSquare(second, transform);
    bool inTriangle = fileOf(f) >= rankOf(f) && fileOf(f) <= 3;
    bool keep = inTriangle && (fileOf(f) != rankOf(f) || fileOf(s) >= rankOf(s));
    if (!keep) {
      // Transposing after the mirror: the transposed board's mirror bits swap.
      transform = 4 | ((transform & 1) << 1) | ((transform & 2) >> 1);
    }
  } else {
    transform = fileOf(first) >= 4 ? 1 : 0;
  }
  Position image = Transformed(material, position, transform);
  PositionKey key;
  key.fill(-1);
  std::vector<int> group;
  size_t i = 0;
  while (i < material.men.size()) {
    size_t j = i + 1;
    while (j < material.men.size() && material.likePrevious(j)) ++j;
    group.clear();
    for (size_t k = i; k < j; ++k) group.push_back(image.at(material.men[k]));
    std::sort(group.begin(), group.end());
    for (size_t k = i; k < j; ++k) {
      const Man& man = material.men[k];
      key[16 * man.colour + man.slot] = int8_t(group[k - i]);
    }
    i = j;
  }
  key[32] = material.enPassantPossible() ? int8_t(image.enPassant) : int8_t(kNoEnPassant);
  return key;
}

uint64_t IndexOf(int table, int sideToMove, const Position& position, int32_t coloursReversed) {
  TablebaseIndexFunction f = TablebaseDescriptors[table].indexFunction[sideToMove];
  return f(&position.list[0], &position.list[1], position.enPassant, coloursReversed);
}

::testing::AssertionResult CheckAllNormalisedPositions(int table, int sideToMove) {
  Material material = MaterialOf(table);
  uint64_t size = TablebaseDescriptors[table].size[sideToMove];
  std::vector<uint64_t> seen(size / 64 + 1);
  uint64_t largest = 0, count = 0;
  std::string failure;
  int failures = 0;
  ForEachNormalisedPosition(material, sideToMove, [&](const Position& position) {
    uint64_t index = IndexOf(table, sideToMove, position);
    ++count;
    const char* fault = nullptr;
    if (index >= size)
      fault = "at or above the size";
    else if (seen[index / 64] & bit(index % 64))
      fault = "given twice";
    if (fault != nullptr) {
      if (failures++ < 5) failure += "\n  " + Describe(material, position, sideToMove) + " -> " +
                                     std::to_string(index) + " " + fault;
      return;
    }
    seen[index / 64] |= bit(index % 64);
    largest = std::max(largest, index);
  });
  if (failures > 0)
    return ::testing::AssertionFailure() << failures << " of " << count << " positions fail:" << failure;
  if (count == 0 || largest + 1 != size)
    return ::testing::AssertionFailure() << "largest index " << largest << " + 1 is not the size " << size;
  return ::testing::AssertionSuccess() << count << " positions";
}

::testing::AssertionResult CheckLastKingPairSize(int table, int sideToMove) {
  Material material = MaterialOf(table);
  uint64_t size = TablebaseDescriptors[table].size[sideToMove];
  uint64_t largest = 0;
  bool any = false;
  Position largestPosition = EmptyPosition();
  for (auto [firstKing, secondKing] : LastKingPairs(material)) {
    auto kings = [=](int first, int second) { return first == firstKing && second == secondKing; };
    ForEachLegalPosition(material, sideToMove, kings, [&](const Position& position) {
      uint64_t index = IndexOf(table, sideToMove, position);
      if (!any || index > largest) largestPosition = position;
      if (index > largest || !any) largest = index;
      any = true;
    });
  }
  if (!any) return ::testing::AssertionFailure() << "no legal position with the last king pairs";
  if (largest + 1 != size)
    return ::testing::AssertionFailure() << "largest index " << largest << " ("
                                         << Describe(material, largestPosition, sideToMove) << ") + 1 is not the size "
                                         << size;
  return ::testing::AssertionSuccess();
}

namespace {

struct KeyHash {
  size_t operator()(const PositionKey& key) const {
    uint64_t h = 1469598103934665603ull;
    for (int8_t v : key) h = (h ^ uint8_t(v)) * 1099511628211ull;
    return h;
  }
};

}  // namespace

::testing::AssertionResult CheckSampledPositions(int table, int sideToMove, int samples, uint64_t seed) {
  Material material = MaterialOf(table);
  const TablebaseDescriptor& descriptor = TablebaseDescriptors[table];
  uint64_t size = descriptor.size[sideToMove];
  bool symmetric = descriptor.flags & kTablebaseSymmetric;
  PositionSampler sampler(material, sideToMove, seed);
  std::mt19937_64 random(seed ^ 0x9e3779b97f4a7c15ull);
  std::unordered_map<uint64_t, PositionKey> keyOfIndex;
  std::unordered_map<PositionKey, Position, KeyHash> positionOfKey;
  std::string failure;
  int failures = 0;
  auto fail = [&](const Position& position, const std::string& what) {
    if (failures++ < 5) failure += "\n  " + Describe(material, position, sideToMove) + ": " + what;
  };
  for (int n = 0; n < samples; ++n) {
    bool enPassant = material.enPassantPossible() && n % 10 == 9;
    Position position = enPassant ? sampler.nextWithEnPassant() : sampler.next();
    uint64_t index = IndexOf(table, sideToMove, position);
    if (index >= size) fail(position, std::to_string(index) + " at or above the size " + std::to_string(size));
    if (IndexOf(table, sideToMove, LikeMenReversed(material, position)) != index)
      fail(position, "like men in the other order give another index");
    for (const Position& image : SymmetryImages(material, position)) {
      PositionKey imageKey = NormalisedKey(material, image, sideToMove);
      uint64_t imageIndex = IndexOf(table, sideToMove, image);
      if (imageKey == NormalisedKey(material, position, sideToMove) && imageIndex != index)
        fail(image, "an image gives " + std::to_string(imageIndex) + " instead of " + std::to_string(index));
    }
    if (!material.pawnless()) {
      uint64_t reversed = IndexOf(table, sideToMove, RanksMirrored(material, position), 1);
      if (reversed != index) fail(position, "colours reversed on the mirrored position give " + std::to_string(reversed));
    }
    if (!material.enPassantPossible()) {
      Position withSquare = position;
      withSquare.enPassant = int32_t(random() % 64);
      if (IndexOf(table, sideToMove, withSquare) != index) fail(withSquare, "the en-passant square changes the index");
    }
    if (symmetric && sideToMove == kBlackToMove) {
      for (int32_t reversedFlag = 0; reversedFlag < 2; ++reversedFlag) {
        Position mirrored = reversedFlag ? RanksMirrored(material, position) : position;
        uint64_t black = IndexOf(table, kBlackToMove, mirrored, reversedFlag);
        uint64_t white = IndexOf(table, kWhiteToMove, ColoursSwapped(mirrored), 1 - reversedFlag);
        if (black != white) fail(mirrored, "differs from the white-to-move member with the colours swapped");
      }
    }
    PositionKey key = NormalisedKey(material, position, sideToMove);
    auto [it, inserted] = keyOfIndex.emplace(index, key);
    if (!inserted && it->second != key)
      fail(position, "shares index " + std::to_string(index) + " with " +
                         Describe(material, positionOfKey[it->second], sideToMove));
    if (inserted) positionOfKey.emplace(key, position);
  }
  if (failures > 0) return ::testing::AssertionFailure() << failures << " faults in " << samples << " samples:" << failure;
  return ::testing::AssertionSuccess();
}

std::vector<int> TablesWithIndexFunctions(int first, int last) {
  std::vector<int> tables;
  for (int t = std::max(first, 1); t <= last && t < kTablebaseCount; ++t)
    if (TablebaseDescriptors[t].indexFunction[0] != nullptr) tables.push_back(t);
  return tables;
}

}  // namespace TABLEBASE_NS::harness

// The generated tables against chess facts that do not come from the
// generator: the longest wins of the basic endings, the endings without wins,
// and a small mate search of its own on positions with short results.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "generated_tables.h"
#include "index_harness.h"
#include "tablebase/catalogue.h"
#include "tablebase/enumeration.h"

namespace TABLEBASE_NS::generated {

namespace {

namespace h = harness;

// Longest win of the side to move in moves, 0 when it never wins.
int longestWin(const std::vector<int8_t>& stored) {
  int8_t smallest = 127;
  for (int8_t b : stored)
    if (b > 0 && b < smallest) smallest = b;
  return smallest == 127 ? 0 : 127 - smallest;
}

int longestLoss(const std::vector<int8_t>& stored) {
  int8_t largest = 0;
  bool any = false;
  for (int8_t b : stored)
    if (b < 0 && (!any || b > largest)) largest = b, any = true;
  return any ? largest + 126 : -1;
}

class GeneratedTables : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildEnumerationTables(); }
  std::vector<int8_t> side(const char* name, int s) {
    std::vector<int8_t> bytes = PlainSide(FindTablebase(name), s);
    EXPECT_FALSE(bytes.empty()) << name << ": no generated file in " << Folder("plain");
    return bytes;
  }
};

TEST_F(GeneratedTables, LongestWins) {
  struct Case {
    const char* table;
    int moves;
  };
  for (Case c : {Case{"kqk", 10}, Case{"krk", 16}, Case{"kbbk", 19}, Case{"kbnk", 33}, Case{"kqkr", 35}}) {
    EXPECT_EQ(longestWin(side(c.table, 0)), c.moves) << c.table;
    // The defender's longest loss is as long.
    EXPECT_EQ(longestLoss(side(c.table, 1)), c.moves) << c.table;
    if (std::string(c.table) != "kqkr") {
      EXPECT_EQ(longestWin(side(c.table, 1)), 0) << c.table;
    }
  }
}

TEST_F(GeneratedTables, EndingsWithoutWins) {
  for (const char* table : {"knk", "kbk"})
    for (int s = 0; s < 2; ++s)
      for (int8_t b : side(table, s)) ASSERT_EQ(b, 0) << table;
  // Two knights or two bishops of one colour each: mates exist only where the
  // defender's own piece blocks its king, and none can be forced from afar.
  for (const char* table : {"knkn", "kbkb"}) {
    EXPECT_LE(longestWin(side(table, 0)), 1) << table;
    EXPECT_LE(longestLoss(side(table, 0)), 0) << table;
  }
}

// A mate search of its own over the men of a pawnless table.
struct SearchBoard {
  int n = 0;
  int colour[4], kind[4], square[4];
};

int fileOf(int s) { return s & 7; }
int rankOf(int s) { return s >> 3; }

bool attacks(const SearchBoard& b, int man, int target) {
  const int from = b.square[man];
  const int df = fileOf(target) - fileOf(from), dr = rankOf(target) - rankOf(from);
  if (from == target) return false;
  switch (b.kind[man]) {
    case h::kKing: return df >= -1 && df <= 1 && dr >= -1 && dr <= 1;
    case h::kKnight: return df * df + dr * dr == 5;
    default: break;
  }
  const bool line = df == 0 || dr == 0, diagonal = df == dr || df == -dr;
  if (b.kind[man] == h::kRook && !line) return false;
  if (b.kind[man] == h::kBishop && !diagonal) return false;
  if (!line && !diagonal) return false;
  const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
  for (int f = fileOf(from) + sf, r = rankOf(from) + sr; f != fileOf(target) || r != rankOf(target); f += sf, r += sr)
    for (int i = 0; i < b.n; ++i)
      if (b.square[i] == 8 * r + f) return false;
  return true;
}

bool inCheck(const SearchBoard& b, int c) {
  int king = 0;
  while (b.colour[king] != c || b.kind[king] != h::kKing) ++king;
  for (int i = 0; i < b.n; ++i)
    if (b.colour[i] != c && attacks(b, i, b.square[king])) return true;
  return false;
}

std::vector<SearchBoard> legalMoves(const SearchBoard& b, int c) {
  std::vector<SearchBoard> moves;
  for (int i = 0; i < b.n; ++i) {
    if (b.colour[i] != c) continue;
    for (int to = 0; to < 64; ++to) {
      if (!attacks(b, i, to)) continue;
      int victim = -1;
      for (int j = 0; j < b.n; ++j)
        if (b.square[j] == to) victim = j;
      if (victim >= 0 && (b.colour[victim] == c || b.kind[victim] == h::kKing)) continue;
      SearchBoard after = b;
      after.square[i] = to;
      if (victim >= 0) {
        for (int j = victim; j + 1 < after.n; ++j) {
          after.colour[j] = after.colour[j + 1];
          after.kind[j] = after.kind[j + 1];
          after.square[j] = after.square[j + 1];
        }
        --after.n;
      }
      if (!inCheck(after, c)) moves.push_back(after);
    }
  }
  return moves;
}

bool matedWithin(const SearchBoard& b, int c, int moves);

// Side c mates within `moves` moves.
bool mates(const SearchBoard& b, int c, int moves) {
  if (moves <= 0) return false;
  for (const SearchBoard& after : legalMoves(b, c))
    if (matedWithin(after, 1 - c, moves - 1)) return true;
  return false;
}

// Side c, to move, is mated within `moves` of its own moves.
bool matedWithin(const SearchBoard& b, int c, int moves) {
  const std::vector<SearchBoard> replies = legalMoves(b, c);
  if (replies.empty()) return inCheck(b, c);
  if (moves <= 0) return false;
  for (const SearchBoard& after : replies)
    if (!mates(after, 1 - c, moves)) return false;
  return true;
}

TEST_F(GeneratedTables, ShortResultsAgreeWithAMateSearch) {
  std::mt19937_64 random(11);
  for (const char* name : {"kqk", "krk", "kbnk", "kqkr", "knkn", "krkn", "kqkq"}) {
    const int t = FindTablebase(name);
    const h::Material material = h::MaterialOf(t);
    for (int s = 0; s < 2; ++s) {
      const std::vector<int8_t> stored = side(name, s);
      if (stored.empty()) continue;
      // Keep a few positions of every short result, and some others.
      std::vector<h::Position> chosen[6];
      uint64_t seen[6] = {};
      h::ForEachNormalisedPosition(material, s, [&](const h::Position& p) {
        const int8_t b = stored[h::IndexOf(t, s, p)];
        const int kind = b == 126 ? 0 : b == 125 ? 1 : b == -126 ? 2 : b == -125 ? 3 : b == 0 ? 4 : 5;
        if (chosen[kind].size() < 12)
          chosen[kind].push_back(p);
        else if (random() % ++seen[kind] < 12)
          chosen[kind][random() % 12] = p;
      });
      for (const auto& positions : chosen)
        for (const h::Position& p : positions) {
          SearchBoard board;
          for (const h::Man& man : material.men) {
            board.colour[board.n] = man.colour;
            board.kind[board.n] = man.kind;
            board.square[board.n++] = p.at(man);
          }
          const int8_t b = stored[h::IndexOf(t, s, p)];
          const std::string where = h::Describe(material, p, s) + " stored " + std::to_string(b);
          const bool mateInOne = mates(board, s, 1), mateInTwo = mates(board, s, 2);
          const bool mated = matedWithin(board, s, 0), matedInOne = matedWithin(board, s, 1);
          EXPECT_EQ(mateInOne, b == 126) << where;
          EXPECT_EQ(mateInTwo, b == 126 || b == 125) << where;
          EXPECT_EQ(mated, b == -126) << where;
          EXPECT_EQ(matedInOne, b == -126 || b == -125) << where;
        }
    }
  }
}

}  // namespace
}  // namespace TABLEBASE_NS::generated

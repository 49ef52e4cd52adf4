// Endings by material: indices, scores, ProbeEnding and the table loader.
#include <gtest/gtest.h>

#include <testing/scratch_dir.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "endgame.h"
#include "test_util.h"

namespace oskal {
namespace {

using testing::Fen;
using testing::Position;

int Sq(const char* text) { return (text[1] - '1') * 8 + (text[0] - 'a'); }

int Dist(int a, int b) { return std::max(std::abs((a & 7) - (b & 7)), std::abs((a >> 3) - (b >> 3))); }

class OskalEnding : public ::testing::Test {
 protected:
  void SetUp() override {
    if (EndingTablesLoaded()) return;
    std::string message;
    ASSERT_EQ(LoadEndingTables(OSKAL_ENDING_TABLES, message), EndingLoadStatus::kOk) << message;
  }
};

TEST(OskalEndingIndex, ClassTablesMatchTheirCorners) {
  EXPECT_EQ(ClassP24(Sq("a2")), 3);
  EXPECT_EQ(ClassP24(Sq("d2")), 0);
  EXPECT_EQ(ClassP24(Sq("a7")), 23);
  EXPECT_EQ(ClassP24(Sq("d7")), 20);
  EXPECT_EQ(ClassP24(Sq("e4")), -1);
  EXPECT_EQ(ClassK32(Sq("a8")), 5);
  EXPECT_EQ(ClassK32(Sq("f8")), 0);
  EXPECT_EQ(ClassK32(Sq("a4")), 29);
  EXPECT_EQ(ClassK32(Sq("f4")), 24);
  EXPECT_EQ(ClassK32(Sq("d3")), 31);
  EXPECT_EQ(ClassK32(Sq("e3")), 30);
  EXPECT_EQ(ClassK32(Sq("c3")), -1);
  EXPECT_EQ(ClassK32(Sq("g5")), -1);
  EXPECT_EQ(ClassQ2(Sq("c2")), 0);
  EXPECT_EQ(ClassQ2(Sq("a2")), 1);
  EXPECT_EQ(ClassQ2(Sq("b2")), -1);
  const char* triangle[] = {"a1", "b1", "c1", "d1", "b2", "c2", "d2", "c3", "d3", "d4"};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(ClassT10(Sq(triangle[i])), i) << triangle[i];
  EXPECT_EQ(ClassT10(Sq("a2")), -1);
  EXPECT_EQ(ClassR16(Sq("a7")), 3);
  EXPECT_EQ(ClassR16(Sq("d7")), 0);
  EXPECT_EQ(ClassR16(Sq("a4")), 15);
  EXPECT_EQ(ClassR16(Sq("d3")), -1);
  const int offsets[] = {-9, -8, -7, -1, 1, 7, 8, 9};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(ClassN8(offsets[i]), i + 1);
  EXPECT_EQ(ClassN8(0), -1);
}

// Every placement an index accepts lands inside its table.
TEST(OskalEndingIndex, EveryAcceptedPlacementStaysInsideItsTable) {
  auto bits = [](EndingTable t) { return static_cast<std::int32_t>(kTableBytes[t] * 8); };
  std::int32_t top[kTableCount] = {};
  auto check = [&](EndingTable t, std::int32_t index) {
    if (index < 0) return;
    ASSERT_LT(index, bits(t)) << kTableNames[t];
    top[t] = std::max(top[t], index);
  };
  for (int p = 8; p < 56; ++p)
    for (int a = 0; a < 64; ++a)
      for (int b = 0; b < 64; ++b) {
        if (a == p || b == p || a == b) continue;
        check(kTableKpk, KpkIndex(a, p, b, false));
        check(kTableKpk, KpkIndex(a, p, b, true));
        for (int c = 0; c < 64; ++c) {
          if (c == a || c == b || c == p) continue;
          check(kTableKpak, KpakIndex(a, p, c, b));
          check(kTableKrkp, KrkpIndex(a, c, b, p));
          check(kTableKqkp, KqkpIndex(a, c, b, p));
          if (c >= 8 && c < 56) check(kTableKpkp, KpkpIndex(a, p, b, c));
        }
      }
  for (int s = 0; s < 64; ++s)
    for (int r = 0; r < 64; ++r)
      for (int w = 0; w < 64; ++w)
        for (int n = 0; n < 64; ++n)
          if (s != r && s != w && s != n && r != w && r != n && w != n) check(kTableKrkn, KrknIndex(s, r, w, n));
  // Legal kqkp placements reach past 32,768 bytes (the table has 33,024).
  EXPECT_GE(top[kTableKqkp], 32768 * 8);
  EXPECT_GT(top[kTableKpkp], bits(kTableKpkp) - 64);
  EXPECT_GT(top[kTableKrkn], bits(kTableKrkn) - 1024);
}

// The krpkr guard answers "no entry" only for the placement with three men on one square.
TEST(OskalEndingIndex, KrpkrGuardFiresOnlyForAnImpossiblePlacement) {
  const std::int32_t bits = static_cast<std::int32_t>(kTableBytes[kTableKrpkr] * 8);
  std::int32_t top = 0;
  int guarded = 0;
  for (int p = 24; p < 56; ++p)
    for (int offset : {-9, -8, -7, -1, 1, 7, 8, 9}) {
      int k = p + offset;
      if (Dist(k, p) != 1) {
        EXPECT_EQ(KrpkrIndex(k, 0, p, 1, 40), -1);
        continue;
      }
      for (int d = 0; d < 64; ++d)
        for (int r = 0; r < 64; ++r)
          for (int e = 0; e < 64; ++e) {
            std::int32_t index = KrpkrIndex(k, r, p, e, d);
            if (d < 16) {
              ASSERT_EQ(index, -2);
              continue;
            }
            if (index == -1) {
              ++guarded;
              ASSERT_TRUE(r == e && e == d) << k << " " << r << " " << p << " " << e << " " << d;
              continue;
            }
            ASSERT_GE(index, 0);
            ASSERT_LT(index, bits);
            bool distinct = r != e && r != d && e != d && r != k && r != p && e != k && e != p && d != k && d != p;
            if (distinct) top = std::max(top, index);
          }
    }
  EXPECT_EQ(guarded, 2);  // pawn a4 or h4, own king b5 or g5
  EXPECT_LT(top, bits);
}

TEST(OskalEndingIndex, KrknTransformPutsTheWeakKingInTheTriangle) {
  for (int w = 0; w < 64; ++w) {
    int s = (w + 9) % 64, r = (w + 20) % 64, n = (w + 33) % 64;
    int s2 = s, r2 = r, w2 = w, n2 = n;
    KrknTransform(s2, r2, w2, n2);
    EXPECT_GE(ClassT10(w2), 0) << w;
    // Distances are kept.
    EXPECT_EQ(Dist(s2, w2), Dist(s, w));
    EXPECT_EQ(Dist(r2, n2), Dist(r, n));
  }
}

TEST(OskalEndingSignature, KnownSignatures) {
  for (std::uint32_t s : {1u, 65536u, 65537u, 337u, 0x1510000u, 66048u, 0x2000001u, 66544u, 0x3F00001u, 0x1400200u,
                          0x2000140u, 0x2000201u, 0x2010200u, 0x20003F0u, 0x3F00200u})
    EXPECT_TRUE(IsKnownEnding(s)) << s;
  for (std::uint32_t s : {0u, 2u, 320u, 512u, 0x2000200u, 1008u, 0x1510001u}) EXPECT_FALSE(IsKnownEnding(s)) << s;
  EXPECT_EQ(MaterialSignature(Fen("8/8/8/4k3/8/8/4P3/4K2R w - - 0 1").board), 513u);
}

struct ProbeCase {
  const char* fen;
  int score;
  bool notJudged;
};

TEST_F(OskalEnding, ProbeEndingCases) {
  const ProbeCase cases[] = {
      // King and pawn against king: won with either side to move, judged with the weak side to move.
      {"4k3/8/4K3/4P3/8/8/8/8 b - - 0 1", 185 + 310, false},
      {"4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", 185 + 310, false},
      {"k7/8/K7/P7/8/8/8/8 w - - 0 1", (185 - 85) / 8, false},
      {"k7/8/K7/P7/8/8/8/8 b - - 0 1", (185 - 85) / 8, false},
      {"8/8/8/8/4p3/4k3/8/4K3 w - - 0 1", -(185 + 310), false},
      // Rook against pawn with the pawn side to move: not judged.
      {"8/8/8/8/8/k7/p7/5K1R b - - 0 1", 0, true},
      // Queen against a pawn on b2 (no class): a win, v unchanged.
      {"7K/8/8/8/8/8/1pk5/6Q1 w - - 0 1", 20 + 4 - 24 + 803, false},
      // Rook and pawn against rook with the own king two squares from the pawn.
      {"4k3/8/8/3P4/8/3K4/8/r6R w - - 0 1", 0, true},
      // Pawn each with an en-passant square.
      {"4k3/8/8/3pP3/8/8/8/K7 w - d6 0 1", 50, true},
      {"8/8/8/k7/3pP3/8/8/4K3 b - e3 0 1", -50, true},
      // Bare kings.
      {"8/8/8/4k3/8/8/8/K7 w - - 0 1", 0, false},
      // Rook against knight with the knight side to move: not judged.
      {"7k/8/8/8/8/8/3K4/n5R1 b - - 0 1", 0, true},
      // Queen against rook, rook side to move: 0, not judged.
      {"r3k3/8/8/8/8/8/8/3QK3 b - - 0 1", 0, true},
  };
  for (const ProbeCase& c : cases) {
    Position p = Fen(c.fen);
    bool notJudged = false;
    int score = ProbeEnding(p.board, p.black, notJudged);
    EXPECT_EQ(notJudged, c.notJudged) << c.fen;
    // A not-judged score is ignored by the caller; the en-passant 50 is still checked.
    if (!c.notJudged || c.score != 0) {
      EXPECT_EQ(score, c.score) << c.fen;
    }
  }
}

TEST_F(OskalEnding, HandComputedScores) {
  const ProbeCase cases[] = {
      // Queen against rook: pure formula.
      {"r3k3/8/8/8/8/8/8/3QK3 w - - 0 1", 426, false},
      {"7R/8/8/3k4/2q5/8/8/K7 b - - 0 1", -529, false},
      {"8/6Q1/2r5/8/8/2K5/8/1k6 w - - 0 1", 569, false},
      // Rook against knight: a trapped knight is won; knight beside its king in the centre is not.
      {"7k/8/8/8/8/8/3K4/n5R1 w - - 0 1", 357, false},
      {"K7/8/8/4n3/4k3/8/8/7R w - - 0 1", 4, false},
      {"N5r1/8/3k4/8/8/8/8/7K b - - 0 1", -367, false},
      // Rook and pawn against rook: defending king behind the pawn, the Lucena position, the Philidor position.
      {"1r6/8/3K4/3P4/8/R7/7k/8 w - - 0 1", 264, false},
      {"2K5/2P1k3/8/8/8/8/1r6/3R4 w - - 0 1", 370, false},
      {"4k3/7R/r7/3KP3/8/8/8/8 w - - 0 1", 116, false},
      {"8/7K/r7/8/3p4/3k4/8/1R6 b - - 0 1", -264, false},
  };
  for (const ProbeCase& c : cases) {
    Position p = Fen(c.fen);
    bool notJudged = true;
    EXPECT_EQ(ProbeEnding(p.board, p.black, notJudged), c.score) << c.fen;
    EXPECT_EQ(notJudged, c.notJudged) << c.fen;
  }
}

TEST_F(OskalEnding, HalfMoveCounterScalesRookAgainstKnight) {
  Position p = Fen("7k/8/8/8/8/8/3K4/n5R1 w - - 0 1");
  bool notJudged;
  p.board.halfMoves = 128;
  EXPECT_EQ(ProbeEnding(p.board, false, notJudged), 357 * 128 / 256);
  p.board.halfMoves = 0;
  EXPECT_EQ(ProbeEnding(p.board, false, notJudged), 357);
}

TEST_F(OskalEnding, PawnEachScoreKeepsTheBitwiseOrOfANegativeValue) {
  // White to move, pawns on a2 and h2 (black's is one step from promoting): (1 + 1 - 7) * 8 | 4 = -36.
  Position p = Fen("8/8/8/8/8/k7/P6p/7K w - - 0 1");
  std::uint8_t squares[64];
  for (int i = 0; i < 64; ++i) squares[i] = p.board.at(Square16(i));
  // Not a win (the white king blocks the black pawn, the black king takes a2).
  EXPECT_EQ(KpkpScore(squares, false, kNoEnPassant), -36);
  bool notJudged = false;
  EXPECT_EQ(ProbeEnding(p.board, false, notJudged), -36);
  EXPECT_TRUE(notJudged);
}

// ---- Loader -----------------------------------------------------------------

std::string DataFile() { return ::enginetest::ScratchDir::read(std::string(OSKAL_ENDING_TABLES) + "/Oskal.dat"); }

TEST_F(OskalEnding, DataFileMissingShortOrChangedIsALoadFailure) {
  const std::string good = DataFile();
  ASSERT_GT(good.size(), 1000u);
  std::string changed = good;
  changed[changed.size() / 2] ^= 0x20;
  struct Case {
    const char* name;
    std::string bytes;
    bool write;
  } cases[] = {
      {"missing", "", false},
      {"empty", "", true},
      {"cut short", good.substr(0, good.size() - 100), true},
      {"one byte changed", changed, true},
      {"trailing bytes", good + "x", true},
  };
  for (const Case& c : cases) {
    ::enginetest::ScratchDir dir;
    if (c.write) dir.write(kEndingDataFile, c.bytes);
    std::string message;
    EXPECT_EQ(LoadEndingTables(dir.path().string(), message), EndingLoadStatus::kDataFileMissing) << c.name;
    EXPECT_EQ(message, "Cannot find the file \"Oskal.dat\"") << c.name;
    EXPECT_FALSE(EndingTablesLoaded()) << c.name;
    EXPECT_EQ(TableData(kTableKpk), nullptr) << c.name;
    EXPECT_FALSE(TableBit(kTableKpk, KpkIndex(Sq("e6"), Sq("e5"), Sq("e8"), true))) << c.name;
  }
}

TEST_F(OskalEnding, SecondGoodLoadGivesTheSameTables) {
  std::vector<std::vector<std::uint8_t>> first;
  for (int t = 0; t < kTableCount; ++t) {
    const std::uint8_t* data = TableData(static_cast<EndingTable>(t));
    ASSERT_NE(data, nullptr);
    first.emplace_back(data, data + kTableBytes[t]);
  }
  ::enginetest::ScratchDir dir;
  dir.write(kEndingDataFile, DataFile());
  std::string message;
  ASSERT_EQ(LoadEndingTables(dir.path().string(), message), EndingLoadStatus::kOk) << message;
  for (int t = 0; t < kTableCount; ++t) {
    const std::uint8_t* data = TableData(static_cast<EndingTable>(t));
    EXPECT_TRUE(std::equal(first[t].begin(), first[t].end(), data)) << kTableNames[t];
  }
}

TEST(OskalEndingLoad, StreamsInflateToExactlyTheirTableSize) {
  for (int t = 0; t < kTableCount; ++t) {
    std::string name = t == kTableKrpkr ? kEndingDataFile : std::string(kTableNames[t]) + ".z";
    std::string packed = ::enginetest::ScratchDir::read(std::string(OSKAL_ENDING_TABLES) + "/" + name);
    ASSERT_FALSE(packed.empty()) << name;
    auto in = reinterpret_cast<const unsigned char*>(packed.data());
    std::vector<unsigned char> out(kTableBytes[t] + 1);
    std::string error;
    EXPECT_TRUE(InflateExactly(in, packed.size(), out.data(), kTableBytes[t], error)) << name << ": " << error;
    EXPECT_FALSE(InflateExactly(in, packed.size(), out.data(), kTableBytes[t] + 1, error)) << name;
    EXPECT_FALSE(InflateExactly(in, packed.size(), out.data(), kTableBytes[t] - 1, error)) << name;
    EXPECT_FALSE(InflateExactly(in, packed.size() / 2, out.data(), kTableBytes[t], error)) << name;
  }
  const std::size_t sizes[kTableCount] = {24576, 57344, 786432, 33024, 589824, 327680, 3145728};
  for (int t = 0; t < kTableCount; ++t) EXPECT_EQ(kTableBytes[t], sizes[t]);
}

TEST(OskalEndingLoad, ProgramFolderIsTheFolderOfTheTestProgram) {
  std::string folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder) / "oskal_tests"));
}

}  // namespace
}  // namespace oskal

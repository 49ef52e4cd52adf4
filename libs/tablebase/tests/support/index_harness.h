// Test harness for index functions: the men of a table, legal positions
// (exhaustive, with fixed kings, or random), symmetry images, and checks of a
// table side's index function against its stored size. Works for any table of
// the catalogue that has index functions.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tablebase/catalogue.h"
#include "tablebase/square_list.h"

namespace TABLEBASE_NS::harness {

enum ManKind : int { kPawn = 0, kKnight = 1, kBishop = 2, kRook = 3, kQueen = 4, kKing = 5 };
enum Colour : int { kWhite = 0, kBlack = 1 };

struct Man {
  Colour colour;
  ManKind kind;
  int slot;  // entry in the colour's TablebaseSquareList
};

// The men of a table: the white king, the black king, then White's men and
// Black's men in name order. Like men stand next to each other.
struct Material {
  int table = 0;
  std::vector<Man> men;
  bool whitePawns = false;
  bool blackPawns = false;

  bool pawnless() const { return !whitePawns && !blackPawns; }
  bool enPassantPossible() const { return whitePawns && blackPawns; }
  // Whether men i and i - 1 are like men (same colour and kind).
  bool likePrevious(size_t i) const;
};

Material MaterialOf(int table);

// A position of a table: the table's white men, its black men, the en-passant
// square (127 for none). Unused slots hold -1.
struct Position {
  TablebaseSquareList list[2];
  int32_t enPassant = kNoEnPassant;

  int32_t& at(const Man& man) { return list[man.colour].square[man.slot]; }
  int32_t at(const Man& man) const { return list[man.colour].square[man.slot]; }
};

Position EmptyPosition();

// Square number of "a1".."h8"; -1 for anything else.
int32_t SquareOf(const std::string& algebraic);

// A position from squares given in the order of the table's name ("kqk": white
// king, queen, black king), with an optional en-passant square.
Position PositionOf(const Material& material, const std::vector<std::string>& squaresInNameOrder,
                    const std::string& enPassant = "");

// "kqkr wtm: Kc3 Qd7 / Ke5 Rb2 ep -" for messages.
std::string Describe(const Material& material, const Position& position, int sideToMove);

// Legal for the side to move: men on distinct squares of the board, pawns on
// ranks 2-7, kings apart, the side not to move not in check. An en-passant
// square needs a pawn of the side not to move that has just advanced two
// squares (both squares it passed empty) and a pawn of the side to move beside
// it.
bool IsLegal(const Material& material, const Position& position, int sideToMove);

// Every legal position (like men as sets) whose kings the filter accepts, the
// first king being the side to move's; for tables with pawns on both sides also
// each of its en-passant variants.
using KingFilter = std::function<bool(int firstKing, int secondKing)>;
using PositionVisitor = std::function<void(const Position&)>;
void ForEachLegalPosition(const Material& material, int sideToMove, const KingFilter& kings,
                          const PositionVisitor& visit);

// The kings of normalised positions: without pawns the first king in a1-b1-...-d4
// triangle and, when it stands on the a1-h8 diagonal, the second king on the h1
// side of it or on it; with pawns the first king on files a-d.
KingFilter NormalisedKings(const Material& material);

// Every legal position with normalised kings: one of each symmetry class, both
// of a pair when the kings stand on the diagonal.
void ForEachNormalisedPosition(const Material& material, int sideToMove, const PositionVisitor& visit);

// The king placements (first king, second king) of the last king pairs: d4/h8
// without pawns; d8/h8 and its rank mirror d1/h1 with pawns.
std::vector<std::pair<int, int>> LastKingPairs(const Material& material);

// Uniformly drawn legal positions.
class PositionSampler {
 public:
  PositionSampler(const Material& material, int sideToMove, uint64_t seed);
  Position next();
  // A legal position with an en-passant square; only for tables with pawns on
  // both sides.
  Position nextWithEnPassant();

 private:
  void placeRest(Position& position, uint64_t occupied, size_t from);

  const Material& material_;
  int sideToMove_;
  std::mt19937_64 random_;
};

// Square transforms: 0 identity, 1 file mirror, 2 rank mirror, 3 both, and
// 4-7 the same after the reflection in the a1-h8 diagonal.
int32_t TransformSquare(int32_t square, int transform);
Position Transformed(const Material& material, const Position& position, int transform);

// The images under the board's symmetries that keep the table: all eight
// without pawns, the position and its file mirror with pawns.
std::vector<Position> SymmetryImages(const Material& material, const Position& position);

// The position with every group of like men listed in reverse order.
Position LikeMenReversed(const Material& material, const Position& position);

// The position with every square (and the en-passant square) rank-mirrored.
Position RanksMirrored(const Material& material, const Position& position);

// The position with the two lists exchanged (for symmetric tables).
Position ColoursSwapped(const Position& position);

// The position as the normalisation sees it, like men sorted: equal for two
// positions exactly when the index functions must give them one index.
using PositionKey = std::array<int8_t, 33>;
PositionKey NormalisedKey(const Material& material, const Position& position, int sideToMove);

uint64_t IndexOf(int table, int sideToMove, const Position& position, int32_t coloursReversed = 0);

// Exhaustive: every normalised legal position indexes below the stored size,
// no two share an index, and the largest index + 1 is the stored size. Meant
// for three and four men; it keeps one bit per index of the side.
::testing::AssertionResult CheckAllNormalisedPositions(int table, int sideToMove);

// The largest index of a legal position with the kings of the last king pairs
// + 1 equals the stored size. Enumerates every placement of the other men for
// those kings (about 8 million for six men, well under a second).
::testing::AssertionResult CheckLastKingPairSize(int table, int sideToMove);

// On random legal positions (a tenth with en passant where the table can have
// it): index below the size; one index for all symmetry images of a position
// and for like men in either order; coloursReversed 1 gives the index of the
// rank-mirrored position; tables without pawns on both sides ignore the
// en-passant square; the black-to-move member of a symmetric table equals the
// white-to-move member with the colours swapped; no two positions with
// different keys share an index.
::testing::AssertionResult CheckSampledPositions(int table, int sideToMove, int samples, uint64_t seed);

// Table numbers with index functions in [first, last].
std::vector<int> TablesWithIndexFunctions(int first, int last);

}  // namespace TABLEBASE_NS::harness

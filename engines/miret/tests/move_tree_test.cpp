// Monte-Carlo move tree, run for a bounded number of rounds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

#include "board/move_text.h"
#include "search/move_tree.h"
#include "test_util.h"

namespace miret {
namespace {

using test::setUp;
using test::sq;

struct Snapshot {
  // The game vector may grow during long playouts, so its top is kept as an index.
  explicit Snapshot(const Position& p) : top(p.history.top - p.history.begin), key(p.top().key), occupancy(p.occupancy) {
    std::memcpy(board, p.board, sizeof board);
  }
  bool same(const Position& p) const {
    return p.history.top - p.history.begin == top && p.top().key == key && p.occupancy == occupancy &&
           std::memcmp(board, p.board, sizeof board) == 0;
  }
  ptrdiff_t top;
  uint64_t key;
  Bitboard occupancy;
  uint8_t board[64];
};

TEST(MoveTreeNode, TextResetAndLeaf) {
  MoveTreeNode node({composeMove(sq("g1"), sq("f3"), Knight), 9});
  EXPECT_TRUE(node.isLeaf());
  node.value = 1.5f;
  node.visits = 4;
  EXPECT_EQ(node.text(), "Move Ng1f3 value 1.5 visits 4");
  MoveTreeNode parent;
  EXPECT_EQ(parent.text(), "Move ??? value 0 visits 0");
  node.children.push_back(std::make_unique<MoveTreeNode>());
  node.reset(&parent, {composeMove(sq("e2"), sq("e4"), Pawn), 0});
  EXPECT_TRUE(node.isLeaf());
  EXPECT_EQ(node.parent, &parent);
  EXPECT_EQ(node.text(), "Move e2e4 value 0 visits 0");
}

TEST(MoveTree, PlayoutScoresFinishedGamesForTheStartingSide) {
  platform::Rand15 random(7);
  struct Case {
    const char* fen;
    int result;
  } cases[] = {
      {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", -1},  // the side to move is mated
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 0},                                  // stalemate
      {"8/8/4k3/8/8/3K4/8/8 w - - 0 1", 0},  // bare kings: ended by the fifty-move rule
  };
  for (const Case& c : cases) {
    Position& p = setUp(c.fen);
    Snapshot before(p);
    EXPECT_EQ(playout(*p.sideToMove, random), c.result) << c.fen;
    EXPECT_TRUE(before.same(p)) << c.fen;
  }
}

TEST(MoveTree, PlayoutScoresTheOpponentMated) {
  // Qa7 and Qb7 mate at once; random play finds one of them in some playouts.
  Position& p = setUp("k7/2Q5/1K6/8/8/8/8/8 w - - 0 1");
  Snapshot before(p);
  platform::Rand15 random(3);
  bool sawWin = false;
  for (int i = 0; i < 200 && !sawWin; ++i) sawWin = playout(*p.white, random) == 1;
  EXPECT_TRUE(sawWin);
  EXPECT_TRUE(before.same(p));
}

TEST(MoveTree, BoundedRunGrowsTheTreeAndRestoresThePosition) {
  Position& p = setUp(StartFen);
  Snapshot before(p);
  platform::Rand15 random(11);
  std::ostringstream out;
  auto root = runMoveTree(*p.white, {0, 0}, random, 60, out);
  EXPECT_TRUE(before.same(p));
  ASSERT_EQ(root->children.size(), 20u);
  // The children were printed before the first round, all unvisited, then an empty line.
  std::istringstream lines(out.str());
  std::string first;
  std::getline(lines, first);
  EXPECT_EQ(first, "Move " + longText(root->children[0]->entry.move) + " value 0 visits 0");
  EXPECT_EQ(out.str().substr(out.str().size() - 2), "\n\n");
  EXPECT_EQ(root->visits, 61u);
  uint64_t childVisits = 0;
  for (const auto& child : root->children) {
    EXPECT_EQ(child->parent, root.get());
    EXPECT_GT(child->visits, 0u);
    childVisits += child->visits;
  }
  EXPECT_EQ(childVisits, 60u);
  // Rounds beyond the first twenty revisit children, which are then expanded.
  size_t expanded = 0;
  for (const auto& child : root->children)
    if (!child->isLeaf()) {
      ++expanded;
      EXPECT_EQ(child->children.size(), 20u);  // every first move leaves Black twenty replies
    }
  EXPECT_GT(expanded, 0u);
}

TEST(MoveTree, SelectionTakesUnvisitedChildrenFirstThenTheBestScore) {
  Position& p = setUp(StartFen);
  MoveTreeNode root;
  expand(root, *p.white);
  root.visits = 3;
  for (auto& child : root.children) child->visits = 1;
  root.children[4]->visits = 0;
  Side* side = p.white;
  MoveTreeNode* leaf = selectLeaf(side, &root);
  EXPECT_EQ(leaf, root.children[4].get());
  EXPECT_EQ(side, p.black);
  side->opponent->unmakeMove(leaf->entry.move);

  root.children[4]->visits = 1;
  root.children[7]->value = 2;
  side = p.white;
  leaf = selectLeaf(side, &root);
  EXPECT_EQ(leaf, root.children[7].get());
  p.white->unmakeMove(leaf->entry.move);
  EXPECT_DOUBLE_EQ(selectionScore(*root.children[7]), 2 + 2 * std::sqrt(std::log(3.0)));
}

TEST(MoveTree, BackPropagationAddsAccumulatedValuesAndTakesMovesBack) {
  Position& p = setUp(StartFen);
  Snapshot before(p);
  MoveTreeNode root;
  expand(root, *p.white);
  MoveTreeNode* child = root.children[0].get();
  p.white->makeMove(child->entry.move);
  expand(*child, *p.black);
  MoveTreeNode* grandchild = child->children[0].get();
  p.black->makeMove(grandchild->entry.move);
  child->value = 2;
  backPropagate(grandchild, -1, p.white);
  EXPECT_TRUE(before.same(p));
  EXPECT_EQ(grandchild->value, -1);
  EXPECT_EQ(grandchild->visits, 1u);
  EXPECT_EQ(child->value, 1);  // 2 + the grandchild's accumulated -1
  EXPECT_EQ(child->visits, 1u);
  EXPECT_EQ(root.value, 1);
  EXPECT_EQ(root.visits, 1u);
}

}  // namespace
}  // namespace miret

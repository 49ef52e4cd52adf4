#pragma once
// Monte-Carlo move tree: selection by an upper-confidence score, expansion with all
// legal moves, random playouts to the end of the game and back-propagation. Not used
// by the engine's search.
#include <cstdint>
#include <iostream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "moves/move.h"
#include "platform/rand15.h"

namespace miret {

class Side;

struct MoveTreeNode {
  MoveTreeNode() = default;
  explicit MoveTreeNode(const MoveEntry& e) : entry(e) {}

  MoveEntry entry{0, 0};  // the move that leads to the node
  float value = 0;        // accumulated playout results
  uint64_t visits = 0;
  MoveTreeNode* parent = nullptr;
  std::vector<std::unique_ptr<MoveTreeNode>> children;  // in generation order

  void reset(MoveTreeNode* newParent, const MoveEntry& e);
  bool isLeaf() const { return children.empty(); }
  // "Move <long text> value <value> visits <visits>".
  std::string text() const;
  // One node text per child, each on its own line, written in one piece.
  void writeChildren(std::ostream& out) const;
};

// value + 2 sqrt(ln(parent visits) / visits).
double selectionScore(const MoveTreeNode& child);

// From the root, takes the first unvisited child or else the best-scored one, making
// each move on the way; `side` enters as the side to move at the root and leaves as
// the side to move at the returned leaf.
MoveTreeNode* selectLeaf(Side*& side, MoveTreeNode* root);
// One child per legal move of the side, in generation order.
void expand(MoveTreeNode& node, Side& side);
// Random legal moves to mate, stalemate or the fifty-move rule, all taken back again:
// -1 when the side that started is mated, +1 when the other is, 0 otherwise.
int playout(Side& side, platform::Rand15& random);
// Adds the result at the leaf and the accumulated values up the path, taking the
// path's moves back; `side` is the side to move at the leaf.
void backPropagate(MoveTreeNode* leaf, int result, Side* side);

// Builds the root's children, prints them and runs select/expand/playout/propagate
// rounds, `rounds` of them (without end by default); returns the tree.
std::unique_ptr<MoveTreeNode> runMoveTree(Side& side, const MoveEntry& rootEntry, platform::Rand15& random,
                                          uint64_t rounds = std::numeric_limits<uint64_t>::max(),
                                          std::ostream& out = std::cout);

}  // namespace miret

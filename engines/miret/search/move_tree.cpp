#include "search/move_tree.h"

#include <cmath>
#include <sstream>

#include "board/move_text.h"
#include "board/position.h"

namespace miret {

void MoveTreeNode::reset(MoveTreeNode* newParent, const MoveEntry& e) {
  entry = e;
  value = 0;
  visits = 0;
  parent = newParent;
  children.clear();
}

std::string MoveTreeNode::text() const {
  std::ostringstream out;
  out << "Move " << longText(entry.move) << " value " << double(value) << " visits " << visits;
  return out.str();
}

void MoveTreeNode::writeChildren(std::ostream& out) const {
  std::ostringstream text;
  for (const auto& child : children) text << child->text() << std::endl;
  out << text.str() << std::flush;
}

double selectionScore(const MoveTreeNode& child) {
  // The parent has at least one visit per visited child, so the logarithm is defined.
  double n = double(child.parent->visits);
  return double(child.value) + 2.0 * std::sqrt(std::log(n) / double(child.visits));
}

MoveTreeNode* selectLeaf(Side*& side, MoveTreeNode* root) {
  MoveTreeNode* node = root;
  while (!node->isLeaf()) {
    MoveTreeNode* taken = nullptr;
    double best = 0;
    for (const auto& child : node->children) {
      if (child->visits == 0) {
        taken = child.get();
        break;
      }
      double score = selectionScore(*child);
      if (!taken || score > best) {
        taken = child.get();
        best = score;
      }
    }
    side->makeMove(taken->entry.move);
    side = side->opponent;
    node = taken;
  }
  return node;
}

void expand(MoveTreeNode& node, Side& side) {
  MoveList list;
  side.generateLegal(list);
  node.children.reserve(node.children.size() + size_t(list.count));
  for (int i = 0; i < list.count; ++i) {
    auto child = std::make_unique<MoveTreeNode>(list.entries[i]);
    child->parent = &node;
    node.children.push_back(std::move(child));
  }
}

int playout(Side& start, platform::Rand15& random) {
  Side* side = &start;
  const GameVector& history = start.position->history;
  std::vector<Move> made;
  MoveList list;
  side->generateLegal(list);
  // The fifty-move rule ends games that would otherwise never run out of moves.
  while (list.count && !history.isFiftyMoveDraw()) {
    Move m = list.entries[random.next() % list.count].move;
    side->makeMove(m);
    made.push_back(m);
    side = side->opponent;
    list.count = 0;
    side->generateLegal(list);
  }
  int result = 0;
  if (!list.count && side->inCheck()) result = side == &start ? -1 : 1;
  for (auto it = made.rbegin(); it != made.rend(); ++it) {
    side = side->opponent;
    side->unmakeMove(*it);
  }
  return result;
}

void backPropagate(MoveTreeNode* leaf, int result, Side* side) {
  leaf->value += float(result);
  leaf->visits += 1;
  for (MoveTreeNode* node = leaf; node->parent; node = node->parent) {
    side = side->opponent;
    side->unmakeMove(node->entry.move);
    node->parent->value += node->value;
    node->parent->visits += 1;
  }
}

std::unique_ptr<MoveTreeNode> runMoveTree(Side& side, const MoveEntry& rootEntry, platform::Rand15& random,
                                          uint64_t rounds, std::ostream& out) {
  auto root = std::make_unique<MoveTreeNode>(rootEntry);
  expand(*root, side);
  root->visits = 1;
  root->writeChildren(out);
  out << std::endl;
  for (uint64_t round = 0; round < rounds; ++round) {
    Side* toMove = &side;
    MoveTreeNode* leaf = selectLeaf(toMove, root.get());
    if (leaf->visits > 0) {
      expand(*leaf, *toMove);
      // A finished game has no child; its own playout scores it again.
      if (!leaf->isLeaf()) {
        leaf = leaf->children.front().get();
        toMove->makeMove(leaf->entry.move);
        toMove = toMove->opponent;
      }
    }
    int result = playout(*toMove, random);
    backPropagate(leaf, result, toMove);
  }
  return root;
}

}  // namespace miret

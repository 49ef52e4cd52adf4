#include "tablebase/signature.h"

#include <cstring>

#include "allocation.h"

namespace TABLEBASE_NS {

struct SignatureNode {
  union Slot {
    SignatureNode* child;
    int table;
  };
  alignas(Slot) int largestCount;

  Slot* slots() { return reinterpret_cast<Slot*>(this + 1); }
};

namespace {

SignatureNode* signatureRoot;

}  // namespace

SignatureNode* BuildSignatureNode(int largestCount, int levelsBelow) {
  size_t bytes = sizeof(SignatureNode) + (largestCount + 1) * sizeof(SignatureNode::Slot);
  auto* node = static_cast<SignatureNode*>(AllocateOrExit(bytes));
  node->largestCount = largestCount;
  for (int j = 0; j <= largestCount; ++j) {
    if (levelsBelow == 0)
      node->slots()[j].table = 0;
    else
      node->slots()[j].child = BuildSignatureNode(largestCount - j, levelsBelow - 1);
  }
  return node;
}

void BuildSignatureTree() {
  if (signatureRoot != nullptr) return;
  // The root counts white pawns; each level below takes what the counts before
  // it leave of the four men.
  signatureRoot = BuildSignatureNode(kMaxMenBesideKings, kSignatureCounts - 1);
}

namespace {

// The leaf slot of a signature, or null when a count lies outside the tree.
SignatureNode::Slot* leafSlot(const TablebaseSignature& signature) {
  SignatureNode* node = signatureRoot;
  if (node == nullptr) return nullptr;
  for (int d = 0; d < kSignatureCounts; ++d) {
    int32_t count = signature.count[d];
    if (count < 0 || count > node->largestCount) return nullptr;
    if (d == kSignatureCounts - 1) return &node->slots()[count];
    node = node->slots()[count].child;
  }
  return nullptr;
}

}  // namespace

int LookupTablebase(const TablebaseSignature& signature) {
  SignatureNode::Slot* slot = leafSlot(signature);
  return slot != nullptr ? slot->table : 0;
}

TablebaseSignature SignatureOfCounts(const TarnoPieceCounts& counts) {
  TablebaseSignature signature;
  for (int colour = 0; colour < 2; ++colour)
    for (int type = 1; type <= 5; ++type) signature.count[5 * colour + type - 1] = counts.count[type][colour];
  return signature;
}

#if TABLEBASE_INPUT_FORM == 1
int LookupTablebase(const TarnoPieceCounts& counts) { return LookupTablebase(SignatureOfCounts(counts)); }
#endif

bool EnterTablebaseSignature(const TablebaseSignature& signature, int table) {
  SignatureNode::Slot* slot = leafSlot(signature);
  if (slot == nullptr) return false;
  slot->table = table;
  return true;
}

void ParseTablebaseName(const char* name, TablebaseSignature* signature) {
  std::memset(signature->count, 0, sizeof signature->count);
  const char* c = name;
  if (*c != '\0') ++c;  // white's king
  for (int colour = 0; colour < 2; ++colour) {
    int32_t* counts = signature->count + 5 * colour;
    for (; *c != '\0' && *c != 'k'; ++c) {
      switch (*c) {
        case 'n': ++counts[1]; break;
        case 'b': ++counts[2]; break;
        case 'r': ++counts[3]; break;
        case 'q': ++counts[4]; break;
        default: ++counts[0]; break;
      }
    }
    if (*c == 'k') ++c;  // black's king
  }
}

TablebaseSignature ReverseSignature(const TablebaseSignature& signature) {
  TablebaseSignature reversed;
  for (int i = 0; i < 5; ++i) {
    reversed.count[i] = signature.count[i + 5];
    reversed.count[i + 5] = signature.count[i];
  }
  return reversed;
}

}  // namespace TABLEBASE_NS

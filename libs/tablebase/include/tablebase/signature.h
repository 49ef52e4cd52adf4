// Material signatures and the signature tree that maps them to table numbers.
#pragma once

#include <cstdint>

#include "tablebase/config.h"
#include "tablebase/tarno_layout.h"

namespace TABLEBASE_NS {

// Counts of men besides the kings: white pawns, knights, bishops, rooks,
// queens, then the same for Black.
struct TablebaseSignature {
  int32_t count[10];
};

inline constexpr int kSignatureCounts = 10;
inline constexpr int kMaxMenBesideKings = 4;

// A node of the tree: its largest count n followed by n + 1 slots, child nodes
// above the last level, signed table numbers in the leaves.
struct SignatureNode;

// Builds the tree on the first call (every leaf 0); later calls do nothing.
void BuildSignatureTree();

// A node with largest count n and the given number of levels below it.
SignatureNode* BuildSignatureNode(int largestCount, int levelsBelow);

// t > 0: table t holds the material as it stands; t < 0: table -t holds it
// with the colours reversed; 0: no registered table (also for more than four
// men beside the kings). The tree must have been built.
int LookupTablebase(const TablebaseSignature& signature);

#if TABLEBASE_INPUT_FORM == 1
// The Tarno build's lookup: the engine's counts, walked in the order of a
// TablebaseSignature (White's pawns to queens, then Black's).
int LookupTablebase(const TarnoPieceCounts& counts);
#endif

// The signature of the engine's counts.
TablebaseSignature SignatureOfCounts(const TarnoPieceCounts& counts);

// Stores a signed table number in the signature's leaf; false when the counts
// lie outside the tree.
bool EnterTablebaseSignature(const TablebaseSignature& signature, int table);

// Counts the men of a table name such as "kqpkr".
void ParseTablebaseName(const char* name, TablebaseSignature* signature);

// The signature with the colours exchanged.
TablebaseSignature ReverseSignature(const TablebaseSignature& signature);

}  // namespace TABLEBASE_NS

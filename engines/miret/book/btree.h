#pragma once
// The book file: a B-tree of 4096-byte nodes on disk. Node 0 is the header;
// tree nodes are numbered from 1 and every visit reads the node from the file
// into the one node buffer. One thread at a time.
#include <array>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>
#include <unordered_set>
#include <vector>

#include "book/book_record.h"

namespace miret {

// A tree node decoded from the node buffer.
struct BookNode {
  static constexpr int MaxRecords = 146;
  int32_t count = 0;
  std::array<BookRecord, MaxRecords> records{};
  std::array<int32_t, MaxRecords + 1> children{};  // -1 for none

  BookNode() { children.fill(-1); }
};

class BTree {
 public:
  static constexpr int32_t NodeBytes = 4096;
  static constexpr int RecordsOffset = 4;
  static constexpr int ChildrenOffset = 3508;
  static constexpr int RecordCountOffset = 3508;
  static constexpr int NodeCountOffset = 3512;
  static constexpr int RootOffset = 3516;

  // Opens the file, or creates it as an empty book when it cannot be read; a file
  // that can be neither opened nor created ends the process with exit code 1.
  explicit BTree(const std::string& fileName);
  // Writes the header back and closes the file.
  ~BTree();
  BTree(const BTree&) = delete;
  BTree& operator=(const BTree&) = delete;

  const std::string fileName;
  int32_t recordCount = 0;
  int32_t nodeCount = 0;  // highest node number in use
  int32_t root = -1;
  int32_t maxRecords = BookNode::MaxRecords;
  int32_t nodeSize = NodeBytes;

  // Appends, in key order, the records of the node's subtree whose first `length`
  // key bytes equal `prefix`; the caller sets `more` to true.
  void collect(int32_t node, const uint8_t* prefix, int length, std::vector<BookRecord>& out, bool& more);
  // The node where the records of a position start; -1 when it is not in the book.
  int32_t findStart(uint64_t key);
  // All records of a position, in key order; empty when it is not in the book.
  std::vector<BookRecord> positionRecords(uint64_t key);

  // Inserts a record; a key already in the tree ends the process.
  void insertRecord(const BookRecord& record);

  // Prints the subtree under the node; the stream's format is restored afterwards.
  void dumpTree(int32_t node, std::ostream& out = std::cout);
  // Re-reads the header fields from node 0; false when it cannot be read.
  bool readHeader();

  // A structural fault was found; the tree is then read as empty.
  bool damaged() const { return isDamaged; }

  // Raw node access: node number × 4096 into or out of the node buffer.
  bool readNode(int32_t node);
  bool writeNode(int32_t node);
  BookNode decodeNode() const;
  void encodeNode(const BookNode& node);

 private:
  struct Promotion {
    bool promote = false;
    BookRecord record;
    int32_t rightChild = -1;
  };

  void open();
  void writeHeader();
  // Reads and checks a tree node; marks the tree damaged and returns false on any fault.
  bool loadNode(int32_t node, BookNode& into);
  void markDamaged();
  void collectFrom(int32_t node, const uint8_t* prefix, int length, std::vector<BookRecord>& out, bool& more,
                   std::unordered_set<int32_t>& visited, int depth);
  void pushDown(const BookRecord& record, int32_t node, Promotion& up, int depth);
  void splitNode(const BookRecord& record, int32_t rightChild, int32_t node, BookNode& full, int after,
                 Promotion& up);
  void dumpFrom(int32_t node, std::ostream& out, std::unordered_set<int32_t>& visited, int depth);

  // Deeper than any tree of this node size can grow: a longer path means a cycle.
  static constexpr int MaxDepth = 32;

  std::fstream file;
  bool readOnly = false;
  bool isDamaged = false;
  std::array<uint8_t, NodeBytes> buffer{};
};

}  // namespace miret

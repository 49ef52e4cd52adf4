#include "book/btree.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iomanip>

#include "board/move_text.h"

namespace miret {

namespace {

bool keyLess(const BookRecord& a, const std::array<uint8_t, BookRecord::KeySize>& key) {
  return std::memcmp(a.sortKey().data(), key.data(), BookRecord::KeySize) < 0;
}

// The first index whose record's leading `length` key bytes are not smaller than `prefix`.
int firstNotSmaller(const BookNode& node, const uint8_t* prefix, int length, int& comparison) {
  for (int i = 0; i < node.count; ++i) {
    comparison = std::memcmp(node.records[size_t(i)].sortKey().data(), prefix, size_t(length));
    if (comparison >= 0) return i;
  }
  comparison = -1;
  return node.count;
}

}  // namespace

BTree::BTree(const std::string& name) : fileName(name) { open(); }

BTree::~BTree() {
  if (!readOnly) writeHeader();
  file.close();
}

void BTree::open() {
  std::ifstream probe(fileName, std::ios::binary);
  if (!probe) {
    std::cout << "# The file " << fileName << " cannot be opened." << std::endl;
    std::cout << "# Creating the file ..." << std::endl;
    file.open(fileName, std::ios::in | std::ios::out | std::ios::trunc | std::ios::binary);
    if (!file) {
      std::cout << fileName << " cannot be created." << std::endl;
      std::exit(1);
    }
    recordCount = 0;
    nodeCount = 0;
    root = -1;
    buffer.fill(0);
    writeInt32(buffer.data() + RecordCountOffset, recordCount);
    writeInt32(buffer.data() + NodeCountOffset, nodeCount);
    writeInt32(buffer.data() + RootOffset, root);
    if (!writeNode(0)) std::cout << "Error writing ..." << std::endl;
    file.close();
    file.open(fileName, std::ios::in | std::ios::out | std::ios::binary);
    if (!file) {
      std::cout << "BTree file cannot be opened." << std::endl;
      std::exit(1);
    }
  } else {
    probe.close();
    file.open(fileName, std::ios::in | std::ios::out | std::ios::binary);
    if (!file) {
      // A book the user may not write is still read.
      file.open(fileName, std::ios::in | std::ios::binary);
      readOnly = true;
    }
  }
  if (!readHeader()) {
    recordCount = 0;
    nodeCount = 0;
    root = -1;
    return;
  }
  std::error_code error;
  uintmax_t size = std::filesystem::file_size(fileName, error);
  uintmax_t nodesInFile = error ? 0 : size / NodeBytes;
  if (recordCount < 0 || nodeCount < 0 || uintmax_t(nodeCount) >= nodesInFile ||
      (root != -1 && (root < 1 || root > nodeCount)))
    markDamaged();
}

bool BTree::readHeader() {
  if (!readNode(0)) return false;
  recordCount = readInt32(buffer.data() + RecordCountOffset);
  nodeCount = readInt32(buffer.data() + NodeCountOffset);
  root = readInt32(buffer.data() + RootOffset);
  return true;
}

void BTree::writeHeader() {
  buffer.fill(0);
  writeInt32(buffer.data() + RecordCountOffset, recordCount);
  writeInt32(buffer.data() + NodeCountOffset, nodeCount);
  writeInt32(buffer.data() + RootOffset, root);
  if (!writeNode(0)) std::cout << "Error writing first node." << std::endl;
}

bool BTree::readNode(int32_t node) {
  if (node < 0) return false;
  file.clear();
  file.seekg(std::streamoff(node) * NodeBytes);
  file.read(reinterpret_cast<char*>(buffer.data()), NodeBytes);
  return file.gcount() == NodeBytes;
}

bool BTree::writeNode(int32_t node) {
  if (node < 0) return false;
  file.clear();
  file.seekp(std::streamoff(node) * NodeBytes);
  file.write(reinterpret_cast<const char*>(buffer.data()), NodeBytes);
  return bool(file);
}

BookNode BTree::decodeNode() const {
  BookNode node;
  node.count = std::clamp(readInt32(buffer.data()), 0, BookNode::MaxRecords);
  for (int i = 0; i < node.count; ++i)
    node.records[size_t(i)] = BookRecord::read(buffer.data() + RecordsOffset + i * BookRecord::Size);
  for (int i = 0; i <= node.count; ++i) node.children[size_t(i)] = readInt32(buffer.data() + ChildrenOffset + 4 * i);
  return node;
}

void BTree::encodeNode(const BookNode& node) {
  buffer.fill(0);
  writeInt32(buffer.data(), node.count);
  for (int i = 0; i < node.count; ++i)
    node.records[size_t(i)].write(buffer.data() + RecordsOffset + i * BookRecord::Size);
  for (int i = 0; i <= BookNode::MaxRecords; ++i)
    writeInt32(buffer.data() + ChildrenOffset + 4 * i, i <= node.count ? node.children[size_t(i)] : -1);
}

void BTree::markDamaged() {
  if (!isDamaged)
    std::cout << "# The book file " << fileName << " is damaged; the book is treated as empty." << std::endl;
  isDamaged = true;
}

bool BTree::loadNode(int32_t number, BookNode& into) {
  if (isDamaged) return false;
  if (number < 1 || number > nodeCount || !readNode(number)) {
    markDamaged();
    return false;
  }
  int32_t count = readInt32(buffer.data());
  if (count < 0 || count > BookNode::MaxRecords) {
    markDamaged();
    return false;
  }
  into = decodeNode();
  for (int i = 0; i <= into.count; ++i) {
    int32_t child = into.children[size_t(i)];
    if (child != -1 && (child < 1 || child > nodeCount || child == number)) {
      markDamaged();
      return false;
    }
  }
  return true;
}

void BTree::collect(int32_t node, const uint8_t* prefix, int length, std::vector<BookRecord>& out, bool& more) {
  std::unordered_set<int32_t> visited;
  collectFrom(node, prefix, length, out, more, visited, 0);
  if (isDamaged) {
    out.clear();
    more = false;
  }
}

void BTree::collectFrom(int32_t number, const uint8_t* prefix, int length, std::vector<BookRecord>& out,
                        bool& more, std::unordered_set<int32_t>& visited, int depth) {
  if (number == -1 || !more || isDamaged) return;
  if (depth > MaxDepth || !visited.insert(number).second) {
    markDamaged();
    return;
  }
  BookNode node;
  if (!loadNode(number, node)) return;
  for (int i = 0; i < node.count && more; ++i) {
    const BookRecord& record = node.records[size_t(i)];
    int c = std::memcmp(record.sortKey().data(), prefix, size_t(length));
    if (c < 0) continue;
    collectFrom(node.children[size_t(i)], prefix, length, out, more, visited, depth + 1);
    if (c > 0) {
      more = false;
      return;
    }
    out.push_back(record);
  }
  if (more) collectFrom(node.children[size_t(node.count)], prefix, length, out, more, visited, depth + 1);
}

int32_t BTree::findStart(uint64_t key) {
  auto prefix = positionKeyBytes(key);
  int32_t number = root;
  for (int depth = 0; number != -1; ++depth) {
    BookNode node;
    if (depth > MaxDepth) {
      markDamaged();
      return -1;
    }
    if (!loadNode(number, node)) return -1;
    int c = 0;
    int i = firstNotSmaller(node, prefix.data(), BookRecord::PositionKeySize, c);
    if (c == 0) return number;
    number = node.children[size_t(i)];
  }
  return -1;
}

std::vector<BookRecord> BTree::positionRecords(uint64_t key) {
  std::vector<BookRecord> list;
  int32_t start = findStart(key);
  if (start == -1) return list;
  auto prefix = positionKeyBytes(key);
  bool more = true;
  collect(start, prefix.data(), BookRecord::PositionKeySize, list, more);
  return list;
}

void BTree::insertRecord(const BookRecord& record) {
  Promotion up;
  if (!isDamaged) pushDown(record, root, up, 0);
  if (isDamaged) {
    std::cerr << "Error: the book file " << fileName << " is damaged" << std::endl;
    std::exit(1);
  }
  if (up.promote) {
    BookNode top;
    top.count = 1;
    top.records[0] = up.record;
    top.children[0] = root;
    top.children[1] = up.rightChild;
    ++nodeCount;
    encodeNode(top);
    writeNode(nodeCount);
    root = nodeCount;
  }
  ++recordCount;
}

void BTree::pushDown(const BookRecord& record, int32_t number, Promotion& up, int depth) {
  up.promote = false;
  if (number == -1) {
    up = {true, record, -1};
    return;
  }
  BookNode node;
  if (depth > MaxDepth) {
    markDamaged();
    return;
  }
  if (!loadNode(number, node)) return;
  auto key = record.sortKey();
  auto end = node.records.begin() + node.count;
  auto at = std::lower_bound(node.records.begin(), end, key, keyLess);
  int p = int(at - node.records.begin());
  if (at != end && std::memcmp(at->sortKey().data(), key.data(), BookRecord::KeySize) == 0) {
    std::cerr << "Error: attempt to put a duplicate into B-tree" << std::endl;
    std::exit(1);
  }
  pushDown(record, node.children[size_t(p)], up, depth + 1);
  if (!up.promote) return;
  // The recursion wrote only nodes below this one, so `node` is still current.
  if (node.count > BookNode::MaxRecords - 1) {
    splitNode(up.record, up.rightChild, number, node, p - 1, up);
    return;
  }
  for (int i = node.count; i > p; --i) {
    node.records[size_t(i)] = node.records[size_t(i - 1)];
    node.children[size_t(i + 1)] = node.children[size_t(i)];
  }
  node.records[size_t(p)] = up.record;
  node.children[size_t(p + 1)] = up.rightChild;
  ++node.count;
  encodeNode(node);
  writeNode(number);
  up.promote = false;
}

void BTree::splitNode(const BookRecord& record, int32_t rightChild, int32_t number, BookNode& full, int after,
                      Promotion& up) {
  // The full node with the new record at after + 1 and its right child at after + 2:
  // 147 records and 148 children, split 73 / 1 / 73.
  constexpr int Total = BookNode::MaxRecords + 1;
  constexpr int Half = Total / 2;
  std::array<BookRecord, Total> records;
  std::array<int32_t, Total + 1> children;
  for (int i = 0, from = 0; i < Total; ++i) records[size_t(i)] = i == after + 1 ? record : full.records[size_t(from++)];
  for (int i = 0, from = 0; i <= Total; ++i)
    children[size_t(i)] = i == after + 2 ? rightChild : full.children[size_t(from++)];

  BookNode left, right;
  left.count = Half;
  right.count = Half;
  for (int i = 0; i < Half; ++i) {
    left.records[size_t(i)] = records[size_t(i)];
    right.records[size_t(i)] = records[size_t(Half + 1 + i)];
  }
  for (int i = 0; i <= Half; ++i) {
    left.children[size_t(i)] = children[size_t(i)];
    right.children[size_t(i)] = children[size_t(Half + 1 + i)];
  }
  encodeNode(left);
  writeNode(number);
  ++nodeCount;
  encodeNode(right);
  writeNode(nodeCount);
  up = {true, records[size_t(Half)], nodeCount};
}

void BTree::dumpTree(int32_t node, std::ostream& out) {
  std::ios saved(nullptr);
  saved.copyfmt(out);
  std::unordered_set<int32_t> visited;
  dumpFrom(node, out, visited, 0);
  out.copyfmt(saved);
  out.flush();
}

void BTree::dumpFrom(int32_t number, std::ostream& out, std::unordered_set<int32_t>& visited, int depth) {
  if (number == -1) return;
  // A node that is met twice or too deep would make the dump loop.
  if (depth > MaxDepth || !visited.insert(number).second) {
    markDamaged();
    return;
  }
  if (!readNode(number)) {
    out << "Read error" << '\n';
    return;
  }
  BookNode node = decodeNode();
  // The stream may still be in hexadecimal from the record before.
  out << "Dump: current " << number << " count " << node.count << " node size " << nodeSize << '\n';
  for (int i = 0; i < node.count; ++i) {
    out << std::dec << "InOrder(" << node.children[size_t(i)] << ")" << '\n';
    dumpFrom(node.children[size_t(i)], out, visited, depth + 1);
    const BookRecord& record = node.records[size_t(i)];
    out << " skey ";
    for (uint8_t b : record.sortKey()) out << std::hex << std::setw(2) << std::setfill('0') << int(b);
    out << ' ' << record.key << " move " << longText(record.move) << " l " << i << ' ';
  }
  dumpFrom(node.children[size_t(node.count)], out, visited, depth + 1);
}

}  // namespace miret

// The book file: creation, header, insertion with splits, ordered scans,
// damaged files and the dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>

#include "book/book.h"
#include "book_test_util.h"
#include "test_util.h"

namespace miret {
namespace {

using test::orderedKey;
using test::record;
using test::ScratchFolder;

bool sortsBefore(const BookRecord& a, const BookRecord& b) {
  return std::memcmp(a.sortKey().data(), b.sortKey().data(), BookRecord::KeySize) < 0;
}

struct Header {
  int32_t records, nodes, root;
  bool operator==(const Header&) const = default;
};

Header headerOf(const std::string& file) {
  return {test::int32At(file, 3508), test::int32At(file, 3512), test::int32At(file, 3516)};
}

TEST(BookFile, MissingFileIsCreatedEmpty) {
  ScratchFolder folder;
  std::string name = folder.file("book.dat");
  testing::internal::CaptureStdout();
  {
    BTree tree(name);
    EXPECT_EQ(tree.root, -1);
    EXPECT_TRUE(tree.positionRecords(0x1234).empty());
    EXPECT_EQ(tree.findStart(0x1234), -1);
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "# The file " + name + " cannot be opened.\n# Creating the file ...\n");
  EXPECT_EQ(std::filesystem::file_size(name), 4096u);
  EXPECT_EQ(headerOf(name), (Header{0, 0, -1}));

  testing::internal::CaptureStdout();
  {
    BTree again(name);
    EXPECT_EQ(again.recordCount, 0);
    EXPECT_EQ(again.nodeCount, 0);
    EXPECT_EQ(again.root, -1);
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(BookFile, ShortHeaderIsAnEmptyBook) {
  ScratchFolder folder;
  std::string name = folder.file("book.dat");
  std::ofstream(name) << "not a book";
  testing::internal::CaptureStdout();
  { BTree tree(name); EXPECT_EQ(tree.root, -1); }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(headerOf(name), (Header{0, 0, -1}));
}

TEST(BookFileDeathTest, UncreatableFileEndsTheProcess) {
  EXPECT_EXIT(BTree("/nonexistent-folder/book.dat"), testing::ExitedWithCode(1), "");
}

TEST(BookInsert, FirstRecordMakesTheRoot) {
  ScratchFolder folder;
  std::string name = folder.file("book.dat");
  testing::internal::CaptureStdout();
  {
    BTree tree(name);
    tree.insertRecord(record(7, 0x170c, 4, 2, 1));
    EXPECT_EQ(tree.root, 1);
    EXPECT_EQ(tree.nodeCount, 1);
    EXPECT_EQ(tree.recordCount, 1);
    ASSERT_TRUE(tree.readNode(1));
    BookNode node = tree.decodeNode();
    EXPECT_EQ(node.count, 1);
    EXPECT_EQ(node.children[0], -1);
    EXPECT_EQ(node.children[1], -1);
    EXPECT_EQ(node.records[0].key, 7u);
    EXPECT_EQ(node.records[0].games, 4);
  }
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(headerOf(name), (Header{1, 1, 1}));
  EXPECT_EQ(std::filesystem::file_size(name), 2 * 4096u);
  // Field by field, little-endian: key, move, games, wins, draws.
  EXPECT_EQ(test::int32At(name, 4096), 1);
  EXPECT_EQ(test::int32At(name, 4096 + 4), 7);
  EXPECT_EQ(test::int32At(name, 4096 + 12), 0x170c);
  EXPECT_EQ(test::int32At(name, 4096 + 16), 4);
  EXPECT_EQ(test::int32At(name, 4096 + 20), 2);
  EXPECT_EQ(test::int32At(name, 4096 + 24), 1);
}

TEST(BookInsert, OneHundredFortySeventhRecordSplitsTheRoot) {
  // 146 even keys fill the root; the odd one lands at the given place.
  for (int place : {0, 1, 72, 73, 74, 145, 146}) {
    ScratchFolder folder;
    testing::internal::CaptureStdout();
    BTree tree(folder.file("book.dat"));
    for (int i = 0; i < 146; ++i) tree.insertRecord(record(orderedKey(2 * i + 2), 0));
    EXPECT_EQ(tree.nodeCount, 1);
    tree.insertRecord(record(orderedKey(2 * place + 1), 0));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(tree.nodeCount, 3) << place;
    EXPECT_EQ(tree.recordCount, 147);
    EXPECT_EQ(tree.root, 3);
    ASSERT_TRUE(tree.readNode(3));
    BookNode top = tree.decodeNode();
    ASSERT_EQ(top.count, 1);
    EXPECT_EQ(top.children[0], 1);
    EXPECT_EQ(top.children[1], 2);
    for (int n : {1, 2}) {
      ASSERT_TRUE(tree.readNode(n));
      BookNode half = tree.decodeNode();
      EXPECT_EQ(half.count, 73) << place;
      EXPECT_TRUE(std::all_of(half.children.begin(), half.children.end(), [](int32_t c) { return c == -1; }));
    }
    std::vector<BookRecord> all = test::allRecords(tree);
    ASSERT_EQ(all.size(), 147u);
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), sortsBefore)) << place;
    EXPECT_EQ(top.records[0].key, all[73].key);
  }
}

TEST(BookInsertDeathTest, DuplicateKeyEndsTheProcess) {
  ScratchFolder folder;
  std::string name = folder.file("book.dat");
  testing::internal::CaptureStdout();
  { BTree(name).insertRecord(record(5, 9)); }
  testing::internal::GetCapturedStdout();
  EXPECT_EXIT(
      {
        BTree tree(name);
        tree.insertRecord(record(5, 10));  // same position, other move: fine
        tree.insertRecord(record(5, 9, 3));
      },
      testing::ExitedWithCode(1), "Error: attempt to put a duplicate into B-tree");
}

TEST(BookInsert, RandomKeysAreAllFoundInUnsignedByteOrder) {
  ScratchFolder folder;
  std::string name = folder.file("book.dat");
  std::mt19937_64 random(12345);
  std::vector<BookRecord> inserted;
  std::set<uint64_t> seen;
  while (inserted.size() < 100000) {
    uint64_t key = random();
    if (seen.insert(key).second) inserted.push_back(record(key, Move(random()), int32_t(inserted.size())));
  }
  testing::internal::CaptureStdout();
  Header header;
  {
    BTree tree(name);
    for (const BookRecord& r : inserted) tree.insertRecord(r);
    EXPECT_EQ(tree.recordCount, 100000);
    header = {tree.recordCount, tree.nodeCount, tree.root};
    for (size_t i = 0; i < inserted.size(); i += 97) {
      std::vector<BookRecord> found = tree.positionRecords(inserted[i].key);
      ASSERT_EQ(found.size(), 1u);
      EXPECT_EQ(found[0].move, inserted[i].move);
      EXPECT_EQ(found[0].games, inserted[i].games);
    }
  }
  std::sort(inserted.begin(), inserted.end(), sortsBefore);
  EXPECT_GE(uint8_t(inserted.back().key), 0x80u);  // the order is unsigned
  {
    BTree reopened(name);
    EXPECT_EQ((Header{reopened.recordCount, reopened.nodeCount, reopened.root}), header);
    std::vector<BookRecord> all = test::allRecords(reopened);
    ASSERT_EQ(all.size(), inserted.size());
    for (size_t i = 0; i < all.size(); ++i) {
      ASSERT_EQ(all[i].key, inserted[i].key) << i;
      ASSERT_EQ(all[i].move, inserted[i].move) << i;
    }
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "# The file " + name + " cannot be opened.\n# Creating the file ...\n");
  EXPECT_EQ(headerOf(name), header);
}

TEST(BookScan, RecordsOfOnePositionAcrossNodesComeInKeyOrder) {
  ScratchFolder folder;
  testing::internal::CaptureStdout();
  BTree tree(folder.file("book.dat"));
  const uint64_t position = orderedKey(500);
  for (uint64_t v = 0; v < 1000; v += 2) tree.insertRecord(record(orderedKey(v), 1));
  for (Move m = 1; m <= 300; ++m) tree.insertRecord(record(position, __builtin_bswap32(m)));
  testing::internal::GetCapturedStdout();
  ASSERT_GT(tree.nodeCount, 3);
  std::vector<BookRecord> found = tree.positionRecords(position);
  ASSERT_EQ(found.size(), 301u);  // the move-1 record of the even keys too
  EXPECT_TRUE(std::is_sorted(found.begin(), found.end(), sortsBefore));
  for (const BookRecord& r : found) EXPECT_EQ(r.key, position);
  EXPECT_TRUE(tree.positionRecords(orderedKey(501)).empty());
  EXPECT_EQ(tree.positionRecords(orderedKey(998)).size(), 1u);
}

// Faults written into a valid three-node book (root 3 over leaves 1 and 2).
TEST(BookDamage, DamagedFileReadsAsEmptyWithOneMessage) {
  struct Case {
    const char* fault;
    std::streamoff offset;
    int32_t value;
    bool truncate;
  };
  const std::streamoff node1 = 4096, node3 = 3 * 4096;
  const Case cases[] = {
      {"record count above the node size", node3, 500, false},
      {"negative record count", node1, -3, false},
      {"child beyond the last node", node3 + 3508, 99, false},
      {"child pointing to its own node", node3 + 3508 + 4, 3, false},
      {"leaf child leading back to the root", node1 + 3508, 3, false},
      {"root beyond the last node", 3516, 50, false},
      {"node count beyond the file", 3512, 3, true},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    std::string name = folder.file("book.dat");
    testing::internal::CaptureStdout();
    {
      BTree tree(name);
      for (int i = 0; i < 147; ++i) tree.insertRecord(record(orderedKey(i), 0));
    }
    testing::internal::GetCapturedStdout();
    test::putInt32At(name, c.offset, c.value);
    if (c.truncate) std::filesystem::resize_file(name, 3 * 4096);
    testing::internal::CaptureStdout();
    {
      BTree tree(name);
      for (int i : {0, 73, 146, 200}) EXPECT_TRUE(tree.positionRecords(orderedKey(i)).empty()) << c.fault;
      EXPECT_TRUE(test::allRecords(tree).empty()) << c.fault;
      EXPECT_TRUE(tree.damaged()) << c.fault;
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "# The book file " + name + " is damaged; the book is treated as empty.\n")
        << c.fault;
  }
}

TEST(BookDump, EmptyBookAndOneNodeBook) {
  ScratchFolder folder;
  std::string name = folder.file("book.dat");
  std::string other = folder.file("other.dat");
  testing::internal::CaptureStdout();
  Book book(test::position(), name);
  { BTree(other).insertRecord(record(0x0807060504030201, composeMove(12, 28, 1))); }  // e2e4
  testing::internal::GetCapturedStdout();

  testing::internal::CaptureStdout();
  book.dumpBook(name);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Book to dump " + name + "\nRoot node -1\n");

  {
    BTree tree(other);
    tree.insertRecord(record(0x0807060504030201, composeMove(6, 21, 2)));  // same position, Ng1f3
  }
  testing::internal::CaptureStdout();
  book.dumpBook(other);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Book to dump " + other +
                "\nRoot node 1\n"
                "Dump: current 1 count 2 node size 4096\n"
                "InOrder(-1)\n"
                " skey 01020304050607080c170000 807060504030201 move e2e4 l 0 InOrder(-1)\n"
                " skey 010203040506070846250000 807060504030201 move Ng1f3 l 1 ");
}

TEST(BookSummary, PrintsCountersAndHeader) {
  ScratchFolder folder;
  testing::internal::CaptureStdout();
  Book book(test::position(), folder.file("book.dat"));
  book.tree->insertRecord(record(1, 2));
  book.games = 3;
  book.moves = 40;
  testing::internal::GetCapturedStdout();
  testing::internal::CaptureStdout();
  book.printSummary();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Build from a database with 3 games.\nNumber of moves in this games 40\n"
            "Number of moves in the book 1\nRoot node 1\nNumber of nodes 1\n");
}

}  // namespace
}  // namespace miret

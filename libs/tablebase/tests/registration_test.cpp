#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "probe_fixture.h"
#include "tablebase/datacomp/datacomp.h"
#include "tablebase/signature.h"

namespace TABLEBASE_NS::probe_test {
namespace {

class Registration : public ProbeTest {
 protected:
  void SetUp() override {
    kpk_ = TableNumber("kpk");
    kpkBytes_ = PatternBytes(TablebaseDescriptors[kpk_].size[0]);
  }
  std::string registeredPath(int table, int side, int part = 0) const {
    const char* path = TablebaseDescriptors[table].paths[side][part];
    return path ? path : "";
  }
  int lookup(const char* name) const {
    TablebaseSignature signature;
    ParseTablebaseName(name, &signature);
    return LookupTablebase(signature);
  }

  TempFolder folder_;
  int kpk_ = 0;
  std::vector<uint8_t> kpkBytes_;
};

TEST_F(Registration, LargestNumberOfMen) {
  EXPECT_EQ(InitTablebases(nullptr), 0);
  EXPECT_EQ(InitTablebases(folder_.path().c_str()), 0);
  WriteBytes(folder_ / "kpk.nbw", kpkBytes_);
  EXPECT_EQ(InitTablebases(folder_.path().c_str()), 3);
  EXPECT_EQ(registeredPath(kpk_, 0), folder_ / "kpk.nbw");
  EXPECT_EQ(TablebaseRegistered(kpk_, 0), 1);
  EXPECT_EQ(TablebaseRegistered(kpk_, 1), 0);
  EXPECT_EQ(lookup("kpk"), kpk_);
  EXPECT_EQ(lookup("kkp"), -kpk_);
  // Every file is closed again.
  EXPECT_EQ(TablebaseDescriptors[kpk_].files[0][0], nullptr);

  const int kqkr = TableNumber("kqkr");
  WriteBytes(folder_ / "kqkrnbw.emd", Compressed(PatternBytes(TablebaseDescriptors[kqkr].size[0])));
  EXPECT_EQ(InitTablebases(folder_.path().c_str()), 4);
  EXPECT_NE(TablebaseDescriptors[kqkr].datacomp[0][0], nullptr);
  EXPECT_NE(blockStatePool[0], nullptr);

  WriteBytes(folder_ / "krnknn.nbw", std::vector<uint8_t>(16));  // two-byte: not measured
  EXPECT_EQ(InitTablebases(folder_.path().c_str()), 6);
}

TEST_F(Registration, NamesAreTriedInOrder) {
  const char* names[] = {"kpk.nbw", "kpk.nbw.emd", "kpk_nbw.emd", "kpk_nbw_emd", "kpknbw.emd"};
  for (const char* name : names) {
    std::vector<uint8_t> bytes = kpkBytes_;
    WriteBytes(folder_ / name, std::string(name) == "kpk.nbw" ? bytes : Compressed(bytes));
  }
  for (const char* name : names) {
    ASSERT_EQ(InitTablebases(folder_.path().c_str()), 3) << name;
    EXPECT_EQ(registeredPath(kpk_, 0), folder_ / name);
    EXPECT_EQ(TablebaseDescriptors[kpk_].datacomp[0][0] != nullptr, std::string(name) != "kpk.nbw") << name;
    ASSERT_EQ(unlink((folder_ / name).c_str()), 0);
  }
  EXPECT_EQ(InitTablebases(folder_.path().c_str()), 0);
}

TEST_F(Registration, SplitNamesHaveNoUnderscoreForms) {
  const int t = TableNumber("kbnkbp");
  EXPECT_EQ(TablebaseFileName("tb", t, 1, 2), "tb/kbnkbp.2.nbb");
  EXPECT_EQ(TablebaseFileName("tb/", t, 0, 11), "tb/kbnkbp.b.nbw");
  EXPECT_EQ(TablebaseFileName("", kpk_, 1, 0), "kpk.nbb");
  WriteSparse(folder_ / "kbnkbp_0_nbw_emd", 10);
  EXPECT_EQ(InitTablebases(folder_.path().c_str()), 0);
}

TEST_F(Registration, FolderListAndPrecedence) {
  TempFolder second, third;
  WriteBytes(folder_ / "kpk.nbw", kpkBytes_);
  std::vector<uint8_t> other(kpkBytes_.size(), 3);
  WriteBytes(second / "kpk.nbw", other);
  WriteBytes(second / "kpk.nbb", PatternBytes(TablebaseDescriptors[kpk_].size[1]));
  const int kqk = TableNumber("kqk");
  WriteBytes(third / "kqk.nbb", PatternBytes(TablebaseDescriptors[kqk].size[1]));
  const std::string list = folder_.path() + ";" + second.path() + "," + third.path();
  EXPECT_EQ(InitTablebases(list.c_str()), 3);
  EXPECT_EQ(registeredPath(kpk_, 0), folder_ / "kpk.nbw");
  EXPECT_EQ(registeredPath(kpk_, 1), second / "kpk.nbb");
  EXPECT_EQ(registeredPath(kqk, 1), third / "kqk.nbb");
  EXPECT_EQ(registeredPath(kqk, 0), "");

  // A missing folder and empty entries are harmless.
  const std::string gaps = ";;" + folder_.path() + "/missing;" + third.path() + ";";
  EXPECT_EQ(InitTablebases(gaps.c_str()), 3);
  EXPECT_EQ(registeredPath(kqk, 1), third / "kqk.nbb");
  EXPECT_EQ(registeredPath(kpk_, 0), "");
}

TEST_F(Registration, AnEmptyEntryIsTheCurrentFolder) {
  WriteBytes(folder_ / "kpk.nbw", kpkBytes_);
  char previous[PATH_MAX];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(folder_.path().c_str()), 0);
  const int empty = InitTablebases("");
  const std::string path = registeredPath(kpk_, 0);
  const int trailing = InitTablebases("/nonexistent;");
  ASSERT_EQ(chdir(previous), 0);
  EXPECT_EQ(empty, 3);
  EXPECT_EQ(path, "kpk.nbw");
  EXPECT_EQ(trailing, 3);
}

TEST_F(Registration, OverlongEntriesAndOtherFilesRegisterNothing) {
  WriteBytes(folder_ / "kpk.nbw", kpkBytes_);
  std::string longEntry = folder_.path();
  while (longEntry.size() <= kTablebaseMaxPathLength) longEntry += "/.";
  EXPECT_EQ(InitTablebases(longEntry.c_str()), 0);
  EXPECT_EQ(InitTablebases((longEntry + ";" + folder_.path()).c_str()), 3);

  // A folder under a table's name is not a table file.
  ASSERT_EQ(unlink((folder_ / "kpk.nbw").c_str()), 0);
  ASSERT_EQ(mkdir((folder_ / "kpk.nbw").c_str(), 0755), 0);
  EXPECT_EQ(InitTablebases(folder_.path().c_str()), 0);
}

TEST_F(Registration, SplitSideWithAMissingPart) {
  const int t = TableNumber("kbnkbp");
  const uint64_t part = uint64_t{1} << 31;
  WriteSparse(folder_ / "kbnkbp.0.nbw", part, {{100, 7}});
  WriteSparse(folder_ / "kbnkbp.2.nbw", part, {{100, 7}});  // part 1 is missing
  UseCache(4 * kTablebaseBucketBytes);
  EXPECT_EQ(InitTablebases(folder_.path().c_str()), 6);
  EXPECT_EQ(registeredPath(t, 0, 0), folder_ / "kbnkbp.0.nbw");
  EXPECT_EQ(registeredPath(t, 0, 2), "");
  EXPECT_EQ(TablebaseRegistered(t, 0), 1);
  EXPECT_EQ(ProbeTablebase(t, 0, 100), 32647);
  EXPECT_EQ(ProbeTablebase(t, 0, part + 100), kTablebaseNoValue);
  EXPECT_EQ(ProbeTablebase(t, 0, 2 * part + 100), kTablebaseNoValue);

  // Parts may come from several folders.
  TempFolder second;
  WriteSparse(second / "kbnkbp.1.nbw", part, {{100, 8}});
  EXPECT_EQ(InitTablebases((folder_.path() + ";" + second.path()).c_str()), 6);
  EXPECT_EQ(ProbeTablebase(t, 0, part + 100), 32648);
  // Each folder is searched up to its first missing part: part 2 of the
  // first folder was not reached.
  EXPECT_EQ(registeredPath(t, 0, 2), "");
}

TEST_F(Registration, ReregistrationOverAPathThatLostATable) {
  const int kqk = TableNumber("kqk");
  WriteBytes(folder_ / "kpk.nbw", kpkBytes_);
  std::vector<uint8_t> kqkBytes = PatternBytes(TablebaseDescriptors[kqk].size[0]);
  WriteBytes(folder_ / "kqk.nbw", kqkBytes);
  UseCache(8 * kTablebaseBucketBytes);
  ASSERT_EQ(InitTablebases(folder_.path().c_str()), 3);
  EXPECT_EQ(ProbeTablebase(kqk, 0, 10), TablebaseScoreOfByte(int8_t(kqkBytes[10])));
  EXPECT_NE(tablebaseCache.mostRecent, kNoBucket);

  ASSERT_EQ(unlink((folder_ / "kqk.nbw").c_str()), 0);
  ASSERT_EQ(InitTablebases(folder_.path().c_str()), 3);
  // The cache was emptied with the released directories.
  EXPECT_EQ(tablebaseCache.mostRecent, kNoBucket);
  EXPECT_EQ(TablebaseRegistered(kqk, 0), 0);
  EXPECT_EQ(TablebaseDescriptors[kqk].blockDirectory[0], nullptr);
  EXPECT_EQ(ProbeTablebase(kqk, 0, 10), kTablebaseNoValue);
  EXPECT_EQ(lookup("kqk"), kqk);  // the tree keeps its entries
  EXPECT_EQ(ProbeTablebase(kpk_, 0, 10), TablebaseScoreOfByte(int8_t(kpkBytes_[10])));
}

// The fatal messages go to standard output; the child sends them where the
// death test reads them. The child makes its own temporary folder.
class RegistrationDeathTest : public Registration {
 protected:
  void SetUp() override {
    Registration::SetUp();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
  static void initialiseWithOutputOnError(const std::string& folder) {
    dup2(2, 1);
    InitTablebases(folder.c_str());
    std::exit(0);
  }
};

TEST_F(RegistrationDeathTest, WrongPlainLength) {
  kpkBytes_.pop_back();
  WriteBytes(folder_ / "kpk.nbw", kpkBytes_);
  EXPECT_EXIT(initialiseWithOutputOnError(folder_.path()), ::testing::ExitedWithCode(1),
              "\\*\\*\\* /.*/kpk\\.nbw corrupted 81664 81664 81663\n");
}

TEST_F(RegistrationDeathTest, WrongCompressedLength) {
  kpkBytes_.resize(kpkBytes_.size() + 1);
  WriteBytes(folder_ / "kpk.nbw.emd", Compressed(kpkBytes_));
  EXPECT_EXIT(initialiseWithOutputOnError(folder_.path()), ::testing::ExitedWithCode(1),
              "\\*\\*\\* /.*/kpk\\.nbw\\.emd corrupted 81664 81664 81665\n");
}

TEST_F(RegistrationDeathTest, UnreadableCompressedFiles) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  std::vector<uint8_t> badCrc = Compressed(kpkBytes_);
  badCrc[69] ^= 1;  // covered by the index CRC only
  std::vector<uint8_t> badBanner = Compressed(kpkBytes_);
  badBanner[3] ^= 1;
  const Case cases[] = {
      {"short header", std::vector<uint8_t>(10, 0), "read error\n"},
      {"banner", badBanner, "read error\n"},
      {"index CRC", badCrc, "file broken\n"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    WriteBytes(folder / "kpk_nbw.emd", c.bytes);
    EXPECT_EXIT(initialiseWithOutputOnError(folder.path()), ::testing::ExitedWithCode(1),
                std::string("\\*\\*\\* Unable to read /.*/kpk_nbw\\.emd - ") + c.message)
        << c.what;
  }
}

TEST_F(RegistrationDeathTest, UnsupportedBlockSize) {
  WriteBytes(folder_ / "kpk_nbw_emd", Compressed(kpkBytes_, 12));
  EXPECT_EXIT(initialiseWithOutputOnError(folder_.path()), ::testing::ExitedWithCode(1),
              "\\*\\*\\* /.*/kpk_nbw_emd: Unsupported block size 4096\n");
}

}  // namespace
}  // namespace TABLEBASE_NS::probe_test

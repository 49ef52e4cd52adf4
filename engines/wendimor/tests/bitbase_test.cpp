// The bitbase binding against the test double and our own library.
#include <filesystem>
#include <fstream>

#include <testing/engine_process.h>
#include <testing/scratch_dir.h>

#include "egbb/bitbases.h"
#include "tests/fixture.h"

namespace wendimor::test {
namespace {

std::string LibraryDir(const std::string& name) {
  return (std::filesystem::path(enginetest::programPath("wendimor")).parent_path().parent_path() / name).string() + "/";
}

class BitbaseTest : public WendimorTest {};

TEST_F(BitbaseTest, TestDoubleSeesTheLoadAndTheMenInSquareOrder) {
  enginetest::ScratchDir folder(enginetest::ScratchDir::Enter::yes);
  std::filesystem::create_directory("egbbfake");
  std::filesystem::copy_file(LibraryDir("egbbfake") + "egbbdll.so", "egbbfake/egbbdll.so");
  ASSERT_EQ(LoadBitbases("./egbbfake/", 4 * 1048576), 1);
  SetFen("7k/8/8/8/8/8/4P3/R3K3 w - - 0 1");
  int score = 0;
  EXPECT_EQ(ProbeBitbases(&score), 1);
  EXPECT_EQ(score, 463);
  SetFen("7k/8/8/8/8/8/4P3/R3K3 b - - 0 1");
  EXPECT_EQ(ProbeBitbases(&score), 0);
  EXPECT_EQ(enginetest::ScratchDir::read("egbbfake.log"),
            "load ./egbbfake/ 4194304 1\n"
            "probe 0 4 63 3 0 6 12 0 0\n"
            "probe 1 4 63 3 0 6 12 0 0\n");
}

TEST_F(BitbaseTest, MissingLibraryOrFunctionIsNotLoaded) {
  enginetest::ScratchDir folder(enginetest::ScratchDir::Enter::yes);
  testing::internal::CaptureStdout();
  EXPECT_EQ(LoadBitbases("./none/", 1048576), 0);
  // A library without the probe call: the C++ run time's own is no bitbase library.
  std::filesystem::create_directory("other");
  std::ofstream("other/egbbdll.so") << "not a library";
  EXPECT_EQ(LoadBitbases("./other/", 1048576), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "EgbbProbe not Loaded!\nEgbbProbe not Loaded!\n");
  int score = 5;
  EXPECT_EQ(ProbeBitbases(&score), 0);
}

TEST_F(BitbaseTest, OwnLibrarySolvesThreeEndings) {
  ASSERT_EQ(LoadBitbases(LibraryDir("egbb"), 1048576), 1);
  struct Case {
    const char* fen;
    int expected;  // 1 any win for the side to move
  };
  const Case cases[] = {
      {"k7/8/1K6/8/8/8/7Q/8 w - - 0 1", 2999},
      {"k6Q/8/1K6/8/8/8/8/8 b - - 0 1", -3000},
      {"k7/2Q5/8/8/8/8/8/7K b - - 0 1", 0},
      {"4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", 1},
      {"k7/8/K7/P7/8/8/8/8 w - - 0 1", 0},
      {"8/8/8/8/8/1k6/8/K6r w - - 0 1", -3000},  // the man is Black's
      {"8/8/8/8/8/8/1r6/K1k5 w - - 0 1", 0},      // stalemate
  };
  for (const Case& c : cases) {
    SetFen(c.fen);
    int score = 0;
    ASSERT_EQ(ProbeBitbases(&score), 1) << c.fen;
    if (c.expected == 1) {
      EXPECT_GT(score, 2900) << c.fen;
    } else {
      EXPECT_EQ(score, c.expected) << c.fen;
    }
  }
  SetFen("k7/8/1K6/8/8/8/7Q/7R w - - 0 1");
  int score = 0;
  EXPECT_EQ(ProbeBitbases(&score), 0);
  EXPECT_EQ(score, 99999);
}

}  // namespace
}  // namespace wendimor::test

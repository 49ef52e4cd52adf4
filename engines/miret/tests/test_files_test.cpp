// Perft, generator speed and make/unmake runs over the positions of an EPD file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/test_files.h"
#include "testing/scratch_dir.h"
#include "app/uci.h"

namespace miret {
namespace {

const char* const StartLine = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm e4;";
const char* const KiwipeteLine = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";

class TestFiles : public testing::Test {
 protected:
  static void SetUpTestSuite() { engine = new UciEngine(); }
  static void TearDownTestSuite() {
    delete engine;
    engine = nullptr;
  }
  // Writes the file; the last line may end without a line feed.
  void write(const std::string& text) {
    path = folder.write("positions.epd", text);
  }

  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  static size_t countOf(const std::vector<std::string>& l, const std::string& prefix) {
    size_t n = 0;
    for (const std::string& s : l) n += s.rfind(prefix, 0) == 0;
    return n;
  }

  static UciEngine* engine;
  enginetest::ScratchDir folder;
  std::string path;
};

UciEngine* TestFiles::engine = nullptr;

TEST_F(TestFiles, EmptyFilePrintsNothing) {
  write("");
  testing::internal::CaptureStdout();
  runPerftFile(*engine, 2, path);
  runGeneratorSpeedFile(*engine, path, 1);
  runMakeUnmakeFile(*engine, path, 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(TestFiles, PerftBlocksInFileOrder) {
  write(std::string(StartLine) + "\r\n" + KiwipeteLine);  // CR LF, and no line feed at the end
  testing::internal::CaptureStdout();
  runPerftFile(*engine, 2, path);
  std::vector<std::string> l = lines(testing::internal::GetCapturedStdout());
  std::vector<std::string> blocks;
  for (const std::string& s : l)
    if (s.rfind("Position ", 0) == 0 || s.rfind("Dperft ", 0) == 0 || s.rfind("ply ", 0) == 0) blocks.push_back(s);
  std::vector<std::string> expected = {
      std::string("Position ") + StartLine,
      "Dperft 2",
      "ply 2 nodes 400 Captures 0 Promotions 0 Castles 0",
      std::string("Position ") + KiwipeteLine,
      "Dperft 2",
      "ply 2 nodes 2039 Captures 351 Promotions 0 Castles 91",
  };
  EXPECT_EQ(blocks, expected);
  EXPECT_EQ(countOf(l, "  White Material = "), 2u);  // one board picture per position
}

TEST_F(TestFiles, BlackToMoveIsSearchedForBlack) {
  write("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3\n");
  testing::internal::CaptureStdout();
  runPerftFile(*engine, 1, path);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("ply 1 nodes 20 "), std::string::npos) << out;
}

TEST_F(TestFiles, GeneratorSpeedListsTheMoves) {
  write(std::string(StartLine) + "\n");
  testing::internal::CaptureStdout();
  runGeneratorSpeedFile(*engine, path, 10);
  std::vector<std::string> l = lines(testing::internal::GetCapturedStdout());
  EXPECT_EQ(countOf(l, "Position "), 1u);
  EXPECT_EQ(countOf(l, "20 moves "), 1u);
  EXPECT_EQ(countOf(l, "generated 200.000 moves in "), 1u);
}

TEST_F(TestFiles, MakeUnmakeShowsBoardTwiceAndMaterial) {
  write(std::string(StartLine) + "\n" + "4k3/8/8/8/8/8/4P3/4K3 w - -\n");
  testing::internal::CaptureStdout();
  runMakeUnmakeFile(*engine, path, 3);
  std::vector<std::string> l = lines(testing::internal::GetCapturedStdout());
  EXPECT_EQ(countOf(l, "Position "), 2u);
  EXPECT_EQ(countOf(l, "  White Material = "), 4u);
  std::vector<std::string> material;
  for (const std::string& s : l)
    if (s.rfind("White Material = ", 0) == 0 || s.rfind("Black Material = ", 0) == 0) material.push_back(s);
  std::vector<std::string> expected = {"White Material = 40750", "Black Material = 40750", "White Material = 1000",
                                       "Black Material = 0"};
  EXPECT_EQ(material, expected);
  EXPECT_EQ(engine->position->board[12], Pawn);  // the loop took every move back
}

TEST_F(TestFiles, UnopenableFileEndsTheProgram) {
  EXPECT_EXIT(runPerftFile(*engine, 1, "/nonexistent/miret.epd"), testing::ExitedWithCode(255), "");
}

}  // namespace
}  // namespace miret

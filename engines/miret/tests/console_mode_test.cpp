// Console mode ("-console") through the real program.
#include <gtest/gtest.h>

#include <filesystem>
#include <type_traits>

#include "app/console_mode.h"
#include "book_test_util.h"
#include "testing/engine_process.h"

namespace miret {
namespace {

using Lines = std::vector<std::string>;

// Nothing creates the console protocol object: it stays an abstract protocol.
static_assert(std::is_abstract_v<ConsoleProtocol> && std::is_base_of_v<Protocol, ConsoleProtocol>);

class ConsoleProgram : public ::testing::Test {
 protected:
  // Runs a console session; the prompts have no line end, so they lead the next output line.
  enginetest::ExitResult session(const Lines& input) {
    enginetest::EngineProcess engine;
    EXPECT_TRUE(engine.start(enginetest::programPath("miret"), {"-console"}, folder.path().string()));
    for (const std::string& line : input) engine.send(line);
    return engine.readUntilExit();
  }
  static bool has(const Lines& lines, const std::string& text) {
    for (const std::string& line : lines)
      if (line == text) return true;
    return false;
  }
  test::ScratchFolder folder;
};

TEST_F(ConsoleProgram, PerftHelpAndSwitches) {
  auto result = session({"perft 4", "help", "nullmove", "nullmove", "debugroot", "quit"});
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.code, 0);
  Lines out = result.lines;
  // The start-up messages of the book file ("# ...") come first when it is created.
  std::erase_if(out, [](const std::string& line) { return line.rfind("# ", 0) == 0; });
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out[0], "");
  EXPECT_EQ(out[1], "Miret_4.4.5");
  EXPECT_TRUE(has(out, "White>ply 4 nodes 197281 Captures 1576 Promotions 0 Castles 0"));
  const Lines help = {
      "White>black..................... Set black to move",
      "evaluate.................. Evaluate position ",
      "help ..................... Shows this help.",
      "makemove ................. Make a move.",
      "newgame................... Start a new game.",
      "nullmove ................. Set or reset null move. ",
      "perf ..................... Test move generator speed.",
      "perft n .................. Test move generator. ",
      "showboard ................ Displays the board. ",
      "unmakemove ............... Unmake the last move.",
      "white..................... Set white to move.",
      "White>Null move off",
      "White>Null move on",
      "White>Debug root on",
  };
  auto at = std::find(out.begin(), out.end(), help[0]);
  ASSERT_NE(at, out.end());
  EXPECT_EQ(Lines(at, std::min(out.end(), at + long(help.size()))), help);
}

TEST_F(ConsoleProgram, MakeMoveErrorsAndPrompts) {
  auto result = session({"makemove e2e5", "makemove e2e4", "black", "show", "see Nf6", "see Nd5", "unmakemove",
                         "setboard 4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", "makemove e2d3", "makemove e1d1",
                         "unmakemove", "unmakemove", "white", "evaluate", "quit"});
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.code, 0);
  const Lines& out = result.lines;
  EXPECT_TRUE(has(out, "White>e2e5"));
  EXPECT_TRUE(has(out, "Invalid move e2e5"));
  EXPECT_TRUE(has(out, "White>e2e4"));
  // "black" with Black to move changes nothing; the prompt follows the side to move.
  EXPECT_TRUE(has(out, "Black>Black>  +---+---+---+---+---+---+---+---+"));
  EXPECT_TRUE(has(out, "Black>Nf6"));
  EXPECT_TRUE(has(out, "see = 0"));
  EXPECT_TRUE(has(out, "Black>Nd5"));
  // A pinned bishop may not move: the position stays and White is still to move.
  EXPECT_TRUE(has(out, "White>e2d3"));
  EXPECT_TRUE(has(out, "Ilegal move Be2d3"));
  EXPECT_TRUE(has(out, "White>e1d1"));
  // After e1d1 and two takebacks (the second has nothing to take back) White is to move,
  // and "white" then changes nothing.
  EXPECT_TRUE(std::any_of(out.begin(), out.end(), [](const std::string& line) {
    return line.rfind("White>White>score = ", 0) == 0;
  }));
}

TEST_F(ConsoleProgram, SearchCommands) {
  // "time 5" gives searches of 500 ms; "move" plays the search's move for White.
  auto result = session({"qsearch", "time 5", "move", "quit"});
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.code, 0);
  const Lines& out = result.lines;
  EXPECT_TRUE(has(out, "White>qsearch evaluation = 0"));
  auto black = std::find_if(out.begin(), out.end(), [](const std::string& l) { return l.rfind("Black>", 0) == 0; });
  EXPECT_NE(black, out.end());
}

// The console sets up any board it can read: pawns on their last rank are evaluated and
// searched without reaching past the board.
TEST_F(ConsoleProgram, PawnsOnTheirLastRankAreEvaluatedAndSearched) {
  for (const char* fen : {"PPPPPPPP/PPPPPPPP/8/8/8/8/8/k6K w - - 0 1", "K6k/8/8/8/8/8/pppppppp/pppppppp b - - 0 1",
                          "P3k3/8/8/8/8/8/8/4K2p w - - 0 1"}) {
    auto result = session({std::string("setboard ") + fen, "evaluate", "time 1", "move", "quit"});
    ASSERT_TRUE(result.exited) << fen;
    EXPECT_EQ(result.code, 0) << fen;
    EXPECT_TRUE(std::any_of(result.lines.begin(), result.lines.end(),
                            [](const std::string& line) { return line.find(">score = ") != std::string::npos; }))
        << fen;
  }
}

// A malformed placement is named and ends nothing: the board stays as it was.
TEST_F(ConsoleProgram, AMalformedBoardIsNamedAndTheBoardKept) {
  const struct {
    const char* fen;
    const char* text;
  } cases[] = {
      {"8/8/8/8/8/8/8/8 w - - 0 1", "Error, unknown piecek"},
      {"4k3/8/8/8/8/8/4K3 w - - 0 1", "Error, too few ranks"},
      {"4k3/8/8/8/8/8/8/4K2x w - - 0 1", "Error, unknown piecex"},
  };
  for (const auto& c : cases) {
    auto result = session({std::string("setboard ") + c.fen, "perft 1", "quit"});
    ASSERT_TRUE(result.exited) << c.fen;
    EXPECT_EQ(result.code, 0) << c.fen;
    EXPECT_TRUE(std::any_of(result.lines.begin(), result.lines.end(),
                            [&](const std::string& line) { return line.ends_with(c.text); }))
        << c.fen;
    EXPECT_TRUE(has(result.lines, "White>ply 1 nodes 20 Captures 0 Promotions 0 Castles 0")) << c.fen;
  }
}

TEST_F(ConsoleProgram, EndOfInputAndCarriageReturns) {
  auto result = session({"show\r", "perft 1\r"});
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.code, 0);
  EXPECT_TRUE(has(result.lines, "White>ply 1 nodes 20 Captures 0 Promotions 0 Castles 0"));
}

}  // namespace
}  // namespace miret

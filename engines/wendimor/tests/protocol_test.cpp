// The program: start-up words, the prompt and the UCI commands.
#include <testing/engine_process.h>
#include <testing/scratch_dir.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "book/book_writer.h"

namespace wendimor::test {
namespace {

using Lines = std::vector<std::string>;

// Runs the program in a folder with the given input; returns all output lines.
Lines RunProgram(const std::vector<std::string>& args, const std::string& input, const std::string& dir) {
  enginetest::EngineProcess e;
  EXPECT_TRUE(e.start(enginetest::programPath("wendimor"), args, dir));
  e.setXboardSession(false);
  if (!input.empty()) {
    std::size_t start = 0;
    while (start < input.size()) {
      std::size_t end = input.find('\n', start);
      e.send(input.substr(start, end - start));
      start = end == std::string::npos ? input.size() : end + 1;
    }
  }
  enginetest::ExitResult r = e.readUntilExit();
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.code, 0);
  return r.lines;
}

Lines Tail(const Lines& lines, std::size_t from) { return Lines(lines.begin() + static_cast<long>(from), lines.end()); }

std::size_t Find(const Lines& lines, const std::string& text) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == text) return i;
  ADD_FAILURE() << "no line " << text;
  return lines.size();
}

TEST(WendimorProgram, CommandLineWordsAndBanner) {
  enginetest::ScratchDir folder;
  Lines out = RunProgram({"hash", "0", "phash", "9999", "egbbcache", "64", "uci"}, "", folder.path().string());
  ASSERT_GE(out.size(), 12u);
  EXPECT_EQ(out[0], "Wendimor 1.00 by Ilse Varndal, Norvaland.");
  EXPECT_EQ(out[1].substr(0, 13), "Compilation: ");
  EXPECT_EQ(out[1].size(), 13u + 11u);
  const Lines expected = {"", "", "Endgame Bitbases cache size set to 32MB.", "", "UCI protocol ON.",
                          "Hash size set to 1MB.", "Pawn Hash size set to 512MB.", "Endgame Bitbases Directory /egbb/.",
                          "Endgame Bitbases Cache size set to 32MB.", "", ""};
  EXPECT_EQ(Lines(out.begin() + 2, out.begin() + 13), expected);
  for (const std::string& line : out) EXPECT_EQ(line.find('\x1b'), std::string::npos);
}

TEST(WendimorProgram, PromptAndConsoleChoice) {
  enginetest::ScratchDir folder;
  Lines out = RunProgram({"egbboff"}, "\nquit\n", folder.path().string());
  std::size_t i = Find(out, "Console Mode Disabled. Type xboard or uci to operate in Protocol Mode.");
  ASSERT_LT(i, out.size());
  EXPECT_NE(Find(out, "Book Disabled. Missing obliged file(s) error:2"), out.size());
  EXPECT_NE(Find(out, "EgbbProbe not Loaded!"), out.size());
  ASSERT_GE(out.size(), i + 3);
  EXPECT_EQ(out[i + 2], "Wendimor 1.00>");
  EXPECT_NE(Find(out, "Press Enter for console mode or type xboard or uci for protocol mode:"), out.size());
  // End of input exits too.
  RunProgram({}, "\n", folder.path().string());
  RunProgram({}, "", folder.path().string());
}

TEST(WendimorProgram, UciIdentificationInAnEmptyFolder) {
  enginetest::ScratchDir folder;
  Lines out = RunProgram({"uci"}, "uci\nquit\n", folder.path().string());
  std::size_t i = Find(out, "Endgame Bitbases Cache size set to 4MB.");
  const Lines expected = {"", "", "", "UCI protocol ON.", "", "Book Disabled. Missing obliged file(s) error:2",
                          "EgbbProbe not Loaded!", "id name Wendimor 1.00 ", "id author Ilse Varndal ",
                          "option name Hash type spin default 32 min 1 max 4096",
                          "option name Pawns_Hash type spin default 4 min 1 max 512",
                          "option name Ponder type check default true",
                          "option name OwnBook type check default true", "uciok"};
  EXPECT_EQ(Tail(out, i + 1), expected);
}

TEST(WendimorProgram, UciCommands) {
  enginetest::ScratchDir folder;
  struct Case {
    std::string input;
    Lines answer;
  };
  const Case cases[] = {
      {"setoption name Hash value 64", {"Hash size set to 64MB(1677721 positions)."}},
      {"setoption name Hash", {"Hash size set to 1MB(26214 positions)."}},
      {"setoption name Pawns_Hash value 2", {"Pawn Hash size set to 2MB."}},
      {"setoption name Ponder value false", {"Pondering Disabled."}},
      {"setoption name OwnBook value true", {"Book Enabled."}},
      {"setoption name Ponder value maybe\nsetoption name Nothing value 3", {}},
      {"stop", {"Error (Unknown UCI command):stop"}},
      {"isready", {"readyok"}},
      // An illegal move refuses the position.
      {"position startpos moves e2e4 e7e5 e2e4", {"info string Position refused (illegal move e2e4)"}},
      {"position fen 4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1 moves e2d3 xx e1d1",
       {"info string Position refused (illegal move e2d3)"}},
      {"position startpos moves e2e4 e7e5 g1f3 b8c6 e7e5", {"info string Position refused (illegal move e7e5)"}},
      {"position startpos moves e2e3q", {"info string Position refused (illegal move e2e3q)"}},
      {"position fen 8/4P3/8/8/8/8/k7/4K3 w - - 0 1 moves e7e8n a2b2 e8d6", {}},
      {"position fen 8/4P3/8/8/8/8/k7/4K3 w - - 0 1 moves e7e8 a2b2 e8d6",
       {"info string Position refused (illegal move e8d6)"}},
      {"position startpos\ngo wtime 60000 btime 60000", {"Tiempo asignado: 1666", "bestmove"}},
      {"go wtime 60000 btime 60000 winc 1000", {"Tiempo asignado: 2516", "bestmove"}},
      {"go wtime 100 winc 1000", {"Tiempo asignado: 50", "bestmove"}},
      {"go wtime 60000 movestogo 9", {"Tiempo asignado: 6000", "bestmove"}},
      {"go wtime 99999999999 movestogo 0", {"Tiempo asignado: 1073741823", "bestmove"}},
      {"go depth 6", {"Nivel modo prof fija: 6", "bestmove"}},
      {"go movetime 2500", {"Nivel modo tiempo fijo: 2s", "bestmove"}},
      {"go infinite ponder searchmoves e2e4", {"Nivel modo infinito", "pondering on", "bestmove"}},
      {"go", {"Tiempo asignado: 0", "bestmove"}},
      {"go depth", {"Tiempo asignado: 0", "bestmove"}},
  };
  for (const Case& c : cases) {
    Lines out = RunProgram({"uci", "egbboff"}, "uci\nisready\n" + c.input + "\nquit\n", folder.path().string());
    std::size_t i = Find(out, "readyok");
    Lines answer;
    for (const std::string& line : Tail(out, i + 1))
      if (line.rfind("info ", 0) != 0 || line.rfind("info string ", 0) == 0) answer.push_back(line);
    // The move itself is the search's; here only that one comes.
    if (!answer.empty() && answer.back().rfind("bestmove ", 0) == 0) answer.back() = "bestmove";
    EXPECT_EQ(answer, c.answer) << c.input;
  }
}

std::string BuiltLibrary() {
  return (std::filesystem::path(enginetest::programPath("wendimor")).parent_path().parent_path() / "egbb" /
          "egbbdll.so")
      .string();
}

// A bitbase library cut short is turned away before it is loaded; the whole
// one loads.
TEST(WendimorProgram, DamagedBitbaseLibraryIsNotLoaded) {
  std::ifstream in(BuiltLibrary(), std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(whole.size(), 15000u);
  for (std::size_t size : {std::size_t{40}, std::size_t{1000}, whole.size() / 2, std::size_t{15000}, whole.size()}) {
    enginetest::ScratchDir folder;
    std::filesystem::create_directory(folder.path() / "bb");
    folder.write("bb/egbbdll.so", whole.substr(0, size));
    Lines out = RunProgram({"egbbdir", (folder.path() / "bb").string() + "/", "uci"}, "uci\nisready\nquit\n",
                           folder.path().string());
    const bool loaded = std::find(out.begin(), out.end(), "EgbbProbe not Loaded!") == out.end();
    EXPECT_EQ(loaded, size == whole.size()) << size << " bytes";
    EXPECT_NE(Find(out, "uciok"), out.size()) << size;
    EXPECT_NE(Find(out, "readyok"), out.size()) << size;
  }
}

// Under an address-space limit a Hash value that cannot be had keeps the table
// as it was, the engine says so and goes on; only a start-up size ends it.
TEST(WendimorProgram, UnallocatableHashKeepsTheTable) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer build cannot run under an address-space limit";
#endif
  enginetest::ScratchDir folder;
  const std::string limited = "ulimit -v 1500000 && exec \"$0\" \"$@\"";
  {
    enginetest::EngineProcess e;
    ASSERT_TRUE(e.start("/bin/sh", {"-c", limited, enginetest::programPath("wendimor"), "uci", "egbboff"},
                        folder.path().string()));
    e.setXboardSession(false);
    e.send("uci");
    ASSERT_TRUE(e.expect("uciok"));
    e.send("setoption name Hash value 2048");
    e.send("isready");
    ASSERT_TRUE(e.expect("readyok"));
    const Lines expected = {"info string Cannot allocate a 2048 MB hash table; it stays at 32 MB.",
                            "Hash size set to 32MB(838860 positions)."};
    EXPECT_EQ(e.before(), expected);
    e.send("setoption name Hash value 64");
    e.send("position startpos");
    e.send("go depth 3");
    ASSERT_TRUE(e.expectPrefix("bestmove "));
    EXPECT_NE(std::find(e.before().begin(), e.before().end(), "Hash size set to 64MB(1677721 positions)."),
              e.before().end());
  }
  enginetest::EngineProcess e;
  ASSERT_TRUE(e.start("/bin/sh", {"-c", limited, enginetest::programPath("wendimor"), "hash", "2048", "uci"},
                      folder.path().string()));
  enginetest::ExitResult r = e.readUntilExit();
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.code, 1);
}

TEST(WendimorProgram, LongPositionLineAndBookLoad) {
  enginetest::ScratchDir folder;
  ASSERT_TRUE(WriteBookKeys(folder.path().string()));
  std::string error;
  std::vector<std::uint8_t> bytes = BuildBook({"e2e4 e7e5"}, error);
  folder.write("mainbook.bin", std::string(bytes.begin(), bytes.end()));
  std::string moves;
  for (int i = 0; i < 300; ++i) moves += i % 4 == 0 ? " g1f3" : i % 4 == 1 ? " g8f6" : i % 4 == 2 ? " f3g1" : " f6g8";
  Lines out = RunProgram({"uci"}, "uci\nposition startpos moves" + moves + " e2e4\ngo depth 1\nquit\n", folder.path().string());
  EXPECT_NE(Find(out, "Book loaded and enabled."), out.size());
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back().rfind("bestmove ", 0), 0u);
  for (const std::string& line : out) EXPECT_EQ(line.find("Illegal"), std::string::npos);
}

// A line that gives the engine's move ends with the move: strict interfaces
// read a blank after it as part of the move and never play it.
TEST(WendimorProgram, MoveLinesEndWithTheMove) {
  const std::string mate = "setboard 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1";
  const std::vector<std::string> xboard = {"xboard", "protover 2", "new", "force"};
  struct Case {
    std::vector<std::string> args, input;
    std::string answer;  // the whole line that starts with the answer's first word
  };
  const Case cases[] = {
      {{"xboard", "egbboff"}, {mate, "sd 4", "go"}, "move d1d8"},
      {{"xboard", "ics", "egbboff"}, {mate, "sd 4", "go"}, "move d1d8"},
      {{"xboard", "egbboff"}, {"new", "sd 3", "usermove e2e4"}, "move [a-h][1-8][a-h][1-8]"},
      {{"uci", "egbboff"}, {"position fen " + mate.substr(9), "go depth 4"}, "bestmove d1d8"},
      {{"uci", "egbboff"}, {"setoption name Ponder value false", "position startpos", "go depth 3"},
       "bestmove [a-h][1-8][a-h][1-8]"},
      {{"uci", "egbboff"}, {"setoption name Ponder value true", "position startpos", "go depth 5"},
       "bestmove [a-h][1-8][a-h][1-8] ponder [a-h][1-8][a-h][1-8]"},
      {{"uci", "egbboff"}, {"position startpos", "go infinite", "stop"}, "bestmove [a-h][1-8][a-h][1-8]( ponder [a-h][1-8][a-h][1-8])?"},
  };
  for (const Case& c : cases) {
    const std::string head = c.answer.substr(0, c.answer.find(' ') + 1);
    SCOPED_TRACE(c.args[0] + " " + c.args[1] + ": " + c.input.back());
    enginetest::ScratchDir folder;
    enginetest::EngineProcess e;
    ASSERT_TRUE(e.start(enginetest::programPath("wendimor"), c.args, folder.path().string()));
    std::vector<std::string> input = c.input;
    if (c.args[0] == "xboard")
      input.insert(input.begin(), xboard.begin(), xboard.end());
    else
      input.insert(input.begin(), "uci");
    for (const std::string& line : input) e.send(line);
    const auto line = e.expectPrefix(head);
    ASSERT_TRUE(line);
    EXPECT_TRUE(std::regex_match(*line, std::regex(c.answer))) << "[" << *line << "]";
  }
}

}  // namespace
}  // namespace wendimor::test

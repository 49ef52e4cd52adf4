// Console commands (reached here through UCI and XBoard), and malformed input
// in both protocols.
#include <testing/engine_process.h>
#include <testing/scratch_dir.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace wendimor::test {
namespace {

using Lines = std::vector<std::string>;
using std::chrono::milliseconds;

std::string FakeBitbaseDir() {
  return (std::filesystem::path(enginetest::programPath("wendimor")).parent_path().parent_path() / "egbbfake")
             .string() +
         "/";
}

// Output of the lines between "isready" answers, one UCI session per case.
Lines UciAnswer(const std::string& input, const std::vector<std::string>& args, const std::string& dir) {
  enginetest::EngineProcess e;
  EXPECT_TRUE(e.start(enginetest::programPath("wendimor"), args, dir));
  e.setXboardSession(false);
  e.send("uci");
  e.send("isready");
  EXPECT_TRUE(e.expect("readyok"));
  for (std::size_t start = 0; start < input.size();) {
    std::size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    e.send(input.substr(start, end - start));
    start = end + 1;
  }
  e.send("isready");
  auto done = e.expect("readyok");
  EXPECT_TRUE(done) << input;
  return e.before();
}

std::string Join(const Lines& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

TEST(WendimorConsole, Commands) {
  enginetest::ScratchDir folder;
  folder.write("symmetric.fen",
               std::string("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1") + "\n" + "r1bqkb1r/pppp1ppp/2n2n2/4p3/4P3/2N2N2/PPPP1PPP/R1BQKB1R w KQkq - 4 4\r\n" +
                   "8/8/4k3/8/8/4K3/4P3/8 w - - 0 1" + std::string(300, ' ') + "\n");
  struct Case {
    const char* input;
    const char* pattern;  // the answer lines, as one regular expression over "line\n" texts
    std::vector<std::string> args = {"uci", "egbboff"};
  };
  const std::string dir = folder.path().string();
  const std::vector<std::string> fake = {"uci", "egbbdir", FakeBitbaseDir()};
  const Case cases[] = {
      {"help",
       "\n\\*{43}\nhelp  \t  Show this screen\\.\n---Protocols---\nuci  \t  Enter uci protocol mode\\.\n"
       "xboard \t  Enter xboard protocol mode\\.\n---Options---\nbookon\t  Enable Opening Book\\.\\(default\\)\n"
       "bookoff\t  Disable Opening Book\\.\nponderon  Enable thinking in user move time\\.\\(default\\)\n"
       "ponderoff Disable thinking in user move time\\.\n---Utils---\npos  \t  Print current board position\\.\n"
       "list  \t  List legal moves on current position\\.\nevals  \t  Show evaluations on current position\\.\n"
       "perft n\t  Print legal moves from current position to depth n\\.\n"
       "divide n  Same as perft but divided by branchs\\.\n"
       "test  \t  Run a test of 10 positions 30 seconds to calculate nps\\.\n"
       "vars  \t  Show internal programming technical info\\.\n---Playing---\n"
       "move x\t  Play usermove x\\. e\\.g\\. e2e4, e7e8q\ngo  \t  Engine starts thinking\\.\n\n"
       "quit  \t  Exit\\.\n\\*{43}\n\n"},
      {"perft 3", "legal moves\\(3\\):8902 time:\\d+ms\n"},
      {"perft 0", "legal moves\\(0\\):1 time:\\d+ms\n"},
      {"perft -3", "legal moves\\(0\\):1 time:\\d+ms\n"},
      {"perft2 2", "([a-h][1-8][a-h][1-8] 20\n){20}legal moves\\(2\\):400 time:\\d+ms\n"},
      {"perfthash 4", "legal moves\\(4\\) with hashing:197281 time:\\d+ms hashhits:\\d+%\\(\\d+/\\d+\\) \n"},
      {"perfthash 0", "legal moves\\(0\\) with hashing:1 time:\\d+ms hashhits:0%\\(0/0\\) \n"},
      {"pos",
       "\nrnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\nt c a d r a c t \np p p p p p p p \n"
       "(\\. \\. \\. \\. \\. \\. \\. \\. \n){4}P P P P P P P P \nT C A D R A C T \n"},
      {"evals", "\nmaterial piezas:0 peones:0 eval:0 \n"},
      {"hash", "\npos: (\\d+)\nznum:\\1\n"},
      {"position fen 4k3/8/8/8/8/8/4P3/R3K3 b Q - 3 9\nhash", "\npos: (\\d+)\nznum:\\1\n"},
      {"jaque", "Enjaque: 0\n"},
      {"position fen 4k3/8/8/8/8/8/4q3/R3K3 w - - 0 9\njaque", "Enjaque: 1\n"},
      {"list", "([a-h][1-8][a-h][1-8] \\(-?\\d+\\)\\(Hist:\\d+\\)\\(SEE:-?\\d+\\)\n){20}\n20 jugadas\\.\n"},
      {"vars",
       "\nVars Settings:\nHash ON\nHash Move Ordering ON\nPawn Hash ON\nPVS ON\nAspiration OFF\nNull Move ON\n"
       "Extensions ON\nLMR ON\nHistory Prunning OFF\nMate Prunning ON\nFutility\\+Advanced Futility\\+Razoring OFF\n"
       "Lazy Eval ON\n\n\n"},
      {"egbbon", "Endgame Bitbases not available\\.\n"},
      {"bookon", "Book not available\\.\n"},
      {"bookoff", "Error \\(Unknown UCI command\\):bookoff\n"},
      {"egbboff\negbboff", "Endgame Bitbases Disabled\\.\nError \\(Unknown UCI command\\):egbboff\n", fake},
      {"egbboff\negbbon", "Endgame Bitbases Disabled\\.\nEndgame Bitbases Enabled\\.\n", fake},
      {"position fen 7k/8/8/8/8/8/4P3/R3K3 w - - 0 1\nevals", "\nmaterial piezas:500 peones:100 eval:463 \n", fake},
      {"testeval symmetric.fen", "\nLeyendo Fichero\\.\\.\\.\n\n Resultado: 3/3\\. \n\n"},
      {"testeval missing.fen", "\nError de apertura de fichero!\n\n"},
      {"testeval", "\nError de apertura de fichero!\n\n"},
      {"flip\npos", "\nrnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1\n(.*\n){8}"},
      {"imprimebbs", "\nBlancas\n(.*\n){12}\nNegras\n(.*\n){12}\nCasillas Blancas\n(.*\n){12}\nCasilas Negras\n(.*\n){12}"},
  };
  for (const Case& c : cases) {
    std::string got = Join(UciAnswer(c.input, c.args, dir));
    EXPECT_TRUE(std::regex_match(got, std::regex(c.pattern))) << c.input << "\n---\n" << got;
  }
}

TEST(WendimorConsole, StatsAfterASearch) {
  enginetest::ScratchDir folder;
  for (int depth : {4, 7}) {
    enginetest::EngineProcess e;
    ASSERT_TRUE(e.start(enginetest::programPath("wendimor"), {"uci", "egbboff"}, folder.path().string()));
    e.setXboardSession(false);
    e.send("uci");
    e.send("go depth " + std::to_string(depth));
    ASSERT_TRUE(e.expectPrefix("bestmove"));
    e.send("stats");
    e.send("isready");
    ASSERT_TRUE(e.expect("readyok"));
    Lines out = e.before();
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out[1], "Estadisticas:");
    // Ratios of iteration times from depth 4 on; none up to depth 4.
    const char* last = depth == 4 ? "^ebf:$" : R"(^ebf:\(4->5\) \d+\.\d\d \(5->6\) \d+\.\d\d \(6->7\) \d+\.\d\d $)";
    EXPECT_TRUE(std::regex_match(out.back(), std::regex(last))) << out.back();
  }
}

TEST(WendimorConsole, ConsoleModeTakesOnlyItsCommands) {
  enginetest::ScratchDir folder;
  enginetest::EngineProcess e;
  ASSERT_TRUE(e.start(enginetest::programPath("wendimor"), {"egbboff"}, folder.path().string()));
  e.setXboardSession(false);
  e.send("");
  ASSERT_TRUE(e.expect("Console Mode Disabled. Type xboard or uci to operate in Protocol Mode."));
  e.send("foo");
  e.send("perft 2");
  auto line = e.expectMatch(R"(^(Wendimor 1\.00>)+legal moves\(2\):400 time:\d+ms$)");
  EXPECT_TRUE(line);
  e.send("xboard");
  EXPECT_TRUE(e.expectPrefix("xboard protocol ON"));
  e.send("quit");
  enginetest::ExitResult r = e.readUntilExit();
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.code, 0);
}

// Malformed and unusual input in both protocols; the engine keeps answering.
TEST(WendimorConsole, MalformedInput) {
  const std::vector<std::string> lines = {
      std::string(10000, 'x'),
      "",
      "",
      "isready\r",
      "pos\r",
      std::string("\x01\x02\x7f\xff\xfe binary"),
      "position fen rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "position fen 4k3/8/8/8/8/8/8/4K3 w",
      "go wtime -5",
      "setoption name",
      "setoption",
      "usermove",
      "usermove e7e8qq",
      "level",
      "time x",
      "st -1",
      "sd",
      "perft -3",
      "testeval",
      "setboard",
      "result",
      "protover",
  };
  for (bool xboard : {false, true}) {
    SCOPED_TRACE(xboard ? "xboard" : "uci");
    enginetest::ScratchDir folder;
    enginetest::EngineProcess e;
    ASSERT_TRUE(e.start(enginetest::programPath("wendimor"), {xboard ? "xboard" : "uci", "egbboff"},
                        folder.path().string()));
    e.send(xboard ? "xboard" : "uci");
    if (xboard) e.send("protover 2");
    ASSERT_TRUE(e.expect(xboard ? "feature done=1" : "uciok"));
    if (xboard) e.send("force");
    for (const std::string& l : lines) e.send(l);
    if (xboard) {
      e.send("jaque");
      EXPECT_TRUE(e.expectPrefix("Enjaque: "));
    } else {
      e.send("isready");
      EXPECT_TRUE(e.expect("readyok"));
      EXPECT_TRUE(e.expect("readyok"));
    }
    e.send("quit");
    enginetest::ExitResult r = e.readUntilExit();
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 0);
  }
}

TEST(WendimorConsole, LineCutByTheEndOfInput) {
  for (const char* mode : {"uci", "xboard"}) {
    enginetest::ScratchDir folder;
    enginetest::EngineProcess e;
    std::string script = std::string("printf '") + mode + "\\nisready\\nperft 2\\njaq' | exec '" +
                         enginetest::programPath("wendimor") + "' " + mode + " egbboff";
    ASSERT_TRUE(e.start("/bin/sh", {"-c", script}, folder.path().string()));
    e.setXboardSession(std::string(mode) == "xboard");
    enginetest::ExitResult r = e.readUntilExit();
    EXPECT_TRUE(r.exited) << mode;
    EXPECT_EQ(r.code, 0) << mode;
    bool counted = false;
    for (const std::string& l : r.lines) counted = counted || l.rfind("legal moves(2):400", 0) == 0;
    EXPECT_TRUE(counted) << mode;
  }
}

}  // namespace
}  // namespace wendimor::test

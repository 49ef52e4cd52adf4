// The real program over pipes, in the build folder or as a copy in a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "board.h"
#include "gen_move.h"
#include "testing/engine_process.h"
#include "testing/scratch_dir.h"

namespace oskal::testing {

using namespace std::chrono_literals;

inline std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// A copy of the program with its data files in a scratch folder; `ini` replaces the settings file
// (nullptr: none is written).
struct ProgramCopy {
  enginetest::ScratchDir dir;
  std::string path;
  explicit ProgramCopy(const char* ini = "ELO_STRENGTH=0\nRESIGN=7\nABSOLUTE_SCORE=1\nHASH_TABLE=16\nCPU_THREADS=1\n",
                       bool withData = true) {
    namespace fs = std::filesystem;
    fs::path bin = fs::path(enginetest::programPath("oskal")).parent_path();
    path = dir.file("oskal");
    fs::copy_file(bin / "oskal", path);
    if (withData && fs::exists(bin / "Oskal.dat")) fs::copy_file(bin / "Oskal.dat", dir.file("Oskal.dat"));
    if (ini) dir.write("Oskal.ini", ini);
  }
};

// The engine process; its banner line is read at the start.
struct Engine {
  enginetest::EngineProcess process;
  explicit Engine(const std::string& program = enginetest::programPath("oskal"), const std::string& folder = "") {
    EXPECT_TRUE(process.start(program, {}, folder));
    auto banner = process.readLine();
    EXPECT_EQ(banner.value_or(""), "; Oskal 5.4 - Winboard/UCI chess engine [MMX version]");
  }
  void Send(std::initializer_list<std::string> lines) {
    for (const std::string& l : lines) process.send(l);
  }
  // Lines up to and including the first that starts with `prefix`; empty on timeout.
  std::vector<std::string> Until(const std::string& prefix, enginetest::Milliseconds timeout = enginetest::defaultTimeout()) {
    auto found = process.expectPrefix(prefix, timeout);
    std::vector<std::string> lines = process.before();
    if (!found) {
      ADD_FAILURE() << "no line starting with \"" << prefix << "\"";
      return {};
    }
    lines.push_back(*found);
    return lines;
  }
  // Sends a ping (XBoard) or isready (UCI) and returns every line before its answer.
  std::vector<std::string> SyncXBoard(int n = 99) {
    process.send("ping " + std::to_string(n));
    auto lines = Until("pong " + std::to_string(n));
    if (!lines.empty()) lines.pop_back();
    return lines;
  }
  std::vector<std::string> SyncUci() {
    process.send("isready");
    auto lines = Until("readyok");
    if (!lines.empty()) lines.pop_back();
    return lines;
  }
};

inline int CountPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  int n = 0;
  for (const auto& l : lines) n += l.rfind(prefix, 0) == 0;
  return n;
}

// Game position kept by the test with the engine's own (perft-tested) generator.
struct Referee {
  TBoard board;
  bool black = false;
  std::vector<std::string> moves;
  explicit Referee(const std::string& fen = kStartFen) {
    bool white = true;
    EXPECT_TRUE(SetupFromFen(board, fen, white));
    black = !white;
  }
  std::vector<std::uint32_t> Legal() {
    std::uint32_t list[kMaxMoves];
    int n = GenerateMoves(board, list, InCheck(board, black), true, true, black);
    return n < 0 ? std::vector<std::uint32_t>{} : std::vector<std::uint32_t>(list, list + n);
  }
  bool Play(const std::string& text) {
    for (std::uint32_t m : Legal()) {
      if (MoveText(m) != text) continue;
      MakeMove(board, m);
      black = !black;
      moves.push_back(text);
      return true;
    }
    return false;
  }
  // The legal move whose algebraic text (without "+", "#" or ".") is `san`.
  std::string FromSan(std::string san) {
    while (!san.empty() && (san.back() == '.' || san.back() == '+' || san.back() == '#')) san.pop_back();
    for (std::uint32_t m : Legal()) {
      TBoard copy = board;
      bool blackMoved = false;
      std::string text = SanText(copy, m, blackMoved);
      while (!text.empty() && (text.back() == '+' || text.back() == '#' || text.back() == '=')) text.pop_back();
      if (text == san) return MoveText(m);
    }
    return "";
  }
  std::string MoveList() const {
    std::string text;
    for (const auto& m : moves) text += " " + m;
    return text;
  }
  bool Over() { return Legal().empty() || board.halfMoves >= 100; }
};

}  // namespace oskal::testing

#pragma once
// Scratch folders, the book tool and raw node bytes for the book tests.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "book/btree.h"
#include "testing/engine_process.h"
#include "testing/scratch_dir.h"

namespace miret::test {

using ScratchFolder = enginetest::ScratchDir;

// Keys whose byte order is the order of v, so tests can place records at will.
inline uint64_t orderedKey(uint64_t v) { return __builtin_bswap64(v); }

inline BookRecord record(uint64_t key, Move move, int32_t games = 1, int32_t wins = 0, int32_t draws = 0) {
  BookRecord r;
  r.key = key;
  r.move = move;
  r.games = games;
  r.wins = wins;
  r.draws = draws;
  return r;
}

// Every record of the tree in key order.
inline std::vector<BookRecord> allRecords(BTree& tree) {
  std::vector<BookRecord> out;
  bool more = true;
  const uint8_t none = 0;  // an empty prefix matches every key
  tree.collect(tree.root, &none, 0, out, more);
  return out;
}

inline int32_t int32At(const std::string& file, std::streamoff offset) {
  std::ifstream in(file, std::ios::binary);
  in.seekg(offset);
  uint8_t b[4] = {};
  in.read(reinterpret_cast<char*>(b), 4);
  return readInt32(b);
}

inline void putInt32At(const std::string& file, std::streamoff offset, int32_t value) {
  std::fstream io(file, std::ios::in | std::ios::out | std::ios::binary);
  io.seekp(offset);
  uint8_t b[4];
  writeInt32(b, value);
  io.write(reinterpret_cast<const char*>(b), 4);
}

inline std::string readFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the book build tool on the PGN text in the folder; its exit code (-1 when it
// did not end) and its output lines.
inline int runBuildTool(const ScratchFolder& folder, const std::string& pgn, std::string& output) {
  std::ofstream(folder.file("games.pgn"), std::ios::binary) << pgn;
  enginetest::EngineProcess tool;
  if (!tool.start(enginetest::programPath("miret_build_book"), {"games.pgn"}, folder.path().string())) return -1;
  enginetest::ExitResult result = tool.readUntilExit();
  for (const std::string& line : result.lines) output += line + "\n";
  return result.exited ? result.code : -1;
}

// Three short games: 1. e4 e5 2. Nf3 (won by White), 1. e4 c5 (won by Black), 1. d4 d5 (drawn).
inline const char* const ThreeGames =
    "[Event \"a\"]\n1. e4 e5 2. Nf3 1-0\n\n[Event \"b\"]\n1. e4 c5 0-1\n\n[Event \"c\"]\n1. d4 d5 1/2-1/2\n";

// The shared PGN files whose games all parse: the concatenated text and the first moves.
inline bool sharedCollection(std::string& pgn, std::vector<std::string>& firstMoves) {
  std::string data = enginetest::sharedDataDir() + "/pgn/";
  const char* const files[] = {"kasparov-deep-blue-1997.pgn", "molinari-bordais-1979.pgn"};
  if (!std::filesystem::exists(data + files[0])) return false;
  for (const char* f : files) {
    std::string text = readFile(data + f);
    for (size_t at = 0; (at = text.find("\n1.", at)) != std::string::npos; ++at) {
      size_t from = text.find_first_not_of(" ", at + 3);
      firstMoves.push_back(text.substr(from, text.find_first_of(" \n", from) - from));
    }
    if (text.rfind("1.", 0) == 0) firstMoves.push_back(text.substr(2, text.find(' ', 2) - 2));
    pgn += text + "\n";
  }
  return true;
}

}  // namespace miret::test

#pragma once
// Fresh global state for every test: tables with the fixed key seed, small
// hash tables, the start position.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board/random15.h"
#include "board/tables.h"
#include "hash/hash.h"
#include "search/search_tables.h"

namespace wendimor::test {

class WendimorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SeedRandom15(kRandomStartSeed);
    InitTables();
    PositionHistory.clear();
    hash_counters = HashCounters{};
    std::memset(HashMoves, 0, sizeof HashMoves);
    std::memset(PrincipalVariation, 0, sizeof PrincipalVariation);
    ASSERT_TRUE(ResizeHashTable(1));
    ASSERT_TRUE(ResizePawnHashTable(1));
    SetFen(kStartFen);
  }

  // Sets the position; returns what ParseFen leaves in the buffer.
  static std::string SetFen(const std::string& fen) {
    std::vector<char> buffer(fen.begin(), fen.end());
    buffer.push_back('\0');
    ParseFen(buffer.data());
    return buffer.data();
  }

  static std::string Fen() {
    char out[128];
    WriteFen(out);
    return out;
  }

  static std::string Text(const Move& m) {
    char out[8];
    return MoveText(m, out);
  }

  static std::vector<Move> Generated() {
    Move list[kMoveListSize];
    return std::vector<Move>(list, GenerateMoves(list));
  }

  static std::vector<std::string> Texts(const std::vector<Move>& moves) {
    std::vector<std::string> texts;
    for (const Move& m : moves) texts.push_back(Text(m));
    return texts;
  }

  // The generated move with this coordinate text; fails the test when absent.
  static Move Find(const std::string& text) {
    for (const Move& m : Generated())
      if (Text(m) == text) return m;
    ADD_FAILURE() << "no move " << text << " in " << Fen();
    return Move{};
  }

  // Plays the legal move with this text; false when there is none.
  static bool PlayText(const std::string& text) {
    for (const Move& m : Generated()) {
      if (Text(m) != text) continue;
      if (MakeMove(m) == 0) return true;
      UnmakeMove();
    }
    return false;
  }

  static bool NoLegalMove() {
    for (const Move& m : Generated()) {
      bool illegal = MakeMove(m);
      UnmakeMove();
      if (!illegal) return false;
    }
    return true;
  }

  // Plays a move that must be legal.
  static void Play(const std::string& text) {
    Move m = Find(text);
    ASSERT_EQ(MakeMove(m), 0) << text;
  }
};

}  // namespace wendimor::test

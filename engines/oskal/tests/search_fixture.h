// Fixture for the evaluation and search tests: fresh shared tables and caches.
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "brd_list.h"
#include "eval.h"
#include "input.h"

namespace oskal::testing {

class SearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HashTable().SetSize(4);
    HashTable().NewGeneration(true);
    PawnCache().Clear();
    EvalCache().Clear();
    ClearMovesInProgress();
    SeedRandom(1);
    PendingLines().clear();
  }
};

// A search object on one position, ready for direct Search and Quiescence calls from its root.
struct Harness {
  std::unique_ptr<TChessBoardList> driver = std::make_unique<TChessBoardList>();
  bool black = false;
  explicit Harness(const std::string& fen, int depth = 5) {
    bool white = true;
    EXPECT_TRUE(driver->SetupPosition(fen, white)) << fen;
    black = !white;
    driver->rootPly = 0;
    driver->depth = depth;
    driver->plyLimit = depth + 12;
    driver->deadline = INT64_MAX;
    driver->stop = false;
  }
  TChessBoardList& operator*() { return *driver; }
  TChessBoardList* operator->() { return driver.get(); }
  // The legal move of the root with this coordinate text (0 when none).
  std::uint32_t Move(const std::string& text) {
    std::uint32_t list[kMaxMoves];
    TBoard& b = driver->Current();
    int n = GenerateMoves(b, list, InCheck(b, black), true, true, black);
    for (int i = 0; i < n; ++i)
      if (MoveText(list[i]) == text) return list[i];
    return 0;
  }
  bool Play(const std::string& text) {
    std::uint32_t m = Move(text);
    if (!m || !driver->PushMove(m)) return false;
    black = !black;
    return true;
  }
};

}  // namespace oskal::testing

// Static evaluation: pawn structure with its cache, the tapered score with its
// cache, and the pseudo-random generator shared by the search threads.
#pragma once

#include <atomic>
#include <cstdint>

#include "board.h"

namespace oskal {

// Summary of the pawn structure (scores White minus Black).
struct TPawnRecord {
  int endgame = 0;
  int middlegame = 0;
  int closedCentre = 0;             // 0..3
  std::uint32_t whitePassers = 0;   // up to four 6-bit 64-index squares, the latest in the low bits
  std::uint32_t blackPassers = 0;
  std::uint32_t whiteFiles = 0;     // bit f: a white pawn on file f
  std::uint32_t blackFiles = 0;
  int rammedLight = 0;              // white pawns blocked by a black pawn, by square colour
  int rammedDark = 0;
  int spanFlags = 1;                // 1: within 4 files, 2: over more than 6 files
  std::uint32_t wingOpenness = 0x700;

  bool operator==(const TPawnRecord&) const = default;
};

// Pawn records by pawn key: 131,072 entries of eight words (32 bytes), block aligned to 256.
class TPawnCache {
 public:
  static constexpr std::uint32_t kEntries = 131072;
  TPawnCache();
  ~TPawnCache();
  TPawnCache(const TPawnCache&) = delete;
  TPawnCache& operator=(const TPawnCache&) = delete;

  bool Probe(std::uint32_t keyLow, std::uint32_t keyHigh, TPawnRecord& record) const;
  void Store(std::uint32_t keyLow, std::uint32_t keyHigh, const TPawnRecord& record);
  void Clear();

 private:
  unsigned char* allocation_ = nullptr;
  std::atomic<std::uint32_t>* words_ = nullptr;
};

// Final scores (White's view) of positions with much material: 131,072 entries of two words.
class TEvalCache {
 public:
  static constexpr std::uint32_t kEntries = 131072;
  TEvalCache();
  ~TEvalCache();
  TEvalCache(const TEvalCache&) = delete;
  TEvalCache& operator=(const TEvalCache&) = delete;

  // key: low position-key word XOR castling rights; check: high position-key word.
  bool Probe(std::uint32_t key, std::uint32_t check, int& score) const;
  void Store(std::uint32_t key, std::uint32_t check, int score);
  void Clear();

 private:
  std::atomic<std::uint32_t>* words_ = nullptr;
};

// The program's two caches (made on first use; start-up makes them).
TPawnCache& PawnCache();
TEvalCache& EvalCache();

// Pawn structure of the board, through the cache.
TPawnRecord EvaluatePawns(const TBoard& board);
// The same without the cache.
TPawnRecord ComputePawnRecord(const TBoard& board);
// Passed-pawn value of a 64-index square in its owner's view.
int PassedPawnValue(int i64);

// No lazy exit: a bound no estimate reaches.
constexpr int kNoLazyBound = 999999999;

// Static score in centipawns from the side to move's view.
int Evaluate(const TBoard& board, int lazyBound, bool blackToMove, bool probeSideBlack);

// The drawish-material step of Evaluate: the score (White's view) of a position
// with at most three pieces and no pawn on the stronger side, pulled towards 0.
int DrawishMaterial(const TBoard& board, int score);

// Pseudo-random numbers shared by both search threads (state is one atomic word).
void SeedRandom(std::uint32_t seed);
// 0..n-1 (0 when n <= 0).
int Random(int n);

}  // namespace oskal

// Transposition table shared by the search threads, and the history tables.
#pragma once

#include <atomic>
#include <cstdint>

#include "board.h"

namespace oskal {

enum : int { kBoundMoveOnly = 0, kBoundLower = 1, kBoundUpper = 2, kBoundExact = 3 };

class THashTable {
 public:
  THashTable();
  virtual ~THashTable();
  THashTable(const THashTable&) = delete;
  THashTable& operator=(const THashTable&) = delete;

  void SetSize(int megabytes);
  void NewGeneration(bool clear);
  bool Probe(const TBoard& board, int beta, std::uint32_t& move, int& score, int& typeOrHint, bool black, int ply,
             int depth);
  void Store(const TBoard& board, int depth, bool black, int ply, std::uint32_t move, int score, int type);
  void PlantVariation(const TBoard& board, const std::uint32_t* variation, bool black);

  void ClearHistory();
  void AddCutBonus(std::uint32_t move, int depth, const TBoard& before);
  void AddFruitlessTry(std::uint32_t move, const TBoard& before);
  int HistoryScore(std::uint32_t move, const TBoard& before) const;
  bool ShouldReduce(std::uint32_t move, const TBoard& after) const;

  static std::uint32_t AgePattern(int generation);

  int SizeBytes() const { return size_; }
  int Half() const { return half_; }
  int Generation() const { return generation_.load(std::memory_order_relaxed); }
  int Probes() const { return probes_.load(std::memory_order_relaxed); }
  int Hits() const { return hits_.load(std::memory_order_relaxed); }
  // Number of table allocations made so far.
  int Allocations() const { return allocations_; }
  // Bucket index of a position (entries 2i and 2i+1 of the word pairs).
  std::uint32_t BucketIndex(const TBoard& board, bool black) const;
  // Raw words of entry `slot` (0 or 1) of a bucket.
  std::uint32_t Word(std::uint32_t bucket, int slot, int word) const {
    return table_[bucket * 4 + slot * 2 + word].load(std::memory_order_relaxed);
  }

 private:
  static int HistoryIndex(std::uint32_t move, std::uint8_t piece);
  void Release();

  std::atomic<std::uint32_t>* table_ = nullptr;
  unsigned char* allocation_ = nullptr;
  std::int32_t size_ = 0;
  std::int32_t half_ = 0;
  std::int32_t mask_ = 0;
  // The second search thread starts a generation while the first one stores.
  std::atomic<std::int32_t> generation_{0};
  std::atomic<std::uint32_t> ageBits_{0};
  std::int32_t megabytes_ = 0;
  std::atomic<std::int32_t> probes_{0}, hits_{0};
  std::atomic<std::uint32_t> scoreHistory_[4097];
  std::atomic<std::uint32_t> cutCounts_[4097];
  std::atomic<std::uint32_t> fruitlessCounts_[4097];
  int allocations_ = 0;
  std::uint32_t seed_ = 1;
};

// Principal variation: one row per ply, up to 36 moves each, the row's length in the last slot.
class TPrincipalVar {
 public:
  static constexpr int kRows = 35;
  static constexpr int kColumns = 37;
  TPrincipalVar() { Clear(); }
  void Clear();
  void ClearFrom(int ply);
  void Update(int ply, std::uint32_t move);
  void SetSingle(std::uint32_t move);
  std::uint32_t Get(int index) const;
  // The moves of row 0, ended by 0.
  const std::uint32_t* Row0() const { return reinterpret_cast<const std::uint32_t*>(rows_[0]); }

 private:
  std::int32_t rows_[kRows][kColumns];
};

}  // namespace oskal

// Opening book "Oskal.bok": the file image in memory and the choice of a book move.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "board.h"

namespace oskal {

const char* const kBookFile = "Oskal.bok";

// Pseudo-random routine: a number in 0..n-1.
using TRandomRoutine = int (*)(int n);

// Move and class word bits.
constexpr std::uint32_t kBookSecondChoice = 1u << 29;
constexpr std::uint32_t kBookWeakOnly = 1u << 30;

class TChessBook {
 public:
  // Room for the count and 166,333 entries of 12 bytes.
  static constexpr std::size_t kImageBytes = 1996004;
  static constexpr int kMaxCandidates = 50;

  TChessBook() = default;
  // Reads kBookFile from `folder`; a missing file is an empty book.
  explicit TChessBook(const std::string& folder) { Load(folder); }
  virtual ~TChessBook() = default;

  void Load(const std::string& folder);
  // Entries usable: the file's count, but no more than the whole entries it holds.
  std::int32_t Count() const { return count_; }

  // A legal book move of the side to move, or 0. `plies`: plies played since
  // the set-up position; `strength`: the active limit, 0 for full strength.
  std::uint32_t PickMove(const TBoard& board, int plies, bool black, int strength, TRandomRoutine random) const;

  // The candidates PickMove draws from (each candidate word as often as it is offered).
  std::vector<std::uint32_t> Candidates(const TBoard& board, bool black, int strength) const;

 private:
  std::uint32_t Word(std::int32_t entry, int field) const;

  std::vector<std::uint8_t> image_;
  std::int32_t count_ = 0;
};

// A strength limit from 1000 to 2300 makes the book shallower and wider.
inline bool WeakStrength(int strength) { return strength >= 1000 && strength <= 2300; }

}  // namespace oskal

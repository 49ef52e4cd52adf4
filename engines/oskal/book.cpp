// Opening book: loading "Oskal.bok" and picking a move.
#include "book.h"

#include <filesystem>
#include <fstream>

#include "gen_move.h"

namespace oskal {

void TChessBook::Load(const std::string& folder) {
  image_.clear();
  count_ = 0;
  std::ifstream in(std::filesystem::path(folder) / kBookFile, std::ios::binary);
  if (!in) return;
  image_.resize(kImageBytes);
  in.read(reinterpret_cast<char*>(image_.data()), static_cast<std::streamsize>(kImageBytes));
  image_.resize(static_cast<std::size_t>(in.gcount()));
  if (image_.size() < 4) return;
  std::int32_t count = static_cast<std::int32_t>(Word(-1, 2));
  std::int32_t whole = static_cast<std::int32_t>((image_.size() - 4) / 12);
  count_ = count <= 0 ? 0 : std::min(count, whole);
}

// Field 0, 1 or 2 of entry `entry` (entry -1, field 2 is the count word).
std::uint32_t TChessBook::Word(std::int32_t entry, int field) const {
  std::size_t at = 4 + 12 * static_cast<std::size_t>(entry) + 4 * static_cast<std::size_t>(field);
  return static_cast<std::uint32_t>(image_[at]) | static_cast<std::uint32_t>(image_[at + 1]) << 8 |
         static_cast<std::uint32_t>(image_[at + 2]) << 16 | static_cast<std::uint32_t>(image_[at + 3]) << 24;
}

std::vector<std::uint32_t> TChessBook::Candidates(const TBoard& board, bool black, int strength) const {
  std::vector<std::uint32_t> candidates;
  if (count_ <= 0) return candidates;
  TBoard seen = board;
  if (black) MirrorBoard(seen);
  ComputeBoardState(seen);
  const bool weak = WeakStrength(strength);
  for (std::int32_t k = 0; k < count_; ++k) {
    if (Word(k, 0) != seen.pawnKeyLow || Word(k, 1) != seen.keyLow) continue;
    std::uint32_t word = Word(k, 2);
    int times = (word & kBookWeakOnly) ? (weak ? 1 : 0) : (word & kBookSecondChoice) ? (weak ? 2 : 1) : 3;
    for (int i = 0; i < times && static_cast<int>(candidates.size()) < kMaxCandidates; ++i) candidates.push_back(word);
  }
  return candidates;
}

std::uint32_t TChessBook::PickMove(const TBoard& board, int plies, bool black, int strength,
                                   TRandomRoutine random) const {
  int limit = WeakStrength(strength) ? random(10) + strength / 100 : 50;
  if (count_ <= 0 || plies >= limit) return 0;
  std::vector<std::uint32_t> candidates = Candidates(board, black, strength);
  if (candidates.empty()) return 0;
  std::uint32_t word = candidates[static_cast<std::size_t>(random(static_cast<int>(candidates.size())))];
  int to = word & 63, from = (word >> 6) & 63;
  if (black) to ^= 56, from ^= 56;
  std::uint32_t move = static_cast<std::uint32_t>(Square16(to) + Square16(from) * 128);
  TBoard copy = board;
  return IsLegalMove(copy, move, black) ? move : 0;
}

}  // namespace oskal

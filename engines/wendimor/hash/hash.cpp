#include "hash/hash.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <type_traits>

#include "board/position.h"
#include "platform/memory.h"
#include "search/search_tables.h"

namespace wendimor {

template <typename Entry>
void EntryTable<Entry>::Free::operator()(Entry* p) const {
  std::free(p);
}

template <typename Entry>
bool EntryTable<Entry>::Make(std::uint64_t count, const Entry& blank) {
  static_assert(std::is_trivially_copyable_v<Entry>);
  if (count > std::numeric_limits<std::size_t>::max() / sizeof(Entry)) return false;
  const std::size_t bytes = count * sizeof(Entry);
  std::unique_ptr<Entry, Free> fresh(static_cast<Entry*>(std::malloc(bytes)));
  if (!fresh) return false;
  // Large pages where the system gives them, all mapped in one go, before
  // the entries are written.
  platform::prefaultPages(fresh.get(), bytes);
  std::fill_n(fresh.get(), count, blank);
  entries_ = std::move(fresh);
  count_ = count;
  return true;
}

template class EntryTable<HashEntry>;
template class EntryTable<PawnHashEntry>;

EntryTable<HashEntry> HashTable;
EntryTable<PawnHashEntry> PawnHashTable;
std::uint64_t hash_entries, pawn_hash_entries;
int hash_score;
HashCounters hash_counters;
PawnInfo pawn_info;
std::uint32_t hash_search;

namespace {

int Colour(int code) { return code > 0 ? 1 : 0; }
int Kind(int code) { return std::abs(code) - 1; }
u64 ManKey(int code, int square) { return ZobristPieces[Colour(code)][Kind(code)][square]; }
int EpIndex(int ep_square) { return ep_square < 0 ? 64 : ep_square; }
u64 Occupancy() { return position.white_pieces | position.black_pieces; }

HashEntry& EntryOf(u64 key) { return HashTable[key % hash_entries]; }

// A new table's entries: key 0 and depth -1 (empty), the rest zero, as a
// cleared zero block reads.
HashEntry BlankEntry() {
  HashEntry e{};
  SetEntryDepthType(e, -1, 0);
  return e;
}

// A new pawn entry: a key no pawn configuration has, the rest zero.
PawnHashEntry BlankPawnEntry() {
  PawnHashEntry e{};
  e.key = ~u64{0};
  return e;
}

}  // namespace

int EntryDepth(const HashEntry& e) {
  std::uint32_t v = e.depth_type & 0x3FF;
  return static_cast<int>(v & 0x200 ? v | ~0x3FFu : v);
}

int EntryType(const HashEntry& e) {
  std::uint32_t v = e.depth_type >> 10 & 0x3F;
  return static_cast<int>(v & 0x20 ? v | ~0x3Fu : v);
}

int AgedDepth(const HashEntry& e) {
  int depth = EntryDepth(e);
  if (depth < 0) return depth;
  std::uint32_t age = hash_search - e.search;
  return age > static_cast<std::uint32_t>(depth) ? -1 : depth - static_cast<int>(age);
}

void SetEntryDepthType(HashEntry& e, int depth, int type) {
  e.depth_type = (e.depth_type & ~0xFFFFu) | (static_cast<std::uint32_t>(depth) & 0x3FF) |
                 (static_cast<std::uint32_t>(type) & 0x3F) << 10;
}

u64 ComputeKey() {
  u64 key = 0;
  for (int s = 0; s < 64; ++s)
    if (position.board[s]) key ^= ManKey(position.board[s], s);
  key ^= ZobristCastling[position.castling & 15];
  key ^= ZobristEnPassant[EpIndex(position.ep_square)];
  if (position.side_to_move == 1) key ^= 1;
  return key;
}

u64 ComputePawnKey() {
  u64 key = 0;
  for (int s = 0; s < 64; ++s)
    if (std::abs(position.board[s]) == kPawn) key ^= ManKey(position.board[s], s);
  return key;
}

u64 UpdateKey(const Move& move) {
  const Position& before = PositionHistory[position.ply - 1].position;
  int from = MoveFrom(move), to = MoveTo(move);
  int piece = MovePiece(move), captured = MoveCaptured(move), flag = MoveFlag(move);
  u64 key = before.key;
  key ^= ManKey(piece, from);
  key ^= ManKey(IsPromotionFlag(flag) ? flag : piece, to);
  if (captured) key ^= ManKey(captured, to);
  if (before.castling != position.castling) {
    key ^= ZobristCastling[before.castling & 15] ^ ZobristCastling[position.castling & 15];
    switch (flag) {
      case kFlagWhiteCastleKing: key ^= ManKey(kRook, 7) ^ ManKey(kRook, 5); break;
      case kFlagWhiteCastleQueen: key ^= ManKey(kRook, 0) ^ ManKey(kRook, 3); break;
      case kFlagBlackCastleKing: key ^= ManKey(-kRook, 63) ^ ManKey(-kRook, 61); break;
      case kFlagBlackCastleQueen: key ^= ManKey(-kRook, 56) ^ ManKey(-kRook, 59); break;
      default: break;
    }
  }
  if (before.ep_square != position.ep_square)
    key ^= ZobristEnPassant[EpIndex(before.ep_square)] ^ ZobristEnPassant[EpIndex(position.ep_square)];
  if (flag == kFlagWhiteEnPassant) key ^= ManKey(-kPawn, to - 8);
  if (flag == kFlagBlackEnPassant) key ^= ManKey(kPawn, to + 8);
  return key ^ 1;
}

void UpdatePawnKey(const Move& move) {
  int from = MoveFrom(move), to = MoveTo(move);
  int piece = MovePiece(move), captured = MoveCaptured(move), flag = MoveFlag(move);
  u64& key = position.pawn_key;
  if (std::abs(piece) == kPawn) {
    key ^= ManKey(piece, from);
    int rank = to >> 3;
    if (rank != 0 && rank != 7) key ^= ManKey(piece, to);
  }
  if (std::abs(captured) == kPawn) key ^= ManKey(captured, to);
  if (flag == kFlagWhiteEnPassant) key ^= ManKey(-kPawn, to - 8);
  if (flag == kFlagBlackEnPassant) key ^= ManKey(kPawn, to + 8);
}

std::uint64_t HashEntriesFor(std::uint64_t megabytes) {
  std::uint64_t n = megabytes * 1048576 / kEntryBytes;
  return n ? n : 1;
}

std::uint64_t PawnHashEntriesFor(std::uint64_t megabytes) {
  std::uint64_t n = megabytes * 1048576 / kPawnEntryBytes;
  return n ? n : 1;
}

bool ResizeHashTable(std::uint64_t megabytes) {
  if (!HashTable.Make(HashEntriesFor(megabytes), BlankEntry())) return false;
  hash_entries = HashTable.size();
  hash_counters.used = 0;
  return true;
}

bool ResizePawnHashTable(std::uint64_t megabytes) {
  if (!PawnHashTable.Make(PawnHashEntriesFor(megabytes), BlankPawnEntry())) return false;
  pawn_hash_entries = PawnHashTable.size();
  return true;
}

void ClearHashTable() {
  for (HashEntry& e : HashTable) {
    e.key = 0;
    SetEntryDepthType(e, -1, EntryType(e));
  }
  hash_counters.used = 0;
}

void AgeHashTable() {
  if (hash_search == std::numeric_limits<std::uint32_t>::max()) {
    // Before the count wraps, each entry's age goes into its depth field and
    // its stamp restarts with the count, so no old entry reads as new.
    for (HashEntry& e : HashTable) {
      SetEntryDepthType(e, AgedDepth(e), EntryType(e));
      e.search = 0;
    }
    hash_search = 0;
  }
  ++hash_search;
  hash_counters.used = 0;
}

void ClearPawnHashTable() {
  for (PawnHashEntry& e : PawnHashTable) {
    e.key = ~u64{0};
    e.black_passed = e.white_passed = 0;
    e.black_pawn_score = e.white_pawn_score = 0;
  }
}

int HashProbe(int depth, int ply) {
  ++hash_counters.probes;
  Move& hash_move = HashMoves[ply];
  hash_move.word &= ~0xFFFFu;
  if (HashTable.empty()) return kHashNothing;
  const HashEntry& e = EntryOf(position.key);
  if (e.key != position.key || e.occupancy != Occupancy()) return kHashNothing;
  ++hash_counters.hits;
  int type = EntryType(e);
  if (type != kUpperBound) hash_move = e.move;
  if (AgedDepth(e) < depth) return kHashNothing;
  hash_score = e.score;
  if (type == kExact && std::abs(hash_score) > kMateBound) hash_score += hash_score > 0 ? -ply : ply;
  return type;
}

void HashStore(int depth, int ply, int score, int type) {
  if (HashTable.empty()) return;
  HashEntry& e = EntryOf(position.key);
  int stored_depth = AgedDepth(e);
  if (stored_depth > depth && stored_depth >= 0) return;
  if (type != kExact && std::abs(score) > kMateBound) return;
  if (stored_depth < 0)
    ++hash_counters.used;
  else
    ++hash_counters.replacements;
  e.key = position.key;
  e.occupancy = Occupancy();
  if (type != kUpperBound) e.move = PrincipalVariation[ply][ply];
  if (type == kExact && std::abs(score) > kMateBound) score += score > 0 ? ply : -ply;
  e.score = score;
  SetEntryDepthType(e, depth, type);
  e.search = hash_search;
}

Move HashMove() {
  Move none{};
  if (HashTable.empty()) return none;
  const HashEntry& e = EntryOf(position.key);
  if (e.key == position.key && e.occupancy == Occupancy() && EntryType(e) != kUpperBound) return e.move;
  return none;
}

int PawnHashProbe() {
  ++hash_counters.pawn_probes;
  if (PawnHashTable.empty()) return 0;
  const PawnHashEntry& e = PawnHashTable[position.pawn_key % pawn_hash_entries];
  if (e.key != position.pawn_key) return 0;
  ++hash_counters.pawn_hits;
  pawn_info = PawnInfo{e.black_pawn_attacks, e.white_pawn_attacks, e.white_safe_squares, e.black_safe_squares,
                       e.open_files,         e.white_rook_targets, e.black_rook_targets, e.black_passed,
                       e.white_passed,       e.black_pawn_score,   e.white_pawn_score};
  return 1;
}

void PawnHashStore() {
  ++hash_counters.pawn_stores;
  if (PawnHashTable.empty()) return;
  PawnHashEntry& e = PawnHashTable[position.pawn_key % pawn_hash_entries];
  const PawnInfo& i = pawn_info;
  e = PawnHashEntry{position.pawn_key,    i.black_pawn_attacks, i.white_pawn_attacks, i.white_safe_squares,
                    i.black_safe_squares, i.open_files,         i.white_rook_targets, i.black_rook_targets,
                    i.black_passed,       i.white_passed,       i.black_pawn_score,   i.white_pawn_score};
}

}  // namespace wendimor

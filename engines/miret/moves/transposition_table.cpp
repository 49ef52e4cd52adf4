#include "moves/transposition_table.h"

#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <iostream>

#include "board/position.h"
#include "platform/memory.h"
#include "search/search_statistics.h"

namespace miret {

namespace {

bool isCleared(const HashEntry& e) { return (e.words[0] | e.words[1] | e.words[2] | e.words[3]) == 0; }

}  // namespace

TranspositionTable::TranspositionTable(int megabytes) { allocate(megabytes); }

void TranspositionTable::Release::operator()(HashEntry* p) const { std::free(p); }

bool TranspositionTable::tryAllocate(uint32_t count) {
  // Zeroed memory is the cleared state; its pages are mapped now,
  // so no search pays for the first touch.
  entries.reset(static_cast<HashEntry*>(std::calloc(count, sizeof(HashEntry))));
  if (entries) platform::prefaultPages(entries.get(), size_t(count) * sizeof(HashEntry));
  written = false;
  return entries != nullptr;
}

void TranspositionTable::allocate(int megabytes) {
  uint64_t requested = entriesFor(megabytes);
  entries.reset();
  bool ok = countFits(requested) && tryAllocate(uint32_t(requested));
  if (!ok) {
    std::cerr << "Insuficient memory allocating " << requested << " positions" << std::endl;
    requested = uint64_t(FallbackMegabytes) * EntriesPerMegabyte;
    if (!tryAllocate(uint32_t(requested))) std::exit(-1);
  }
  entryCount = uint32_t(requested);
  bucketCount = entryCount / uint32_t(bucketSize);
  clear();
}

void TranspositionTable::resize(int megabytes) { allocate(megabytes); }

void TranspositionTable::clear() {
  if (written) std::memset(static_cast<void*>(entries.get()), 0, size_t(entryCount) * sizeof(HashEntry));
  written = false;
  age = 0;
  storedCount = accessCount = hitCount = collisionCount = 0;
}

HashEntry* TranspositionTable::probe(uint64_t key) {
  if (!searchStatistics.hashTableEnabled) return nullptr;
  ++accessCount;
  HashEntry* bucket = bucketOf(key);
  uint32_t check = keyCheckOf(key);
  for (int i = 0; i < bucketSize; ++i)
    if (bucket[i].keyCheck() == check) {
      ++hitCount;
      return &bucket[i];
    }
  return nullptr;
}

void TranspositionTable::store(HashEntry* entry, uint64_t key, Move move, int depth, int32_t score,
                               int32_t secondValue, uint32_t bound, int ply) {
  if (!searchStatistics.hashTableEnabled) return;
  uint32_t check = keyCheckOf(key);
  if (!entry) {
    HashEntry* bucket = bucketOf(key);
    for (int i = 0; i < bucketSize && !entry; ++i)
      if (bucket[i].keyCheck() == check) entry = &bucket[i];
    for (int i = 0; i < bucketSize && !entry; ++i)
      if (bucket[i].stamp() == age) entry = &bucket[i];
    if (!entry) {
      int shallowest = 248;
      entry = bucket;
      for (int i = 0; i < bucketSize; ++i)
        if (bucket[i].depth() < shallowest) {
          shallowest = bucket[i].depth();
          entry = &bucket[i];
        }
    }
  }
  if (isCleared(*entry)) {
    if (storedCount < entryCount) ++storedCount;
  } else if (entry->keyCheck() != check) {
    ++collisionCount;
  }
  if (score > LongMateBound) score += ply;
  else if (score < -LongMateBound) score -= ply;
  written = true;
  entry->words[0] = (move & 0x3FFFFFF) | (uint32_t((age + 3) & stampMask) << 26) | (bound << 28);
  entry->words[1] = (uint32_t(depth & 255) << 24) | check;
  entry->words[2] = uint32_t(score) ^ uint32_t(NoScore);
  entry->words[3] = uint32_t(secondValue) ^ uint32_t(NoScore);
}

void TranspositionTable::principalVariation(Side& side, MoveList& line) {
  if (!searchStatistics.hashTableEnabled) return;
  line.count = 0;
  Side* mover = &side;
  GameVector& history = side.position->history;
  while (line.count < MoveList::Capacity) {
    HashEntry* e = probe(history.top->key);
    if (!e) break;
    Move m = e->move();
    if (m == 0 || line.containsMove(m)) break;
    if (!mover->isPossible(m) || !mover->isLegal(m)) break;
    line.append(m);
    mover->makeMove(m);
    mover = mover->opponent;
  }
  for (int i = line.count - 1; i >= 0; --i) {
    mover = mover->opponent;
    mover->unmakeMove(line.entries[i].move);
  }
}

int32_t TranspositionTable::hashFull() const {
  return entryCount ? int32_t(uint64_t(storedCount) * 1000 / entryCount) : 0;
}

void TranspositionTable::printStatistics(std::ostream& out) const {
  double occupation = entryCount ? double(storedCount) / double(entryCount) * 100.0 : 0.0;
  double hitRate = accessCount ? double(hitCount) / double(accessCount) * 100.0 : 0.0;
  out << "# TTABLE ACCESS" << std::endl;
  out << "#  numElements " << std::setw(9) << storedCount << std::endl;
  out << "#  size        " << std::setw(9) << entryCount << " " << std::endl;
  out << std::setprecision(2);
  out << "#  occupation  " << std::setw(7) << occupation << " %" << std::endl;
  out << "#  access      " << std::setw(9) << accessCount << std::endl;
  out << "#  hits        " << std::setw(9) << hitCount << std::endl;
  out << "#  hits/access " << std::setw(7) << hitRate << " %" << std::endl;
  out << "#  colisions   " << std::setw(9) << collisionCount << std::endl;
  out << "#  timeStamp   " << std::setw(9) << int(age) << std::endl;
}

}  // namespace miret

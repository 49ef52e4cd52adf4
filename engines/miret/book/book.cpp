#include "book/book.h"

#include <algorithm>
#include <cstdio>

#include "board/move_text.h"
#include "board/position.h"
#include "board/random.h"

namespace miret {

Book::Book(Position& owner, const std::string& fileName)
    : tree(std::make_unique<BTree>(fileName)), reader(std::make_unique<PgnReader>()), position(&owner) {}

Book::~Book() {
  reader.reset();
  tree.reset();
}

namespace {

void sortByGames(std::vector<BookRecord>& list) {
  std::sort(list.begin(), list.end(),
            [](const BookRecord& a, const BookRecord& b) { return uint32_t(a.games) > uint32_t(b.games); });
}

}  // namespace

Move pickWeighted(const std::vector<BookRecord>& candidates, uint32_t drawn) {
  std::vector<BookRecord> sorted = candidates;
  uint32_t total = 0;
  for (const BookRecord& r : sorted) total += uint32_t(r.games);
  if (total == 0) return 0;
  uint32_t target = drawn % total + 1;
  sortByGames(sorted);
  uint32_t sum = 0;
  for (const BookRecord& r : sorted) {
    sum += uint32_t(r.games);
    if (sum >= target) return r.move;
  }
  return 0;
}

Move pickWeighted(const std::vector<BookRecord>& candidates) {
  uint32_t total = 0;
  for (const BookRecord& r : candidates) total += uint32_t(r.games);
  if (total == 0) return 0;
  RandomClockSkip();
  return pickWeighted(candidates, Random32());
}

bool Book::chooseMove(uint64_t key, Move& move, uint32_t& secondWord) {
  std::lock_guard<std::mutex> guard(treeLock);
  move = 0;
  secondWord = 0;
  std::vector<BookRecord> list = tree->positionRecords(key);
  if (list.empty()) return false;
  move = pickWeighted(list);
  return move != 0;
}

void Book::listMoves(uint64_t key, std::string& out, const Side& side) {
  std::vector<BookRecord> list;
  {
    std::lock_guard<std::mutex> guard(treeLock);
    list = tree->positionRecords(key);
  }
  if (list.empty()) {
    out = " No book information available.\n\n";
    return;
  }
  sortByGames(list);
  out = "    bm   %    games     wins    loses    draws\n";
  for (const BookRecord& r : list) {
    std::string text;
    moveTextOrUnknown(side, r.move, text);
    char line[128];
    std::snprintf(line, sizeof line, " %5s %3lld%%%8d %8d %8lld %8d\n", text.c_str(), (long long)r.scorePercent(),
                  r.games, r.wins, (long long)r.losses(), r.draws);
    out += line;
  }
}

Move legalBookMove(Book& book, Side& side) {
  Move chosen = 0;
  uint32_t second = 0;
  if (!book.chooseMove(side.position->history.root->key, chosen, second)) return 0;
  MoveList legal;
  side.generateLegal(legal);
  for (int i = 0; i < legal.count; ++i) {
    Move m = legal.entries[i].move;
    if (moveFrom(m) == moveFrom(chosen) && moveTo(m) == moveTo(chosen) && movePromotion(m) == movePromotion(chosen))
      return m;
  }
  return 0;
}

}  // namespace miret

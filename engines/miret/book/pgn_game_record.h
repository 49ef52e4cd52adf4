#pragma once
// One PGN game as the parser collects it: its moves, engine comment values,
// tag values and result; prints itself back as PGN.
#include <array>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "moves/move.h"

namespace miret {

enum class GameResult { WhiteWins, BlackWins, Draw, Unfinished };

// "1-0", "0-1", "1/2-1/2", "*".
const char* resultText(GameResult result);

struct PgnMoveRecord {
  Move move = 0;
  int32_t score = 0;  // thousandths of a pawn, from an engine comment
  int16_t depth = 0;
};

class GameRecord {
 public:
  // The stored tags, in record order.
  enum Tag {
    Event, Site, Date, Round, White, Black, Result, WhiteElo, BlackElo, EventDate,
    Eco, PlayCount, Source, SetUp, Fen, Annotator, Opening, Variation, Nic, TimeControl,
    TagCount
  };

  GameRecord() { Clear(); }

  std::vector<std::string> moveTexts;  // token texts, check signs and "ep" kept
  std::vector<PgnMoveRecord> moveRecords;
  int32_t plyCount = 0;
  std::array<std::string, TagCount> tags;  // values with their double quotes
  GameResult result = GameResult::WhiteWins;

  void Clear();
  // Seven-tag roster, the other tags that have values, then the moves and the result.
  void Print(std::ostream& out = std::cout) const;
};

}  // namespace miret

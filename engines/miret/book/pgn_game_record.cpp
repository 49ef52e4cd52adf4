#include "book/pgn_game_record.h"

namespace miret {

const char* resultText(GameResult result) {
  switch (result) {
    case GameResult::WhiteWins: return "1-0";
    case GameResult::BlackWins: return "0-1";
    case GameResult::Draw: return "1/2-1/2";
    case GameResult::Unfinished: return "*";
  }
  return "*";
}

void GameRecord::Clear() {
  moveTexts.clear();
  moveRecords.clear();
  plyCount = 0;
  for (std::string& value : tags) value.clear();
  result = GameResult::WhiteWins;
}

void GameRecord::Print(std::ostream& out) const {
  struct Line {
    Tag tag;
    const char* name;
  };
  static const Line Roster[] = {{Event, "[Event "}, {Site, "[Site "},   {Date, "[Date "},    {Round, "[Round "},
                                {White, "[White "}, {Black, "[Black "}, {Result, "[Result "}};
  // Printed only with a value; five names differ from the scanned ones.
  static const Line Optional[] = {
      {TimeControl, "[Time Control "}, {WhiteElo, "[WhiteElo "}, {BlackElo, "[BlackElo "},
      {Eco, "[ECO "},                  {EventDate, "[EventDate "}, {PlayCount, "[Play Count "},
      {Source, "[Source "},            {SetUp, "[Setup "},      {Fen, "[Fen "},
      {Annotator, "[Anotator "},       {Opening, "[Opening "},  {Variation, "[Variation "},
      {Nic, "[Nic "}};
  for (const Line& line : Roster) out << line.name << tags[line.tag] << "]\n";
  for (const Line& line : Optional)
    if (!tags[line.tag].empty()) out << line.name << tags[line.tag] << "]\n";
  for (size_t k = 1; k <= moveTexts.size(); ++k) {
    if (k % 2) out << (k + 1) / 2 << '.';
    out << moveTexts[k - 1] << ' ';
  }
  out << resultText(result) << std::endl;
}

}  // namespace miret

// Building the book tree from a PGN collection: one text line per move played,
// the lines sorted, then one record per position and move that passes the
// thresholds.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "board/position.h"
#include "book/book.h"

namespace miret {

namespace {

constexpr size_t KeyDigits = 2 * BookRecord::KeySize;
constexpr size_t LineLength = KeyDigits + 2;  // key, a blank, the outcome digit
const char* const HexDigits = "0123456789abcdef";

void appendHexBytes(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    unsigned b = unsigned(value >> (8 * i)) & 0xFF;
    out += HexDigits[b >> 4];
    out += HexDigits[b & 15];
  }
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

char outcomeDigit(GameResult result, bool white) {
  switch (result) {
    case GameResult::WhiteWins: return white ? '1' : '2';
    case GameResult::BlackWins: return white ? '2' : '1';
    case GameResult::Draw: return '3';
    case GameResult::Unfinished: break;
  }
  return '0';
}

// The next well-formed line; lines of another shape are skipped, and a last line
// without a line feed is not taken.
bool readSortedLine(std::istream& in, std::string& line) {
  while (std::getline(in, line)) {
    if (in.eof()) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() != LineLength || line[KeyDigits] != ' ') continue;
    if (std::all_of(line.begin(), line.begin() + KeyDigits, [](char c) { return hexValue(c) >= 0; })) return true;
  }
  return false;
}

BookRecord recordFromKeyDigits(const std::string& line) {
  uint8_t bytes[BookRecord::Size] = {};
  for (size_t i = 0; i < BookRecord::KeySize; ++i)
    bytes[i] = uint8_t(hexValue(line[2 * i]) << 4 | hexValue(line[2 * i + 1]));
  return BookRecord::read(bytes);
}

// Replaces `target` by the sorted lines of `source`; nothing happens when the
// source cannot be read.
void sortLines(const std::string& source, const std::string& target) {
  std::ifstream in(source, std::ios::binary);
  if (!in) return;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(std::move(line));
  std::sort(lines.begin(), lines.end());
  std::string part = target + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines) out << line << '\n';
    if (!out.flush()) return;
  }
  std::error_code error;
  std::filesystem::rename(part, target, error);
}

}  // namespace

void Book::BuildFromPgn(const std::string& pgnFileName, int32_t minimumGames, int32_t minimumScore) {
  std::string textName = pgnFileName + ".txt";
  std::string part = textName + ".part";
  std::cout << "Processing file " << pgnFileName << "..." << std::endl;
  textStream = std::make_unique<std::ofstream>(part, std::ios::binary | std::ios::trunc);
  reader->ParseFile(*position, pgnFileName, [this](const GameRecord& game) { WriteGameLines(game); });
  std::cout << "Games " << games << " moves " << moves << "     " << std::endl;
  textStream->close();
  bool written = bool(*textStream);
  textStream.reset();
  std::error_code error;
  if (written)
    std::filesystem::rename(part, textName, error);
  else
    std::filesystem::remove(part, error);
  std::cout << std::endl << "Sorting book ... " << std::endl;
  sortLines(textName, "sorted.txt");
  std::cout << "Building the book ... " << std::endl;
  BuildFromSortedFile("sorted.txt", minimumGames, minimumScore);
}

void Book::WriteGameLines(const GameRecord& game) {
  ++games;
  const GameVector& history = position->history;
  bool white = true;
  std::string line;
  for (const GameState* r = history.begin; r < history.top; ++r, white = !white) {
    line.clear();
    appendHexBytes(line, r->key, 8);
    // "Qh5" and "Qh5+" are one book move.
    appendHexBytes(line, (r + 1)->move & WithoutCheckFlags, 4);
    line += ' ';
    line += outcomeDigit(game.result, white);
    line += '\n';
    if (textStream) *textStream << line;
    ++moves;
  }
  if (games % 1000 == 0) std::cout << "Games " << games << " moves " << moves << "   \r" << std::flush;
}

void Book::BuildFromSortedFile(const std::string& fileName, int32_t minimumGames, int32_t minimumScore) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) {
    std::cout << "Error opening file " << fileName << "!" << std::endl;
    std::exit(-1);
  }
  uint32_t linesRead = 0;
  std::string line;
  bool more = readSortedLine(in, line);
  while (more) {
    std::string group = line.substr(0, KeyDigits);
    uint32_t count = 0, wins = 0, draws = 0;
    while (more && line.compare(0, KeyDigits, group) == 0) {
      ++linesRead;
      ++count;
      if (line[KeyDigits + 1] == '1') ++wins;
      if (line[KeyDigits + 1] == '3') ++draws;
      more = readSortedLine(in, line);
    }
    uint64_t score = (uint64_t(wins) * 100 + uint64_t(draws) * 50) / count;
    if (int64_t(count) >= minimumGames && int64_t(score) >= minimumScore) {
      BookRecord record = recordFromKeyDigits(group);
      record.games = int32_t(count);
      record.wins = int32_t(wins);
      record.draws = int32_t(draws);
      tree->insertRecord(record);
    }
    if (linesRead % 100000 == 0)
      std::cout << "Moves processed " << linesRead << ". Inserted " << tree->recordCount << "  \r" << std::flush;
  }
  std::cout << "Moves processed " << linesRead << ". Inserted " << tree->recordCount << std::endl;
}

}  // namespace miret

// Book builder.
#include "tools/book_build.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "board.h"
#include "book.h"
#include "gen_move.h"

namespace oskal {

namespace {

struct Entry {
  std::uint32_t pawnKey, key, word;
};

void Put(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

bool BuildBook(const std::vector<std::string>& lines, const std::string& path, std::string& error) {
  std::vector<Entry> entries;
  int number = 0;
  for (std::string line : lines) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    TBoard board;
    bool white = true;
    SetupFromFen(board, kStartFen, white);
    bool black = false;
    std::istringstream words(line);
    std::string text;
    while (words >> text) {
      std::uint32_t flags = 0;
      if (text.back() == '?') flags = kBookSecondChoice, text.pop_back();
      else if (text.back() == '~') flags = kBookWeakOnly, text.pop_back();
      std::int32_t move = ParseMoveText(text);
      if (move < 0 || text.size() != 4 || !IsLegalMove(board, static_cast<std::uint32_t>(move), black)) {
        error = "line " + std::to_string(number) + ": \"" + text + "\" is not a legal move";
        return false;
      }
      TBoard seen = board;
      int from = Index64(MoveFrom(move)), to = Index64(MoveTo(move));
      if (black) {
        MirrorBoard(seen);
        from ^= 56, to ^= 56;
      }
      Entry e{seen.pawnKeyLow, seen.keyLow, static_cast<std::uint32_t>(to | from << 6) | flags};
      bool known = false;
      for (const Entry& old : entries)
        if (old.pawnKey == e.pawnKey && old.key == e.key && (old.word & 0xFFF) == (e.word & 0xFFF)) known = true;
      if (!known) entries.push_back(e);
      MakeMove(board, static_cast<std::uint32_t>(move));
      black = !black;
    }
  }
  std::string bytes;
  Put(bytes, static_cast<std::uint32_t>(entries.size()));
  for (const Entry& e : entries) {
    Put(bytes, e.pawnKey);
    Put(bytes, e.key);
    Put(bytes, e.word);
  }
  std::string temp = path + ".partial";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      error = "cannot write " + temp;
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    error = "cannot rename " + temp + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace oskal

// UCI command handler and its search poll.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

#include "oskal.h"
#include "platform/sync.h"

namespace oskal {

namespace {

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Digits of an integer word (sign allowed); values past 64 bits saturate.
bool ReadInteger(const std::string& word, std::int64_t& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < word.size() && (word[i] == '-' || word[i] == '+')) negative = word[i++] == '-';
  if (i >= word.size()) return false;
  std::int64_t v = 0;
  for (; i < word.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(word[i]))) return false;
    v = v > (INT64_MAX - 9) / 10 ? INT64_MAX : v * 10 + (word[i] - '0');
  }
  value = negative ? -v : v;
  return true;
}

// The word after the first occurrence of `name`, as an integer.
bool Parameter(const std::string& line, const char* name, std::int64_t& value) {
  std::size_t at = line.find(name);
  if (at == std::string::npos) return false;
  std::size_t begin = line.find_first_not_of(' ', at + std::char_traits<char>::length(name));
  if (begin == std::string::npos) return false;
  std::size_t end = line.find(' ', begin);
  return ReadInteger(line.substr(begin, end == std::string::npos ? std::string::npos : end - begin), value);
}

std::int64_t ParameterOr(const std::string& line, const char* name, std::int64_t fallback) {
  std::int64_t v = fallback;
  return Parameter(line, name, v) ? v : fallback;
}

int Clamp32(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); }

// "go" on a refused position: no search; an infinite or ponder go holds its
// "bestmove 0000" until "stop" (or "ponderhit").
void AnswerRefused(TOskal& e, const std::string& line, TOutputRoutine out) {
  TChessBoardList& d = *e.SearchDriver;
  bool ponder = line.find("ponder") != std::string::npos;
  if (ponder || line.find("infinite") != std::string::npos) {
    d.searchState.store(ponder ? kPondering : kSearching);
    while (d.searchState.load() != kStoppedByInterface && d.searchState.load() != kPonderHit) {
      UciSearchPoll(e, false);
      platform::sleepMs(1);
    }
  }
  out("bestmove 0000");
}

void Go(TOskal& e, const std::string& line, TOutputRoutine out) {
  TChessBoardList& d = *e.SearchDriver;
  if (e.PositionRefused) {
    AnswerRefused(e, line, out);
    return;
  }
  if (line.find("infinite") != std::string::npos) {
    e.AnalyzeSearch();
    // UCI sends the answer of an infinite search only after "stop".
    while (d.searchState.load() != kStoppedByInterface) {
      UciSearchPoll(e, false);
      platform::sleepMs(1);
    }
  } else {
    std::int64_t winc = ParameterOr(line, "winc", 0), binc = ParameterOr(line, "binc", 0);
    std::int64_t movesToGo = ParameterOr(line, "movestogo", -1);
    std::int64_t btime = ParameterOr(line, "btime", 0), wtime = ParameterOr(line, "wtime", 0);
    e.SetClockUci(wtime, btime, movesToGo, binc, winc);
    TGoLimits limits;
    bool clock = line.find("wtime") != std::string::npos || line.find("btime") != std::string::npos;
    std::int64_t v = 0;
    if (Parameter(line, "depth", v) && v > 0) {
      limits.depth = Clamp32(std::min<std::int64_t>(v, 40));
      limits.untimed = !clock;
    }
    if (Parameter(line, "nodes", v) && v > 0) {
      limits.nodes = static_cast<std::uint32_t>(std::min<std::int64_t>(v, UINT32_MAX));
      limits.untimed = !clock;
    }
    if (Parameter(line, "movetime", v) && v >= 0) limits.moveTime = Clamp32(v);
    if (line.find("ponder") != std::string::npos) e.PonderSearch(limits);
    else e.Think(limits);
  }
  std::uint32_t best = d.pv.Get(0);
  // No move (none is legal): UCI's null move, not the a1a1 text of the empty move word.
  std::string reply = best == 0 ? "0000" : MoveText(best);
  std::uint32_t reply2 = d.pv.Get(1);
  if (reply2 != 0 && !e.ProbeBook()) reply += " ponder " + MoveText(reply2);
  out("bestmove " + reply);
}

void SetOption(TOskal& e, const std::string& original) {
  std::string line = original;
  for (char& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::size_t at = line.find("value ", 1);
  if (at != std::string::npos) {
    int value = 0;
    std::int64_t v = 0;
    if (ReadInteger(TrimText(line.substr(at + 6)), v)) value = Clamp32(v);
    if (line.find("name hash") != std::string::npos) e.SetHashSize(value);
    if (line.find("name uci_elo") != std::string::npos) e.SetUciElo(value, false);
    if (line.find("name uci_limitstrength") != std::string::npos)
      e.SetUciElo(-1, line.find("false") == std::string::npos);
  }
  if (line.find("name clearhash") != std::string::npos) e.ClearHash();
}

}  // namespace

bool HandleUci(TOskal& e, const std::string& line, TOutputRoutine out) {
  if (line == "uci") {
    out(std::string("id name ") + kProgramName);
    out("id author The Oskal developers");
    out("option name Hash type spin default 16 min 2 max 128");
    out("option name UCI_Elo type spin default 2600 min 1000 max 2600");
    out("option name UCI_LimitStrength type check default false");
    out("uciok");
    return true;
  }
  if (line == "isready") {
    out("readyok");
    return true;
  }
  if (StartsWith(line, "position ")) {
    std::size_t m = line.find("moves ");
    std::string moves, position = line;
    if (m != std::string::npos) {
      moves = line.substr(m + 5);
      position = line.substr(0, m);
    }
    std::size_t f = position.find("fen ");
    std::string fen = f == std::string::npos ? "" : position.substr(f + 4);
    // A position that cannot be set up, a move list with an illegal move, or
    // one longer than the game record, is no position to answer for: no move
    // of the previous game or of part of the list.
    std::string failed;
    e.PositionRefused = !e.SetupPosition(fen, moves, &failed);
    if (e.PositionRefused && failed.empty())
      out("info string position refused: " + TrimText(fen));
    else if (e.PositionRefused && e.SearchDriver->GameFull())
      out("info string move list longer than the game record (" + std::to_string(TChessBoardList::kGamePlies) +
          " moves), position refused");
    else if (e.PositionRefused)
      out("info string illegal move " + failed + ", position refused");
    return true;
  }
  // A bare "go" is a search without limits words too: an interface would wait for its answer.
  if (StartsWith(line, "go ") || line == "go") {
    Go(e, line, out);
    return true;
  }
  if (StartsWith(line, "setoption ")) {
    SetOption(e, line);
    return true;
  }
  return false;
}

void UciSearchPoll(TOskal& e, bool report) {
  TChessBoardList& d = *e.SearchDriver;
  if (report) SendLine(d.InfoLine());
  if (!InputAvailable()) return;
  std::string line = ReadInputLine();
  if (line == "isready") {  // the interface waits for it while the search runs
    SendLine("readyok");
    return;
  }
  if (line == "ponderhit" && d.searchState.load() == kPondering) d.searchState.store(kPonderHit);
  PendingLines().push_back(line);
  if (line == "stop" || line == "quit") {
    d.searchState.store(kStoppedByInterface);
    d.stop.store(true);
  }
}

}  // namespace oskal

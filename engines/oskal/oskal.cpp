// Engine object: game, clock, time allotment, resignation and the settings file.
#include "oskal.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <fstream>

#include "endgame.h"
#include "eval.h"
#include "platform/clock.h"

namespace oskal {

namespace {

std::int64_t Now() { return static_cast<std::int64_t>(platform::monotonicMs()); }

std::int32_t Clamp32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

TOskal::TOskal() : OpeningBook(ProgramFolder()), SearchDriver(std::make_unique<TChessBoardList>()) {
  // Until a clock command sets it, the default clock runs from the start, not
  // from the tick's origin (the machine's start-up).
  ClockStart = Now();
  SearchDriver->engine = this;
  SearchDriver->absoluteScore = true;
}

TOskal::~TOskal() = default;

bool TOskal::SetupPosition(const std::string& fen, const std::string& moves, std::string* failed) {
  bool white = true;
  // A FEN that fails keeps the previous game.
  if (!SearchDriver->SetupPosition(fen, white)) return false;
  BlackToMove = !white;
  return PlayMoveList(moves, failed);
}

bool TOskal::PlayMoveText(const std::string& input) {
  std::string text = TrimText(input);
  if (text.size() > 5) return false;
  std::int32_t parsed = ParseMoveText(text);
  if (parsed < 0) return false;
  if (SearchDriver->GameFull()) return false;
  TBoard& board = SearchDriver->Current();
  std::uint32_t list[kMaxMoves];
  int n = GenerateMoves(board, list, InCheck(board, BlackToMove), true, true, BlackToMove);
  constexpr std::uint32_t kSquaresAndPromotion = 0x3FFF | kMovePromotion | 0x30000;
  for (int i = 0; i < n; ++i) {
    if ((list[i] & kSquaresAndPromotion) != (static_cast<std::uint32_t>(parsed) & kSquaresAndPromotion)) continue;
    if (!SearchDriver->PushMove(list[i])) return false;
    BlackToMove = !BlackToMove;
    return true;
  }
  return false;
}

bool TOskal::PlayMoveList(const std::string& input, std::string* failed) {
  std::string text = TrimText(input) + " ";
  while (!text.empty()) {
    std::size_t blank = text.find(' ');
    std::string piece = TrimText(text.substr(0, blank));
    text.erase(0, blank + 1);
    if (piece.empty() || PlayMoveText(piece)) continue;
    if (failed) *failed = piece;
    return false;
  }
  return true;
}

void TOskal::UndoMove() {
  if (SearchDriver->PlyCount() > 0) {
    SearchDriver->PopMove();
    BlackToMove = !BlackToMove;
  }
}

int TOskal::GameState() { return LegalMoveCount(SearchDriver->Current(), BlackToMove); }

std::string TOskal::GameEndText() {
  int state = GameState();
  if (state == -2) return "1/2-1/2 {Stalemate}";
  if (state == -1) return BlackToMove ? "1-0 {White mates}" : "0-1 {Black mates}";
  if (SearchDriver->IsRepetition(true)) return "1/2-1/2 {Triple repetition}";
  const TBoard& b = SearchDriver->Current();
  int material = b.whiteMaterial + b.blackMaterial;
  if (material == 0 || material == 320 || material == 336) return "1/2-1/2 {Insufficient material}";
  if (b.halfMoves >= 100) return "1/2-1/2 {50 Moves rule}";
  return "";
}

void TOskal::SetClockUci(std::int64_t wtime, std::int64_t btime, std::int64_t movesToGo, std::int64_t binc,
                         std::int64_t winc) {
  ClockStart = Now();
  MovesPerControl = -1;
  MovesToGo = Clamp32(movesToGo);
  TimeLeft = std::max(0, Clamp32((BlackToMove ? btime : wtime) - 1000));
  Increment = Clamp32(BlackToMove ? binc : winc);
}

void TOskal::SetLevel(std::int64_t baseMs, std::int64_t incrementMs, std::int64_t moves) {
  ClockStart = Now();
  MovesToGo = -1;
  TimeLeft = std::max(0, Clamp32(baseMs - 1000));
  if (incrementMs >= 0) Increment = Clamp32(incrementMs);
  if (moves == 0) MovesPerControl = -1;
  else if (moves > 0) MovesPerControl = Clamp32(moves);
}

int TOskal::MoveTime() {
  std::int64_t elapsed = Now() - ClockStart;
  if (elapsed < 0 || elapsed > 3600000) elapsed = 0;
  std::int64_t remaining = std::max<std::int64_t>(0, TimeLeft - elapsed);
  int moves = SearchDriver->PlyCount() / 2;
  std::int64_t n = MovesPerControl;
  if (n <= 0) n = MovesToGo;
  else n -= moves % n;
  if (n > 0) return static_cast<int>(remaining / (n + 1));
  std::int64_t d = 61 - moves;
  if (d < 36 || remaining < 15000) d = 36;
  std::int64_t byIncrement = std::llround(Increment * 0.91) + remaining / d;
  return static_cast<int>(std::min(remaining / 3, byIncrement));
}

int TOskal::Run(int time, bool ponder, int strength, const TGoLimits& limits) {
  TChessBoardList& d = *SearchDriver;
  d.nodeLimit = limits.nodes;
  d.fixedTime = limits.moveTime;
  if (limits.untimed && limits.moveTime < 0) time = -1;
  return d.StartSearch(time, TimeLeft, CpuThreads > 1, ponder, BlackToMove, strength, limits.depth);
}

int TOskal::Think(const TGoLimits& limits) {
  if (ProbeBook()) return 0;
  return Run(MoveTime(), false, EloLimit, limits);
}

int TOskal::PonderSearch(const TGoLimits& limits) { return Run(MoveTime(), true, EloLimit, limits); }

int TOskal::AnalyzeSearch() {
  TChessBoardList& d = *SearchDriver;
  d.nodeLimit = 0;
  d.fixedTime = -1;
  return d.StartSearch(-1, -1, CpuThreads > 1, false, BlackToMove, 0, 40);
}

bool TOskal::ProbeBook() {
  TChessBoardList& d = *SearchDriver;
  std::uint32_t move = OpeningBook.PickMove(d.Current(), d.PlyCount(), BlackToMove, EloLimit, Random);
  if (move == 0) return false;
  d.pv.SetSingle(move);
  return true;
}

void TOskal::SetHashSize(int megabytes) { HashTable().SetSize(megabytes); }

void TOskal::ClearHash() { HashTable().NewGeneration(true); }

void TOskal::SetElo(int value) {
  if (value > 2300 || value < 800) value = 0;
  else if (value < 1000) value = 1000;
  EloLimit = value;
}

void TOskal::SetUciElo(int value, bool flag) {
  if (value >= 0) {
    UciElo = value;
    if (EloLimit != 0) SetElo(value);
  } else if (flag) {
    SetElo(UciElo);
  } else {
    EloLimit = 0;
  }
}

void TOskal::SetResign(int pawns) {
  if (pawns < 0) pawns = 0;
  if (pawns > kMaxResignPawns) pawns = kMaxResignPawns;
  if (pawns == 1 || pawns == 2) pawns = 3;
  ResignMargin = pawns * 100;
}

std::string TOskal::ResignText(int score) {
  if (ResignMargin == 0 || score > -ResignMargin) {
    ResignCount = 0;
    return "";
  }
  if (!GameEndText().empty() || (EloLimit >= 1000 && EloLimit <= 1299)) {
    ResignCount = 0;
    return "";
  }
  if (++ResignCount < 3) return "";
  ResignCount = 0;
  return BlackToMove ? "1-0 {Black resigns}" : "0-1 {White resigns}";
}

// ---- Settings file -------------------------------------------------------------

bool ParseSettingInt(const std::string& text, int& value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= text.size()) return false;
  std::int64_t v = 0;
  for (; i < text.size(); ++i) {
    int digit;
    char c = text[i];
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (base == 16 && std::isxdigit(static_cast<unsigned char>(c))) digit = std::tolower(c) - 'a' + 10;
    else return false;
    v = v * base + digit;
    if (v > INT32_MAX + std::int64_t{1}) return false;
  }
  if (negative) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return false;
  value = static_cast<int>(v);
  return true;
}

std::vector<std::string> ApplySettings(TOskal& engine, const std::vector<std::string>& lines) {
  auto find = [&](const char* name, std::string& value) {
    for (const std::string& raw : lines) {
      std::string line = raw;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      std::string key = line.substr(0, eq);
      if (key.size() != std::char_traits<char>::length(name)) continue;
      bool same = true;
      for (std::size_t k = 0; k < key.size() && same; ++k)
        same = std::toupper(static_cast<unsigned char>(key[k])) == name[k];
      if (!same) continue;
      value = line.substr(eq + 1);
      return true;
    }
    return false;
  };
  // Every number is checked against its range before use: a value that is no
  // number gives the default, one outside the range the nearest bound, each
  // with a note. The notes never repeat the value text itself, which could hold
  // words an interface takes for a failed start.
  std::vector<std::string> notes;
  auto integer = [&](const char* name, int fallback, int low, int high) {
    std::string text;
    int v = fallback;
    if (!find(name, text)) return fallback;
    if (!ParseSettingInt(text, v)) {
      notes.push_back(std::string("; ") + kSettingsFile + ": " + name + " is no whole number, " +
                      std::to_string(fallback) + " is used");
      return fallback;
    }
    if (v < low || v > high) {
      int bound = v < low ? low : high;
      notes.push_back(std::string("; ") + kSettingsFile + ": " + name + "=" + std::to_string(v) + " is outside " +
                      std::to_string(low) + ".." + std::to_string(high) + ", " + std::to_string(bound) + " is used");
      return bound;
    }
    return v;
  };
  engine.SetElo(integer("ELO_STRENGTH", 0, 0, 2600));
  engine.SetResign(integer("RESIGN", 7, 0, kMaxResignPawns));
  std::string absolute;
  engine.SearchDriver->absoluteScore = !(find("ABSOLUTE_SCORE", absolute) && TrimText(absolute) == "0");
  engine.HashMegabytes = integer("HASH_TABLE", 16, 2, 128);
  engine.CpuThreads = integer("CPU_THREADS", 1, 1, 2);
  return notes;
}

bool LoadSettings(TOskal& engine, const std::string& folder, std::vector<std::string>* notes) {
  std::ifstream in(folder + "/" + kSettingsFile, std::ios::binary);
  if (!in) return false;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::vector<std::string> found = ApplySettings(engine, lines);
  if (notes) *notes = found;
  return true;
}

}  // namespace oskal

// XBoard command handler, its search poll and the ponder loop.
#include <chrono>
#include <cstdio>
#include <deque>
#include <vector>

#include "eval.h"
#include "oskal.h"
#include "platform/sync.h"

namespace oskal {

namespace {

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Runs of digits of the text, each as a number (saturating).
std::vector<std::int64_t> Numbers(const std::string& text) {
  std::vector<std::int64_t> out;
  std::int64_t v = -1;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      if (v < 0) v = 0;
      v = v > 100000000000LL ? v : v * 10 + (c - '0');
    } else if (v >= 0) {
      out.push_back(v);
      v = -1;
    }
  }
  if (v >= 0) out.push_back(v);
  return out;
}

// Plays the engine's move and sends it; true when no result text followed.
bool PlayEngineMove(TOskal& e, std::uint32_t move, TOutputRoutine out) {
  if (move == 0) return false;
  std::string text = MoveText(move);
  if (!e.PlayMoveText(text)) return false;
  out("move " + text);
  std::string end = e.GameEndText();
  if (!end.empty()) out(end);
  return end.empty();
}

bool CheckResign(TOskal& e, int score, TOutputRoutine out) {
  std::string text = e.ResignText(score);
  if (text.empty()) return false;
  out(text);
  return true;
}

void Analyze(TOskal& e) {
  e.ForceMode = true;
  if (e.PositionRefused) {
    e.Analyzing = true;  // the next valid board is analysed
    return;
  }
  if (e.GameState() < 0) return;
  e.Analyzing = true;
  e.SearchKind = TSearchKind::kAnalyze;
  e.AnalyzeSearch();
  e.SearchKind = TSearchKind::kNone;
}

void PonderLoop(TOskal& e, TOutputRoutine out) {
  TChessBoardList& d = *e.SearchDriver;
  if (e.PositionRefused) return;
  for (;;) {
    // The predicted move and the answer to it both go into the game record.
    if (d.PlyCount() + 2 > TChessBoardList::kGamePlies) return;
    std::uint32_t p = d.pv.Get(1);
    // A line that came meanwhile is served first.
    if (p == 0 || !PendingLines().empty()) return;
    if (!IsLegalMove(d.Current(), p, e.BlackToMove) || e.ProbeBook()) return;
    TBoard copy = d.Current();
    bool blackMoved = false;
    std::string san = SanText(copy, p, blackMoved);
    std::string text = MoveText(p);
    if (!e.PlayMoveText(text)) return;
    d.ponderText = san;
    e.PonderLine = "usermove " + text;
    e.DiscardMove = false;
    e.SearchKind = TSearchKind::kPonder;
    e.PonderSearch();
    e.SearchKind = TSearchKind::kNone;
    e.PonderLine.clear();
    d.ponderText.clear();
    if (d.searchState.load() != kPonderHit) {
      e.UndoMove();
      return;
    }
    if (e.DiscardMove) {
      e.DiscardMove = false;
      return;
    }
    // The predicted move mated or stalemated the engine: answered as that user move is.
    if (e.GameState() < 0) {
      out(e.GameEndText());
      return;
    }
    if (!PlayEngineMove(e, d.pv.Get(0), out)) return;
  }
}

// `command`: the line that puts the engine on move, named when its move cannot be played.
void Go(TOskal& e, const std::string& command, TOutputRoutine out) {
  e.ForceMode = false;
  if (e.PositionRefused) return;
  // No move to play: the game's result, as after a move that ended it.
  if (e.GameState() < 0) {
    out(e.GameEndText());
    return;
  }
  if (e.SearchDriver->GameFull()) {
    out("Error (game record full): " + command);
    return;
  }
  e.DiscardMove = false;
  e.SearchKind = TSearchKind::kThink;
  int score = e.Think();
  e.SearchKind = TSearchKind::kNone;
  if (e.DiscardMove) {
    e.DiscardMove = false;
    return;
  }
  if (CheckResign(e, score, out)) return;
  if (!PlayEngineMove(e, e.SearchDriver->pv.Get(0), out) || !e.PonderOn) return;
  PonderLoop(e, out);
}

}  // namespace

bool HandleXBoard(TOskal& e, const std::string& line, TOutputRoutine out) {
  TChessBoardList& d = *e.SearchDriver;
  if (line == "force") {
    e.ForceMode = true;
  } else if (line == "remove") {
    e.UndoMove();
    e.UndoMove();
    if (e.Analyzing) Analyze(e);
  } else if (line == "undo") {
    e.UndoMove();
    if (e.Analyzing) Analyze(e);
  } else if (StartsWith(line, "usermove ")) {
    std::string text = line.substr(9);
    // A refused board takes no move: the kept game is not the interface's board.
    if (e.PositionRefused || !e.PlayMoveText(text)) {
      out((!e.PositionRefused && d.GameFull() ? "Illegal move (game record full): " : "Illegal move: ") +
          TrimText(text));
      if (e.Analyzing) Analyze(e);  // the move stopped the analysis of the unchanged position
      return true;
    }
    if (e.GameState() < 0) {
      std::string end = e.GameEndText();
      if (!end.empty() && !e.Analyzing && !e.ForceMode) out(end);
    } else if (!e.ForceMode) {
      Go(e, TrimText(text), out);
    } else if (e.Analyzing) {
      Analyze(e);
    }
  } else if (line == "analyze") {
    Analyze(e);
  } else if (line == "go") {
    Go(e, line, out);
  } else if (line == "ponder") {
    PonderLoop(e, out);
  } else if (line == "new") {
    e.SetupPosition("", "");
    e.PositionRefused = false;
    e.ClearHash();
    e.ForceMode = false;
    SeedRandom(static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    if (e.Analyzing) Analyze(e);  // an analysis goes on from the start board
  } else if (line == "post") {
    e.PostThinking = true;
  } else if (line == "nopost") {
    e.PostThinking = false;
  } else if (line == "easy") {
    e.PonderOn = false;
  } else if (line == "hard") {
    e.PonderOn = true;
  } else if (line == ".") {
    out(d.StatLine());
  } else if (StartsWith(line, "time ")) {
    std::vector<std::int64_t> n = Numbers(line.substr(5));
    if (!n.empty()) e.SetLevel(n[0] * 10, -1, -1);
  } else if (StartsWith(line, "perft ")) {
    platform::sleepMs(700);
    std::vector<std::int64_t> n = Numbers(line.substr(6));
    if (n.empty()) return true;
    int depthN = static_cast<int>(std::min<std::int64_t>(n[0], 100));
    auto start = std::chrono::steady_clock::now();
    std::uint64_t count = d.Perft(depthN, InCheck(d.Current(), e.BlackToMove), e.BlackToMove);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    char text[128];
    std::snprintf(text, sizeof text, "Nodes at depth %d = %llu   [%g s]", depthN,
                  static_cast<unsigned long long>(count), seconds);
    out(text);
  } else if (StartsWith(line, "level ")) {
    std::vector<std::int64_t> n = Numbers(line.substr(6));
    if (n.size() < 3) return true;
    std::int64_t base, increment;
    if (n.size() == 3) {
      base = n[1] * 60;
      increment = n[2];
    } else {
      base = n[1] * 60 + n[2];
      increment = n[3];
    }
    e.SetLevel(base * 1000, increment * 1000, n[0]);
  } else if (StartsWith(line, "setboard ")) {
    // A board that fails keeps the previous game, which is not played on until "new" or a valid board.
    e.PositionRefused = !e.SetupPosition(line.substr(9), "");
    if (e.PositionRefused) out("tellusererror Illegal position");
    else if (e.Analyzing) Analyze(e);
  } else if (StartsWith(line, "ping ")) {
    std::string reply = line;
    reply[1] = 'o';
    out(reply);
  } else if (StartsWith(line, "protover ")) {
    e.XBoardMode = true;
    out(std::string("feature myname=\"") + kProgramName +
        "\" variants=\"normal\" usermove=1 setboard=1 ping=1 analyze=1 done=1");
  } else if (line == "exit") {
    e.Analyzing = false;
  } else {
    return false;
  }
  return true;
}

void XBoardSearchPoll(TOskal& e, bool report) {
  TChessBoardList& d = *e.SearchDriver;
  // XBoard has no bound words: a mated bound of a list cut short is not shown.
  if (report && e.PostThinking && !d.rootLowerBound) SendLine(d.ThinkingLine());
  if (!InputAvailable()) return;
  std::string line = ReadInputLine();
  auto stopSearch = [&](std::uint8_t state) {
    // Once the predicted move was played the game keeps it: only the search ends.
    if (d.searchState.load() != kPonderHit) d.searchState.store(state);
    d.stop.store(true);
  };
  bool pondering = d.searchState.load() == kPondering;
  bool ownSearch = e.SearchKind == TSearchKind::kThink || (e.SearchKind == TSearchKind::kPonder && !pondering);
  if (line == "exit" || line == "quit" || line == "?" || line == "new") {
    PendingLines().push_back(line);
    // The game ends with them: the search's move is not played.
    if (line == "new" || line == "quit") {
      e.DiscardMove = true;
      d.searchState.store(kSearching);
      d.stop.store(true);
    } else {
      stopSearch(kSearching);
    }
  } else if (line == "force") {
    HandleXBoard(e, line, SendLine);
    // A "go" queued before it would leave force mode again and start a search nothing ends.
    std::erase(PendingLines(), std::string("go"));
    if (e.SearchKind != TSearchKind::kAnalyze) {
      e.DiscardMove = true;
      stopSearch(kStoppedByInterface);
    }
  } else if (StartsWith(line, "ping ") && ownSearch) {
    PendingLines().push_back(line);  // answered after the move
  } else if (line == "." || line == "post" || line == "nopost" || line == "easy" || line == "hard" ||
             StartsWith(line, "ping ") || StartsWith(line, "time ") || StartsWith(line, "otim")) {
    HandleXBoard(e, line, SendLine);
  } else if (StartsWith(line, "usermove ") && pondering) {
    if (line == e.PonderLine) {
      d.searchState.store(kPonderHit);
    } else {
      PendingLines().push_back(line);
      stopSearch(kStoppedByInterface);
    }
  } else {
    PendingLines().push_back(line);
    // A new board or "go" asks for the move anew: the search it interrupts gives none.
    if (StartsWith(line, "result") || (ownSearch && (line == "go" || StartsWith(line, "setboard ")))) {
      e.DiscardMove = true;
      stopSearch(kStoppedByInterface);
    } else if (pondering) {
      stopSearch(kStoppedByInterface);
    } else if (e.Analyzing && (StartsWith(line, "usermove ") || line == "undo" || line == "remove" ||
                               StartsWith(line, "setboard "))) {
      d.stop.store(true);
    }
  }
}

}  // namespace oskal

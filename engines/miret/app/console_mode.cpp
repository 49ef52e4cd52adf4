// Console mode: a command loop for a person at the keyboard, on the entry thread alone.
#include <iostream>
#include <sstream>
#include <string>

#include "app/console_mode.h"
#include "app/xboard.h"
#include "board/display.h"
#include "board/fen_reader.h"
#include "board/keys.h"
#include "board/move_text.h"
#include "moves/perft.h"
#include "platform/input.h"
#include "search/search_statistics.h"

namespace miret {

namespace {

const char* const HelpLines[] = {
    "black..................... Set black to move",
    "evaluate.................. Evaluate position ",
    "help ..................... Shows this help.",
    "makemove ................. Make a move.",
    "newgame................... Start a new game.",
    "nullmove ................. Set or reset null move. ",
    "perf ..................... Test move generator speed.",
    "perft n .................. Test move generator. ",
    "showboard ................ Displays the board. ",
    "unmakemove ............... Unmake the last move.",
    "white..................... Set white to move.",
};

const char* onOff(bool on) { return on ? "on" : "off"; }

}  // namespace

void XBoardEngine::consoleLoop() {
  std::ostream& out = std::cout;
  Position& pos = *position;
  SearchWorker& worker = *mainWorker;
  auto board = [&] { out << pos << std::endl; };
  pos.setUpStartPosition();
  out << name << std::endl;
  board();
  for (;;) {
    out << (pos.sideToMove == pos.white ? "White>" : "Black>") << std::flush;
    // End of input ends the session like "quit".
    std::optional<std::string> read = platform::InputReader::standardInput().readLine();
    if (!read) return;
    const std::string& line = *read;
    std::istringstream words(line);
    std::string word;
    words >> word;
    Side& side = *pos.sideToMove;
    // Possible and legal for the side to move, or the reason why not is written.
    auto playable = [&](Move m) {
      if (!m || !side.isPossible(m)) {
        out << "Invalid move " << longText(m) << std::endl;
        return false;
      }
      if (!side.isLegal(m)) {
        out << "Ilegal move " << longText(m) << std::endl;
        return false;
      }
      return true;
    };
    if (line == "quit") {
      return;
    } else if (line == "analyze") {
      board();
      worker.stopRequested = false;
      worker.think(side);
    } else if (line == "move") {
      board();
      worker.stopRequested = false;
      worker.think(side);
      Move best = searchStatistics.bestMove;
      if (best && worker.previousScore != MateScore && worker.previousScore != -MateScore) {
        // Played as a game move so that "unmakemove" can take it back.
        worker.playGameMove(side, best);
        pos.switchSide();
      }
      board();
    } else if (line == "black" || line == "white") {
      Side* wanted = line == "white" ? pos.white : pos.black;
      if (pos.sideToMove != wanted) {
        pos.sideToMove = wanted;
        pos.history.begin->key ^= SideToMoveKey;
      }
    } else if (line == "debugroot") {
      searchStatistics.debugRoot = !searchStatistics.debugRoot;
      out << "Debug root " << onOff(searchStatistics.debugRoot) << std::endl;
    } else if (line == "evaluate") {
      out << "score = " << evaluator->evaluate(side) << std::endl;
    } else if (line == "help") {
      for (const char* help : HelpLines) out << help << std::endl;
    } else if (line == "newgame") {
      newGame();
    } else if (line == "nullmove") {
      searchStatistics.nullMoveEnabled = !searchStatistics.nullMoveEnabled;
      out << "Null move " << onOff(searchStatistics.nullMoveEnabled) << std::endl;
    } else if (line == "perf") {
      board();
      generatorSpeedTest(side, out);
    } else if (line == "showboard" || line == "show") {
      board();
    } else if (line == "unmakemove") {
      // Taken back as the side that made the move, which is then to move; nothing to take
      // back at the first record leaves the side to move.
      worker.takeBackMove(side);
      board();
    } else if (line.compare(0, 8, "setboard") == 0) {
      if (line.size() + 1 > 9) {
        // A malformed placement is named and the board stays as it was.
        std::string placement;
        std::istringstream(line.substr(9)) >> placement;
        if (std::string fault = FenReader::placementFault(placement); !fault.empty()) {
          out << fault << std::endl;
        } else {
          setPosition(line.substr(9));
          board();
        }
      }
    } else if (word == "perft") {
      int depth = 0;
      words >> depth;
      worker.perft(side, uint8_t(depth));
    } else if (word == "time") {
      long long tenths = 0;
      words >> tenths;
      worker.moveTime = uint64_t(std::max(0LL, tenths)) * 100;
    } else if (word == "makemove") {
      std::string text;
      words >> text;
      out << text << std::endl;
      Move m = readCoordinateMove(pos, text);
      if (playable(m)) {
        worker.playGameMove(side, m);
        if (side.opponent->attacksSquare(side.kingSquare)) {
          worker.takeBackMove(side);
          out << "Ilegal move " << longText(m) << std::endl;
        } else {
          pos.switchSide();
          board();
          if (pos.history.isRepetition()) out << " draw " << std::endl;
        }
      }
    } else if (word == "see") {
      std::string text;
      words >> text;
      out << text << std::endl;
      Move m = readPieceMove(side, text);
      if (playable(m)) out << "see = " << side.staticExchange(m) << std::endl;
    } else if (word == "qsearch") {
      PvBuffer pv;
      pv.count = 0;
      int32_t value = side.inCheck() ? worker.pvQuiescenceInCheck(side, 0, -MateScore, MateScore, 0, pv)
                                     : worker.pvQuiescence(side, 0, -MateScore, MateScore, 0, pv);
      out << "qsearch evaluation = " << value << std::endl;
    }
  }
}

}  // namespace miret

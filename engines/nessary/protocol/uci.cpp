#include "protocol/uci.h"

#include "board/board.h"
#include "board/engine_state.h"
#include "board/output.h"
#include "eval/evaluate.h"
#include "game/game_record.h"
#include "game/setup.h"
#include "protocol/config.h"
#include "endgame/five_men.h"
#include "search/hash_table.h"
#include "search/input_poll.h"
#include "search/root_search.h"
#include "search/search.h"
#include "search/time_control.h"

#include <climits>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace nessary {

namespace {

// The integer that starts `offset` characters after a match (0 when none).
int64_t integerAfter(const std::string& text, size_t match, size_t offset) {
    if (match + offset >= text.size()) return 0;
    return std::strtoll(text.c_str() + match + offset, nullptr, 10);
}

// The number after a whole-word keyword, when the keyword is there.
bool keywordValue(const std::string& text, const std::string& key, int64_t& value) {
    std::istringstream words(text);
    std::string w;
    while (words >> w)
        if (w == key) {
            std::string v;
            if (!(words >> v)) return false;
            value = std::strtoll(v.c_str(), nullptr, 10);
            return true;
        }
    return false;
}

// A bestmove of an infinite or ponder search that ended by itself waits for
// "stop" or "ponderhit", or goes out before any other command but "isready",
// which is answered while a search runs and leaves it running.
std::string heldBestMove;

std::string bestMoveLine(Move move) {
    std::string line = "bestmove " + (move ? ProtocolMoveText(move) : std::string("0000"));
    if (const Move reply = PonderReply(move)) line += " ponder " + ProtocolMoveText(reply);
    return line;
}

} // namespace

void UciPosition(const std::string& rest) {
    const size_t fen = rest.find("fen");
    const size_t moves = rest.find("moves");
    bool fromFen = fen != std::string::npos && rest.find("startpos", fen) == std::string::npos;
    if (fromFen) {
        const size_t start = fen + 4 <= rest.size() ? fen + 4 : rest.size();
        const size_t stop = moves != std::string::npos && moves > start ? moves : rest.size();
        std::string text = rest.substr(start, stop - start);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
        if (!SetupFromFen(text)) {
            engineState.positionRefused = 1;
            // Its moves belong to that position: none is played on another one.
            printLine("info string Position refused: " + (text.empty() ? std::string("no FEN") : text));
            return;
        }
    } else {
        SetupFromFen(kStartFen);
    }
    if (moves == std::string::npos) return;
    const std::string list = moves + 6 <= rest.size() ? rest.substr(moves + 6) : std::string();
    size_t pos = 0;
    while (pos <= list.size()) {
        size_t next = list.find(' ', pos);
        if (next == std::string::npos) next = list.size();
        const std::string token = list.substr(pos, next - pos);
        // The moves belong to one game: after a refused one no position is left to answer for.
        if (!token.empty() && GameRecordFull()) {
            printLine("info string Position refused: more moves than the game record holds");
            engineState.positionRefused = 1;
            return;
        }
        if (!token.empty() && !MakeMoveFromText(token)) {
            printLine("info string Position refused: illegal move " + token);
            engineState.positionRefused = 1;
            return;
        }
        pos = next + 1;
    }
}

void UciGo(const std::string& rest) {
    EngineState& s = engineState;
    s.timeLeftCs = 500;
    s.incrementCs = 0;
    s.quietMode = 0;
    s.pondering = 0;
    s.movesPerControl = 0;
    s.movesToGo = 0;
    s.analyzeMode = 0;
    s.pendingCommand.clear();
    s.queuedCommand.clear();
    const bool white = board.sideToMove == 0;
    bool timed = false;
    size_t at;
    if (rest.find("ponder") != std::string::npos) {
        s.pondering = 1;
        s.quietMode = 1;
    }
    if ((at = rest.find(white ? "wtime" : "btime")) != std::string::npos) {
        s.timeLeftCs = static_cast<int32_t>(integerAfter(rest, at, 6) / 10);
        timed = true;
    }
    if ((at = rest.find(white ? "winc" : "binc")) != std::string::npos)
        s.incrementCs = static_cast<int32_t>(integerAfter(rest, at, 5) / 10);
    if ((at = rest.find("movestogo")) != std::string::npos) {
        s.movesPerControl = 1;
        s.movesToGo = static_cast<int32_t>(integerAfter(rest, at, 10));
    }
    if (rest.find("infinite") != std::string::npos) s.analyzeMode = 1;

    int64_t depth = 0, nodes = 0, movetime = 0;
    searchLimits = SearchLimits{};
    if (keywordValue(rest, "depth", depth) && depth > 0) searchLimits.depth = static_cast<int>(std::min<int64_t>(depth, 61));
    if (keywordValue(rest, "nodes", nodes) && nodes > 0) searchLimits.nodes = static_cast<uint64_t>(nodes);
    const bool hasMovetime = keywordValue(rest, "movetime", movetime);

    AllotTime();
    if (hasMovetime) {
        const int32_t cs = static_cast<int32_t>(std::max<int64_t>(movetime, 0) / 10);
        s.limitEasy = s.limitHalf = s.limitNormal = s.limitMax = cs;
    } else if (!timed && (searchLimits.depth || searchLimits.nodes)) {
        s.limitEasy = s.limitHalf = s.limitNormal = s.limitMax = INT32_MAX / 2;
    }
    const bool waits = s.analyzeMode == 1 || s.pondering == 1;
    const Move move = s.positionRefused ? Move{0} : RootSearchForSide(board.sideToMove);
    searchLimits = SearchLimits{};
    // Still infinite or still pondering, and no command ended it: the search ended by itself.
    const bool hold = waits && s.pendingCommand.empty() && (s.analyzeMode == 1 || s.pondering == 1);
    s.analyzeMode = 0;
    s.pondering = 0;
    s.quietMode = 0;
    if (hold) heldBestMove = bestMoveLine(move);
    else printLine(bestMoveLine(move));
}

void RunUciLoop() {
    EngineState& s = engineState;
    printLine("id name Nessary 8 UCI");
    printLine("id author the Nessary developers");
    printLine("option name Hash type spin default 32 min 1 max 1024");
    printLine("option name NalimovPath type string default <empty>");
    printLine("option name NalimovCache type spin default 4 min 1 max 1024");
    printLine("uciok");
    std::string word, arg;
    for (;;) {
        if (!NextCommandWord(word)) return;
        if (!heldBestMove.empty() && word != "isready") {
            printLine(heldBestMove);
            heldBestMove.clear();
            if (word == "stop" || word == "ponderhit") continue;
        }
        if (word == "isready") {
            printLine("readyok");
        } else if (word == "quit") {
            return;
        } else if (word == "score") {
            printLine(std::to_string(EvaluatePosition(board.sideToMove, -32767, 32767)));
        } else if (word == "ucinewgame") {
            SetupStartPosition();
        } else if (word == "setoption") {
            // The words of its own line only: a short line must not swallow the next command.
            std::istringstream words(input.restOfLine());
            std::string name, value;
            words >> arg >> name >> arg;
            const bool hasValue = static_cast<bool>(words >> value);
            if (name == "Hash") {
                if (hasValue) SizeHashTable(std::strtoll(value.c_str(), nullptr, 10));
            } else if (name == "NalimovPath") {
                tablebaseSettings.path = value.substr(0, kMaxTbPathLength);
                ApplyTablebasePath();
            } else if (name == "NalimovCache") {
                if (hasValue) {
                    tablebaseSettings.cacheMegabytes = std::strtod(value.c_str(), nullptr);
                    ApplyTablebaseCache();
                }
            }
        } else if (word == "position") {
            UciPosition(input.restOfLine());
        } else if (word == "go") {
            UciGo(input.restOfLine());
        }
        (void)s;
    }
}

} // namespace nessary

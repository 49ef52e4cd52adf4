#include "engine/input.h"

#include <cstdio>
#include <deque>
#include <optional>

#include "engine/search_state.h"
#include "engine/text.h"
#include "platform/console.h"
#include "platform/input.h"

namespace keltu {

std::string inputLine;
std::string commandWord;
int forceMode = 0;
std::vector<int> heldPings;
void (*carryOutIdleCommand)() = nullptr;
int quitRequested = 0;

namespace {

// UCI lines read during a search and not taken yet, in the order read. A line
// that would change what the search uses waits for the search's bestmove, and
// once a "go" waits every line behind it belongs to that go's search. The
// first `seenBySearch` lines were held by the running search; those after
// them came behind the "go" that started it and are its input still to read.
std::deque<std::string> heldLines;
std::size_t seenBySearch = 0;
bool goWaiting = false;
// The end of input was read (as "quit"): it is pending no more.
bool endRead = false;

void holdLine() {
    heldLines.insert(heldLines.begin() + static_cast<std::ptrdiff_t>(seenBySearch), inputLine);
    ++seenBySearch;
}

} // namespace

std::optional<std::string> nextUciLine() {
    if (heldLines.empty()) return platform::InputReader::standardInput().readLine();
    std::string line = std::move(heldLines.front());
    heldLines.pop_front();
    return line;
}

void beginUciSearch() {
    seenBySearch = 0;
    goWaiting = false;
}

void takeLine(std::string line) {
    inputLine = std::move(line);
    const std::size_t start = inputLine.find_first_not_of(" \t");
    if (start == std::string::npos) {
        commandWord.clear();
        return;
    }
    const std::size_t end = inputLine.find_first_of(" \t", start);
    commandWord = inputLine.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool isMoveWord(const std::string& w) {
    return w.size() >= 4 && w[0] >= 'a' && w[0] <= 'h' && w[2] >= 'a' && w[2] <= 'h' && w[1] >= '1' &&
           w[1] <= '9' && w[3] >= '1' && w[3] <= '9';
}

bool inputPending() {
    if (seenBySearch < heldLines.size()) return true;
    platform::InputReader& input = platform::InputReader::standardInput();
    return input.lineWaiting() || (input.atEnd() && !endRead);
}

void readInputLine() {
    if (seenBySearch < heldLines.size()) {
        std::string line = std::move(heldLines[seenBySearch]);
        heldLines.erase(heldLines.begin() + static_cast<std::ptrdiff_t>(seenBySearch));
        takeLine(std::move(line));
        return;
    }
    std::optional<std::string> line = platform::InputReader::standardInput().readLine();
    if (!line) endRead = true;
    takeLine(line ? std::move(*line) : std::string("quit"));
}

namespace {

void say(const char* text) {
    std::fputs(text, stdout);
    platform::flushOutput();
}

// The number after "ping ", when there is one.
std::optional<int> pingNumber() {
    if (inputLine.size() <= 5) return std::nullopt;
    return parseNumber(inputLine, 5);
}

void answerReady() { say("readyok\n"); }

// A ponder search may go on after "ponderhit": the time spent pondering is
// added to the hard limit.
void takePonderHit(SearchState& s) {
    ponderHit = 1;
    s.expectedKey = s.keyHistory1 ? s.keyHistory1[s.rootPly] : 0;
    s.hardLimit += s.timer.elapsed() - s.startTime;
}

// A UCI line read during a search, while `open` when the search has no end of
// its own (infinite, or pondering before "ponderhit"); 1 when it ends the
// search. "position", "go" and "setoption" wait for the search's bestmove and
// are taken after it in order; a waiting board or search ends an open search.
// "stop", "quit" and "isready" act at once while no "go" waits, and belong to
// the waiting go's search once one does; a "stop" or "quit" there ends the
// running search as well, which might otherwise run for hours to its limit.
// "ponderhit" is left to the caller (`ponderHitSeen`).
int uciSearchWord(bool open, bool& ponderHitSeen) {
    const std::string& w = commandWord;
    ponderHitSeen = false;
    if (goWaiting) {
        holdLine();
        return w == "stop" || w == "quit" ? 1 : 0;
    }
    if (w == "position" || w == "go" || w == "setoption") {
        holdLine();
        if (w == "go") goWaiting = true;
        return open && w != "setoption" ? 1 : 0;
    }
    if (w == "stop") return 1;
    if (w == "quit") {
        quitRequested = 1;
        return 1;
    }
    if (w == "isready") answerReady();
    ponderHitSeen = w == "ponderhit";
    return 0;
}

// The handling of the current line during an analysis.
int analysisWord() {
    const std::string& w = commandWord;
    if (uciMode) {
        bool ponderHitSeen;
        return uciSearchWord(true, ponderHitSeen);
    }
    if (w == "exit" || w == "setboard" || w == "new" || w == "undo" || w == "remove" || w == "quit" ||
        isMoveWord(w))
        return 1;
    if (w == "ping") {
        if (const auto n = pingNumber()) {
            std::printf("pong %d\n", *n);
            platform::flushOutput();
        }
    } else if ((w == "force" || w == "result") && carryOutIdleCommand) {
        carryOutIdleCommand();
    }
    return 0;
}

} // namespace

int analysisInput(SearchState&) {
    // Every line that waits is read, up to one that ends the analysis.
    while (inputPending()) {
        readInputLine();
        if (!commandWord.empty() && analysisWord()) return 1;
    }
    return 0;
}

void waitForAnalysisEnd(SearchState&) {
    for (;;) {
        readInputLine();
        if (!commandWord.empty() && analysisWord()) return;
    }
}

namespace {

// The handling of the current line during a normal search; 1 when it ends
// the search.
int searchWord(SearchState& s) {
    const std::string& w = commandWord;
    if (w.empty()) return 0;
    if (uciMode) {
        bool ponderHitSeen;
        if (uciSearchWord(pondering && !ponderHit, ponderHitSeen)) return 1;
        if (!ponderHitSeen) return 0;
        takePonderHit(s);
        return s.depth >= s.minDepth && s.lastTime >= s.deadline ? 1 : 0;  // the time is up
    }
    if (w == "?") return 1;
    if (w == "post" || w == "nopost") {
        s.post = w == "post" ? 1 : 0;
        return 0;
    }
    // "go" searches the board anew, and "setboard" sets one as when idle: the
    // search they interrupt gives no move.
    if (w == "new" || w == "quit" || w == "force" || w == "analyze" || w == "result" || w == "go" ||
        w == "setboard") {
        commandPending = 1;
        moveCommitted = 0;
        return 1;
    }
    if (w == "ping") {
        if (const auto n = pingNumber()) heldPings.push_back(*n);
    }
    return 0;
}

} // namespace

int searchInput(SearchState& s) {
    // Every line that waits is read, up to one that ends the search.
    while (inputPending()) {
        readInputLine();
        if (searchWord(s)) return 1;
    }
    return 0;
}

void waitForPonderEnd(SearchState& s) {
    for (;;) {
        readInputLine();
        bool ponderHitSeen;
        if (uciSearchWord(true, ponderHitSeen)) return;
        if (ponderHitSeen) {
            takePonderHit(s);
            return;
        }
    }
}

} // namespace keltu

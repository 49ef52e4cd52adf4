#include "engine/input.h"

#include <cstdio>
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
    platform::InputReader& input = platform::InputReader::standardInput();
    return input.lineWaiting() || input.atEnd();
}

void readInputLine() {
    std::optional<std::string> line = platform::InputReader::standardInput().readLine();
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

// The handling of the current line during an analysis.
int analysisWord() {
    const std::string& w = commandWord;
    if (uciMode) {
        if (w == "isready") answerReady();
        if (w == "quit") quitRequested = 1;
        return w == "stop" || w == "quit" ? 1 : 0;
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
        if (w == "stop") return 1;
        if (w == "quit") {
            quitRequested = 1;
            return 1;
        }
        if (w == "isready") {
            answerReady();
        } else if (w == "ponderhit") {
            takePonderHit(s);
            return s.depth >= s.minDepth && s.lastTime >= s.deadline ? 1 : 0;  // the time is up
        }
        return 0;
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
        const std::string& w = commandWord;
        if (w == "ponderhit") {
            takePonderHit(s);
            return;
        }
        if (w == "stop") return;
        if (w == "quit") {
            quitRequested = 1;
            return;
        }
        if (w == "isready") answerReady();
    }
}

} // namespace keltu

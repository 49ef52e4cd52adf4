#include "search/input_poll.h"

#include "board/engine_state.h"
#include "board/output.h"
#include "search/time_control.h"

#include <platform/input.h>

#include <cctype>
#include <cstdlib>

namespace nessary {

WordReader input;

namespace {

bool hasWord(const std::string& line, size_t pos) {
    for (size_t i = pos; i < line.size(); ++i)
        if (!std::isspace(static_cast<unsigned char>(line[i]))) return true;
    return false;
}

} // namespace

platform::InputReader& WordReader::reader() {
    return reader_ ? *reader_ : platform::InputReader::standardInput();
}

void WordReader::useReader(platform::InputReader* reader) {
    reader_ = reader;
    line_.clear();
    pos_ = 0;
}

bool WordReader::fillLine() {
    std::optional<std::string> line = reader().readLine();
    if (!line) return false;
    line_ = std::move(*line);
    pos_ = 0;
    return true;
}

bool WordReader::nextWord(std::string& word) {
    for (;;) {
        while (pos_ < line_.size() && std::isspace(static_cast<unsigned char>(line_[pos_]))) ++pos_;
        if (pos_ < line_.size()) {
            const size_t start = pos_;
            while (pos_ < line_.size() && !std::isspace(static_cast<unsigned char>(line_[pos_]))) ++pos_;
            word = line_.substr(start, pos_ - start);
            return true;
        }
        if (!fillLine()) return false;
    }
}

std::string WordReader::restOfLine() {
    std::string rest = pos_ < line_.size() ? line_.substr(pos_) : std::string();
    pos_ = line_.size();
    return rest;
}

int64_t WordReader::nextInteger() {
    std::string word;
    if (!nextWord(word)) return 0;
    return std::strtoll(word.c_str(), nullptr, 10);
}

double WordReader::nextReal() {
    std::string word;
    if (!nextWord(word)) return 0;
    return std::strtod(word.c_str(), nullptr);
}

bool WordReader::wordWaiting() {
    if (hasWord(line_, pos_)) return true;
    platform::InputReader& r = reader();
    while (r.lineWaiting()) {
        if (!fillLine()) return true;
        if (hasWord(line_, pos_)) return true;
    }
    return r.atEnd();
}

bool WordReader::atEnd() { return !hasWord(line_, pos_) && reader().atEnd(); }

int InputAvailable() {
    if (!engineState.pollInput) return 0;
    return input.wordWaiting() ? 1 : 0;
}

namespace {

// 1: stop the search; 0: go on; -1: go on after the predicted move arrived.
int handleWord() {
    EngineState& s = engineState;
    if (s.guessSearch == 1) return 1;
    std::string word;
    if (!input.nextWord(word)) return 1;
    if (word == "exit" || word == "stop") {
        s.analyzeMode = 0;
        // A stopped ponder search is over too: its bestmove is due now, not held.
        if (word == "stop") s.pondering = 0;
        return 1;
    }
    if (word == "ponderhit") {
        s.pondering = 0;
        s.quietMode = 0;
        return s.stopAfterIteration ? 1 : 0;
    }
    if (word == "draw") {
        printLine("Offer is declined");
        return 0;
    }
    if (s.uciMode && word == "isready") {
        printLine("readyok");
        return 0;
    }
    if (!s.pendingCommand.empty()) {
        const bool full = !s.queuedCommand.empty();
        s.queuedCommand = word;
        if (full) printLine("ERROR: Ponder buffer full !!!");
        return 1;
    }
    s.pendingCommand = word;
    if (s.quietMode == 0) return 1;
    while (s.pendingCommand == "time" || s.pendingCommand == "otim") {
        const bool time = s.pendingCommand == "time";
        const int64_t value = input.nextInteger();
        if (time) {
            s.timeLeftCs = static_cast<int32_t>(value);
            ReallotTime();
        }
        if (!input.nextWord(s.pendingCommand)) {
            s.pendingCommand.clear();
            return 1;
        }
    }
    s.pondering = 0;
    if (s.pendingCommand != s.ponderMoveText) {
        printLine("Abort pondering");
        return 1;
    }
    printLine("Continue pondering");
    printLine("Time: " + std::to_string(ElapsedTime()));
    if (s.stopAfterIteration) {
        printLine("AutoReply");
        return 1;
    }
    return -1;
}

} // namespace

int CheckInputAndTime() {
    if (engineState.testMode == 0 && InputAvailable()) {
        if (handleWord() == 1) return 1;
    }
    return (engineState.iterationDepth > 4 && HardTimeIsUp()) ? 1 : 0;
}

int PollsPerSecond() { return engineState.analyzeMode == 1 ? 100 : 10; }

void DropPendingCommand() {
    engineState.pendingCommand = engineState.queuedCommand;
    engineState.queuedCommand.clear();
}

bool NextCommandWord(std::string& word) {
    EngineState& s = engineState;
    if (!s.pendingCommand.empty()) {
        word = s.pendingCommand;
        DropPendingCommand();
        return true;
    }
    return input.nextWord(word);
}

} // namespace nessary

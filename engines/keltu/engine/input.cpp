#include "engine/input.h"

#include <optional>

#include "platform/input.h"

namespace keltu {

std::string inputLine;
std::string commandWord;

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

namespace {

bool endsAnalysis(const std::string& w) {
    return w == "exit" || w == "setboard" || w == "new" || w == "undo" || w == "quit" || isMoveWord(w);
}

} // namespace

void waitForAnalysisEnd() {
    platform::InputReader& input = platform::InputReader::standardInput();
    for (;;) {
        std::optional<std::string> line = input.readLine();
        if (!line) {
            takeLine("quit");
            return;
        }
        takeLine(std::move(*line));
        if (endsAnalysis(commandWord)) return;
    }
}

} // namespace keltu

#pragma once
// Input words shared by the command loops and the search's polls.

#include <cstdint>
#include <string>

namespace platform {
class InputReader;
}

namespace nessary {

// Whitespace-separated words over a line reader (standard input by default).
class WordReader {
public:
    // False at the end of input.
    bool nextWord(std::string& word);
    // The rest of the current line (the line end dropped), empty when the line is used up.
    std::string restOfLine();
    // A decimal integer word; a word that is no number counts as 0.
    int64_t nextInteger();
    double nextReal();
    // A word (or an end of input) can be had without blocking.
    bool wordWaiting();
    bool atEnd();
    // Tests read from a pipe through their own reader; null restores standard input.
    void useReader(platform::InputReader* reader);

private:
    platform::InputReader& reader();
    bool fillLine();
    platform::InputReader* reader_ = nullptr;
    std::string line_;
    size_t pos_ = 0;
};

extern WordReader input;

// Non-zero when input waits (or the input has ended); never blocks. 0 when polling is off.
int InputAvailable();
// 1 when the running search must stop.
int CheckInputAndTime();
// How often a search polls input: ten times a second, an analysis a hundred, so that a board
// the interface has left is not shown for long.
int PollsPerSecond();
// The next word for a command loop: the queued word of a search first, else standard input.
bool NextCommandWord(std::string& word);
// Empties pendingCommand (the queued word moves up).
void DropPendingCommand();

} // namespace nessary

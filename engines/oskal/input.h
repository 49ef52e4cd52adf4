// Standard input and output of the engine: pending-line test, line reading,
// one-write line output and the queue of lines seen during a search.
#pragma once

#include <deque>
#include <string>

namespace oskal {

// Lines the search polls read and left for the command loop (first in, first out).
std::deque<std::string>& PendingLines();

// Non-zero when a whole line, or the end of input, can be read without waiting.
int InputAvailable();
// Waits up to `ms` for input to arrive.
void WaitForInput(int ms);
// One line without leading and trailing blanks and control characters; "quit" once the input has ended.
std::string ReadInputLine();
// Writes the text and a line feed with one write.
void SendLine(const std::string& text);
using TOutputRoutine = void (*)(const std::string& text);

// The text without leading and trailing blanks and control characters.
std::string TrimText(const std::string& text);

}  // namespace oskal

#pragma once
// Standard input and output of the engine, and the copy that goes to the log.

#include <cstdarg>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class InputReader;
}

namespace torvek {

class LogFile;

// The log and the handler of the running protocol, set by the controller;
// the print routines and the search's input poll reach them through here.
void SetActiveLog(LogFile* log);
LogFile* ActiveLog();
using LineHandler = std::function<void(const std::string& line)>;
void SetLineHandler(LineHandler handler);

// The reader input comes from (standard input unless a test sets another).
void SetInputReader(platform::InputReader* reader);

// Where standard output goes (tests capture it); nullptr restores stdout.
using OutputSink = std::function<void(const std::string& text)>;
void SetOutputSink(OutputSink sink);

// Non-zero when a whole line (a held-back one too), or the end of input, can
// be read at once.
unsigned InputAvailable();

// One whole line with its line feed, however long (a "position" line of a
// long game runs past 4095 characters). nullopt at the end of input.
std::optional<std::string> ReadInputLine();

// Lines read earlier and held back (during a search), handed back to be read
// again, in order, before any line still to come from the reader. They were
// logged when first read and are not echoed again.
void PutBackInput(std::vector<std::string> lines);

// Copies a read line into the log as it is (never used as a format).
void EchoToLog(const std::string& line);

// Reads and handles one waiting line; false when none is waiting.
bool PollInput();

// printf-style text to standard output (flushed) and to the log.
void Print(const char* format, ...) __attribute__((format(printf, 1, 2)));
// printf-style note, "## " first, to the log only.
void LogOnly(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Text straight to standard output, not logged.
void WriteOutput(const std::string& text);

std::string FormatText(const char* format, va_list args);

// Words separated by blanks; a blank before the line feed gives an empty
// last word, and so does a line of only a line feed.
std::vector<std::string> SplitWords(const std::string& text);

} // namespace torvek

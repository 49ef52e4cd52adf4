#pragma once
// Line input and output with the interface, and the traffic log.

#include <cstdio>
#include <deque>
#include <string>

namespace platform { class InputReader; }

namespace zebb {

constexpr int kInputBufferSize = 5000;

extern std::string InputLine;
extern std::string PartialLine;
// Lines read while the engine thinks that are carried out once the search has
// ended, in the order they came; the line that ended the search goes last.
extern std::deque<std::string> HeldLines;
extern char InputBuffer[kInputBufferSize];
extern int BufferedBytes;
extern bool InputIsPipe;
// Input has ended and no line is left.
extern bool InputEnded;
extern bool LogOn;
extern std::FILE* LogFile;
extern std::string LogFileName;
extern std::FILE* OutputFile;

// Starts the unit on `reader` (standard input when null) and `output`.
void WBinoutStart(platform::InputReader* reader = nullptr, std::FILE* output = stdout, bool pipe = true);
void WBinoutEnd();
void ReadLine();
void ReadLineWait();
void TakeBufferedLine();
void SendLine(const std::string& text);
void FlushLog();
// Writes one line to the log when it is open.
void LogLine(const std::string& text);

} // namespace zebb

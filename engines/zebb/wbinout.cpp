#include "wbinout.h"

#include <cstring>

#include "platform/console.h"
#include "platform/input.h"

namespace zebb {

std::string InputLine;
std::string PartialLine;
std::deque<std::string> HeldLines;
char InputBuffer[kInputBufferSize];
int BufferedBytes = 0;
bool InputIsPipe = true;
bool InputEnded = false;
bool LogOn = false;
std::FILE* LogFile = nullptr;
std::string LogFileName;
std::FILE* OutputFile = stdout;

namespace {
platform::InputReader* Reader = nullptr;

platform::InputReader& In() { return Reader ? *Reader : platform::InputReader::standardInput(); }

void ReadIntoBuffer() {
    const std::string bytes = In().readSome(kInputBufferSize);
    if (bytes.empty()) {
        BufferedBytes = 0;
        // A last line without its line end still counts once input is over.
        if (!PartialLine.empty()) {
            InputLine = PartialLine;
            PartialLine.clear();
        } else {
            InputEnded = true;
        }
        return;
    }
    std::memcpy(InputBuffer, bytes.data(), bytes.size());
    BufferedBytes = static_cast<int>(bytes.size());
}

void ReadConsoleLine() {
    auto line = In().readLine();
    if (!line) {
        InputEnded = true;
        return;
    }
    for (char c : *line)
        if (c != '\r') InputLine += c;
}
} // namespace

void WBinoutStart(platform::InputReader* reader, std::FILE* output, bool pipe) {
    Reader = reader;
    OutputFile = output;
    InputIsPipe = pipe;
    LogOn = false;
    InputLine.clear();
    PartialLine.clear();
    HeldLines.clear();
    BufferedBytes = 0;
    InputEnded = false;
}

void WBinoutEnd() {
    PartialLine.clear();
    InputLine.clear();
}

void TakeBufferedLine() {
    int p = 0;
    for (int i = 0; i < BufferedBytes; ++i)
        if (InputBuffer[i] == '\n') {
            p = i + 1;
            break;
        }
    if (p == 0) {
        for (int i = 0; i < BufferedBytes; ++i)
            if (InputBuffer[i] != '\r') PartialLine += InputBuffer[i];
        BufferedBytes = 0;
        return;
    }
    InputLine = PartialLine;
    PartialLine.clear();
    for (int i = 0; i < p - 1; ++i)
        if (InputBuffer[i] != '\r') InputLine += InputBuffer[i];
    std::memmove(InputBuffer, InputBuffer + p, static_cast<std::size_t>(BufferedBytes - p));
    BufferedBytes -= p;
}

void ReadLine() {
    if (!InputLine.empty()) return;
    if (InputIsPipe) {
        // Bytes just read are cut at once: a line the engine has read is never
        // left for a later call while it searches on.
        if (BufferedBytes == 0 && (In().bytesWaiting() > 0 || In().endSeen())) ReadIntoBuffer();
        if (BufferedBytes > 0) TakeBufferedLine();
    } else if (In().lineWaiting()) {
        ReadConsoleLine();
    } else if (In().atEnd()) {
        InputEnded = true;
    }
    if (LogOn && !InputLine.empty()) LogLine("from WB> " + InputLine);
}

void ReadLineWait() {
    if (!InputLine.empty()) return;
    if (InputIsPipe) {
        if (BufferedBytes > 0) TakeBufferedLine();
        else ReadIntoBuffer();
    } else {
        ReadConsoleLine();
    }
    if (LogOn) LogLine("from WB> " + InputLine);
}

void SendLine(const std::string& text) {
    std::fputs(text.c_str(), OutputFile);
    std::fputc('\n', OutputFile);
    platform::flushOutput(OutputFile);  // standard output nobody reads any more ends the engine as "quit"
    if (LogOn) LogLine("into WB< " + text);
}

void LogLine(const std::string& text) {
    if (!LogOn || LogFile == nullptr) return;
    std::fputs(text.c_str(), LogFile);
    std::fputc('\n', LogFile);
}

void FlushLog() {
    if (!LogOn || LogFile == nullptr) return;
    std::fclose(LogFile);
    LogFile = std::fopen(LogFileName.c_str(), "a");
    if (LogFile == nullptr) LogOn = false;
}

} // namespace zebb

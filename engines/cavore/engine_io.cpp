#include "engine_io.h"

#include <cstdarg>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "commands.h"
#include "platform/clock.h"
#include "platform/console.h"

namespace cavore {

EngineIO io;

namespace {

std::mutex outputLock;
const std::uint64_t startMs = platform::monotonicMs();

std::string format(const char* fmt, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n <= 0) return {};
    std::vector<char> buffer(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), fmt, args);
    return std::string(buffer.data(), static_cast<std::size_t>(n));
}

void writeLog(const std::string& text)
{
    std::lock_guard<std::mutex> lock(outputLock);
    if (io.logFile) {
        std::fwrite(text.data(), 1, text.size(), io.logFile);
        std::fflush(io.logFile);
    }
}

} // namespace

std::uint64_t millisecondsSinceStart() { return platform::monotonicMs() - startMs; }

void WriteOut(const std::string& text, std::FILE* out)
{
    std::lock_guard<std::mutex> lock(outputLock);
    std::fwrite(text.data(), 1, text.size(), out);
    platform::flushOutput(out);  // standard output nobody reads any more ends the engine as "quit"
}

void WriteOutF(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    const std::string text = format(fmt, args);
    va_end(args);
    WriteOut(text);
}

void PrintLine(const char* fmt, ...)
{
    if (io.quiet) return;
    va_list args;
    va_start(args, fmt);
    const std::string text = fmt ? format(fmt, args) : " ";
    va_end(args);
    WriteOut(text + "\n");
    LogLine("%s", text.c_str());
}

void Print(const char* fmt, ...)
{
    if (io.quiet) return;
    va_list args;
    va_start(args, fmt);
    const std::string text = fmt ? format(fmt, args) : " ";
    va_end(args);
    WriteOut(text);
    LogText("%s", text.c_str());
}

void LogLine(const char* fmt, ...)
{
    if (!io.logOn || io.quiet) return;
    va_list args;
    va_start(args, fmt);
    const std::string text = format(fmt, args);
    va_end(args);
    writeLog(text + "\n");
}

void LogText(const char* fmt, ...)
{
    if (!io.logOn) return;
    va_list args;
    va_start(args, fmt);
    const std::string text = format(fmt, args);
    va_end(args);
    writeLog(text);
}

void DebugLine(const char* text)
{
    if (!io.debug) return;
    PrintLine("DBG: ");
    PrintLine("%s", text);
}

void Fatal(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    const std::string text = format(fmt, args);
    va_end(args);
    WriteOut("info string " + text, stderr);
    // The console pause: only the input thread reads standard input, so the
    // current line is released and the next one (or the end of input) awaited.
    if (!io.uciMode && io.inputThreadRunning) waitForNextLine();
    EndProcess(1);
}

void OpenLog(const char* mode)
{
    std::lock_guard<std::mutex> lock(outputLock);
    if (!io.logFile) io.logFile = std::fopen(LogFileName, mode);
}

void CloseLog()
{
    std::lock_guard<std::mutex> lock(outputLock);
    if (io.logFile) std::fclose(io.logFile);
    io.logFile = nullptr;
}

void EndProcess(int code)
{
    {
        std::lock_guard<std::mutex> lock(outputLock);
        std::fflush(stdout);
        std::fflush(stderr);
        if (io.logFile) std::fflush(io.logFile);
        if (io.errorLogFile) std::fflush(io.errorLogFile);
    }
    std::_Exit(code);
}

} // namespace cavore

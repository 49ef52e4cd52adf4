#include "frontend/utilities.h"

#include <chrono>
#include <cpuid.h>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "frontend/options.h"

namespace velsun {

namespace {

const std::chrono::steady_clock::time_point clockOrigin = std::chrono::steady_clock::now();

// Guards the log file against being closed by the option hook on the main
// thread while the reader thread writes an input line.
std::mutex logMutex;
std::FILE* logFile = nullptr;

} // namespace

double mainStartTime = 0.0;

double engineClock()
{
    auto elapsed = std::chrono::steady_clock::now() - clockOrigin;
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) / 1e9;
}

void openLog(const std::string& name)
{
    std::lock_guard<std::mutex> lock(logMutex);
    if (logFile) {
        std::fclose(logFile);
        logFile = nullptr;
    }
    if (!name.empty())
        logFile = std::fopen(name.c_str(), "a+");
}

void closeLog() { openLog(""); }

bool logOpen()
{
    std::lock_guard<std::mutex> lock(logMutex);
    return logFile != nullptr;
}

void logLine(const char* format, ...)
{
    std::lock_guard<std::mutex> lock(logMutex);
    if (!logFile || !format)
        return;
    char message[256];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    if (length < 0)
        return;
    // A cut message would lose its line end and run into the next line.
    bool cut = length >= static_cast<int>(sizeof message);
    bool endsLine = std::strchr(format, '\n') != nullptr && format[std::strlen(format) - 1] == '\n';
    std::fprintf(logFile, "%10.3f %s%s", engineClock() - mainStartTime, message, cut && endsLine ? "\n" : "");
    std::fflush(logFile);
}

void moveToText(Move move, char* buffer)
{
    if (move == 0) {
        std::strcpy(buffer, "0000");
        return;
    }
    int from = moveFrom(move);
    int to = moveTo(move);
    buffer[0] = static_cast<char>('a' + fileOf(from));
    buffer[1] = static_cast<char>('1' + rankOf(from));
    buffer[2] = static_cast<char>('a' + fileOf(to));
    buffer[3] = static_cast<char>('1' + rankOf(to));
    buffer[4] = 0;
    int type = moveType(move);
    if (type == Castle) {
        // The king's destination names a castle only for a king on the e-file
        // (from b1 it is a king step, from g1 no move at all).
        if (!options.chess960 && fileOf(from) == 4)
            buffer[2] = fileOf(from) < fileOf(to) ? 'g' : 'c';
        return;
    }
    static const char promotion[8] = {0, 0, 0, 0, 'q', 'n', 'r', 'b'};
    if (char letter = promotion[type & 7]) {
        buffer[4] = letter;
        buffer[5] = 0;
    }
}

std::string moveToText(Move move)
{
    char buffer[6];
    moveToText(move, buffer);
    return buffer;
}

bool detectPopcnt()
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return false;
    return (ecx >> 23) & 1;
}

} // namespace velsun

#pragma once
// The engine's one channel for text output and its log "Cavore.log".

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

namespace cavore {

struct EngineIO {
    std::FILE* errorLogFile = nullptr;  // the book's own handle on the log
    std::FILE* logFile = nullptr;
    std::string inputLine;
    std::atomic<bool> lineTaken{false};
    int rootSide = 0;
    bool firstTime = true;
    std::atomic<bool> debug{false};
    std::atomic<bool> quiet{false};
    bool logOn = false;
    std::atomic<bool> uciMode{false};
    std::atomic<bool> stop{false};
    std::atomic<bool> quit{false};
    std::atomic<bool> searching{false};
    bool displaySort = false;
    char version[11] = {'7', '0', '7'};
    std::string iniFileName;
    bool inputThreadRunning = false;
};

extern EngineIO io;

inline constexpr const char* AuthorName = "the Cavore developers";
inline constexpr const char* LogFileName = "Cavore.log";

void PrintLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Print(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogText(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DebugLine(const char* text);
[[noreturn]] void Fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Text straight to a stream (standard output by default): not logged, not
// affected by quiet; whole texts are written under the output lock.
void WriteOut(const std::string& text, std::FILE* out = stdout);
// printf-style form of WriteOut.
void WriteOutF(const char* format, ...) __attribute__((format(printf, 1, 2)));

void OpenLog(const char* mode);
void CloseLog();

// Milliseconds since start-up on a monotonic clock.
std::uint64_t millisecondsSinceStart();

// Ends the process at once after flushing the streams and the log.
[[noreturn]] void EndProcess(int code);

} // namespace cavore

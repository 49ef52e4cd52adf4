// Output sinks for formatted text.
#pragma once
#include <cstdio>

namespace bellowin {

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void print(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
};

// Standard output, not flushed.
class ConsoleSink : public LogSink {
public:
    void print(const char* format, ...) override __attribute__((format(printf, 2, 3)));
};

// A file flushed after every text; silent without a file.
class FileSink : public LogSink {
public:
    FileSink() = default;
    explicit FileSink(std::FILE* file) : file_(file) {}
    FileSink(const char* path, const char* mode) : file_(std::fopen(path, mode)) {}
    ~FileSink() override;
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;
    void print(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    std::FILE* file() const { return file_; }

private:
    std::FILE* file_ = nullptr;
};

ConsoleSink& consoleSink();
// The problem log "problem_log.txt", opened for appending before main.
extern FileSink* problemLog;

}  // namespace bellowin

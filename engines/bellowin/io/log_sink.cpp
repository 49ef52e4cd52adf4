#include "io/log_sink.h"

#include <cstdarg>

namespace bellowin {

void ConsoleSink::print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
}

FileSink::~FileSink() {
    if (file_) std::fclose(file_);
}

void FileSink::print(const char* format, ...) {
    if (!file_) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(file_, format, args);
    va_end(args);
    std::fflush(file_);
}

ConsoleSink& consoleSink() {
    static ConsoleSink sink;
    return sink;
}

}  // namespace bellowin

#include "io/output.h"

#include "platform/console.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

namespace lorwend {

namespace {

std::mutex& OutputLock() {
    static std::mutex lock;
    return lock;
}

void Write(bool flush, const char* format, va_list args) {
    char small[512];
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (length < 0) return;
    std::string large;
    const char* text = small;
    if (static_cast<std::size_t>(length) >= sizeof small) {
        large.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(large.data(), large.size(), format, args);
        text = large.data();
    }
    std::lock_guard<std::mutex> guard(OutputLock());
    std::fwrite(text, 1, static_cast<std::size_t>(length), stdout);
    // A flush that fails because nobody reads any more ends the engine as "quit".
    if (flush) platform::flushOutput();
}

} // namespace

void Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Write(true, format, args);
    va_end(args);
}

void PrintUnflushed(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Write(false, format, args);
    va_end(args);
}

} // namespace lorwend

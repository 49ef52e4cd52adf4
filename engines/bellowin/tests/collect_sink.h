// A log sink that keeps what it is given, for tests.
#pragma once
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "io/log_sink.h"

namespace bellowin::test {

class CollectSink : public LogSink {
public:
    void print(const char* format, ...) override {
        char buffer[1024];
        va_list args;
        va_start(args, format);
        std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        lines.push_back(buffer);
        text += buffer;
    }
    bool has(const std::string& s) const { return text.find(s) != std::string::npos; }
    std::vector<std::string> lines;  // one entry per print
    std::string text;
};

}  // namespace bellowin::test

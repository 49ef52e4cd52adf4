#pragma once
// The bytes read from standard input but not yet taken as lines.

#include <cstddef>
#include <string>

namespace brint {

// Lines of any realistic length are taken whole. A line that would not fit is
// dropped up to its line feed (and logged); NUL bytes are dropped as read.
class InputLines {
public:
    static constexpr std::size_t kCapacity = 64 * 1024;

    // Room left for the next read.
    std::size_t space() const { return kCapacity - held_.size(); }

    void append(const char* bytes, std::size_t count);

    bool has_complete_line() const { return held_.find('\n') != std::string::npos; }

    // Takes the first complete line, its line feed kept and a CR before it
    // dropped; false when no complete line is held.
    bool take(std::string& line);

private:
    std::string held_;
    bool dropping_ = false; // inside a line that was too long
};

} // namespace brint

#include "app/input_lines.h"

#include "app/log.h"

namespace brint {

void InputLines::append(const char* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const char c = bytes[i];
        if (c == '\0')
            continue;
        if (dropping_) {
            dropping_ = c != '\n';
            continue;
        }
        held_.push_back(c);
        if (held_.size() >= kCapacity && held_.find('\n') == std::string::npos) {
            log_printf("main(): input line longer than %zu bytes dropped\n", kCapacity - 1);
            held_.clear();
            dropping_ = true;
        }
    }
}

bool InputLines::take(std::string& line)
{
    const std::size_t end = held_.find('\n');
    if (end == std::string::npos)
        return false;
    line.assign(held_, 0, end + 1);
    held_.erase(0, end + 1);
    if (line.size() >= 2 && line[line.size() - 2] == '\r')
        line.erase(line.size() - 2, 1);
    return true;
}

} // namespace brint

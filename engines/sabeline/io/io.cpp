#include "io/io.h"

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <memory>

#include "platform/console.h"
#include "platform/input.h"

namespace sabeline {

int log_enabled = 0;
std::string* output_capture = nullptr;

namespace {

std::unique_ptr<platform::InputReader> own_reader;
platform::InputReader* reader = nullptr;
// The rest of a line longer than the caller's buffer.
std::string pending;
bool pending_valid = false;

platform::InputReader& input()
{
    if (!reader)
        reader = &platform::InputReader::standardInput();
    return *reader;
}

void write_raw(const char* text, std::size_t length)
{
    if (output_capture) {
        output_capture->append(text, length);
        return;
    }
    std::fwrite(text, 1, length, stdout);
}

void append_to_log(const char* text)
{
    std::FILE* file = std::fopen(LOG_FILE_NAME, "a");
    if (!file)
        return;
    std::fputs(text, file);
    std::fputc('\n', file);
    std::fclose(file);
}

// Hands out the next piece of `pending`.
void take_piece(char* buffer, int size)
{
    std::size_t room = static_cast<std::size_t>(size > 0 ? size - 1 : 0);
    std::size_t n = pending.size() < room ? pending.size() : room;
    std::memcpy(buffer, pending.data(), n);
    buffer[n] = '\0';
    pending.erase(0, n);
    pending_valid = !pending.empty();
}

#define FORMAT_INTO(buffer, format)                     \
    va_list args;                                       \
    va_start(args, format);                             \
    std::vsnprintf(buffer, sizeof buffer, format, args); \
    va_end(args)

} // namespace

void set_input_fd(int fd)
{
    pending.clear();
    pending_valid = false;
    if (fd < 0) {
        // Standard input again, its reader started on first use.
        reader = nullptr;
        own_reader.reset();
        return;
    }
    auto fresh = std::make_unique<platform::InputReader>(fd);
    reader = fresh.get();
    own_reader = std::move(fresh);
}

void my_file_read_line(char* buffer, int size)
{
    if (!pending_valid) {
        std::optional<std::string> line = input().readLine();
        if (!line)
            exit_process(0);
        pending = std::move(*line);
    }
    take_piece(buffer, size);
    if (log_enabled)
        append_to_log(buffer);
}

int read_text_line(std::FILE* file, char* buffer, int size)
{
    if (!std::fgets(buffer, size, file)) {
        if (std::ferror(file))
            fatal("my_file_read_line(): fgets(): %s\n", std::strerror(errno));
        return 0;
    }
    char* end = std::strchr(buffer, '\n');
    if (end) {
        if (end > buffer && end[-1] == '\r')
            --end;
        *end = '\0';
    }
    return 1;
}

bool input_available()
{
    if (pending_valid)
        return true;
    platform::InputReader& in = input();
    return in.lineWaiting() || in.atEnd();
}

void send(const char* format, ...)
{
    char line[OUTPUT_LINE_SIZE];
    FORMAT_INTO(line, format);
    if (!output_capture)
        platform::flushOutput();
    std::size_t n = std::strlen(line);
    write_raw(line, n);
    write_raw("\n", 1);
    // The interface sees every line at once, also while the engine thinks;
    // once nobody reads them any more, the engine ends as on "quit".
    if (!output_capture)
        platform::flushOutput();
    if (log_enabled) {
        std::string logged = "--> ";
        logged += line;
        append_to_log(logged.c_str());
    }
}

void write_out(const char* format, ...)
{
    char text[OUTPUT_LINE_SIZE];
    FORMAT_INTO(text, format);
    write_raw(text, std::strlen(text));
}

void log_line(const char* format, ...)
{
    char line[OUTPUT_LINE_SIZE];
    FORMAT_INTO(line, format);
    append_to_log(line);
}

void fatal(const char* format, ...)
{
    char text[OUTPUT_LINE_SIZE];
    FORMAT_INTO(text, format);
    std::fputs(text, stderr);
    std::fflush(stderr);
    // The message carries its own line break.
    std::size_t n = std::strlen(text);
    if (n > 0 && text[n - 1] == '\n')
        text[n - 1] = '\0';
    append_to_log(text);
    exit_process(1);
}

void exit_process(int code)
{
    std::fflush(stdout);
    std::_Exit(code);
}

void flush_output()
{
    platform::flushOutput();
}

bool same_text(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        int x = std::tolower(static_cast<unsigned char>(*a));
        int y = std::tolower(static_cast<unsigned char>(*b));
        if (x != y)
            return false;
        if (x == 0)
            return true;
    }
}

bool starts_with(const char* text, const char* word)
{
    return std::strncmp(text, word, std::strlen(word)) == 0;
}

bool starts_with_any_case(const char* text, const char* word)
{
    return strncasecmp(text, word, std::strlen(word)) == 0;
}

} // namespace sabeline

#pragma once
// Standard input and output, the protocol log and the fatal exit.

#include <cstdio>
#include <string>

namespace sabeline {

constexpr int INPUT_BUFFER_SIZE = 65536;
constexpr int OUTPUT_LINE_SIZE = 4096;
constexpr const char* LOG_FILE_NAME = "sabeline_log.txt";

// The log switch (option Use Log File).
extern int log_enabled;

// Reads one line from the input into `buffer` (at most size - 1 characters,
// without its line break; one CR before the LF is dropped). A longer line
// arrives in pieces. At the end of input the process ends with exit code 0.
void my_file_read_line(char* buffer, int size);

// Reads one line of an open text file without its line break; 1 with a
// line, 0 at the end of the file. A read error is fatal.
int read_text_line(std::FILE* file, char* buffer, int size);

// True when a whole line, or the end of input, waits: a read now does not block.
bool input_available();

// Reads input from `fd` from now on (tests hand in a pipe); -1 goes back to
// standard input.
void set_input_fd(int fd);

// Formats one line (at most 4095 characters), writes it with a line break
// and logs it with "--> " in front when the log is on.
void send(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes formatted text to standard output as it is: not logged, no line break.
void write_out(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Appends one formatted line to the log file (whatever the log switch says).
void log_line(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes the message to standard error and the log file and ends the
// process with exit code 1.
[[noreturn]] void fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Flushes standard output and ends the process with `code` at once.
[[noreturn]] void exit_process(int code);

// Flushes standard output (the command loop does so after every command).
void flush_output();

// Equality ignoring the case of letters.
bool same_text(const char* a, const char* b);
// True when `text` begins with `word` (case-sensitive).
bool starts_with(const char* text, const char* word);
// True when `text` begins with `word`, ignoring the case of letters.
bool starts_with_any_case(const char* text, const char* word);

// Tests: while set, everything written to standard output is appended here.
extern std::string* output_capture;

} // namespace sabeline

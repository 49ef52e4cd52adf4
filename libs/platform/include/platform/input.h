#pragma once
// Line-oriented reader of an input descriptor (standard input by default).
//
// One background thread owns the descriptor and moves every byte it reads into
// this object's buffer, so "is input waiting" sees lines that have already been
// read from the descriptor as well as those still in the kernel. All members
// are safe to call from several threads (e.g. a reader thread and a search
// thread that polls for input).

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace platform {

class InputReader {
public:
    // Reads `fd` from a background thread. The reader never closes `fd`.
    explicit InputReader(int fd);
    ~InputReader();
    InputReader(const InputReader&) = delete;
    InputReader& operator=(const InputReader&) = delete;

    // The process-wide reader of file descriptor 0; never destroyed, so the
    // reader thread may stay blocked in read() while the process exits.
    static InputReader& standardInput();

    // Blocks until a whole line is buffered and returns it without its line
    // end (LF, or CR LF). At end of input, a last unterminated line is still
    // returned; after that, nullopt.
    std::optional<std::string> readLine();

    // Waits up to `timeoutMs` for a line; nullopt on timeout or end of input.
    std::optional<std::string> readLineFor(int timeoutMs);

    // Blocks while nothing is buffered, then returns up to `maxBytes` bytes.
    // Returns an empty string only at end of input.
    std::string readSome(std::size_t maxBytes);

    // Non-blocking: bytes that a read would return now (buffered and pending).
    std::size_t bytesWaiting();

    // Waits up to `timeoutMs` until bytes are buffered, end of input is seen or
    // wake() is called; false when the time ran out. Reads nothing.
    bool waitForInput(int timeoutMs);
    // Ends the current waitForInput at once (or the next one, when none waits).
    void wake();

    // Non-blocking: a whole line (or an unterminated last line at end of
    // input) can be read without blocking.
    bool lineWaiting();

    // Puts `line` (and a line end) before the input not yet read, at a line
    // start: after the rest of a line that readSome() handed out in part. A
    // blocked read or wait returns at once; after end of input it is still read.
    void putFirst(const std::string& line);

    // End of input was seen and every buffered byte has been consumed.
    bool atEnd();

    // End of input was seen on the descriptor (bytes may still be buffered).
    bool endSeen();

    // The error number (errno) of the failed read or poll that ended the
    // input; 0 while input lasts and when it ended normally.
    int readError();

private:
    void readerLoop();
    // Waits briefly for bytes the kernel holds but the reader thread has not
    // yet moved into the buffer, so the waiting tests are exact.
    void settle(std::unique_lock<std::mutex>& lock);
    bool lineReady() const;
    std::string takeLine();

    int fd_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string buffer_;
    bool end_ = false;
    int error_ = 0;
    bool stop_ = false;
    bool woken_ = false; // wake() called since the last waitForInput
    bool midLine_ = false; // readSome() handed out part of a line
    std::thread thread_;
};

// Removes one trailing CR (a line sent with CR LF).
void stripCarriageReturn(std::string& line);

} // namespace platform

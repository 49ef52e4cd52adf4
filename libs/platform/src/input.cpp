#include "platform/input.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {

namespace {
constexpr std::size_t kChunk = 4096;
}

void stripCarriageReturn(std::string& line)
{
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
}

InputReader::InputReader(int fd) : fd_(fd)
{
    thread_ = std::thread([this] { readerLoop(); });
}

InputReader::~InputReader()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    // The thread wakes from poll() at least every 100 ms to see stop_.
    if (thread_.joinable())
        thread_.join();
}

InputReader& InputReader::standardInput()
{
    // Never destroyed (the program may end while its thread waits in poll()):
    // the thread is detached, so no ending counts it as a thread left unjoined.
    static InputReader* reader = [] {
        auto* r = new InputReader(0);
        r->thread_.detach();
        return r;
    }();
    return *reader;
}

void InputReader::readerLoop()
{
    char chunk[kChunk];
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stop_)
                return;
        }
        pollfd p{fd_, POLLIN, 0};
        int ready = ::poll(&p, 1, 100);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            continue;
        ssize_t n = 0;
        int error = ready < 0 ? errno : 0;
        if (ready > 0) {
            do {
                n = ::read(fd_, chunk, sizeof chunk);
            } while (n < 0 && errno == EINTR);
            if (n < 0)
                error = errno;
        }
        std::lock_guard lock(mutex_);
        if (n > 0) {
            buffer_.append(chunk, static_cast<std::size_t>(n));
        } else {
            end_ = true; // end of input, a read error or a poll error
            error_ = error;
        }
        changed_.notify_all();
        if (end_)
            return;
    }
}

void InputReader::settle(std::unique_lock<std::mutex>& lock)
{
    if (end_)
        return;
    int pending = 0;
    if (::ioctl(fd_, FIONREAD, &pending) != 0 || pending <= 0)
        return;
    // The kernel holds bytes the reader thread is about to take.
    std::size_t before = buffer_.size();
    changed_.wait_for(lock, std::chrono::milliseconds(200),
                      [&] { return buffer_.size() != before || end_; });
}

bool InputReader::lineReady() const
{
    return buffer_.find('\n') != std::string::npos || (end_ && !buffer_.empty());
}

std::string InputReader::takeLine()
{
    std::size_t eol = buffer_.find('\n');
    std::string line;
    if (eol == std::string::npos) {
        line.swap(buffer_);
    } else {
        line = buffer_.substr(0, eol);
        buffer_.erase(0, eol + 1);
    }
    stripCarriageReturn(line);
    midLine_ = false;
    return line;
}

std::optional<std::string> InputReader::readLine()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return lineReady() || end_; });
    if (!lineReady())
        return std::nullopt;
    return takeLine();
}

std::optional<std::string> InputReader::readLineFor(int timeoutMs)
{
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                      [&] { return lineReady() || end_; });
    if (!lineReady())
        return std::nullopt;
    return takeLine();
}

std::string InputReader::readSome(std::size_t maxBytes)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !buffer_.empty() || end_; });
    std::size_t n = std::min(maxBytes, buffer_.size());
    std::string out = buffer_.substr(0, n);
    buffer_.erase(0, n);
    if (n > 0)
        midLine_ = out.back() != '\n';
    return out;
}

std::size_t InputReader::bytesWaiting()
{
    std::unique_lock lock(mutex_);
    settle(lock);
    int pending = 0;
    if (end_ || ::ioctl(fd_, FIONREAD, &pending) != 0 || pending < 0)
        pending = 0;
    return buffer_.size() + static_cast<std::size_t>(pending);
}

bool InputReader::waitForInput(int timeoutMs)
{
    std::unique_lock lock(mutex_);
    const bool ready = changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                         [&] { return !buffer_.empty() || end_ || woken_; });
    woken_ = false;
    return ready;
}

void InputReader::wake()
{
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    changed_.notify_all();
}

void InputReader::putFirst(const std::string& line)
{
    {
        std::lock_guard lock(mutex_);
        std::size_t at = 0;
        std::string text = line + "\n";
        if (midLine_) {
            std::size_t eol = buffer_.find('\n');
            if (eol == std::string::npos) {
                at = buffer_.size();
                text.insert(0, "\n"); // ends the part-read line
            } else {
                at = eol + 1;
            }
        }
        buffer_.insert(at, text);
    }
    changed_.notify_all();
}

bool InputReader::lineWaiting()
{
    std::unique_lock lock(mutex_);
    if (lineReady())
        return true;
    settle(lock);
    return lineReady();
}

bool InputReader::atEnd()
{
    std::lock_guard lock(mutex_);
    return end_ && buffer_.empty();
}

bool InputReader::endSeen()
{
    std::lock_guard lock(mutex_);
    return end_;
}

int InputReader::readError()
{
    std::lock_guard lock(mutex_);
    return error_;
}

} // namespace platform

#include "io/input.h"

#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "platform/console.h"
#include "platform/input.h"

namespace bellowin {

namespace {

class StandardInputSource : public ByteSource {
public:
    int read(char* buffer, int size) override {
        std::string bytes = platform::InputReader::standardInput().readSome(static_cast<std::size_t>(size));
        std::memcpy(buffer, bytes.data(), bytes.size());
        return static_cast<int>(bytes.size());
    }
    std::size_t available() override { return platform::InputReader::standardInput().bytesWaiting(); }
    bool ended() override { return platform::InputReader::standardInput().atEnd(); }
};

struct InputState {
    int mode = kInputUnset;
    std::unique_ptr<ByteSource> source;
    // Console queue: a null entry marks a failed read.
    std::mutex mutex;
    char* queue[8] = {};
    std::atomic<int> count{0};
    // Buffered line reader.
    char buffer[kLineSize];
    int fill = 0;
    int position = 0;
    std::atomic<bool> readerRunning{false};
};

InputState& state() {
    static InputState* s = new InputState;  // the reader thread outlives static destruction
    return *s;
}

// Appends one entry (null: the input has ended); dropped while eight are waiting.
void enqueue(InputState* s, const std::string* text) {
    char* line = nullptr;
    if (text) {
        line = new char[text->size() + 1];
        std::memcpy(line, text->c_str(), text->size() + 1);
    }
    {
        std::lock_guard<std::mutex> lock(s->mutex);
        const int c = s->count.load(std::memory_order_relaxed);
        if (c < 8) {
            s->queue[c] = line;
            s->count.store(c + 1, std::memory_order_relaxed);
            line = nullptr;
        }
    }
    delete[] line;
}

// One entry per line, however the lines arrive: several in one read, or one over several.
void consoleReader(InputState* s) {
    char buffer[kLineSize];
    std::string partial;
    for (;;) {
        const int n = s->source->read(buffer, kLineSize - 1);
        if (n <= 0) {
            if (!partial.empty()) enqueue(s, &partial);
            enqueue(s, nullptr);
            s->readerRunning.store(false);
            return;
        }
        buffer[n] = 0;
        partial.append(buffer, std::strlen(buffer));  // up to the first NUL
        std::size_t start = 0;
        for (std::size_t end; (end = partial.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string line = partial.substr(start, end + 1 - start);
            enqueue(s, &line);
        }
        partial.erase(0, start);
        // A line longer than a caller's buffer goes out in pieces.
        while (partial.size() >= static_cast<std::size_t>(kLineSize - 1)) {
            const std::string piece = partial.substr(0, kLineSize - 1);
            enqueue(s, &piece);
            partial.erase(0, kLineSize - 1);
        }
    }
}

int bufferedLine(InputState& s, char* out) {
    int length = 0;
    while (length < kLineSize - 1) {
        if (s.position >= s.fill) {
            const int n = s.source->read(s.buffer, kLineSize);
            s.position = 0;
            s.fill = n > 0 ? n : 0;
            if (n <= 0) break;
        }
        const unsigned char c = static_cast<unsigned char>(s.buffer[s.position++]);
        if (c == 0 || c >= 128) continue;  // consumed, not stored
        out[length++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    out[length] = 0;
    return length;
}

}  // namespace

void initInput(InputMode mode, std::unique_ptr<ByteSource> source) {
    InputState& s = state();
    if (s.mode != kInputUnset) return;
    s.mode = mode;
    s.source = std::move(source);
    if (mode == kInputConsole) {
        s.readerRunning.store(true);
        std::thread(consoleReader, &s).detach();
    }
}

void resetInput() {
    InputState& s = state();
    while (s.readerRunning.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::lock_guard<std::mutex> lock(s.mutex);
    for (char*& line : s.queue) {
        delete[] line;
        line = nullptr;
    }
    s.count.store(0);
    s.fill = s.position = 0;
    s.source.reset();
    s.mode = kInputUnset;
}

void initInput() {
    // A file on standard input (mode 3) is read like a pipe, one line at a time.
    struct stat info {};
    const bool pipe = fstat(0, &info) == 0 && S_ISFIFO(info.st_mode);
    const InputMode mode = platform::stdinIsTerminal() ? kInputConsole : pipe ? kInputPipe : kInputFile;
    initInput(mode, std::make_unique<StandardInputSource>());
}

int inputMode() { return state().mode; }

int consoleQueueCount() { return state().count.load(std::memory_order_relaxed); }

bool inputPending() {
    InputState& s = state();
    if (s.position < s.fill) return true;
    switch (s.mode) {
        case kInputConsole: return s.count.load(std::memory_order_relaxed) > 0;
        case kInputPipe:
        case kInputFile: return s.source->available() > 0 || s.source->ended();  // the end is news too
    }
    return false;
}

int readLine(char* out) {
    InputState& s = state();
    int length = 0;
    if (s.mode == kInputConsole) {
        while (s.count.load(std::memory_order_relaxed) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::lock_guard<std::mutex> lock(s.mutex);
        char* line = s.queue[0];
        const int c = s.count.load(std::memory_order_relaxed);
        for (int i = 1; i < c; ++i) s.queue[i - 1] = s.queue[i];
        s.queue[c - 1] = nullptr;
        s.count.store(c - 1, std::memory_order_relaxed);
        if (line) {
            std::strncpy(out, line, kLineSize - 1);
            out[kLineSize - 1] = 0;
            length = static_cast<int>(std::strlen(out));
            delete[] line;
        } else {
            out[0] = 0;
        }
    } else {
        length = bufferedLine(s, out);
    }
    return length == 0 ? -1 : length;
}

namespace {
bool isSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

TokenCursor::TokenCursor(const char* line) : token_(line), length_(0) { next(); }

void TokenCursor::next() {
    if (token_ == nullptr) return;
    token_ += length_;
    while (*token_ != 0 && isSeparator(*token_)) ++token_;
    length_ = 0;
    while (token_[length_] != 0 && !isSeparator(token_[length_])) ++length_;
}

bool TokenCursor::equals(const char* text) const {
    return hasToken() && length_ == std::strlen(text) && std::strncmp(token_, text, length_) == 0;
}

void TokenCursor::copy(std::size_t limit, char* out) const {
    if (limit == 0) return;
    std::size_t n = hasToken() ? length_ : 0;
    if (n > limit - 1) n = limit - 1;
    if (n) std::memcpy(out, token_, n);
    out[n] = 0;
}

bool parseInt(const char* text, int* out) {
    bool negative = false;
    while (*text == '+' || *text == '-' || *text == ' ' || *text == '\t' || *text == '\r' || *text == '\n') {
        if (*text == '-') negative = !negative;
        ++text;
    }
    long long value = 0;
    int digits = 0;
    while (*text >= '0' && *text <= '9') {
        if (value < 1000000000000LL) value = value * 10 + (*text - '0');
        ++text;
        ++digits;
    }
    if (value > 2147483647LL) value = 2147483647LL;
    if (out) *out = static_cast<int>(negative ? -value : value);
    const char c = *text;
    return digits > 0 && (c == 0 || c == '\r' || c == '\n' || c == ' ' || c == '\t');
}

}  // namespace bellowin

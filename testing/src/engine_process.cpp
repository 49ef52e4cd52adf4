#include "testing/engine_process.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <regex>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace enginetest {

namespace {

using Clock = std::chrono::steady_clock;

// Writes to a child that has gone must fail, not kill the test program.
const bool kIgnorePipe = [] {
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}();

int remainingMs(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

} // namespace

double timeScaleFrom(const char* text)
{
    if (!text || !*text)
        return 1.0;
    char* end = nullptr;
    double value = std::strtod(text, &end);
    if (*end != '\0' || !std::isfinite(value) || value < 1.0) {
        std::fprintf(stderr, "ENGINE_TEST_TIME_SCALE=%s is no number of at least 1; using 1\n", text);
        return 1.0;
    }
    return value;
}

double timeScale()
{
    static const double scale = timeScaleFrom(std::getenv("ENGINE_TEST_TIME_SCALE"));
    return scale;
}

Milliseconds scaled(Milliseconds deadline)
{
    return Milliseconds(static_cast<Milliseconds::rep>(std::ceil(static_cast<double>(deadline.count()) * timeScale())));
}

const char* xboardFailurePhrase(const std::string& line, bool commentsAnnounced)
{
    if (line.starts_with("Error (") || (commentsAnnounced && line.starts_with('#')))
        return nullptr;
    for (const char* phrase : {"not found", "No such file", "Permission denied", "can't alloc", "unknown host"})
        if (line.find(phrase) != std::string::npos)
            return phrase;
    return nullptr;
}

std::string programPath(const std::string& name) { return std::string(TEST_PROGRAM_DIR) + "/" + name; }

std::string sharedDataDir() { return std::string(TEST_SOURCE_ROOT) + "/../shared/data"; }

EngineProcess::~EngineProcess()
{
    if (running()) {
        closeInput();
        // A well-behaved program ends on end of input; give it a moment.
        auto deadline = Clock::now() + scaled(std::chrono::milliseconds(500));
        while (running() && Clock::now() < deadline) {
            if (reap(false, nullptr))
                break;
            ::usleep(5000);
        }
        kill();
    }
    if (out_ >= 0)
        ::close(out_);
}

bool EngineProcess::start(const std::string& path, const std::vector<std::string>& args,
                          const std::string& workingDir)
{
    (void)kIgnorePipe;
    if (running())
        kill();
    int toChild[2], fromChild[2], status[2];
    if (::pipe2(toChild, O_CLOEXEC) != 0)
        return false;
    if (::pipe2(fromChild, O_CLOEXEC) != 0) {
        ::close(toChild[0]);
        ::close(toChild[1]);
        return false;
    }
    // Reports a failed chdir/exec to the parent; closes on a successful exec.
    if (::pipe2(status, O_CLOEXEC) != 0) {
        for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]})
            ::close(fd);
        return false;
    }

    std::vector<std::string> argvStrings{path};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argvStrings)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = ::fork();
    if (pid < 0) {
        for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1], status[0], status[1]})
            ::close(fd);
        return false;
    }
    if (pid == 0) {
        ::dup2(toChild[0], 0);
        ::dup2(fromChild[1], 1);
        std::signal(SIGPIPE, SIG_DFL);
        int err = 0;
        if (!workingDir.empty() && ::chdir(workingDir.c_str()) != 0)
            err = errno;
        else {
            ::execv(path.c_str(), argv.data());
            err = errno;
        }
        (void)!::write(status[1], &err, sizeof err);
        ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    ::close(status[1]);
    int err = 0;
    ssize_t n;
    do {
        n = ::read(status[0], &err, sizeof err);
    } while (n < 0 && errno == EINTR);
    ::close(status[0]);
    pid_ = pid;
    in_ = toChild[1];
    out_ = fromChild[0];
    outputEnded_ = false;
    session_ = std::find_if(args.begin(), args.end(),
                            [](const std::string& a) { return a == "xboard" || a == "-xboard"; }) != args.end()
                   ? Session::xboard
                   : Session::unknown;
    commentsAnnounced_ = false;
    buffer_.clear();
    before_.clear();
    if (n > 0) { // exec failed
        kill();
        return false;
    }
    return true;
}

bool EngineProcess::send(const std::string& line)
{
    if (in_ < 0)
        return false;
    if (line == "xboard")
        session_ = Session::xboard;
    else if (line == "uci")
        session_ = Session::uci;
    std::string text = line + "\n";
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(in_, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

void EngineProcess::closeInput()
{
    if (in_ >= 0)
        ::close(in_);
    in_ = -1;
}

bool EngineProcess::fillBuffer(Clock::time_point deadline)
{
    if (outputEnded_ || out_ < 0)
        return false;
    for (;;) {
        pollfd p{out_, POLLIN, 0};
        int ready = ::poll(&p, 1, remainingMs(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false; // timeout
        char chunk[4096];
        ssize_t n = ::read(out_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            outputEnded_ = true;
            return false;
        }
        buffer_.append(chunk, static_cast<std::size_t>(n));
        return true;
    }
}

std::optional<std::string> EngineProcess::takeLine()
{
    std::size_t eol = buffer_.find('\n');
    if (eol == std::string::npos) {
        if (!outputEnded_ || buffer_.empty())
            return std::nullopt;
        eol = buffer_.size(); // unterminated last line
    }
    std::string line = buffer_.substr(0, eol);
    buffer_.erase(0, std::min(eol + 1, buffer_.size()));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    checkLine(line);
    return line;
}

void EngineProcess::checkLine(const std::string& line)
{
    if (line.starts_with("feature ")) {
        if (session_ == Session::unknown)
            session_ = Session::xboard;
        std::istringstream words(line);
        for (std::string word; words >> word;)
            commentsAnnounced_ = commentsAnnounced_ || word == "debug=1";
    }
    if (session_ != Session::xboard)
        return;
    if (const char* phrase = xboardFailurePhrase(line, commentsAnnounced_))
        ADD_FAILURE() << "XBoard takes this engine line for a failed start (it contains \"" << phrase
                      << "\"; print it as a \"# \" comment after \"feature debug=1\"): \"" << line << "\"";
}

std::optional<std::string> EngineProcess::readLine(Milliseconds timeout)
{
    auto deadline = Clock::now() + timeout;
    for (;;) {
        if (auto line = takeLine())
            return line;
        if (!fillBuffer(deadline))
            return takeLine();
    }
}

template <typename Matches>
std::optional<std::string> EngineProcess::expectLine(Matches matches, Milliseconds timeout)
{
    before_.clear();
    auto deadline = Clock::now() + timeout;
    for (;;) {
        auto line = readLine(std::chrono::milliseconds(remainingMs(deadline)));
        if (!line)
            return std::nullopt;
        if (matches(*line))
            return line;
        before_.push_back(std::move(*line));
    }
}

std::optional<std::string> EngineProcess::expect(const std::string& text, Milliseconds timeout)
{
    return expectLine([&](const std::string& line) { return line == text; }, timeout);
}

std::optional<std::string> EngineProcess::expectMatch(const std::string& text, Milliseconds timeout)
{
    const std::regex pattern(text);
    return expectLine([&](const std::string& line) { return std::regex_match(line, pattern); }, timeout);
}

std::optional<std::string> EngineProcess::expectPrefix(const std::string& prefix, Milliseconds timeout)
{
    return expectLine([&](const std::string& line) { return line.rfind(prefix, 0) == 0; }, timeout);
}

bool EngineProcess::reap(bool block, ExitResult* result)
{
    if (pid_ <= 0)
        return true;
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == 0)
        return false;
    if (result && r == pid_) {
        result->exited = WIFEXITED(status);
        result->code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result->signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    pid_ = -1;
    closeInput();
    return true;
}

ExitResult EngineProcess::readUntilExit(Milliseconds timeout)
{
    ExitResult result;
    closeInput();
    auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        if (auto line = readLine(std::chrono::milliseconds(remainingMs(deadline))))
            result.lines.push_back(std::move(*line));
        else if (outputEnded_)
            break;
    }
    // Output is closed; the exit follows at once for a program that ends.
    while (running() && Clock::now() < deadline) {
        if (reap(false, &result))
            return result;
        ::usleep(2000);
    }
    if (running()) {
        kill();
        result.exited = false;
    }
    return result;
}

void EngineProcess::kill()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        reap(true, nullptr);
    }
    closeInput();
}

} // namespace enginetest

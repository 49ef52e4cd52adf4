#include "testing/engine_process.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <locale>
#include <poll.h>
#include <regex>
#include <set>
#include <sstream>
#include <string_view>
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

// std::regex narrows each character of a pattern through the locale's
// ctype<char>, which caches a character on its first use. Filled here, before
// a test starts sessions on several threads, the cache is only read while
// they compile their patterns at once.
const bool kNarrowCacheFilled = [] {
    const auto& ctype = std::use_facet<std::ctype<char>>(std::locale());
    for (int c = 0; c < 256; ++c)
        ctype.narrow(static_cast<char>(c), ' ');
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

const char* xboardLineFault(const std::string& line)
{
    if (!line.starts_with("move "))
        return nullptr;
    const std::string move = line.substr(5);
    const bool oneWord = !move.empty() && std::none_of(move.begin(), move.end(), [](char c) {
        return std::isspace(static_cast<unsigned char>(c)) != 0;
    });
    return oneWord ? nullptr : "a move line that is not exactly \"move <move>\" (interfaces take the rest of the line as the move)";
}

bool isCoordinateMove(const std::string& word)
{
    auto file = [](char c) { return c >= 'a' && c <= 'h'; };
    auto rank = [](char c) { return c >= '1' && c <= '8'; };
    if (word.size() != 4 && word.size() != 5)
        return false;
    if (!file(word[0]) || !rank(word[1]) || !file(word[2]) || !rank(word[3]))
        return false;
    return word.size() == 4 || std::string_view("qrbn").find(word[4]) != std::string_view::npos;
}

namespace {

bool isNumber(const std::string& word, bool signedOk)
{
    std::size_t i = signedOk && word.size() > 1 && word[0] == '-' ? 1 : 0;
    if (i == word.size())
        return false;
    for (; i < word.size(); ++i)
        if (word[i] < '0' || word[i] > '9')
            return false;
    return true;
}

std::string lowered(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

const char* uciInfoFault(const std::vector<std::string>& words)
{
    static const std::set<std::string> numberFields{"depth",   "seldepth", "time",  "nodes",  "multipv", "currmovenumber",
                                                     "hashfull", "nps",     "tbhits", "sbhits", "cpuload"};
    std::set<std::string> seen;
    std::size_t i = 1;
    auto moves = [&] {
        std::size_t n = 0;
        for (; i < words.size() && isCoordinateMove(words[i]); ++i)
            ++n;
        return n;
    };
    // Interfaces show no scored line without "time" and "nodes".
    auto scoreComplete = [&]() -> const char* {
        if (!seen.count("score") || (seen.count("time") && seen.count("nodes")))
            return nullptr;
        return seen.count("time")    ? "a score without \"nodes\" (interfaces show no such line)"
               : seen.count("nodes") ? "a score without \"time\" (interfaces show no such line)"
                                     : "a score without \"time\" and \"nodes\" (interfaces show no such line)";
    };
    while (i < words.size()) {
        const std::string field = words[i++];
        if (field == "string")
            return scoreComplete(); // the rest of the line is its text
        if (!seen.insert(field).second)
            return field == "score" ? "more than one score in an info line" : "an info field given twice";
        if (numberFields.count(field)) {
            if (i == words.size() || !isNumber(words[i], false))
                return "an info field that takes a number without one";
            ++i;
        } else if (field == "score") {
            if (i == words.size() || (words[i] != "cp" && words[i] != "mate"))
                return "a score that is neither \"cp\" nor \"mate\"";
            if (++i == words.size() || !isNumber(words[i], true))
                return "a score without its number";
            ++i;
            if (i < words.size() && (words[i] == "lowerbound" || words[i] == "upperbound"))
                ++i;
            if (i < words.size() && (words[i] == "cp" || words[i] == "mate"))
                return "more than one score in an info line";
        } else if (field == "pv" || field == "refutation") {
            if (moves() == 0)
                return field == "pv" ? "a pv without a coordinate move" : "a refutation without a coordinate move";
            // Interfaces read every word after "pv" as a move.
            if (field == "pv" && i < words.size())
                return "a word after the pv (the pv ends the line)";
        } else if (field == "currmove") {
            if (i == words.size() || !isCoordinateMove(words[i]))
                return "a currmove that is no coordinate move";
            ++i;
        } else if (field == "currline") {
            if (i < words.size() && isNumber(words[i], false))
                ++i;
            moves();
        } else {
            return "a word in an info line that is no UCI field (a text goes out as \"info string <text>\")";
        }
    }
    return scoreComplete();
}

// The words with one blank between each two.
std::string joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const auto& word : words)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

// A line of XBoard's engine side: a move, a draw offer, a resignation, a
// feature, a pong, a message to the interface or a result.
bool isXboardEngineLine(const std::vector<std::string>& words)
{
    static const std::set<std::string> messages{"tellics",      "tellicsnoalias", "telluser", "tellusererror",
                                                "tellopponent", "tellothers",     "tellall",  "askuser"};
    const std::string& first = words[0];
    const std::size_t n = words.size();
    if (messages.count(first) || (first == "resign" && n == 1) || (first == "offer" && n == 2 && words[1] == "draw"))
        return true;
    if ((first == "move" || first == "Hint:") && n == 2)
        return true;
    if (first == "feature" && n >= 2 && words[1].find('=') != std::string::npos)
        return true;
    if (first == "pong" && n == 2 && isNumber(words[1], true))
        return true;
    return (first == "1-0" || first == "0-1" || first == "1/2-1/2") && n >= 2 && words[1].starts_with('{');
}

const char* uciBestmoveFault(const std::string& line, const std::vector<std::string>& words)
{
    if (words.size() < 2 || (words[1] != "0000" && !isCoordinateMove(words[1])))
        return "a bestmove that is neither a coordinate move nor \"0000\"";
    if (words.size() != 2 && (words[2] != "ponder" || words.size() != 4 || !isCoordinateMove(words[3])))
        return "a bestmove followed by anything but \"ponder <coordinate move>\"";
    // Strict interfaces split the line at single blanks and take it whole.
    if (line != joined(words))
        return "a bestmove line with blanks other than one between its words";
    return nullptr;
}

} // namespace

const char* uciLineFault(const std::string& line, bool engineInUci)
{
    std::vector<std::string> words;
    {
        std::istringstream in(line);
        for (std::string word; in >> word;)
            words.push_back(word);
    }
    if (words.empty())
        return nullptr;
    const bool leadingBlank = std::isspace(static_cast<unsigned char>(line[0])) != 0;
    if (words[0] == "info" || words[0] == "bestmove") {
        if (leadingBlank)
            return "a blank before a line's first word";
        return words[0] == "info" ? uciInfoFault(words) : uciBestmoveFault(line, words);
    }
    if (engineInUci && isXboardEngineLine(words))
        return "an XBoard line in a UCI session";
    return nullptr;
}

std::string uciIllegalMove(const chess::Position& position, const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    if (words.empty())
        return "";
    if (words[0] == "bestmove") {
        if (words.size() < 2 || words[1] == "0000")
            return "";
        chess::Position after = position;
        if (!chess::makeMove(after, words[1]))
            return "the bestmove " + words[1] + " is not legal in the position searched";
        if (words.size() >= 4 && words[2] == "ponder" && !chess::isLegal(after, words[3]))
            return "the ponder move " + words[3] + " is not legal after the bestmove " + words[1];
        return "";
    }
    if (words[0] != "info")
        return "";
    for (std::size_t i = 1; i < words.size() && words[i] != "string"; ++i) {
        if (words[i] != "pv")
            continue;
        std::vector<std::string> pv;
        for (++i; i < words.size() && isCoordinateMove(words[i]); ++i)
            pv.push_back(words[i]);
        int bad = chess::firstIllegalMove(position, pv);
        if (bad >= 0)
            return "the pv move " + pv[static_cast<std::size_t>(bad)] + " (move " + std::to_string(bad + 1) +
                   " of the pv) is not legal where it is played";
        break;
    }
    return "";
}

std::string uciFalseMateScore(const chess::Position& position, const std::string& line)
{
    std::istringstream in(line);
    std::string word, kind, number;
    if (!(in >> word) || word != "info")
        return "";
    while (in >> word && word != "string") {
        if (word != "score")
            continue;
        if (!(in >> kind >> number) || kind != "mate" || (number != "0" && number != "-0"))
            return "";
        if (!chess::legalMoves(position).empty())
            return "\"score mate 0\" (the side to move is mated) where the side to move has legal moves";
        if (!chess::inCheck(position, position.whiteToMove))
            return "\"score mate 0\" (the side to move is mated) on a stalemate";
        return "";
    }
    return "";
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

    // A relative program path names a file of the current folder, which the
    // child leaves for `workingDir` before it starts the program.
    std::string program = path;
    if (!workingDir.empty() && !path.empty() && path.front() != '/') {
        std::error_code failed;
        const std::filesystem::path full = std::filesystem::absolute(path, failed);
        if (!failed)
            program = full.string();
    }
    std::vector<std::string> argvStrings{program};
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
            ::execv(program.c_str(), argv.data());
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
    session_ = Session::unknown;
    sentPosition_.reset();
    searchPosition_.reset();
    searchesOwed_ = 0;
    chess960_ = 0;
    engineInUci_ = false;
    readySent_ = readyRead_ = quietUntil_ = 0;
    for (const auto& a : args)
        if (a == "xboard" || a == "-xboard")
            session_ = Session::xboard;
        else if ((a == "uci" || a == "-uci") && session_ == Session::unknown)
            session_ = Session::uci;
    commentsAnnounced_ = false;
    buffer_.clear();
    arrivals_.clear();
    before_.clear();
    if (n > 0) { // exec failed
        kill();
        return false;
    }
    return true;
}

bool EngineProcess::send(const std::string& line)
{
    return sendRaw(line + "\n");
}

bool EngineProcess::sendRaw(const std::string& text)
{
    if (in_ < 0)
        return false;
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        noteSent(text.substr(at, end - at));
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

void EngineProcess::noteSent(const std::string& sent)
{
    std::string line = sent;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    std::string word = line.substr(0, line.find(' '));
    if (line == "xboard") {
        session_ = Session::xboard;
    } else if (line == "uci") {
        session_ = Session::uci;
        searchesOwed_ = 0;
        sentPosition_.reset();
    } else if (word == "position") {
        // Some engines drop a position that arrives during their search.
        if (chess960_ >= 0 && searchesOwed_ == 0)
            sentPosition_ = chess::fromUciPosition(line, nullptr, chess960_ == 1);
        else
            sentPosition_.reset();
    } else if (word == "go") {
        // With another search still owed a bestmove, it is not known which
        // position the next bestmove answers; a second go without a new
        // position may search the board after the engine's own move.
        bool known = searchesOwed_ == 0 && readyRead_ >= quietUntil_;
        searchPosition_ = known ? sentPosition_ : std::nullopt;
        sentPosition_.reset();
        ++searchesOwed_;
    } else if (word == "setoption") {
        // An option may set up the start position (one engine's does), so
        // the board after any setoption is unknown until the next position.
        sentPosition_.reset();
        // Under UCI_Chess960 castling is the king taking its rook. The name is
        // read without case, the value as sent: engines differ on "TRUE", so a
        // value other than "true" or "false" leaves castling unknown.
        static const std::string name = "setoption name uci_chess960 ";
        if (lowered(line.substr(0, name.size())) == name) {
            const std::string rest = line.substr(name.size());
            chess960_ = rest == "value true" ? 1 : rest == "value false" ? 0 : -1;
        }
    } else if (word == "isready") {
        ++readySent_;
    } else if (word == "ucinewgame") {
        sentPosition_.reset(); // the engine may set up the start position
    } else if (word != "stop" && word != "ponderhit" && word != "debug" && word != "register" &&
               line.find_first_not_of(" \t") != std::string::npos) {
        // A command UCI does not know may set the board or run a search of
        // its own: nothing is judged until an "isready" sent after it is
        // answered.
        sentPosition_.reset();
        searchPosition_.reset();
        quietUntil_ = readySent_ + 1;
    }
}

void EngineProcess::closeInput()
{
    if (in_ >= 0)
        ::close(in_);
    in_ = -1;
}

void EngineProcess::closeOutput()
{
    if (out_ >= 0)
        ::close(out_);
    out_ = -1;
    outputEnded_ = true;
    buffer_.clear();
    arrivals_.clear();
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
        lastRead_ = Clock::now();
        arrivals_.insert(arrivals_.end(), static_cast<std::size_t>(std::count(chunk, chunk + n, '\n')), lastRead_);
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
        lastArrival_ = lastRead_;
    } else {
        lastArrival_ = arrivals_.front();
        arrivals_.pop_front();
    }
    std::string line = buffer_.substr(0, eol);
    buffer_.erase(0, std::min(eol + 1, buffer_.size()));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    checkLine(line);
    return line;
}

void EngineProcess::fault(const std::string& what)
{
    if (onFault_)
        onFault_(what);
    else
        ADD_FAILURE() << what;
}

void EngineProcess::checkLine(const std::string& line)
{
    if (session_ == Session::unknown) {
        if (line.starts_with("feature "))
            session_ = Session::xboard;
        else if (line == "uciok" || line == "readyok" || line.starts_with("id ") || line.starts_with("option name ") ||
                 line == "bestmove" || line.starts_with("bestmove ") || line == "info" || line.starts_with("info "))
            session_ = Session::uci;
    }
    if (session_ == Session::uci) {
        engineInUci_ = engineInUci_ || line == "uciok" || line == "readyok" || line.starts_with("id ") ||
                       line.starts_with("option name ") || line.starts_with("info ") || line.starts_with("bestmove ");
        if (const char* what = uciLineFault(line, engineInUci_)) {
            fault("UCI does not allow this engine line (" + std::string(what) + "): \"" + line + "\"");
        } else if (searchPosition_ && searchesOwed_ == 1 && readyRead_ >= quietUntil_) {
            std::string illegal = uciIllegalMove(*searchPosition_, line);
            if (!illegal.empty())
                fault("an illegal move in this engine line (" + illegal + "): \"" + line + "\"");
            else if (std::string falseMate = uciFalseMateScore(*searchPosition_, line); !falseMate.empty())
                fault("a false mate score in this engine line (" + falseMate + "): \"" + line + "\"");
        }
        if (line == "readyok")
            ++readyRead_;
        if (line == "bestmove" || line.starts_with("bestmove ")) {
            searchesOwed_ = std::max(searchesOwed_ - 1, 0);
            if (searchesOwed_ == 0)
                searchPosition_.reset();
        }
        return;
    }
    if (session_ != Session::xboard)
        return;
    if (line.starts_with("feature ")) {
        std::istringstream words(line);
        for (std::string word; words >> word;)
            commentsAnnounced_ = commentsAnnounced_ || word == "debug=1";
    }
    if (const char* phrase = xboardFailurePhrase(line, commentsAnnounced_))
        fault("XBoard takes this engine line for a failed start (it contains \"" + std::string(phrase) +
              "\"; print it as a \"# \" comment after \"feature debug=1\"): \"" + line + "\"");
    else if (const char* what = xboardLineFault(line))
        fault("XBoard does not allow this engine line (" + std::string(what) + "): \"" + line + "\"");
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
    ExitResult ended = waitForExit(std::chrono::milliseconds(remainingMs(deadline)));
    ended.lines = std::move(result.lines);
    return ended;
}

ExitResult EngineProcess::waitForExit(Milliseconds timeout)
{
    ExitResult result;
    auto deadline = Clock::now() + timeout;
    while (running()) {
        if (reap(false, &result))
            return result;
        if (Clock::now() >= deadline) {
            kill();
            result.exited = false;
            return result;
        }
        ::usleep(2000);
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

#include "testing/protocol_stress.h"

#include "testing/scratch_dir.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace enginetest {

namespace {

using Clock = std::chrono::steady_clock;
using Lines = std::vector<std::string>;

bool parseNumber(const char* text, std::uint64_t& value)
{
    if (!text || !*text)
        return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || text[0] == '-')
        return false;
    value = v;
    return true;
}

// Both sides' recent lines for a failure report.
class Transcript {
public:
    void sent(const std::string& line) { keep(sent_, line); }
    void received(const std::string& line) { keep(received_, line); }
    std::string text() const
    {
        std::string out = "last " + std::to_string(sent_.size()) + " lines sent:\n";
        for (auto& l : sent_)
            out += "  > " + l + "\n";
        out += "last " + std::to_string(received_.size()) + " lines received:\n";
        for (auto& l : received_)
            out += "  < " + l + "\n";
        return out;
    }

private:
    static void keep(std::deque<std::string>& lines, const std::string& line)
    {
        std::string shown;
        for (char c : line)
            shown += c == '\r' ? std::string("\\r") : std::string(1, c);
        if (shown.size() > 160)
            shown = shown.substr(0, 120) + "... (" + std::to_string(line.size()) + " characters)";
        lines.push_back(shown);
        if (lines.size() > 30)
            lines.pop_front();
    }
    std::deque<std::string> sent_, received_;
};

class StressRun {
public:
    explicit StressRun(const StressConfig& config)
        : config_(config), lines_(config.settings.seed, config.protocol, config.strictInput)
    {
        // A line the protocol does not allow fails the run at the next probe.
        engine_.onProtocolFault([this](const std::string& what) {
            if (protocolFault_.empty())
                protocolFault_ = what;
        });
    }

    StressResult run()
    {
        StressResult result;
        ScratchDir folder;
        if (!engine_.start(config_.program, config_.args, folder.path().string()))
            return fail(result, "the program cannot be started");
        bool ok = config_.protocol == StressProtocol::uci ? uciHandshake() : xboardHandshake();
        if (!ok || !protocolFault_.empty())
            return fail(result, ok ? protocolFault_ : failure_);
        for (burst_ = 1; burst_ <= config_.settings.bursts; ++burst_) {
            result.burstsRun = burst_;
            if (!runBurst())
                return fail(result, failure_);
            if (!protocolFault_.empty())
                return fail(result, protocolFault_);
            lines_.settled();
        }
        burst_ = 0;
        if (!quit() || !protocolFault_.empty())
            return fail(result, protocolFault_.empty() ? failure_ : protocolFault_);
        result.passed = true;
        return result;
    }

private:
    StressResult& fail(StressResult& result, const std::string& what)
    {
        std::ostringstream out;
        out << "protocol stress failed: " << what << "\n"
            << "  program " << config_.program
            << (config_.protocol == StressProtocol::uci ? " (UCI)" : " (XBoard)") << ", seed "
            << config_.settings.seed;
        if (burst_ > 0)
            out << ", burst " << burst_ << " of " << config_.settings.bursts << " (rerun: STRESS_SEED="
                << config_.settings.seed << " STRESS_BURSTS=" << burst_ << ")";
        else
            out << (config_.settings.bursts > 0 && result.burstsRun > 0 ? ", after the last burst" : ", before the first burst");
        out << "\n" << transcript_.text();
        result.passed = false;
        result.report = out.str();
        return result;
    }

    bool send(const std::string& line)
    {
        transcript_.sent(line);
        if (!engine_.send(line))
            return ended("it no longer reads its input");
        return true;
    }

    // Reads one line before `deadline`; nullopt on timeout or end of output
    // (then `ended_` is set).
    std::optional<std::string> read(Clock::time_point deadline)
    {
        auto left = std::chrono::duration_cast<Milliseconds>(deadline - Clock::now());
        auto line = engine_.readLine(std::max(left, Milliseconds(0)));
        if (!line) {
            outputEnded_ = engine_.outputEnded();
            return std::nullopt;
        }
        transcript_.received(*line);
        return line;
    }

    bool ended(const std::string& why)
    {
        auto exit = engine_.readUntilExit(scaled(Milliseconds(2000)));
        for (auto& l : exit.lines)
            transcript_.received(l);
        std::string how = !exit.exited ? (exit.signal ? "ended by signal " + std::to_string(exit.signal) : "stopped answering")
                                       : "exited with code " + std::to_string(exit.code);
        if (exit.signal)
            how = "ended by signal " + std::to_string(exit.signal);
        failure_ = "the engine " + how + " (" + why + ")";
        return false;
    }

    bool timedOut(const std::string& what)
    {
        failure_ = what + " within " + std::to_string(config_.answerTimeout.count()) + " ms";
        return false;
    }

    // Reads until a line satisfies `done`.
    template <typename Done>
    bool readUntil(Done done, Clock::time_point deadline, const std::string& what)
    {
        for (;;) {
            auto line = read(deadline);
            if (!line)
                return outputEnded_ ? ended("output ended while waiting for " + what) : timedOut("no " + what);
            if (done(*line))
                return true;
        }
    }

    bool uciHandshake()
    {
        std::vector<UciOption> options;
        if (!send("uci"))
            return false;
        auto deadline = Clock::now() + config_.answerTimeout;
        if (!readUntil(
                [&](const std::string& line) {
                    UciOption option;
                    if (parseUciOption(line, option))
                        options.push_back(option);
                    return line == "uciok";
                },
                deadline, "\"uciok\" after \"uci\""))
            return false;
        lines_.setUciOptions(std::move(options));
        if (!send("isready"))
            return false;
        return readUntil([](const std::string& line) { return line == "readyok"; },
                         Clock::now() + config_.answerTimeout, "\"readyok\" after the handshake");
    }

    bool xboardHandshake()
    {
        if (!send("xboard") || !send("protover 2"))
            return false;
        // A version 1 engine sends no features: it gets the answer timeout.
        auto deadline = Clock::now() + config_.answerTimeout;
        XboardFeatures features;
        for (;;) {
            auto line = read(deadline);
            if (!line) {
                if (outputEnded_)
                    return ended("output ended during the handshake");
                break;
            }
            if (parseXboardFeatures(*line, features))
                break;
        }
        features_ = features;
        lines_.setXboardFeatures(features);
        return xboardProbe();
    }

    bool runBurst()
    {
        Lines burst = lines_.burst();
        const bool uci = config_.protocol == StressProtocol::uci;
        int readyOwed = 0;
        bool goSent = false, bestmoveSince = false;
        auto note = [&](const std::string& line) {
            if (line == "readyok")
                --readyOwed;
            else if (line.rfind("bestmove", 0) == 0)
                bestmoveSince = true;
        };
        for (auto& line : burst) {
            if (!send(line))
                return false;
            std::string bare = line;
            if (!bare.empty() && bare.back() == '\r')
                bare.pop_back();
            if (uci && bare == "isready")
                ++readyOwed;
            if (uci && bare.rfind("go", 0) == 0 && (bare.size() == 2 || bare[2] == ' ')) {
                goSent = true;
                bestmoveSince = false;
            }
            // Now and then a pause, so that later lines meet a running search.
            int pause = lines_.pauseMs();
            auto until = Clock::now() + Milliseconds(pause);
            while (Clock::now() < until) {
                auto got = read(until);
                if (!got) {
                    if (outputEnded_)
                        return ended("output ended after \"" + bare.substr(0, 60) + "\"");
                    break;
                }
                note(*got);
            }
        }
        if (!uci)
            return xboardProbe();
        if (!send("stop") || !send("isready"))
            return false;
        ++readyOwed;
        auto deadline = Clock::now() + config_.answerTimeout;
        while (readyOwed > 0) {
            auto line = read(deadline);
            if (!line)
                return outputEnded_ ? ended("output ended while waiting for \"readyok\"")
                                    : timedOut("no \"readyok\" after \"stop\", \"isready\" (" +
                                               std::to_string(readyOwed) + " owed)");
            note(*line);
        }
        if (goSent && !bestmoveSince) {
            failure_ = "\"readyok\" came before the \"bestmove\" of the last \"go\"";
            return false;
        }
        return true;
    }

    bool xboardProbe()
    {
        if (lines_.analysing() && !send("exit"))
            return false;
        if (!send("force"))
            return false;
        ++probe_;
        const std::string token = features_.ping ? std::to_string(probe_) : "stressprobe" + std::to_string(probe_);
        std::string expected = features_.ping ? "pong " + token : token;
        if (!send(features_.ping ? "ping " + token : token))
            return false;
        auto deadline = Clock::now() + config_.answerTimeout;
        bool ok = readUntil(
            [&](const std::string& line) {
                return features_.ping ? line == expected : line.find(token) != std::string::npos;
            },
            deadline, features_.ping ? "\"" + expected + "\"" : "answer to the unknown word \"" + token + "\"");
        return ok;
    }

    bool quit()
    {
        transcript_.sent("quit");
        engine_.send("quit");
        auto exit = engine_.readUntilExit();
        for (auto& l : exit.lines)
            transcript_.received(l);
        if (exit.signal) {
            failure_ = "the engine ended by signal " + std::to_string(exit.signal) + " after \"quit\"";
            return false;
        }
        if (!exit.exited) {
            failure_ = "the engine did not exit within " + std::to_string(defaultTimeout().count()) + " ms of \"quit\"";
            return false;
        }
        return true;
    }

    const StressConfig& config_;
    StressLines lines_;
    EngineProcess engine_;
    Transcript transcript_;
    XboardFeatures features_;
    std::string failure_;
    std::string protocolFault_; // the first line the protocol does not allow
    bool outputEnded_ = false;
    int burst_ = 0;
    int probe_ = 1000;
};

} // namespace

bool stressSettingsFromEnvironment(StressSettings& settings, std::string& error)
{
    settings.seed = kStressDefaultSeed;
    settings.bursts = kStressDefaultBursts;
    std::uint64_t value = 0;
    if (const char* seed = std::getenv("STRESS_SEED"); seed && *seed) {
        if (!parseNumber(seed, value)) {
            error = std::string("STRESS_SEED is not a number: ") + seed;
            return false;
        }
        settings.seed = value;
    }
    if (const char* bursts = std::getenv("STRESS_BURSTS"); bursts && *bursts) {
        if (!parseNumber(bursts, value) || value > 1000000) {
            error = std::string("STRESS_BURSTS is not a number of bursts: ") + bursts;
            return false;
        }
        settings.bursts = static_cast<int>(value);
    }
    return true;
}

bool parseUciOption(const std::string& line, UciOption& option)
{
    std::istringstream in(line);
    std::string word;
    if (!(in >> word) || word != "option" || !(in >> word) || word != "name")
        return false;
    option = UciOption{};
    std::string key;
    // Names and values may hold blanks: words gather until the next key.
    std::string current;
    std::string* into = &option.name;
    auto flush = [&] {
        if (key == "min")
            option.min = std::strtoll(current.c_str(), nullptr, 10);
        else if (key == "max")
            option.max = std::strtoll(current.c_str(), nullptr, 10);
        else if (key == "var")
            option.vars.push_back(current);
        else if (key == "default")
            option.defaultValue = current;
        current.clear();
    };
    while (in >> word) {
        if (word == "type" || word == "default" || word == "min" || word == "max" || word == "var") {
            if (key.empty())
                *into = current;
            else
                flush();
            if (key.empty())
                current.clear();
            key = word;
            if (word == "type" && in >> word)
                option.type = word;
            continue;
        }
        if (key == "type")
            continue;
        current += (current.empty() ? "" : " ") + word;
    }
    if (key.empty())
        option.name = current;
    else
        flush();
    return !option.name.empty() && !option.type.empty();
}

StressResult runProtocolStress(const StressConfig& config)
{
    StressRun run(config);
    return run.run();
}

} // namespace enginetest

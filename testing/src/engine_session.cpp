#include "testing/engine_session.h"

#include <sstream>

namespace enginetest {

EngineSession::EngineSession()
{
    engine_.onProtocolFault([this](const std::string& what) { fail("a line the protocol does not allow: " + what); });
}

bool EngineSession::fail(const std::string& what)
{
    if (failure_.empty())
        failure_ = what;
    return false;
}

bool EngineSession::launch(const std::string& program, const std::vector<std::string>& args)
{
    return engine_.start(program, args, folder_.path().string()) || fail("the program cannot be started");
}

void EngineSession::send(const std::string& line)
{
    sent_.push_back(line);
    engine_.send(line);
}

void EngineSession::sendTogether(const std::vector<std::string>& lines)
{
    sent_.insert(sent_.end(), lines.begin(), lines.end());
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    engine_.sendRaw(text);
}

bool EngineSession::finish(bool ok)
{
    if (engine_.running()) {
        const bool endedBefore = engine_.outputEnded();
        engine_.send("quit");
        ExitResult exit = engine_.readUntilExit(scaled(Milliseconds(10000)));
        keep(exit.lines);
        if (ok && exit.signal)
            ok = fail("the engine ended by signal " + std::to_string(exit.signal) + " after \"quit\"");
        else if (!ok && endedBefore)
            failure_ += exit.signal  ? " (ended by signal " + std::to_string(exit.signal) + ")"
                        : exit.exited ? " (exited with code " + std::to_string(exit.code) + ")"
                                      : "";
    }
    return ok && failure_.empty();
}

std::string EngineSession::report() const
{
    std::ostringstream out;
    out << failure_ << "\n  sent:\n";
    for (std::size_t i = 0; i < sent_.size(); ++i) {
        if (i == 20 && sent_.size() > 60) {
            out << "    ... " << sent_.size() - 60 << " lines ...\n";
            i = sent_.size() - 40;
        }
        out << "    > " << sent_[i] << "\n";
    }
    out << "  last lines read:\n";
    for (std::size_t i = lines_.size() > 30 ? lines_.size() - 30 : 0; i < lines_.size(); ++i)
        out << "    < " << lines_[i].substr(0, 200) << "\n";
    return out.str();
}

bool EngineSession::exchange(const std::string& command, const std::string& answer, const std::string& after)
{
    send(command);
    const bool ok = engine_.expect(answer).has_value();
    keep(engine_.before());
    return ok || fail(ended("no \"" + answer + "\"") + " after " + after);
}

} // namespace enginetest

#include "testing/xboard_session.h"

#include "testing/bad_positions.h"

#include <sstream>

namespace enginetest {

XboardSession::XboardSession()
{
    engine_.onProtocolFault([this](const std::string& what) { fail("a line the protocol does not allow: " + what); });
}

bool XboardSession::fail(const std::string& what)
{
    if (failure_.empty())
        failure_ = what;
    return false;
}

void XboardSession::send(const std::string& line)
{
    sent_.push_back(line);
    engine_.send(line);
}

void XboardSession::sendTogether(const std::vector<std::string>& lines)
{
    sent_.insert(sent_.end(), lines.begin(), lines.end());
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    engine_.sendRaw(text);
}

bool XboardSession::start(const std::string& program, const std::vector<std::string>& args)
{
    if (!engine_.start(program, args, folder_.path().string()))
        return fail("the program cannot be started");
    send("xboard");
    send("protover 2");
    return readXboardFeatures(engine_, features_, lines_) || fail("the engine's output ended at the handshake");
}

bool XboardSession::finish(bool ok)
{
    if (engine_.running()) {
        engine_.send("quit");
        ExitResult exit = engine_.readUntilExit(scaled(Milliseconds(10000)));
        keep(exit.lines);
        if (ok && exit.signal)
            ok = fail("the engine ended by signal " + std::to_string(exit.signal) + " after \"quit\"");
    }
    return ok && failure_.empty();
}

bool XboardSession::sendBoard(const std::string& fen)
{
    if (features_.setboard) {
        send("setboard " + fen);
        return true;
    }
    auto edit = xboardEditCommands(fen);
    if (!edit)
        return fail("\"edit\" cannot send the board");
    if (edit->blackToMove)
        sendMove("a2a3");
    for (const auto& command : edit->commands)
        send(command);
    return true;
}

std::string XboardSession::report() const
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

} // namespace enginetest

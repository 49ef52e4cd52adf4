#include "testing/xboard_session.h"

#include "testing/bad_positions.h"

#include <regex>
#include <sstream>

namespace enginetest {

std::string xboardPvWord(const std::string& line, int index)
{
    std::istringstream in(line);
    std::string word;
    for (int i = 0; i < 4 && in >> word; ++i) {
    }
    static const std::regex number(R"(\d+\.*|\.+)");
    while (in >> word)
        if (!std::regex_match(word, number) && index-- == 0) {
            // Some engines close a move pair with a dot ("e5. Nf3 Nc6.").
            while (word.size() > 2 && word.back() == '.')
                word.pop_back();
            return word;
        }
    return {};
}

bool XboardSession::start(const std::string& program, const std::vector<std::string>& args)
{
    if (!launch(program, args))
        return false;
    send("xboard");
    send("protover 2");
    return readXboardFeatures(engine_, features_, lines_) || fail("the engine's output ended at the handshake");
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

} // namespace enginetest

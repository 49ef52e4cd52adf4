#include "testing/xboard_session.h"

#include "testing/bad_positions.h"

namespace enginetest {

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

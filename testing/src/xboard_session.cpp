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
    // Every move names a square but castling; a word that names none (a mood
    // face such as ":-|" or "X-(" before the moves) is not one.
    static const std::regex move(R"(.*[a-h][1-8].*|[O0]-[O0](-[O0])?[+#]?\.*)");
    while (in >> word)
        if (!std::regex_match(word, number) && std::regex_match(word, move) && index-- == 0) {
            // Some engines close a move pair with a dot ("e5. Nf3 Nc6.").
            while (word.size() > 2 && word.back() == '.')
                word.pop_back();
            return word;
        }
    return {};
}

std::string xboardPonderMove(const std::vector<std::string>& lines, std::size_t from, std::size_t moveAt,
                             const chess::Position& before, const std::string& own, const chess::Position& after)
{
    std::string move;
    for (std::size_t i = moveAt; i < lines.size(); ++i)
        if (lines[i].starts_with("Hint:")) {
            std::istringstream in(lines[i].substr(5));
            std::string word;
            in >> word;
            if (auto named = chess::readMove(after, word); !named.empty())
                move = named;
        }
    for (std::size_t i = moveAt; move.empty() && i-- > from;)
        if (isXboardThinkingLine(lines[i]) && chess::readMove(before, xboardPvWord(lines[i], 0)) == own)
            move = chess::readMove(after, xboardPvWord(lines[i], 1));
    return move;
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

// Test double for the protocol stress: a tiny UCI and XBoard engine whose
// faults are switched on by arguments. Its best move is the first legal move
// of the position searched ("0000" for a position it does not take).
//   --readyok-first    a stopped search's "bestmove" comes after the next "readyok"
//   --exit-on-position a bare "position" ends the program with code 1
//   --deaf-after-go    after the first "go" nothing more is read
//   --no-ping          XBoard without "ping"; unknown words get an error line
//   --start-when-refused  a position the rules refuse leaves the start position
//   --exit-when-refused   a position the rules refuse ends the program with code 255
//   --two-scores       each search prints an info line with two scores
#include "testing/chess_rules.h"

#include <cstdlib>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

} // namespace

int main(int argc, char** argv)
{
    std::set<std::string> faults(argv + 1, argv + argc);
    auto has = [&](const char* f) { return faults.count(f) > 0; };
    std::string line;
    bool searching = false, deferred = false;
    auto say = [](const std::string& text) { std::cout << text << std::endl; };
    std::optional<enginetest::chess::Position> position = enginetest::chess::startPosition();
    std::string best = "0000";
    auto bestFor = [](const std::optional<enginetest::chess::Position>& p) {
        auto moves = p ? enginetest::chess::legalMoves(*p) : std::vector<std::string>{};
        return moves.empty() ? std::string("0000") : moves.front();
    };
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string word = line.substr(0, line.find(' '));
        if (word == "uci") {
            say("id name Fake");
            say("option name Hash type spin default 16 min 1 max 1024");
            say("option name Style type combo default Solid var Solid var Risky");
            say("option name Clear Hash type button");
            say("uciok");
        } else if (word == "isready") {
            say("readyok");
            if (deferred)
                say("bestmove " + best);
            deferred = false;
        } else if (word == "go") {
            if (has("--deaf-after-go"))
                for (;;)
                    std::this_thread::sleep_for(std::chrono::seconds(1));
            best = bestFor(position);
            if (has("--two-scores"))
                say("info depth 1 score cp 5 mate 2 pv e2e4");
            if (line.find("infinite") != std::string::npos || line.find("ponder") != std::string::npos)
                searching = true;
            else
                say("bestmove " + best);
        } else if (word == "stop") {
            if (searching && has("--readyok-first"))
                deferred = true;
            else if (searching)
                say("bestmove " + best);
            searching = false;
        } else if (line == "position" && has("--exit-on-position")) {
            return 1;
        } else if (word == "position") {
            std::string why;
            position = enginetest::chess::fromUciPosition(line, &why);
            if (!position && has("--exit-when-refused"))
                return 255;
            if (!position && has("--start-when-refused"))
                position = enginetest::chess::startPosition();
            else if (!position)
                say("info string position refused: " + why);
        } else if (word == "protover") {
            say(has("--no-ping") ? "feature myname=\"Fake = 1\" done=1"
                                 : "feature ping=1 usermove=1 setboard=1 myname=\"Fake = 1\" done=1");
        } else if (word == "ping" && !has("--no-ping")) {
            say("pong" + line.substr(4));
        } else if (word == "quit") {
            return 0;
        } else if (has("--no-ping") && word.rfind("stressprobe", 0) == 0) {
            say("Error (unknown command): " + word);
        }
    }
    return 0;
}

// Keltu: banner and the protocol choice.
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>

#include "app/uci.h"
#include "app/xboard.h"
#include "board/tables.h"
#include "platform/console.h"
#include "platform/input.h"

int main() {
    // XBoard interrupts with SIGINT; a closed interface must not kill the process.
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    std::printf("// Keltu... version 1.62,  by the Keltu developers\n");
    std::printf("// use this with an interface... what are you doing here...\n\n");
    keltu::initGlobals();
    platform::InputReader& input = platform::InputReader::standardInput();
    for (;;) {
        std::printf("// first command can be 'xboard' or 'uci'\n");
        platform::flushOutput();
        std::optional<std::string> line = input.readLine();
        if (!line) return 0;
        const std::size_t start = line->find_first_not_of(" \t");
        if (start == std::string::npos) continue;
        const std::string word = line->substr(start, line->find_first_of(" \t", start) - start);
        if (word == "quit") return 0;
        if (word == "xboard") {
            keltu::runXboard();
            return 0;
        }
        if (word == "uci") {
            keltu::runUci();
            return 0;
        }
    }
}

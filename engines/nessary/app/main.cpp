// Nessary: XBoard, console and UCI chess engine.
#include "protocol/command_loop.h"

#include <csignal>

int main() {
    std::signal(SIGINT, SIG_IGN);   // interfaces send it to interrupt; the engine polls input instead
    std::signal(SIGPIPE, SIG_IGN);  // a closed interface pipe must not kill the engine mid-line
    nessary::RunCommandLoop();
}

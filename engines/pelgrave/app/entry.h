#pragma once
// The program: start-up tables, the command-line modes, then the searcher and the input
// loop that chooses the protocol with its first line and hands every later line to the
// interpreter.

namespace pelgrave {

int Programm(int argc, char** argv);

// The batch modes of the command line. True when one ran; `code` is then the exit code.
bool KommandozeilenModus(int argc, char** argv, int& code);

} // namespace pelgrave

#pragma once
// The program: start-up tables, the searcher, and the input loop that chooses the
// protocol with its first line and hands every later line to the interpreter.

namespace pelgrave {

int Programm(int argc, char** argv);

} // namespace pelgrave

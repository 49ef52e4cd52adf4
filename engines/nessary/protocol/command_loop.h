#pragma once
// Start-up and the XBoard/console command loop; "uci" hands over to the UCI loop.

#include <string>

namespace nessary {

// Never returns: ends the process on "quit", at the end of input and after UCI.
[[noreturn]] void RunCommandLoop();
// Start-up lines, configuration, tables and books.
void StartUp();
// Executes one command word of the loop (its arguments are read from the input).
// Returns 1 for "quit".
int ExecuteCommand(const std::string& word);
[[noreturn]] void EndProgram(int status);

} // namespace nessary

#pragma once
// Terminal helpers.

namespace platform {

bool stdinIsTerminal();
bool stdoutIsTerminal();

// Clears the terminal with an escape sequence written to standard output.
void clearScreen();

// A closed interface pipe must not kill the engine mid-line: writes then fail
// with EPIPE instead of raising SIGPIPE.
void ignoreBrokenPipe();

} // namespace platform

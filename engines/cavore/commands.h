#pragma once
// The input thread, the command loop and the two command tables.

#include <optional>
#include <string>

#include "platform/sync.h"

namespace cavore {

struct CommandTable;
using CommandHandler = void (*)(CommandTable& table, const std::string& text);

struct Command {
    const char* name;  // a name ending in a blank takes arguments
    int prefixLength;  // 0: the whole line must equal the name
    CommandHandler handler;
    const char* help;
};

struct CommandTable {
    const Command* uciCommands;
    const Command* consoleCommands;
    platform::Event* lineConsumed;
    platform::Event* lineReady;
};

extern CommandTable commandTable;
extern platform::Event lineConsumed;
extern platform::Event lineReady;
// A line the search took after its stop was set: the command loop handles it
// before it waits for the next one.
extern std::optional<std::string> pendingLine;

// Starts the input thread; false when it cannot be created.
bool StartInputThread();
void CommandLoop();
bool DispatchCommand(CommandTable& table, std::string line);
// Releases the current line and waits for the next (the pause of Fatal).
void waitForNextLine();
// Trailing blanks (and a CR) removed.
std::string trimRight(const std::string& text);
bool startsWithNoCase(const std::string& text, const char* prefix);
bool equalsNoCase(const std::string& a, const std::string& b);

} // namespace cavore

#pragma once
// The input thread, the command loop and the two command tables.

#include <deque>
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
// Lines the search read and keeps for later, oldest first; each was already
// released to the input thread. The command loop handles them before it waits
// for the next line, and a search takes from the front those meant for it.
extern std::deque<std::string> heldLines;

// Starts the input thread; false when it cannot be created.
bool StartInputThread();
void CommandLoop();
bool DispatchCommand(CommandTable& table, std::string line);
// The UCI table's row matching a line (trailing blanks removed), or null.
const Command* FindUciCommand(const std::string& line);
// The line the input thread hands over: waits for it, or, without `wait`,
// none when no line is ready. The line is owed its release.
std::optional<std::string> takeInputLine(bool wait);
// A held line (the oldest by default), for handling now.
std::string takeHeldLine(std::size_t at = 0);
// Keeps a line taken from the input thread for later and releases it.
void holdLine(const std::string& line);
// Lets the input thread read on: once for a line it handed over, never for a
// held line (a second signal would let it overwrite the line unread).
void releaseLine();
// Releases the current line and waits for the next (the pause of Fatal).
void waitForNextLine();
// Trailing blanks (and a CR) removed.
std::string trimRight(const std::string& text);
bool startsWithNoCase(const std::string& text, const char* prefix);
bool equalsNoCase(const std::string& a, const std::string& b);

} // namespace cavore

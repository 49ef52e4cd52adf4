#pragma once
// The command table: every command once per set of modes, with its help text,
// in lookup order.

#include <cstdint>

namespace brint {

enum class CommandId {
    Empty, Status, Interrupt, Accepted, Analyze, Book, Computer, Debug, Draw, Easy, ExitAnalysis, Quit,
    Force, XboardGo, UciGo, Hash, Hard, Help, Hint, Ics, IsReady, KHash, Level, Name, New, NoPost, Otim,
    Perft, PHash, Ping, PlayOther, PonderHit, Position, Post, Protover, PvPrint, Rating, Remove, Result,
    Sd, SetBoard, SetOption, Sleep, Solve, St, Stop, Time, Uci, UciNewGame, UserMove, Undo, Xboard,
};

struct CommandEntry {
    char name[24];
    std::uint32_t modes;
    CommandId id;
    char help[512];
};

inline constexpr int kCommandCount = 53;

struct CommandTable {
    CommandEntry* entries[kCommandCount];
    int count = 0;
};

// Fills the table once, in lookup order; the entries live until the process ends.
void build_command_table(CommandTable& table);

// First entry valid in `mode` whose name the line starts with, followed by
// NUL, line feed or space; `argument_offset` is where the argument starts
// (0 when nothing matches).
const CommandEntry* find_command(const char* line, const CommandTable& table, std::uint32_t mode,
                                 int* argument_offset);

// Carries out one command; `keep_running` is cleared by "quit" and "exit".
void execute_command(const CommandEntry& entry, const char* argument, const CommandTable& table,
                     bool& keep_running);

} // namespace brint

#include "app/command_table.h"

#include <cstdio>

#include "app/engine_state.h"

namespace brint {

namespace {

struct CommandSpec {
    const char* name;
    std::uint32_t modes;
    CommandId id;
    const char* help;
};

constexpr std::uint32_t ALL = NORMAL | XBOARD | XBOARD_ANALYSIS | UCI;
constexpr std::uint32_t EVERY_MODE_BIT = 0xFFFF;

using C = CommandId;

const CommandSpec command_specs[] = {
    {"", NORMAL, C::Empty, "Stop a solve or script command.\n"},
    {".", XBOARD | XBOARD_ANALYSIS, C::Status, "Get search status in analysis or xboard mode.\n"},
    {"?", XBOARD, C::Interrupt, "Interrupt chess engine and force it to play its current best move.\n"},
    {"accepted", XBOARD, C::Accepted, "Notify the engine that XBoard accepted its options request.\nNot required.\n"},
    {"analyze", XBOARD, C::Analyze, "Enter XBoard Analysis mode.\n"},
    {"bk", NORMAL | XBOARD, C::Book, "Displays in text format the information contained in the current book.\n"},
    {"computer", XBOARD, C::Computer, "Tells Brint that its opponent is a computer program.\n"},
    {"debug", UCI, C::Debug, "Sets Brint to debug mode.\n"},
    {"draw", ALL, C::Draw, "Attempt to placate Brint with a draw.\n"},
    {"easy", XBOARD, C::Easy, "Turns off permanent brain (pondering)\n"},
    {"exit", XBOARD_ANALYSIS, C::ExitAnalysis, "Leave XBoard Analysis mode for XBoard mode.\n"},
    {"exit", NORMAL | XBOARD, C::Quit, "Exit program.\n"},
    {"force", XBOARD, C::Force, "Sets the engine to force mode.\n"},
    {"go", XBOARD, C::XboardGo, "Commands engine to search (and play moves) from the current position.\n"},
    {"go", UCI, C::UciGo,
     "Commands Brint to start searching in UCI mode.  \"go\" in UCI modeis syntactically different from \"go\" "
     "in XBoard/Winboard mode.\n"},
    {"hash", ALL, C::Hash,
     "Resizes the hash table. Aborts any running search. The hash table must be at least 16 MB.\n"},
    {"hard", XBOARD, C::Hard, "Turns on permanent brain (pondering)\n"},
    {"help", NORMAL | XBOARD | XBOARD_ANALYSIS, C::Help, "Prints list of commands.\n"},
    {"hint", XBOARD, C::Hint, "Brint will tell you the move it currently thinks is best.\n"},
    {"ics", XBOARD, C::Ics,
     "Tells Brint where the game is played (stored as the game's location).\n"
     "Example: ics <name of the chess server>\n"},
    // Some interfaces send options, "stop" and "isready" before "uci", and wait
    // for "readyok" before they send it: these three are taken in the console mode.
    {"isready", NORMAL | UCI, C::IsReady, "Synchronizes the engine with the GUI. Brint will answer\nisready with readyok.\n"},
    {"khash", ALL, C::KHash,
     "Resizes the king/pawn hash table. Aborts any running search. The king hash table must be at least 1 MB.\n"},
    {"level", XBOARD, C::Level, "Sets time control in XBoard fashion.  See XBoard docs for details.\n"},
    {"name", XBOARD, C::Name, "Tells Brint the name of its opponent.\nExample: name Deep Blue\n"},
    {"new", NORMAL | XBOARD | XBOARD_ANALYSIS, C::New, "Sets the current position to the opening position.\n"},
    {"nopost", XBOARD, C::NoPost, "Tells Brint to stop showing its PVs.\n"},
    {"otim", XBOARD, C::Otim,
     "Sets time remaining for Brint's opponent.\nExample: otim 3499 [Opponent has 34.99 seconds remaining\n"},
    {"perft", NORMAL | XBOARD, C::Perft, "Does minimax search; computes number of legal games.\n"},
    {"phash", ALL, C::PHash,
     "Resizes the pawn hash table. Aborts any running search. The pawn hash table must be at least 1 MB.\n"},
    // Interfaces send "ping" in analysis too, and wait for its "pong".
    {"ping", NORMAL | XBOARD | XBOARD_ANALYSIS, C::Ping, "Brint will respond to ping %d with pong %d.\nExample: ping 5\n"},
    {"playother", XBOARD, C::PlayOther, "Chess engine takes side not to move.\n"},
    {"ponderhit", UCI, C::PonderHit, "Tells Brint that its opponent played the move Brint is pondering on.\n"},
    {"position", UCI, C::Position, "Sets Brint's internal board.\n"},
    {"post", XBOARD, C::Post, "Tells Brint to output its thinking.\n"},
    {"protover", XBOARD, C::Protover,
     "Sets XBoard protocol version.  The current latest version (8/2003) is 2.\nBrint will not work with protocol "
     "version 1 (which was a serious mess.)\n"},
    {"pvprint", ALL, C::PvPrint, "Prints out last PV to the log.\n"},
    {"quit", ALL, C::Quit, "Closes the engine.\n"},
    {"rating", XBOARD, C::Rating,
     "Tells Brint its rating and the rating of its opponent.\nExample: rating 2273 2873\n(Brint is rated 2273, its "
     "opponent is rated 2873)\n"},
    {"remove", XBOARD, C::Remove, "Takes back two moves.\n"},
    {"result", XBOARD, C::Result,
     "Game is over for external (not known to engine reasons).\nExample: result 1-0 {white lost on time}\n"},
    {"sd", NORMAL | XBOARD, C::Sd, "Brint does not search past depth N.\nExample: sd 7\n"},
    {"setboard", NORMAL | XBOARD | XBOARD_ANALYSIS, C::SetBoard,
     "Sets the board to FEN string.\n\nExample: setboard 7r/5R2/5p2/8/2kp4/5PKP/8/8 b - - 0 1\n"},
    // Before "uci" too (see "isready").
    {"setoption", NORMAL | UCI, C::SetOption, "Sets various options.  The marvel of graphical configuration.\n"},
    {"sleep", EVERY_MODE_BIT, C::Sleep, "Causes the engine to pause for N seconds.\nExample: sleep 50\n"},
    {"solve", NORMAL, C::Solve,
     "Commands engine to solve position.  Sets time & depth to infinity, and\nprints output to the "
     "console.\nExample: solve 7r/5R2/5p2/8/2kp4/5PKP/8/8 b - - 0 1\n"},
    {"st", NORMAL | XBOARD, C::St,
     "Sets search time.\nExample: st 324 [search for 324 seconds]\nExample: st inf [search forever]\n"},
    // Before "uci" too (see "isready").
    {"stop", NORMAL | UCI, C::Stop, "Brint will stop searching and report its current best move.\n"},
    {"time", XBOARD, C::Time,
     "Sets time remaining (for timed searches)\nExample: time 3300 [Brint has 33 seconds remaining]\n"},
    {"uci", ALL, C::Uci,
     "Sets Brint to UCI (Universal Chess Interface) mode.\nMany chess interfaces can run UCI engines.\n"},
    {"ucinewgame", UCI, C::UciNewGame, "Tells Brint that the current position represents a new game"},
    {"usermove", XBOARD | XBOARD_ANALYSIS, C::UserMove,
     "Accepts a move from the engine in XBoard or XBoard analysis mode.  Move is of the format\ne1e2q, e1g1 to "
     "castle, etc.\nExample: usermove e2e4\n"},
    {"undo", XBOARD | XBOARD_ANALYSIS, C::Undo, "Undo a single move.\n"},
    {"xboard", ALL, C::Xboard, "Sets Brint to XBoard mode, to communicate with WinBoard or XBoard.\n"},
};

static_assert(sizeof command_specs / sizeof command_specs[0] == kCommandCount);

} // namespace

void build_command_table(CommandTable& table)
{
    table.count = 0;
    for (const CommandSpec& spec : command_specs) {
        auto* entry = new CommandEntry{};
        std::snprintf(entry->name, sizeof entry->name, "%s", spec.name);
        entry->modes = spec.modes;
        entry->id = spec.id;
        std::snprintf(entry->help, sizeof entry->help, "%s", spec.help);
        table.entries[table.count++] = entry;
    }
}

const CommandEntry* find_command(const char* line, const CommandTable& table, std::uint32_t mode,
                                 int* argument_offset)
{
    *argument_offset = 0;
    for (int i = 0; i < table.count; ++i) {
        const CommandEntry* entry = table.entries[i];
        if ((entry->modes & mode) == 0)
            continue;
        int k = 0;
        while (k < static_cast<int>(sizeof entry->name) && entry->name[k] != '\0' && line[k] == entry->name[k])
            ++k;
        if (k == static_cast<int>(sizeof entry->name) || entry->name[k] != '\0')
            continue;
        const char next = line[k];
        if (next == '\0' || next == '\n' || next == ' ') {
            // A line that ends right after the name has an empty argument.
            *argument_offset = next == '\0' ? k : k + 1;
            return entry;
        }
    }
    return nullptr;
}

} // namespace brint

#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "app/command_table.h"
#include "app/engine_state.h"
#include "app/log.h"
#include "app/options.h"
#include "app/perft.h"
#include "app/game.h"
#include "app/uci.h"
#include "app/xboard.h"
#include "app/search_control.h"
#include "board/text.h"
#include "platform/console.h"
#include "platform/sync.h"
#include "search/search_state.h"

namespace brint {

namespace {

const char* mode_list_name(std::uint32_t mode)
{
    if (mode & XBOARD)
        return "XBoard/Winboard";
    if (mode & XBOARD_ANALYSIS)
        return "Xboard/Winboard Analysis";
    if (mode & NORMAL)
        return "normal";
    return "UCI";
}

void print_help(const char* argument, const CommandTable& table)
{
    const std::uint32_t mode = g_state.mode;
    int offset = 0;
    const CommandEntry* entry = argument[0] != '\0' ? find_command(argument, table, mode, &offset) : nullptr;
    if (entry != nullptr) {
        std::printf("Command: %s\n\nModes: %s %s %s %s\n%s\n", entry->name,
                    (entry->modes & XBOARD) ? "XBOARD" : "",
                    (entry->modes & XBOARD_ANALYSIS) ? "XBOARD_ANALYSIS" : "",
                    (entry->modes & NORMAL) ? "NORMAL" : "", (entry->modes & UCI) ? "UCI" : "", entry->help);
        return;
    }
    std::printf("Brint Help: Command list for %s mode.\nType help [command] for information.\n\n",
                mode_list_name(mode));
    int listed = 0;
    for (int i = 0; i < table.count; ++i) {
        if ((table.entries[i]->modes & mode) == 0)
            continue;
        std::printf("%-15s", table.entries[i]->name);
        if (++listed % 5 == 0)
            std::printf("\n");
    }
    std::printf("\n");
}

// Reads a leading decimal number ("%d"); false when there is none.
bool scan_int(const char* text, int* value) { return std::sscanf(text, "%d", value) == 1; }

void set_search_time(const char* argument)
{
    if (std::strlen(argument) > 7) {
        std::printf("That's a little too much time :) Do \"st inf\" for an infinite search.\n");
        return;
    }
    if (std::strncmp(argument, "inf", 3) == 0) {
        g_state.time_control.fixed_time = kInfiniteTime;
        return;
    }
    int seconds = 0;
    if (!scan_int(argument, &seconds)) {
        std::printf("Error in parse_time().\n");
        return;
    }
    g_state.time_control.fixed_time = seconds < 0 ? 0 : static_cast<std::int64_t>(seconds) * 1000;
}

void set_max_depth(const char* argument)
{
    int depth = 0;
    if (scan_int(argument, &depth)) {
        g_state.max_depth = depth;
        return;
    }
    g_state.max_depth = kMaxDepthDefault;
    std::printf("Couldn't set max depth. The highest possible value is 99.\n");
}

void print_pv(const char* argument)
{
    const char* text = argument;
    while (*text != '\0' && std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    if (*text != '\0') {
        log_printf("PVP: %s", text);
        return;
    }
    // Without a text the last iteration record is logged; none exists before a search.
    IterationRecord last;
    {
        std::lock_guard<platform::RecursiveCriticalSection> guard(g_shared_lock);
        if (g_published.count == 0)
            return;
        last = g_published.records[g_published.count - 1];
    }
    const Move first = last.pv_length > 0 ? last.pv[0] & 0x3FFFFFFFu : 0;
    // The game board may have moved on since: the side to move at the root is the first move's.
    const int root_side = last.pv_length > 0 ? piece_colour(move_piece(first)) : g_state.board.turn;
    const std::int32_t score = !g_state.options.scorepov && root_side == BLACK ? -last.score : last.score;
    log_printf("PVP: %s (%d) Depth: %d Nodes: %lluk\n", move_text(first), score, last.depth,
               static_cast<unsigned long long>(last.nodes / 1000));
}

void sleep_seconds(const char* argument)
{
    int seconds = 1;
    scan_int(argument, &seconds);
    if (seconds > 0)
        platform::sleepMs(static_cast<std::int64_t>(seconds) * 1000);
}

void set_board(const char* argument)
{
    stop_search_and_ponder();
    const char* fen = std::strncmp(argument, "tarvelund", 9) == 0 ? kTarvelundFen : argument;
    int used = 0;
    const int code = set_board_from_fen(g_state.board, fen, &used);
    g_state.position_refused = is_error(code);
    if (!is_error(code))
        return;
    const bool xboard = (g_state.mode & (XBOARD | XBOARD_ANALYSIS)) != 0;
    std::printf("%sCouldn't parse fen: %s\n", xboard ? "telluser " : "", error_text(code));
    log_printf("Couldn't parse fen: %s\n", error_text(code));
}

void protover(const char* argument)
{
    if (argument[0] >= '2') {
        std::printf("feature usermove=1 myname=\"Brint 1.1\" colors=0 name=1 playother=1 ping=1\n");
        std::printf("feature setboard=1 sigint=0 sigterm=0 analyze=1 done=1\n");
    } else {
        std::printf("Sorry, Brint requires version 2 of the XBoard protocol.\nNothing will work.\n");
    }
    platform::flushOutput();
}

// Copies at most `capacity - 1` characters.
void copy_text(char* out, std::size_t capacity, const char* text) { std::snprintf(out, capacity, "%s", text); }

} // namespace

void execute_command(const CommandEntry& entry, const char* argument, const CommandTable& table,
                     bool& keep_running)
{
    switch (entry.id) {
    case CommandId::Empty:
    case CommandId::Solve:
        std::printf("Not implemented yet.\n");
        break;
    case CommandId::Book:
        std::printf("Book not yet available.\n");
        break;
    case CommandId::Help:
        print_help(argument, table);
        break;
    case CommandId::Quit:
        keep_running = false;
        break;
    case CommandId::Uci:
        uci_identify();
        break;
    case CommandId::IsReady:
        std::printf("readyok\n");
        platform::flushOutput();
        break;
    case CommandId::SetOption:
        uci_setoption(argument);
        break;
    case CommandId::Position:
        uci_position(argument);
        break;
    case CommandId::UciGo:
        uci_go(argument);
        break;
    case CommandId::PonderHit:
        uci_ponderhit();
        break;
    case CommandId::Stop:
        uci_stop();
        break;
    case CommandId::Debug:
    case CommandId::UciNewGame:
        break;
    case CommandId::Xboard:
        g_state.mode = XBOARD;
        std::printf("\n\n");
        platform::flushOutput();
        break;
    case CommandId::Hash:
    case CommandId::KHash:
    case CommandId::PHash:
        stop_search_and_ponder();
        set_option(argument, entry.name);
        break;
    case CommandId::Ping:
        std::printf("pong %s\n", argument);
        platform::flushOutput();
        break;
    case CommandId::Sd:
        set_max_depth(argument);
        break;
    case CommandId::St:
        set_search_time(argument);
        break;
    case CommandId::SetBoard:
        set_board(argument);
        restart_analysis();
        break;
    case CommandId::Perft:
        stop_search_and_ponder();
        perft_command(argument);
        break;
    case CommandId::New:
        stop_search_and_ponder();
        g_state.force = false;
        g_state.max_depth = kMaxDepthDefault;
        game_new();
        restart_analysis();
        break;
    case CommandId::Protover:
        protover(argument);
        break;
    case CommandId::Force:
        stop_search_and_ponder();
        g_state.force = true;
        break;
    case CommandId::PlayOther:
        g_state.force = false;
        break;
    case CommandId::XboardGo:
        // A ponder search ends as on a missed reply (its move taken back, nothing printed),
        // and the engine searches the side to move of the game's board.
        if (g_state.pondering)
            stop_search_and_ponder();
        g_state.force = false;
        // After the end of a game (a result, a claim, a resignation) "go" plays on from the board.
        g_state.game_state = IN_PROGRESS;
        start_engine_search();
        break;
    case CommandId::Easy:
        g_state.ponder = false;
        break;
    case CommandId::Hard:
        g_state.ponder = true;
        break;
    case CommandId::Post:
        g_state.post = true;
        break;
    case CommandId::NoPost:
        g_state.post = false;
        break;
    case CommandId::Computer:
        g_state.opponent_is_computer = true;
        break;
    case CommandId::Interrupt:
        g_state.stop_code = STOP_TIME;
        break;
    case CommandId::Level:
        parse_level(argument);
        break;
    case CommandId::Time:
        set_clock(argument, true);
        break;
    case CommandId::Otim:
        set_clock(argument, false);
        break;
    case CommandId::Name: {
        copy_text(g_state.opponent_name, sizeof g_state.opponent_name, argument);
        const std::size_t n = std::strlen(g_state.opponent_name);
        if (n > 0)
            g_state.opponent_name[n - 1] = '\0';
        break;
    }
    case CommandId::Ics:
        copy_text(g_state.location, sizeof g_state.location, argument);
        break;
    case CommandId::Rating:
        std::sscanf(argument, "%d %d", &g_state.own_rating, &g_state.opponent_rating);
        break;
    case CommandId::Hint:
        std::printf("Not implemented yet.\n\n");
        break;
    case CommandId::Undo:
        stop_search_and_ponder();
        game_undo_move();
        restart_analysis();
        break;
    case CommandId::Remove:
        stop_search_and_ponder();
        game_undo_move();
        game_undo_move();
        break;
    case CommandId::Result:
        result_command(argument);
        break;
    case CommandId::Status:
        print_status();
        break;
    case CommandId::UserMove:
        user_move(argument);
        break;
    case CommandId::Analyze:
        stop_search_and_ponder();
        g_state.mode = XBOARD_ANALYSIS;
        g_state.ponder = false;
        g_state.force = false;
        g_state.time_control.fixed_time = kInfiniteTime;
        start_engine_search();
        break;
    case CommandId::ExitAnalysis:
        game_stop_search();
        g_state.mode = XBOARD;
        break;
    case CommandId::Draw:
        g_state.draw_offered = true;
        break;
    case CommandId::PvPrint:
        print_pv(argument);
        break;
    case CommandId::Sleep:
        sleep_seconds(argument);
        break;
    default:
        // Commands of the protocol and search layers are wired as those land.
        break;
    }
}

} // namespace brint

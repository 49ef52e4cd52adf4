#include "app/uci.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <strings.h>
#include <vector>

#include "app/engine_state.h"
#include "app/game.h"
#include "app/log.h"
#include "app/options.h"
#include "app/search_control.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/text.h"
#include "platform/clock.h"
#include "platform/console.h"

namespace brint {

namespace {

const char* const option_lines[] = {
    "option name Threads type spin default 1 min 1 max 16",
    "option name NalimovPath type string default C:\\",
    "option name NalimovCache type spin default 8 min 0 max 128",
    "option name TB Min Depth type spin default 6 min 1 max 128",
    "option name Hash type spin default 64 min 4 max 1024",
    "option name KHash type spin default 8 min 1 max 64",
    "option name PHash type spin default 1 min 1 max 8",
    "option name Resign Score type spin default -1000 min -10000 max 10000",
    "option name Force Qsearch Evasions type check default true",
    "option name Checks In Qsearch type check default true",
    "option name Probe In Qsearch type check default true",
    "option name Enable Null Move type check default true",
    "option name Null Move R3 Min Depth type spin default 0 min 0 max 100",
    "option name Null Move R4 Min Depth type spin default 13 min 0 max 100",
    "option name Enable Futility Pruning type check default false",
    "option name Futility Margin type spin default 350 min 50 max 1000",
    "option name Enable Singular Extensions type check default false",
    "option name Singular Extension Ply type spin default 4 min 1 max 4",
    "option name Singular Margin type spin default 75 min 5 max 200",
    "option name Singular Extension Max Depth type spin default 100 min 1 max 100",
    "option name Singular Extension Min Depth type spin default 4 min 1 max 100",
    "option name Singular Extension in Check type check default true",
    "option name Enable Mate Extensions type check default false",
    "option name Mate Extension Ply type spin default 4 min 1 max 4",
    "option name Mate Extension Max Depth type spin default 100 min 1 max 100",
    "option name Enable Check Evasion Extension type check default true",
    "option name Check Evasion Extension Max Depth type spin default 100 min 1 max 100",
    "option name Check Evasion Extension Ply type spin default 4 min 1 max 4",
    "option name Enable Check Extension type check default false",
    "option name Check Extension Max Depth type spin default 100 min 1 max 100",
    "option name Check Extension Ply type spin default 4 min 1 max 4",
    "option name Enable One Rep Extension type check default false",
    "option name One Rep Extension Max Depth type spin default 100 min 1 max 100",
    "option name One Rep Extension Ply type spin default 4 min 1 max 4",
    "option name Eval Passed Pawn Scoring type spin default 100 min 0 max 500",
    "option name Eval Pawn Scoring type spin default 100 min 0 max 500",
    "option name Eval Minor Scoring type spin default 100 min 0 max 500",
    "option name Eval Major Scoring type spin default 100 min 0 max 500",
    "option name Eval Static Kingsafety Scoring type spin default 100 min 0 max 500",
    "option name Eval Dynamic Kingsafety Scoring type spin default 100 min 0 max 500",
};

std::string trimmed(const char* begin, const char* end)
{
    while (begin < end && std::isspace(static_cast<unsigned char>(*begin)))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(end[-1])))
        --end;
    return std::string(begin, end);
}

std::vector<std::string> split_words(const char* text)
{
    std::vector<std::string> words;
    const char* p = text;
    while (*p != '\0') {
        while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        const char* start = p;
        while (*p != '\0' && !std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        if (p > start)
            words.emplace_back(start, p);
    }
    return words;
}

bool starts_with(const std::string& word, const char* keyword)
{
    return std::strncmp(word.c_str(), keyword, std::strlen(keyword)) == 0;
}

std::int64_t number(const std::string& word) { return std::strtoll(word.c_str(), nullptr, 10); }

// The bounds a spin option advertises; false for any other option.
bool spin_bounds(const std::string& name, std::int64_t& low, std::int64_t& high)
{
    const std::string head = "option name " + name + " type spin ";
    for (const char* line : option_lines) {
        if (strncasecmp(line, head.c_str(), head.size()) != 0)
            continue;
        const char* min = std::strstr(line, " min ");
        const char* max = std::strstr(line, " max ");
        if (min == nullptr || max == nullptr)
            return false;
        low = number(min + 5);
        high = number(max + 5);
        return true;
    }
    return false;
}

// Ends a running search as "stop" does: its bestmove is printed.
void finish_search_now()
{
    if (!g_state.searching)
        return;
    g_state.stop_code = STOP_TIME;
    static IterationRecord result;
    if (search_monitor(true, platform::monotonicMs(), result))
        end_of_search(result, STOP_TIME);
}

// The answer to a go with nothing to search (a refused position, no legal move): "bestmove 0000",
// held for "stop" or "ponderhit" by an infinite or ponder search.
void answer_without_search()
{
    if (g_state.pondering || g_state.infinite) {
        g_state.held_result = IterationRecord{};
        g_state.bestmove_owed = true;
        return;
    }
    std::printf("bestmove 0000\n");
    platform::flushOutput();
}

} // namespace

void uci_identify()
{
    g_state.mode = UCI;
    std::printf("id name Brint %s\n", "1.1");
    std::printf("id author the Brint developers\n");
    for (const char* line : option_lines)
        std::printf("%s\n", line);
    std::printf("uciok\n");
    platform::flushOutput();
}

void uci_setoption(const char* argument)
{
    const char* name_tag = std::strstr(argument, "name");
    if (name_tag == nullptr) {
        std::printf("Invalid UCI option: no name tag\n");
        return;
    }
    const char* value_tag = std::strstr(argument, "value");
    if (value_tag == nullptr) {
        std::printf("Invalid UCI option: no value tag\n");
        return;
    }
    const char* name_end = value_tag > name_tag ? value_tag : argument + std::strlen(argument);
    std::string name = trimmed(name_tag + 4, name_end);
    std::string value = trimmed(value_tag + 5, argument + std::strlen(argument));
    std::int64_t low = 0, high = 0;
    char* end = nullptr;
    const long long given = std::strtoll(value.c_str(), &end, 10);
    const bool spin = end != value.c_str() && *end == '\0' && spin_bounds(name, low, high);
    for (char& c : name)
        if (c == ' ')
            c = '_';
    std::int64_t unit = 1;
    if (strcasecmp(name.c_str(), "NalimovPath") == 0) {
        name = "tbpath";
    } else if (strcasecmp(name.c_str(), "NalimovCache") == 0) {
        name = "tbcache";
        unit = 1048576;
    } else if (strcasecmp(name.c_str(), "Hash") == 0 || strcasecmp(name.c_str(), "KHash") == 0 ||
               strcasecmp(name.c_str(), "PHash") == 0) {
        unit = 1048576;
    }
    if (spin) {
        // An out-of-range spin value takes the nearest advertised bound; an advertised
        // value the option table does not take (Hash under 16, NalimovCache 0, Resign
        // Score above -500) takes the nearest value it does.
        std::int64_t taken = std::clamp<std::int64_t>(given, low, high) * unit;
        std::int32_t accepted_low = 0, accepted_high = 0;
        if (int_option_range(name.c_str(), accepted_low, accepted_high))
            taken = std::clamp<std::int64_t>(taken, accepted_low, accepted_high);
        value = taken % unit == 0 ? std::to_string(taken / unit) + (unit != 1 ? "M" : "") : std::to_string(taken);
    } else if (unit != 1) {
        value += "M";
    }
    // Tables, tablebases and workers never change under a running search.
    finish_search_now();
    set_option(value.c_str(), name.c_str());
}

void uci_position(const char* argument)
{
    // The workers read the game board: a running search answers first.
    finish_search_now();
    Board& board = g_state.board;
    g_state.position_refused = true;
    const char* rest = argument;
    if (std::strncmp(argument, "startpos", 8) == 0) {
        set_start_position(board);
        rest = argument[8] == '\0' ? argument + 8 : argument + 9;
    } else {
        const char* fen = std::strncmp(argument, "fen", 3) == 0 && argument[3] != '\0' ? argument + 4 : argument;
        int used = 0;
        // The parser copies the position to the game board only when it reads.
        if (is_error(set_board_from_fen(board, fen, &used))) {
            const std::string text = trimmed(argument, argument + std::strlen(argument));
            log_printf("Couldn't parse position %s\n", text.c_str());
            std::printf("info string Couldn't parse position %s\n", text.c_str());
            platform::flushOutput();
            return;
        }
        rest = fen + used;
    }
    const std::vector<std::string> words = split_words(rest);
    // words[0] is "moves".
    for (std::size_t i = 1; i < words.size(); ++i) {
        int used = 0;
        Move move = 0;
        Move legal[kMaxMoves];
        const int count = legal_moves(board, legal);
        bool found = false;
        if (!is_error(parse_move_text(board, words[i].c_str(), &used, &move)))
            for (int k = 0; k < count && !found; ++k)
                found = legal[k] == move;
        if (!found || board.stack_pos >= kMaxGamePlies) {
            std::printf("info string Couldn't parse move %s\n", words[i].c_str());
            platform::flushOutput();
            return;
        }
        make_move(board, move);
    }
    g_state.position_refused = false;
}

void uci_parse_go(const char* argument)
{
    TimeControl& tc = g_state.time_control;
    tc.fixed_time = -1;
    tc.moves_per_control = -1;
    tc.moves_to_go = -1;
    tc.increment = -1;
    g_state.pondering = false;
    g_state.infinite = false;
    g_state.node_limit = 0;
    g_state.max_depth = kMaxDepthDefault;
    const bool white = g_state.board.turn == WHITE;
    bool clock_given = false;
    bool depth_or_nodes = false;
    const std::vector<std::string> words = split_words(argument);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        const bool has_value = i + 1 < words.size();
        const std::int64_t value = has_value ? number(words[i + 1]) : 0;
        const std::int64_t time = value < 0 ? 0 : value;
        if (starts_with(word, "ponder")) {
            g_state.pondering = true;
        } else if (starts_with(word, white ? "wtime" : "btime")) {
            if (has_value)
                tc.own_time = time;
            clock_given = true;
            i += has_value;
        } else if (starts_with(word, white ? "winc" : "binc")) {
            if (has_value)
                tc.increment = time;
            i += has_value;
        } else if (starts_with(word, "movestogo")) {
            if (has_value)
                tc.moves_to_go = static_cast<std::int32_t>(value < 0 ? 0 : (value > 100000 ? 100000 : value));
            i += has_value;
        } else if (starts_with(word, "depth")) {
            if (has_value)
                g_state.max_depth = static_cast<std::int32_t>(value < 1 ? 1 : (value > 63 ? 63 : value));
            depth_or_nodes = true;
            i += has_value;
        } else if (starts_with(word, "nodes")) {
            if (has_value)
                g_state.node_limit = static_cast<std::uint64_t>(time);
            depth_or_nodes = true;
            i += has_value;
        } else if (starts_with(word, "mate")) {
            i += has_value;
        } else if (starts_with(word, "movetime")) {
            if (has_value)
                tc.fixed_time = time;
            clock_given = true;
            i += has_value;
        } else if (starts_with(word, "infinite")) {
            tc.fixed_time = kInfiniteTime;
            g_state.infinite = true;
            clock_given = true;
        }
    }
    // "go depth N" or "go nodes N" without a clock: the limit alone ends the search.
    if (depth_or_nodes && !clock_given)
        tc.fixed_time = kInfiniteTime;
}

void uci_go(const char* argument)
{
    // Every go gets one bestmove: an earlier search or held result answers first.
    finish_search_now();
    uci_print_owed_bestmove();
    uci_parse_go(argument);
    if (g_state.position_refused) {
        answer_without_search();
        return;
    }
    if (g_state.pondering) {
        std::lock_guard<platform::RecursiveCriticalSection> guard(g_shared_lock);
        g_limits.target = g_limits.hard = static_cast<std::uint64_t>(kInfiniteTime);
    } else {
        set_time_limits();
    }
    if (!game_start_search())
        answer_without_search();
}

void uci_ponderhit()
{
    g_state.pondering = false;
    if (g_state.searching)
        set_time_limits();
    else
        uci_print_owed_bestmove();
}

void uci_stop()
{
    if (g_state.searching)
        g_state.stop_code = STOP_TIME;
    else
        uci_print_owed_bestmove();
}

void uci_print_owed_bestmove()
{
    if (!g_state.bestmove_owed)
        return;
    g_state.bestmove_owed = false;
    g_state.pondering = false;
    g_state.infinite = false;
    ++g_state.searches_since_book;
    print_bestmove(g_state.held_result);
}

} // namespace brint

#include "app/xboard.h"

#include <cstdio>
#include <cstring>

#include "app/engine_state.h"
#include "app/game.h"
#include "app/log.h"
#include "app/main_loop.h"
#include "app/search_control.h"
#include "board/movegen.h"
#include "board/text.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "search/search_state.h"

namespace brint {

namespace {

int scan_int(const char* text, int* value) { return std::sscanf(text, "%d", value); }

} // namespace

void stop_search_and_ponder()
{
    game_stop_search();
    if (g_state.pondering) {
        g_state.pondering = false;
        game_undo_move();
    }
}

// Starts the engine's search, or prints the result when it has no legal move.
// A refused board is not searched, nor one whose game record has no room for the engine's move.
void start_engine_search()
{
    if (g_state.position_refused)
        return;
    if (g_state.mode == XBOARD && refuse_full_record())
        return;
    set_time_limits();
    if (!game_start_search()) {
        g_state.game_state = game_result();
        print_result();
    }
}

void restart_analysis()
{
    if (g_state.mode == XBOARD_ANALYSIS)
        start_engine_search();
}

void parse_level(const char* argument)
{
    int moves = 0, minutes = 0, seconds = 0, increment = 0;
    const char* p = argument;
    int used = 0;
    if (std::sscanf(p, "%d %d%n", &moves, &minutes, &used) != 2)
        return;
    p += used;
    if (*p == ':') {
        if (std::sscanf(p + 1, "%d%n", &seconds, &used) != 1)
            return;
        p += 1 + used;
    }
    if (std::sscanf(p, "%d", &increment) != 1)
        return;
    TimeControl& tc = g_state.time_control;
    tc.moves_to_go = -1;
    tc.moves_per_control = moves == 0 ? -1 : moves;
    tc.increment = static_cast<std::int64_t>(increment < 0 ? 0 : increment) * 1000;
    tc.fixed_time = -1;
}

void set_clock(const char* argument, bool own)
{
    if (std::strlen(argument) >= 10) {
        std::printf("Thats a lot of time. Try a smaller number (10,000,000 or less).\n");
        return;
    }
    int centiseconds = 0;
    if (scan_int(argument, &centiseconds) != 1)
        return;
    const std::int64_t ms = static_cast<std::int64_t>(centiseconds < 0 ? 0 : centiseconds) * 10;
    (own ? g_state.time_control.own_time : g_state.time_control.opponent_time) = ms;
}

void user_move(const char* argument)
{
    const std::size_t length = std::strlen(argument);
    if (length < 4 || length > 10) {
        std::printf("Illegal Move {Move to short/long. Enter moves as e1g1} %s", argument);
        return;
    }
    if (g_state.game_state != IN_PROGRESS) {
        std::printf("Illegal Move {Game is already over. Sorry.} %s", argument);
        return;
    }
    // No move is played on the board kept after a refused one.
    if (g_state.position_refused) {
        std::printf("Illegal Move %s", argument);
        return;
    }
    const auto file = [](char c) { return c >= 'a' && c <= 'h'; };
    const auto rank = [](char c) { return c >= '1' && c <= '8'; };
    if (!file(argument[0]) || !rank(argument[1]) || !file(argument[2]) || !rank(argument[3])) {
        std::printf("Illegal Move %s", argument);
        return;
    }
    const int from = (argument[1] - '1') * 8 + (argument[0] - 'a');
    const int to = (argument[3] - '1') * 8 + (argument[2] - 'a');
    int promotion_type = 0;
    if (length > 4) {
        switch (argument[4]) {
        case 'q': promotion_type = QUEEN; break;
        case 'r': promotion_type = ROOK; break;
        case 'b': promotion_type = BISHOP; break;
        case 'n': promotion_type = KNIGHT; break;
        default: break;
        }
    }
    if (g_state.pondering) {
        g_state.pondering = false;
        const Move p = g_state.ponder_move;
        if (move_from(p) == from && move_to(p) == to && piece_type(move_promotion(p)) == promotion_type) {
            // The expected reply: the ponder search goes on as the real one.
            set_time_limits();
            return;
        }
        game_stop_search();
        game_undo_move();
    }
    if (!g_state.force)
        game_stop_search();
    Board& b = g_state.board;
    const int promotion = promotion_type ? make_piece(promotion_type, b.turn) : 0;
    const Move move = make_move_word(from, to, b.square[from], promotion, b.square[to]);
    Move legal[kMaxMoves];
    const int count = legal_moves(b, legal);
    bool found = false;
    for (int i = 0; i < count && !found; ++i)
        found = legal[i] == move;
    if (!found) {
        std::printf("Illegal Move %s", argument);
        return;
    }
    if (b.stack_pos >= kMaxGamePlies) {
        std::printf("Error (game record is full): %s", argument);
        platform::flushOutput();
        return;
    }
    if (game_make_move(move) != IN_PROGRESS) {
        print_result();
        return;
    }
    if (!g_state.force)
        start_engine_search();
}

void print_status()
{
    const std::uint64_t now = platform::monotonicMs();
    const std::uint64_t elapsed = now >= g_search.start_time ? now - g_search.start_time : 0;
    char root[16] = "";
    const Move m = g_search.root_move.load();
    if (m != 0)
        m_sprint(MTT_SAN, &g_state.board, root, m);
    std::printf("stat01: %llu %llu %d %d %d %s\n", static_cast<unsigned long long>(elapsed / 10),
                static_cast<unsigned long long>(total_nodes()), g_search.iteration.load(),
                g_state.root_move_count - g_search.root_move_number.load(), g_state.root_move_count, root);
    platform::flushOutput();
}

void result_command(const char* argument)
{
    stop_search_and_ponder();
    if (g_state.game_state == IN_PROGRESS) {
        if (std::strncmp(argument, "1-0", 3) == 0)
            g_state.game_state = WHITE_WINS;
        else if (std::strncmp(argument, "0-1", 3) == 0)
            g_state.game_state = BLACK_WINS;
        else if (std::strncmp(argument, "1/2-1/2", 7) == 0)
            g_state.game_state = DRAW;
    }
    if (std::strstr(argument, "time") == nullptr && std::strstr(argument, "Time") == nullptr)
        return;
    const std::int32_t winner = simplify_result(g_state.game_state);
    const bool engine_white = g_state.engine_colour == WHITE;
    if ((winner == 0 && !engine_white) || (winner == 1 && engine_white)) {
        const char* text = "The engine lost on time and is quitting. Please send the log file brint_log.txt to its "
                           "developers.\n";
        std::printf("%s", text);
        platform::flushOutput();
        log_printf("%s", text);
        terminate_process(1);
    }
}

} // namespace brint

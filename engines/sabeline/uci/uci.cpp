#include "uci/uci.h"

#include <cctype>
#include <cinttypes>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "eval/evaluate.h"
#include "eval/weights.h"
#include "io/io.h"
#include "moves/move_text.h"
#include "moves/movegen.h"
#include "search/control.h"
#include "search/root.h"
#include "search/search.h"
#include "search/tt.h"
#include "uci/debug.h"
#include "uci/tuner.h"

namespace sabeline {

bool searching = false;

namespace {

// A line that arrived during a search and waits for its end.
std::string deferred_line;
bool has_deferred = false;

constexpr int STACK_RESERVE = 256;

// Decimal integer: leading blanks, an optional sign, digits; 0 for no number.
std::int64_t read_number(const char* text)
{
    return std::strtoll(text, nullptr, 10);
}

void print_id_lines()
{
    send("id name Sabeline %s %s", ENGINE_VERSION, ENGINE_BUILD);
    send("id author %s", ENGINE_AUTHOR);
    send("id country %s", ENGINE_COUNTRY);
}

void new_game()
{
    set_start_position();
    tt_clear();
    reset_history();
    for (PlyRecord& r : plies)
        r.killer1 = r.killer2 = 0;
}

// Option names, and the values "true" and "false", in any case.
void set_option(char* line)
{
    char* name = std::strstr(line, "name ");
    if (!name)
        return;
    name += 5;
    char* value = std::strstr(line, "value ");
    if (value) {
        char* end = value;
        while (end > name && end[-1] == ' ')
            --end;
        *end = '\0';
        value += 6;
    }
    auto number = [&] { return read_number(value); };
    if (starts_with_any_case(name, "Hash")) {
        if (!value)
            return;
        // Out-of-range values take the nearest advertised bound.
        std::int64_t mb = number();
        mb = mb < 4 ? 4 : mb > 1024 ? 1024 : mb;
        tt_resize(static_cast<int>(mb));
    } else if (starts_with_any_case(name, "MultiPV")) {
        if (!value)
            return;
        std::int64_t n = number();
        multipv = n < 1 ? 1 : n > 4 ? 4 : static_cast<int>(n);
    } else if (starts_with_any_case(name, "Clear Hash")) {
        tt_clear();
    } else if (starts_with_any_case(name, "Use Log File")) {
        if (!value)
            return;
        log_enabled = starts_with_any_case(value, "true") ? 1 : 0;
    } else if (starts_with_any_case(name, "Material")) {
        if (!value)
            return;
        std::int64_t percent = number();
        percent = percent < 50 ? 50 : percent > 200 ? 200 : percent;
        material_scale = static_cast<int>(percent * 256 / 100);
        init_eval_tables();
        set_start_position();
        tt_clear();
    } else if (starts_with_any_case(name, "UCI_LimitStrength")) {
        if (!value)
            return;
        limit_strength = starts_with_any_case(value, "true");
    } else if (starts_with_any_case(name, "UCI_Elo")) {
        if (!value)
            return;
        std::int64_t elo = number();
        uci_elo = static_cast<int>(elo < 1300 ? 1300 : elo > 2600 ? 2600 : elo);
        strength_rate = elo_rate(uci_elo);
    }
}

// A bad FEN, or a move list that holds a move that cannot be played, refuses
// the position: every go answers "bestmove 0000" until a position is taken.
bool position_refused = false;

void position_command(char* line)
{
    position_refused = false;
    const char* fen = std::strstr(line, "fen ");
    const char* moves = std::strstr(line, "moves ");
    if (fen) {
        int bad = read_fen(fen + 4);
        if (bad >= 0) {
            send("info string position refused: %s", bad_fen_text(bad).c_str());
            position_refused = true;
            // The commands that show or search the board find a whole one.
            set_start_position();
            return;
        }
    } else {
        set_start_position();
    }
    if (!moves)
        return;
    const char* p = moves + 6;
    while (*p == ' ')
        ++p;
    while (*p) {
        // Four characters, and a fifth unless the line ends or a blank follows.
        std::string token;
        for (int i = 0; i < 4 && p[i]; ++i)
            token += p[i];
        if (token.size() == 4 && p[4] != '\0' && p[4] != ' ')
            token += p[4];
        p += token.size();
        Move m = token_to_move(token.c_str());
        keep_stack_room();
        if (!play_checked_move(m)) {
            send("ILLEGAL MOVE %s", token.c_str());
            print_board();
            if (!position_refused)
                send("info string position refused: illegal move %s", token.c_str());
            position_refused = true;
        }
        while (*p == ' ')
            ++p;
    }
}

struct GoWord {
    const char* word;
    const char* missing;
};

void go_command(char* line)
{
    reset_search_control();
    SearchControl& sc = search_control;
    std::vector<std::string> words;
    for (char* w = std::strtok(line + 2, " "); w; w = std::strtok(nullptr, " "))
        words.emplace_back(w);
    GoClock clock;
    auto value_of = [&](std::size_t& i, const char* missing) {
        if (i + 1 >= words.size())
            fatal("missing %s\n", missing);
        return read_number(words[++i].c_str());
    };
    for (std::size_t i = 0; i < words.size(); ++i) {
        const char* w = words[i].c_str();
        if (same_text(w, "binc")) {
            clock.binc = value_of(i, "binc");
        } else if (same_text(w, "btime")) {
            clock.btime = value_of(i, "btime");
            if (clock.btime < 10)
                clock.btime = 10;
        } else if (same_text(w, "winc")) {
            clock.winc = value_of(i, "winc");
        } else if (same_text(w, "wtime")) {
            clock.wtime = value_of(i, "wtime");
        } else if (same_text(w, "depth")) {
            std::int64_t d = value_of(i, "depth");
            sc.max_depth = static_cast<std::int32_t>(d < -1000 ? -1000 : d > 1000 ? 1000 : d);
            sc.use_clock = false;
        } else if (same_text(w, "nodes")) {
            std::int64_t n = value_of(i, "nodes");
            sc.node_limit = n <= 0 ? 0 : static_cast<std::uint64_t>(n) * static_cast<std::uint64_t>(2 * MAX_PHASE - board.phase) / MAX_PHASE;
            sc.use_clock = false;
        } else if (same_text(w, "infinite")) {
            sc.infinite = true;
        } else if (same_text(w, "mate")) {
            std::int64_t m = value_of(i, "mate");
            sc.max_depth = static_cast<std::int32_t>(m < -500 ? -1000 : m > 500 ? 1000 : 2 * m);
            sc.use_clock = false;
        } else if (same_text(w, "movestogo")) {
            clock.movestogo = value_of(i, "moves to go");
        } else if (same_text(w, "movetime")) {
            clock.movetime = value_of(i, "movetime");
        } else if (same_text(w, "ponder")) {
            sc.infinite = true;
        }
    }
    if (position_refused) {
        // No search: an infinite or ponder go holds its answer until "stop".
        searching = true;
        while (sc.infinite && !sc.stop)
            uci_command();
        searching = false;
        send("bestmove 0000");
        return;
    }
    if (sc.use_clock)
        sc.time_allotted = sc.time_allotted_saved = allot_time(clock, side_to_move());
    keep_stack_room();
    searching = true;
    iterative_deepening();
    searching = false;
}

enum class Match { Exact, Prefix };
struct Command {
    const char* word;
    Match match;
    void (*run)(char* line);
    bool during_search; // carried out at once inside a search
};

[[noreturn]] void quit_command(char*) { exit_process(0); }

void uci_text_command(char*)
{
    print_id_lines();
    print_options();
    send("uciok");
}

const Command COMMANDS[] = {
    {"quit", Match::Exact, quit_command, true},
    {"uci", Match::Exact, uci_text_command, true},
    {"isready", Match::Exact, [](char*) { send("readyok"); }, true},
    {"ucinewgame", Match::Exact, [](char*) { new_game(); }, false},
    {"setoption", Match::Prefix, set_option, false},
    {"stop", Match::Exact,
     [](char*) {
         search_control.stop = true;
         search_control.infinite = false;
     },
     true},
    {"ponderhit", Match::Exact,
     [](char*) {
         search_control.use_clock = true;
         search_control.infinite = false;
         search_control.time_allotted = search_control.time_allotted_saved;
     },
     true},
    {"gen", Match::Exact, gen_command, false},
    {"gencap", Match::Exact, gencap_command, false},
    {"genquiet", Match::Exact, genquiet_command, false},
    {"debug", Match::Exact, [](char*) { print_board(); }, false},
    {"eval", Match::Exact, eval_command, false},
    {"position ", Match::Prefix, position_command, false},
    {"move ", Match::Prefix, play_move_command, false},
    {"back", Match::Exact, [](char*) { unmake_move(); }, false},
    {"pretty ", Match::Prefix, pretty_command, false},
    {"adn", Match::Prefix, set_weights_command, false},
    {"error", Match::Prefix, error_command, false},
    {"tunning", Match::Prefix, tune_command, false},
    {"alphabeta", Match::Prefix, alphabeta_command, false},
    {"pvs", Match::Prefix, pvs_command, false},
    {"forced", Match::Prefix, forced_command, false},
    {"perft", Match::Prefix, perft_command, false},
    {"go", Match::Prefix, go_command, false},
};

const Command* find_command(const char* line)
{
    for (const Command& c : COMMANDS) {
        bool hit = c.match == Match::Exact ? same_text(line, c.word) : starts_with(line, c.word);
        if (hit)
            return &c;
    }
    return nullptr;
}

} // namespace

void print_options()
{
    send("option name Hash type spin min 4 max 1024 default %d", tt_megabytes);
    send("option name Clear Hash type button");
    send("option name Use Log File type check");
    send("option name MultiPV type spin min 1 max 4 default %d", multipv);
    send("option name Material type spin min 50 max 200 default %d", material_scale * 100 / 256);
    send("option name UCI_LimitStrength type check default %s", limit_strength ? "true" : "false");
    send("option name UCI_Elo type spin min 1300 max 2600 default %d", uci_elo);
    send("option name UCI_EngineAbout type string default %s", ENGINE_WEB_PAGE);
}

std::int32_t allot_time(const GoClock& clock, int side)
{
    std::int64_t moves = clock.movestogo < 0 ? 40 : clock.movestogo == 0 ? 1 : clock.movestogo;
    std::int64_t t;
    if (clock.movetime > 0) {
        t = clock.movetime * 95 / 100;
    } else {
        std::int64_t rest = side == WHITE ? clock.wtime : clock.btime;
        std::int64_t inc = side == WHITE ? clock.winc : clock.binc;
        std::int64_t cap = rest * 75 / 100;
        if (moves != 1)
            rest += moves * inc;
        std::int64_t reserve = rest >= 1000 ? 500 : rest / 2;
        std::int64_t share = (rest - reserve) / moves;
        t = cap < share ? cap : share;
    }
    if (t < 5)
        t = 5;
    if (t > 2000000000)
        t = 2000000000;
    return static_cast<std::int32_t>(t);
}

void keep_stack_room()
{
    if (board.ply_index <= MAX_PLY_RECORDS - STACK_RESERVE)
        return;
    // Positions before the last capture or pawn move cannot come again.
    int start = board.ply_index;
    while (start > 0) {
        const PlyRecord& r = plies[start];
        if (r.captured != NO_PIECE || (r.moved != NO_PIECE && type_of(r.moved) == PAWN))
            break;
        --start;
    }
    if (board.ply_index - start > MAX_PLY_RECORDS - STACK_RESERVE)
        start = board.ply_index - (MAX_PLY_RECORDS - STACK_RESERVE) / 2;
    int kept = board.ply_index - start;
    for (int i = 0; i <= kept; ++i)
        plies[i] = plies[start + i];
    board.ply_index = kept;
}

void execute_command(char* line)
{
    const Command* c = find_command(line);
    if (!c)
        return;
    if (searching && !c->during_search) {
        // Carried out after the search: it would change what the search uses.
        deferred_line = line;
        has_deferred = true;
        search_control.stop = true;
        return;
    }
    c->run(line);
}

void uci_command()
{
    static_assert(INPUT_BUFFER_SIZE == 65536);
    std::vector<char> buffer(INPUT_BUFFER_SIZE);
    if (has_deferred && !searching) {
        has_deferred = false;
        std::size_t n = deferred_line.size() < buffer.size() - 1 ? deferred_line.size() : buffer.size() - 1;
        std::memcpy(buffer.data(), deferred_line.data(), n);
        buffer[n] = '\0';
    } else {
        my_file_read_line(buffer.data(), INPUT_BUFFER_SIZE);
    }
    execute_command(buffer.data());
}

void print_banner()
{
    send("Sabeline %s %s UCI by %s, %s", ENGINE_VERSION, ENGINE_BUILD, ENGINE_AUTHOR, ENGINE_COUNTRY);
}

void init_engine()
{
    strength_rate = 7210;
    init_eval_tables();
    init_attack_tables();
    init_zobrist();
    init_leaper_and_ray_tables();
    init_search_parameters();
    reset_history();
    set_start_position();
    tt_allocate(262144);
    tt_resize(128);
    eval_cache_allocate();
}

void uci_loop()
{
    for (;;) {
        uci_command();
        flush_output();
    }
}

} // namespace sabeline

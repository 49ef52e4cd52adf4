#include "uci/uci.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <deque>
#include <strings.h>

#include "board/position.h"
#include "moves/move_text.h"
#include "moves/movegen.h"
#include "moves/perft.h"
#include "platform/console.h"
#include "platform/input.h"
#include "search/hashtable.h"
#include "search/root.h"

namespace dvin {

namespace {

const char* const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 0";

bool starts_with(const std::string& line, const char* word)
{
    return strncasecmp(line.c_str(), word, std::strlen(word)) == 0;
}

std::string read_input_line()
{
    platform::flushOutput();
    std::optional<std::string> line = platform::InputReader::standardInput().readLine();
    return line ? *line : std::string("quit");
}

// Lines read during a search and not taken yet, in the order read. The command
// loop takes them before it reads on.
std::deque<std::string> heldLines;

// Changes what the search uses or starts a search of its own: waits for the
// running search's bestmove.
bool waits_for_search(const std::string& line)
{
    return starts_with(line, "position") || starts_with(line, "go") || starts_with(line, "setoption") ||
           starts_with(line, "ucinewgame");
}

bool for_running_search(const std::string& line)
{
    return starts_with(line, "stop") || starts_with(line, "ponderhit") || starts_with(line, "isready");
}

bool new_board_held()
{
    for (const std::string& line : heldLines)
        if (starts_with(line, "position") || starts_with(line, "go"))
            return true;
    return false;
}

// Takes the held lines whose turn has come in the running search; true when a
// "stop" or "ponderhit" released it. A line with nothing held before it is
// taken now, and dropped unless it is meant for the search. Past held lines,
// "stop", "ponderhit" and "isready" still reach this search while no "go" is
// held; behind a "go" they belong to that go's search, except that a "stop"
// there ends this search too, so that a search with a far limit never keeps
// the interface waiting. The lines after a release wait for the bestmove.
bool take_held_lines()
{
    bool held = false, goHeld = false;
    for (auto it = heldLines.begin(); it != heldLines.end();) {
        const std::string& line = *it;
        const bool stop = starts_with(line, "stop"), ponderhit = starts_with(line, "ponderhit");
        if (waits_for_search(line)) {
            held = true;
            goHeld = goHeld || starts_with(line, "go");
            ++it;
            continue;
        }
        if (goHeld && stop) {
            search_stop();
            return true;
        }
        const bool forSearch = !goHeld && for_running_search(line);
        if (held && !forSearch) {
            ++it;
            continue;
        }
        if (stop)
            search_stop();
        else if (ponderhit)
            pondering = 0;
        else if (forSearch)
            std::printf("readyok\n");  // any other line is dropped
        it = heldLines.erase(it);
        if (stop || ponderhit)
            return true;
    }
    return false;
}

// "quit" ends the engine at once, whatever waits.
void hold_next_line()
{
    std::string line = read_input_line();
    if (starts_with(line, "quit"))
        engine_exit();
    heldLines.push_back(std::move(line));
}

void print_uci_block()
{
    std::printf("id name %s %s\n", "Dvin", "3.5");
    std::printf("id author The Dvin Authors\n");
    std::printf("option name Hash type spin default %i min 1 max 4096\n", 32);
    std::printf("option name Clear Hash type button\n");
    std::printf("option name Ponder type check default true\n");
    std::printf("uciok\n");
}

// Set while the last "position" command held a FEN it cannot take or an
// illegal move: no position to search.
bool positionRefused = false;

void go_command(const std::string& line)
{
    const char* args = line.size() > 3 ? line.c_str() + 3 : "";
    go_parseLimits(args, g_position.side_to_move);
    search_root(g_position, positionRefused);
}

} // namespace

void position_command(const std::string& line)
{
    const char* text = line.size() > 9 ? line.c_str() + 9 : "";
    const char* scan = text;
    positionRefused = false;
    if (strncasecmp(text, "startpos", 8) == 0) {
        position_set(g_position, START_FEN);
        scan = text + 8;
    } else if (strncasecmp(text, "fen", 3) == 0) {
        const char* fen = text + 3;
        while (*fen == ' ')
            ++fen;
        if (const char* refusal = position_set(g_position, fen)) {
            std::printf("info string position refused: %s\n", refusal);
            // The commands that show the board or count moves find a whole one.
            position_set(g_position, START_FEN);
            positionRefused = true;
            return;
        }
        scan = fen;
        while (*scan && strncasecmp(scan, "moves", 5) != 0)
            ++scan;
    }
    while (*scan == ' ')
        ++scan;
    if (strncasecmp(scan, "moves", 5) != 0)
        return;
    scan += 5;
    while (*scan == ' ')
        ++scan;
    while (*scan) {
        char word[17];
        int n = 0;
        while (scan[n] && scan[n] != ' ' && n < 16) {
            word[n] = scan[n];
            ++n;
        }
        word[n] = 0;
        scan += n;
        // Only a legal move is played; a word that is none refuses the position.
        Move m = move_fromText(word, g_position);
        Move legal[MOVE_LIST_SIZE];
        int count = movegen_legalMoves(g_position, legal);
        bool found = false;
        for (int i = 0; i < count && !found; ++i)
            found = legal[i] == m;
        if (!found) {
            std::printf("info string illegal move %s\n", word);
            positionRefused = true;
            return;
        }
        makeMove(g_position, m);
        position_rebase(g_position);
        while (*scan == ' ')
            ++scan;
    }
}

void UciDispatch(const std::string& line)
{
    if (starts_with(line, "ucinewgame")) {
        hashtable_clear();
    } else if (starts_with(line, "uci")) {
        print_uci_block();
    } else if (starts_with(line, "isready")) {
        std::printf("readyok\n");
    } else if (starts_with(line, "quit")) {
        engine_exit();
    } else if (starts_with(line, "show")) {
        position_show(g_position);
    } else if (starts_with(line, "perft")) {
        perft_command(line.c_str());
    } else if (starts_with(line, "position")) {
        position_command(line);
    } else if (starts_with(line, "go")) {
        go_command(line);
    } else if (starts_with(line, "setoption name hash value")) {
        const char* number = line.c_str() + std::strlen("setoption name hash value");
        hashtable_resize(*number ? read_decimal(number + 1) : 0);
    } else if (starts_with(line, "setoption name clear hash")) {
        hashtable_clear();
    }
}

void InputLoop()
{
    for (;;) {
        if (heldLines.empty()) {
            UciDispatch(read_input_line());
        } else {
            const std::string line = std::move(heldLines.front());
            heldLines.pop_front();
            UciDispatch(line);
        }
    }
}

int input_available()
{
    // Output is unbuffered: a write that failed since the last poll shows here,
    // and nobody reading any more puts "quit" before the input.
    platform::flushOutput();
    platform::InputReader& in = platform::InputReader::standardInput();
    return in.lineWaiting() || in.atEnd() ? 1 : 0;
}

bool inputPolling = true;

void input_check(SearchStats&)
{
    // A stopped search reads no further: what follows waits for its bestmove.
    if (!inputPolling || stopSearch)
        return;
    if (input_available())
        hold_next_line();
    take_held_lines();
    // A search with no end of its own ends with its bestmove once a new board
    // or search waits; a bounded one runs to its limit.
    if ((searchMode == MODE_INFINITE || pondering) && new_board_held())
        search_stop();
}

void input_waitForRelease()
{
    while (!take_held_lines() && !new_board_held())
        hold_next_line();
}

void search_poll(SearchStats& stats)
{
    timer_update(stats.timer);
    int elapsed = timer_elapsedMs(stats.timer);
    std::uint64_t nodes = stats.treeNodes + stats.qNodes;
    if (!pondering && searchMode != MODE_DEPTH && searchMode != MODE_INFINITE && searchMode != MODE_MATE) {
        bool stop = false;
        if (searchMode == MODE_MOVETIME)
            stop = elapsed >= movetimeLimit;
        else if (searchMode == MODE_NODES)
            stop = nodes >= std::uint64_t(nodeLimit < 0 ? 0 : nodeLimit);
        else if (searchMode == MODE_CLOCK)
            stop = elapsed >= clock_budgetMs(g_position.side_to_move);
        if (stop)
            search_stop();
    }
    if (elapsed > stats.nextInfoMs) {
        std::printf("info nodes %lli ", static_cast<long long>(nodes));
        if (stats.tbHits)
            std::printf("tbhits %llu ", static_cast<unsigned long long>(stats.tbHits));
        std::printf("nps %i\n", int(double(nodes) * 1000.0 / elapsed));
        stats.nextInfoMs = elapsed + 1000;
    }
}

} // namespace dvin

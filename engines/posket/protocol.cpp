#include "protocol.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "bench.h"
#include "eval.h"
#include "fen.h"
#include "hash.h"
#include "option.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/input.h"
#include "platform/sync.h"
#include "search.h"

namespace posket {

search_info_t si;
bool Searching = false;
std::string ENG_NAME_VER;
int out_of_book = 0;
int root_hply = 0;
std::int64_t start_time = 0;
bool position_refused = false;

namespace {
platform::InputReader* input = nullptr;
platform::InputReader& in()
{
    return input ? *input : platform::InputReader::standardInput();
}

// Lines read during a search and not handled yet, in the order read. A command
// that would change what the search uses (the board, the settings, the hash
// table) or start a search of its own waits for the search's bestmove, and the
// lines behind it wait with it, except those meant for the running search.
std::deque<std::string> waiting;

bool starts(const std::string& line, const char* word)
{
    const std::size_t n = std::strlen(word);
    return line.compare(0, n, word) == 0 && (line.size() == n || line[n] == ' ');
}

bool waits_for_search(const std::string& line)
{
    for (const char* w : {"go", "position", "setoption"})
        if (starts(line, w)) return true;
    for (const char* w : {"ucinewgame", "profile", "bench", "symtestpos"})
        if (line == w) return true;
    return false;
}

bool for_running_search(const std::string& line)
{
    for (const char* w : {"stop", "ponderhit", "isready", "quit"})
        if (line == w) return true;
    return false;
}

// Index of the first waiting line whose turn has come, or npos. Outside a
// search it is the first one. During a search it is a line with nothing
// waiting before it, or a line for the running search with no "go" before it
// (after a "go" it belongs to that go's search).
std::size_t ready_line()
{
    if (waiting.empty()) return std::string::npos;
    if (!Searching) return 0;
    bool blocked = false, go = false;
    for (std::size_t i = 0; i < waiting.size(); ++i) {
        const std::string& l = waiting[i];
        const bool waits = waits_for_search(l);
        if ((!blocked && !waits) || (!go && for_running_search(l))) return i;
        blocked = blocked || waits;
        go = go || starts(l, "go");
    }
    return std::string::npos;
}

// A new board or search is waiting.
bool new_board_waiting()
{
    for (const auto& l : waiting)
        if (starts(l, "go") || starts(l, "position") || l == "ucinewgame") return true;
    return false;
}
// A "stop" or "quit" waits behind a new search: the interface wants no more
// of the running one either.
bool stop_waiting()
{
    for (const auto& l : waiting)
        if (l == "stop" || l == "quit") return true;
    return false;
}
} // namespace

void set_input(platform::InputReader* reader) { input = reader; }

void Print(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    platform::flushOutput();  // nobody reading any more ends the engine as "quit"
}

void SendInfo(const std::string& text) { Print(text + "\n"); }

void program_header()
{
    ENG_NAME_VER = "Posket 1800";
    gUseHwPopCnt = false;
    Print("info string " + ENG_NAME_VER + " 32bit Build 4\n");
}

void ResetSearch()
{
    si.infinite = false;
    si.time_left = 0;
    si.stop = false;
}

void GenInit()
{
    OptionUci.hash_mb = 2;
    OptionUci.multi_pv = 1;
    OptionUci.repeat_score = -15;
    OptionUci.time_reserve = 60;
    OptionUci.draw_score = -15;
    OptionUci.stalemate_score = 0;
    OptionUci.pawn_structure_weight = OptionUci.material_weight = OptionUci.mobility_weight = 100;
    OptionUci.threat_weight = OptionUci.king_attack_weight = OptionUci.passed_pawn_weight = 100;
    OptionUci.king_shelter_weight = 100;
    OptionUci.book_file = "Posket.bin";
    OptionUci.analyse_mode = false;
    out_of_book = 0;
    gSelDepth = 0;
    si = search_info_t{};
    si.check_input = true;
    bookOption[0] = 0;
    SearchInput.count = 0;
    buildBitboardAttackTable();
    fill_obstructed();
}

std::int64_t get_ms() { return static_cast<std::int64_t>(platform::monotonicMs()); }

const char* move_str(move m)
{
    static char buf[16];
    const int f = m.b.from, t = m.b.to;
    if (m.b.flags & 32) {
        const int p = m.b.promotion;
        const char c = p == KNIGHT ? 'n' : p == BISHOP ? 'b' : p == ROOK ? 'r' : 'q';
        std::snprintf(buf, sizeof buf, "%c%d%c%d%c", 'a' + (f & 7), 8 - (f >> 3), 'a' + (t & 7), 8 - (t >> 3), c);
    } else {
        std::snprintf(buf, sizeof buf, "%c%d%c%d", 'a' + (f & 7), 8 - (f >> 3), 'a' + (t & 7), 8 - (t >> 3));
    }
    return buf;
}

std::string move_str_pc(move m)
{
    const int f = m.b.from, t = m.b.to;
    char buf[16];
    if (m.b.flags & 32)
        std::snprintf(buf, sizeof buf, "%c%c%d%c%d%c", piece_char[piece[f] == EMPTY ? 0 : piece[f]], 'a' + (f & 7),
                      8 - (f >> 3), 'a' + (t & 7), 8 - (t >> 3), piece_char[m.b.promotion]);
    else
        std::snprintf(buf, sizeof buf, "%c%c%d%c%d", piece_char[piece[f] == EMPTY ? 0 : piece[f]], 'a' + (f & 7),
                      8 - (f >> 3), 'a' + (t & 7), 8 - (t >> 3));
    return buf;
}

int parse_move(const char* s)
{
    if (std::strlen(s) < 4) return -1;
    if (s[0] < 'a' || s[0] > 'h' || s[1] < '0' || s[1] > '9' || s[2] < 'a' || s[2] > 'h' || s[3] < '0' || s[3] > '9')
        return -1;
    const int from = (s[0] - 'a') + ('8' - s[1]) * 8, to = (s[2] - 'a') + ('8' - s[3]) * 8;
    for (int i = 0; i < first_move[1]; ++i) {
        const move m = gen_dat[i].m;
        if (m.b.from != from || m.b.to != to) continue;
        if (!(m.b.flags & 32)) return i;
        Print("index i has value equal to " + std::to_string(i) + "\n");
        switch (s[4]) {
        case 'n': case 'N': return i;
        case 'b': case 'B': return i + 1;
        case 'r': case 'R': return i + 2;
        default: return i + 3;
        }
    }
    return -1;
}

bool ReadSomeLines(platform::InputReader& reader, std::string& line)
{
    auto l = reader.readLine();
    if (!l) return false;
    line = std::move(*l);
    return true;
}

bool GetString(std::string& line)
{
    if (!ReadSomeLines(in(), line)) std::exit(0);
    platform::stripCarriageReturn(line);
    return true;
}

bool StartString(const char* a, const char* b) { return std::strncmp(a, b, std::strlen(b)) == 0; }

int GetPeriod(int a, int b)
{
    for (int k = 1; k < 100; ++k)
        if (static_cast<long long>(k) * b >= a) return k;
    return 1;
}

void sleep(int ms) { platform::sleepMs(ms); }

int bioskey() { return ready_line() != std::string::npos || in().lineWaiting() || in().atEnd() ? 1 : 0; }

void eventCheck()
{
    while (!si.stop) {
        // A search with no end of its own (infinite, pondering) ends with its
        // bestmove once a new board or search waits; any other runs to its
        // limits unless a "stop" or "quit" waits behind the next search.
        if (((si.infinite || si.pondering) && new_board_waiting()) || stop_waiting()) {
            si.stop = true;
            return;
        }
        if (!bioskey()) return;
        if (!LoopCall()) std::exit(0);
    }
}

namespace {

void position_command(const std::string& line)
{
    const std::size_t f = line.find("fen ");
    if (f != std::string::npos) {
        char buf[128] = {};
        std::strncpy(buf, line.c_str() + f + 4, 127);
        init_board(buf);
    } else {
        init_board(START_FEN);
    }
    position_refused = fen_refused;
    ply = 0;
    gen();
    const std::size_t mv = line.find("moves ");
    if (mv == std::string::npos || position_refused) return;
    const char* p = line.c_str() + mv + 6;
    while (*p) {
        char text[6] = {};
        std::size_t k = 0;
        for (; k < 4 && p[k]; ++k) text[k] = p[k];
        int adv = 4;
        if (k == 4 && (p[4] & ~0x20) != 0) {
            text[4] = p[4];
            adv = 5;
        }
        if (hply >= HIST_STACK - MAX_PLY - 1) break;
        const int i = k < 4 ? -1 : parse_move(text);
        if (i < 0 || !makemove(gen_dat[i].m.b)) {
            const std::string word(p, std::strcspn(p, " "));
            Print("info string the move (" + word + ") of the position is illegal??\n");
            position_refused = true;
            break;
        }
        p += adv;
        ply = 0;
        root_hply = hply;
        gen();
        while (*p == ' ') ++p;
    }
}

} // namespace

void HandleLine(std::string line)
{
    platform::stripCarriageReturn(line);
    auto prefix = [&](const char* t) { return line.rfind(t, 0) == 0; };
    if (prefix("debug ")) return;
    if (prefix("go ") || line == "go") {
        go_command(line);
        return;
    }
    if (line == "isready") {
        hash_gen = 0;
        SendInfo("readyok");
    } else if (line == "ponderhit") {
        si.pondering = false;
        if (Searching && get_ms() - start_time >= si.ponder_limit) si.stop = true;
    } else if (prefix("position ")) {
        position_command(line);
    } else if (line == "quit") {
        free_tt();
        std::exit(0);
    } else if (prefix("setoption ")) {
        SetOption(line);
    } else if (line == "stop") {
        si.stop = true;
    } else if (line == "uci") {
        SendInfo("id name " + ENG_NAME_VER);
        SendInfo("id author the Posket developers");
        OptionList();
        out_of_book = 0;
        SendInfo("uciok");
    } else if (line == "ucinewgame") {
        hash_gen = 0;
        hply = 0;
        out_of_book = 0;
        clearHash();
    } else if (line == "profile") {
        profile();
    } else if (line == "bench") {
        bench();
    } else if (line == "symtestpos") {
        symtestpos();
    }
}

bool LoopCall()
{
    std::string line;
    std::size_t i = ready_line();
    if (i == std::string::npos) {
        if (!ReadSomeLines(in(), line)) return false;
        if (!Searching) {
            HandleLine(std::move(line));
            return true;
        }
        platform::stripCarriageReturn(line);
        waiting.push_back(std::move(line));
        if ((i = ready_line()) == std::string::npos) return true;
    }
    line = std::move(waiting[i]);
    waiting.erase(waiting.begin() + std::ptrdiff_t(i));
    HandleLine(std::move(line));
    return true;
}

void Loop()
{
    Searching = false;
    ResetSearch();
    while (LoopCall()) {
    }
    std::exit(0);
}

} // namespace posket

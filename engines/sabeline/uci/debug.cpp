#include "uci/debug.h"

#include <cinttypes>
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
#include "moves/perft.h"
#include "search/control.h"
#include "search/root.h"
#include "search/search.h"
#include "search/tt.h"

namespace sabeline {

void print_board()
{
    constexpr const char* LETTERS = "PpNnBbRrQqKk   .";
    write_out("\n");
    for (int rank = 7; rank >= 0; --rank) {
        for (int file = 0; file < 8; ++file)
            write_out("%c ", LETTERS[board.mailbox[8 * rank + file]]);
        write_out(" %d\n", rank + 1);
    }
    write_out("\na b c d e f g h\n");
    const PlyRecord& r = current_record();
    send("\nTurn: %s\nep.square: %d\nPlynum: %d", r.side == WHITE ? "White" : "Black", r.ep_square, board.ply_index);
    send("Key: %016" PRIX64, r.key);
    send("PawnKey: %016" PRIX64 "\n", r.pawn_key);
    send("Phase: %d", board.phase);
    send("OP: Material: %d\t PST: %d ", r.material_mg, r.pst_mg);
    send("EG: Material: %d\t PST: %d ", r.material_eg, r.pst_eg);
}

Move token_to_move(const char* token)
{
    std::size_t n = std::strlen(token);
    if (n < 4 || n > 5)
        return NOT_A_MOVE;
    if (n == 5 && !std::strchr("qrbnQRBNDTA", token[4]))
        return NOT_A_MOVE;
    return text_to_move(token);
}

bool play_checked_move(Move move)
{
    if (move == NOT_A_MOVE || !move_is_pseudo_legal(move))
        return false;
    make_move(move);
    if (left_in_check()) {
        unmake_move();
        return false;
    }
    return true;
}

namespace {

// The number after the first blank of the line (0 when there is none).
long long number_after_blank(const char* line)
{
    const char* blank = std::strchr(line, ' ');
    return blank ? std::strtoll(blank + 1, nullptr, 10) : 0;
}

void reset_debug_history() { reset_history(); }

// "%d moves", then the moves best first.
void list_best_first(Move* list, int n)
{
    write_out("%d moves\n", n);
    for (int i = 0; i < n; ++i)
        write_out("%s ", move_text(pick_best(list, i, n - 1)).c_str());
    write_out("\n");
}

void write_row_zero()
{
    write_out("\npv: ");
    for (int i = 0; i < pv_rows[0].count && i < PV_MOVES; ++i)
        write_out("%s ", move_text(pv_rows[0].moves[i]).c_str());
    write_out("\n");
}

std::uint64_t per_ms(std::uint64_t count, int ms) { return count / static_cast<std::uint64_t>(ms); }

} // namespace

void gen_command(char*)
{
    Move list[MOVE_LIST_SIZE];
    int n = gen_all(list);
    write_out("%d moves\n", n);
    for (int i = 0; i < n; ++i)
        write_out("%s ", move_text(list[i]).c_str());
}

void gencap_command(char*)
{
    Move list[MOVE_LIST_SIZE];
    list_best_first(list, gen_captures(list));
    list_best_first(list, gen_quiet_checks(list));
    write_out("\n");
}

void genquiet_command(char*)
{
    Move list[MOVE_LIST_SIZE];
    list_best_first(list, gen_quiets(list));
}

void eval_command(char*)
{
    send("eval %d", evaluate());
}

void play_move_command(char* line)
{
    const char* text = line + 5;
    if (std::strncmp(text, "0000", 4) == 0) {
        make_null_move();
        return;
    }
    if (!play_checked_move(token_to_move(text)))
        send("ILLEGAL MOVE %s", text);
}

void pretty_command(char* line)
{
    char san[16];
    move_to_san(line + 7, san);
    send("pretty %s", san);
}

void set_weights_command(char* line)
{
    std::vector<std::string> words;
    std::string word;
    for (const char* p = line;; ++p) {
        if (*p == ' ' || *p == ',' || *p == '\0') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
            if (*p == '\0')
                break;
        } else {
            word += *p;
        }
    }
    // words[0] is the command itself; a weight without its number keeps its value.
    auto numbers = [&](std::size_t count, auto&& set) {
        for (std::size_t i = 0; i < count && 2 + i < words.size(); ++i)
            set(i, static_cast<int>(std::strtol(words[2 + i].c_str(), nullptr, 10)));
    };
    const std::string what = words.size() > 1 ? words[1] : "";
    if (what == "material") {
        numbers(8, [](std::size_t i, int v) {
            int type = KNIGHT + static_cast<int>(i % 4);
            int* table = i < 4 ? MAT_MG : MAT_EG;
            table[piece_code(type, WHITE)] = v;
            table[piece_code(type, BLACK)] = -v;
        });
    } else if (what == "mobility") {
        numbers(8, [](std::size_t i, int v) {
            int* table = i < 4 ? MOBILITY_MG : MOBILITY_EG;
            table[i % 4] = v;
        });
    } else if (what == "FH_MARGIN") {
        numbers(2, [](std::size_t i, int v) { STATIC_NULL_MARGIN[1 + i] = v; });
    }
    set_start_position();
}

int plain_alphabeta(int depth, int alpha, int beta)
{
    if (depth <= 0)
        return quiescence(QS_DEPTH, alpha, beta);
    ++search_control.nodes;
    bool in_check = side_in_check();
    PlyRecord& r = current_record();
    reset_picker(r, 0);
    bool any = false;
    if (alpha < beta) {
        Move best = 0;
        while (Move m = next_move(r)) {
            int captured = board.mailbox[move_to(m)];
            bool quiet = captured == NO_PIECE && !move_is_capture(m);
            make_move(m);
            if (left_in_check()) {
                unmake_move();
                continue;
            }
            any = true;
            int v = -plain_alphabeta(depth - 1, -beta, -alpha);
            unmake_move();
            if (v > alpha) {
                alpha = v;
                best = quiet ? m : 0;
            }
            if (alpha >= beta)
                break;
        }
        if (alpha >= beta && best != 0)
            update_killers(r, best);
        if (any)
            return alpha;
    }
    return in_check ? current_ply() - MATE_SCORE : 0;
}

void alphabeta_command(char* line)
{
    int n = static_cast<int>(number_after_blank(line));
    int t0 = now();
    start_search_clock();
    reset_debug_history();
    int v = plain_alphabeta(n, -INFINITE_SCORE, INFINITE_SCORE);
    int ms = now() - t0;
    if (ms < 1)
        ms = 1;
    std::uint64_t nodes = search_control.nodes;
    send("alphabeta (%d mov): %d cp %" PRIu64 " pos %d msec (%" PRIu64 " KNPS)", n, v, nodes, ms, per_ms(nodes, ms));
}

void pvs_command(char* line)
{
    const char* blank = std::strchr(line, ' ');
    int n = blank && std::strpbrk(blank, "-0123456789") ? static_cast<int>(std::strtol(blank + 1, nullptr, 10)) : 10;
    int t0 = now();
    reset_debug_history();
    start_search_clock();
    for (PvRow& row : pv_rows)
        row.count = 0;
    tt_new_search();
    int v = 0;
    for (int d = 1; d <= n; ++d) {
        v = pv_search(d, -INFINITE_SCORE, INFINITE_SCORE);
        write_row_zero();
        send("Search (%d mov): %d cp %" PRIu64 " pos %d msec", d, v, search_control.nodes, now() - t0);
    }
    int ms = now() - t0;
    if (ms < 1)
        ms = 1;
    std::uint64_t nodes = search_control.nodes;
    send("PV Search (%d mov): %d cp %" PRIu64 " pos %d msec (%" PRIu64 " KNPS)", n, v, nodes, ms, per_ms(nodes, ms));
}

void forced_command(char*)
{
    search_control.nodes = 0;
    search_control.root_ply = static_cast<std::uint16_t>(board.ply_index);
    int v = quiescence(QS_DEPTH, -INFINITE_SCORE, INFINITE_SCORE);
    send("quiescence: %d cp %" PRIu64 " pos ", v, search_control.nodes);
    write_row_zero();
}

void perft_command(char* line)
{
    long long requested = number_after_blank(line);
    int n = requested < 0 ? 0 : requested > 20 ? 20 : static_cast<int>(requested);
    int t0 = now();
    reset_debug_history();
    std::uint64_t total = 0;
    if (n <= 0) {
        total = 1;
    } else if (n == 1) {
        total = perft(1);
    } else {
        Move list[MOVE_LIST_SIZE];
        int count = gen_all(list);
        for (int i = 0; i < count; ++i) {
            make_move(list[i]);
            if (left_in_check()) {
                unmake_move();
                continue;
            }
            std::uint64_t sub = perft(n - 1);
            unmake_move();
            write_out("%s %" PRIu64 "\n", move_text(list[i]).c_str(), sub);
            total += sub;
        }
    }
    int ms = now() - t0;
    if (ms < 1)
        ms = 1;
    send("PERFT (%d mov): %" PRIu64 " pos %d msec (%" PRIu64 " KNPS)\n", n, total, ms, per_ms(total, ms));
}

} // namespace sabeline

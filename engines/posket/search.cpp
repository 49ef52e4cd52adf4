#include "search.h"

namespace posket {

killer_t killer1[MAX_PLY], killer2[MAX_PLY];
move mkiller1[MAX_PLY];
move pv[MAX_PLY][MAX_PLY];
int ext_max_tt = 0;
int gSelDepth = 0;
search_input_t SearchInput;

bool MoveIsBad(int s, int from, int to)
{
    const int p = piece[from];
    if (p == PAWN) return false;
    const int enemy = s ^ 1;
    if (pawnAttacks(to, s) & myPiece[enemy][PAWN]) return true;
    if (p == KNIGHT || p == BISHOP) return false;
    if (gKnightMovesTable[to] & myPiece[enemy][KNIGHT]) return true;
    return (bishopAttacksBB(Pos[2], to ^ 56) & myPiece[enemy][BISHOP]) != 0;
}

} // namespace posket

// ---------------------------------------------------------------- driver

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "fen.h"
#include "hash.h"
#include "option.h"
#include "pg_key.h"
#include "pg_show.h"
#include "protocol.h"

namespace posket {

std::int64_t stop_time = 0, max_time = 0;
int max_depth = 0;
int ext_time_control_type = 0;
int iscore[130];
int idepth = 0;
int ralpha = -30000, rbeta = 30000;
search_input_t ExcludeMove;
pv_store_t PVStore[301];
int my_cnt = 0;
move rootBestMove;

namespace {
std::int64_t hard_limit = 0;
std::int64_t last_progress = 0;
int mate_distance = 0;
std::int64_t NewPvTimeExtension, FailLowTimeExtension, ScoreDropExtension1, ScoreDropExtension2;

// The ponder move is the reply in the line that begins with the move it answers.
void take_ponder_from_pv()
{
    si.ponder_after = pv[0][0];
    si.ponder_move.u = pv_length[0] >= 2 ? pv[0][1].u : 0;
}

// Whether `m` is a legal move of the position on the board.
bool legal_now(move m)
{
    gen();
    for (int i = first_move[ply]; i < first_move[ply + 1]; ++i)
        if (gen_dat[i].m.u == m.u && makemove(m.b)) {
            takeback();
            return true;
        }
    return false;
}

std::int64_t clamp32(long long v) { return v > 2147483647LL ? 2147483647LL : v < -2147483647LL ? -2147483647LL : v; }

long long number(const std::string& w)
{
    std::size_t i = 0;
    while (i < w.size() && (w[i] == ' ' || w[i] == '\t')) ++i;
    bool neg = false;
    if (i < w.size() && (w[i] == '-' || w[i] == '+')) neg = w[i++] == '-';
    long long v = 0;
    for (; i < w.size() && w[i] >= '0' && w[i] <= '9'; ++i)
        if (v < 100000000000LL) v = v * 10 + (w[i] - '0');
    return clamp32(neg ? -v : v);
}

// The stored MultiPV lines of depth d, best first.
void print_stored_lines(int d)
{
    for (int k = 0; k < my_cnt; ++k) {
        const pv_store_t& r = PVStore[k];
        std::string t;
        for (int j = 0; j < r.pv_length; ++j) t += std::string(" ") + move_str(r.pv[j]);
        const int mate = value_to_mate(r.score);
        const std::string score = mate ? " score mate " + std::to_string(mate) : " score cp " + std::to_string(r.score);
        Print("info depth " + std::to_string(d) + " multipv " + std::to_string(k + 1) + score + " time " +
              std::to_string(r.extra) + " nodes " + std::to_string(r.nodes) + " nps " +
              std::to_string(r.extra ? r.nodes * 1000 / r.extra : 0) + " pv" + t + "\n");
    }
}

// A "go infinite" (`hold`) or ponder search that has ended waits for "stop"
// or "ponderhit" before it answers.
void wait_for_stop(bool hold)
{
    while (!si.stop && (hold || si.pondering)) {
        eventCheck();
        if (!si.stop) sleep(5);
    }
}

// The answer to a "go" that searches nothing.
void answer_unsearched(bool hold)
{
    Searching = true;
    wait_for_stop(hold);
    Searching = false;
    SendInfo("bestmove 0000");
}

std::string line_text(int from_ply)
{
    std::string s;
    for (int j = from_ply; j < pv_length[0]; ++j) s += std::string(" ") + move_str(pv[0][j]);
    return s;
}

// With one line: the first move of the last root line shown in this search
// (0 when none was).
move shown_move;

// The move played is the first move of the last line shown: a root move of
// the unfinished iteration that took the lead stands and gets its line, a
// lower bound as the moves after it went unsearched.
void show_line_played()
{
    if (OptionUci.multi_pv > 1 || !shown_move.u || pv[0][0].u == shown_move.u) return;
    if (si.abort && pv_length[0] > 0) {
        const std::int64_t el = get_ms() - start_time;
        const int mate = value_to_mate(root_line_score);
        const std::string score = mate ? "mate " + std::to_string(mate) : "cp " + std::to_string(root_line_score);
        Print("info depth " + std::to_string(idepth) + " seldepth " + std::to_string(gSelDepth) + " score " + score +
              " lowerbound time " + std::to_string(el) + " nodes " + std::to_string(rnodes) + " nps " +
              std::to_string(el ? rnodes * 1000 / std::uint64_t(el) : 0) + " pv" + line_text(0) + "\n");
    }
}
} // namespace

void init_search_var() { gSelDepth = 0; }

void set_budget(std::int64_t movetime, std::int64_t own_clock, std::int64_t inc, int movestogo, bool ponder)
{
    if (movetime > 0) {
        ext_time_control_type = 3;
        max_time = si.time_left = movetime;
    } else if (own_clock != -1) {
        const std::int64_t T = own_clock > 0 ? own_clock : 0;
        const std::int64_t A = std::max<std::int64_t>(T - OptionUci.time_reserve, 0);
        std::int64_t base;
        if (movestogo > 0) {
            ext_time_control_type = 1;
            base = movestogo == 1 ? A * 70 / 100 : A / movestogo;
            si.time_left = A;
        } else {
            const std::int64_t A2 = std::max<std::int64_t>(A - 300, 0);
            base = A2 / 30;
            si.time_left = A2;
        }
        if (inc > 0) {
            if (inc > 101)
                base += (inc - 50) + 25;
            else
                base += (inc - inc / 2) + (inc / 2 > 9 ? inc / 4 : 5);
        }
        // Never plan more than the movestogo-1 share of what the clock holds.
        max_time = std::min(base, A * 70 / 100);
    } else {
        max_time = si.time_left = 6000000;
    }
    if (ponder) {
        max_time += max_time / 4;
        si.ponder_limit = max_time;
    }
}

bool go_command(const std::string& line)
{
    SearchInput.count = 0;
    si.fixed_time = si.pondering = si.infinite = si.stop = false;
    si.ponder_limit = si.time_left = 0;
    ext_time_control_type = 0;
    std::vector<std::string> w;
    {
        std::istringstream in(line);
        std::string t;
        while (in >> t) w.push_back(t);
    }
    long long binc = -1, btime = -1, depth = -1, mate = -1, movestogo = -1, movetime = -1, winc = -1, wtime = -1;
    bool inf = false, ponder = false;
    int count = 0;
    auto value = [&](std::size_t& i, long long& slot) {
        if (i + 1 < w.size()) slot = number(w[++i]);
        ++count;
    };
    for (std::size_t i = 1; i < w.size(); ++i) {
        const std::string& k = w[i];
        if (k == "binc") value(i, binc);
        else if (k == "btime") value(i, btime);
        else if (k == "winc") value(i, winc);
        else if (k == "wtime") value(i, wtime);
        else if (k == "mate") value(i, mate);
        else if (k == "movestogo") {
            ext_time_control_type = 1;
            value(i, movestogo);
        } else if (k == "depth") {
            if (i + 1 >= w.size()) {
                Print("info string missing depth param??\n");
                answer_unsearched(false);
                return false;
            }
            depth = number(w[++i]);
            ++count;
        } else if (k == "infinite") {
            max_depth = 128;
            inf = true;
            ++count;
        } else if (k == "movetime") {
            if (i + 1 >= w.size()) {
                Print("info string missing movetime param??\n");
                answer_unsearched(false);
                return false;
            }
            ++i;
            if (w[i][0] < '0' || w[i][0] > '9') {
                Print("info string movetime param is not a digit??\n");
                continue;
            }
            movetime = number(w[i]);
            si.fixed_time = true;
            max_time = movetime;
            ++count;
        } else if (k == "ponder") {
            si.pondering = true;
            ponder = true;
            ++count;
        } else if (k == "searchmoves") {
            ++count;
            SearchInput.count = 0;
            for (++i; i < w.size(); ++i) {
                const int idx = parse_move(w[i].c_str());
                bool ok = false;
                if (idx >= 0 && makemove(gen_dat[idx].m.b)) {
                    takeback();
                    ok = true;
                }
                if (ok && SearchInput.count < 301)
                    SearchInput.moves[SearchInput.count++] = gen_dat[idx].m;
                else if (!ok)
                    Print("info string the move (" + w[i] + ") to search is illegal??\n");
            }
        }
    }
    if (count == 0) {
        Print("info string unknown command \"" + (w.size() > 1 ? "go " + w.back() : std::string("go")) + "\"??\n");
        answer_unsearched(false);
        return false;
    }
    max_depth = depth >= 0 ? int(depth) : mate >= 0 ? int(2 * mate - 1) : 128;
    const long long own = side == WHITE ? wtime : btime, inc = side == WHITE ? winc : binc;
    if (movestogo == 0 && own != 0 && own != -1) ext_time_control_type = 2;
    set_budget(movetime, own, inc, int(movestogo), false);
    si.infinite = mate > 0 || inf || OptionUci.analyse_mode;
    if (ponder) {
        max_time += max_time / 4;
        si.ponder_limit = max_time;
    }
    if (position_refused) {
        answer_unsearched(inf);
        return false;
    }
    Searching = true;
    think(1);
    // A mate goal or analysis mode answers at its depth.
    wait_for_stop(inf);
    Searching = false;
    ShowBestMove();
    return true;
}

void CheckUserInputandTime()
{
    if (si.abort) return;
    if (si.check_input) eventCheck();
    // A root line of the unfinished iteration (pv_length[0] > 0) replaces the
    // last finished one, its ponder move with it.
    if (si.stop) {
        si.abort = true;
        if (pv_length[0] >= 1) take_ponder_from_pv();
        if (rootBestMove.u) pv[0][0] = rootBestMove;
        return;
    }
    const std::int64_t now = get_ms(), elapsed = now - start_time;
    if (!si.bench_mode) {
        if (elapsed <= 499)
            last_progress = 0;
        else if (elapsed - last_progress >= 500) {
            Print("info nodes " + std::to_string(rnodes) + " nps " +
                  std::to_string(rnodes * 1000 / std::uint64_t(elapsed + 1)) + "\n");
            last_progress = elapsed;
        }
    }
    // The first iteration always ends: a short clock still gets a searched move.
    if (!si.infinite && !si.pondering && idepth > 1 && (now >= stop_time || elapsed >= hard_limit)) {
        si.abort = true;
        if (pv_length[0] >= 1) take_ponder_from_pv();
        if (rootBestMove.u) pv[0][0] = rootBestMove;
    }
}

void think(int print)
{
    ralpha = -30000;
    rbeta = 30000;
    bookOption[1] = 0;
    ext_deu_side = side;
    shown_move.u = 0;
    // With a searchmoves list the book is not asked: its move may lie outside the list.
    if (bookOption[0] && hply <= 70 && out_of_book <= 2 && !si.infinite && !si.pondering && SearchInput.count == 0) {
        char fen_text[128];
        get_fen(fen_text);
        char text[6];
        if (pg_show(pg_key(fen_text), text)) {
            Print(std::string("info string move is ") + text + "\n");
            const int i = parse_move(text);
            // A move that leaves the own king in check is no book move either.
            if (i >= 0 && makemove(gen_dat[i].m.b)) {
                takeback();
                pv[0][0] = gen_dat[i].m;
                bookOption[1] = 1;
                out_of_book = 0;
                si.ponder_move.u = 0;
                return;
            }
        }
    }
    ++out_of_book;
    si.abort = false;
    hard_limit = si.fixed_time ? max_time : std::max<std::int64_t>(si.time_left / 10, max_time);
    if (!si.fixed_time && ext_time_control_type != 3 && si.time_left != 6000000) {
        // With a clock the hard limit keeps to the movestogo-1 share as well.
        hard_limit = std::min<std::int64_t>(hard_limit, std::max<std::int64_t>(max_time, si.time_left * 70 / 100));
    }
    ext_max_tt = int(clamp32(hard_limit));
    NewPvTimeExtension = max_time / 2;
    FailLowTimeExtension = max_time / 4;
    ScoreDropExtension1 = max_time * 80 / 100;
    ScoreDropExtension2 = max_time / 2;
    start_time = get_ms();
    stop_time = start_time + max_time;
    if (out_of_book >= 1 && out_of_book <= 3 && si.time_left > 120000)
        stop_time += out_of_book == 1 ? max_time / 6 : max_time / 8;
    ply = 0;
    nodes = 0;
    rnodes = 0;
    iscore[0] = 0;
    std::memset(pv, 0, sizeof pv);
    std::memset(pv_length, 0, sizeof pv_length);
    std::memset(killer1, 0, sizeof killer1);
    std::memset(killer2, 0, sizeof killer2);
    std::memset(mkiller1, 0, sizeof mkiller1);
    std::int64_t depth_time[129];
    move depth_best[129];
    for (auto& t : depth_time) t = -1;
    std::memset(depth_best, 0, sizeof depth_best);
    ExcludeMove.count = 0;
    my_cnt = 0;
    age_hash();
    rootBestMove.u = 0;
    get_checker(side);
    const bool check = gchecker1 != -1;
    const int c1 = gchecker1, c2 = gchecker2;
    last_progress = 0;
    mate_distance = 0;
    if (max_depth <= 0) return;
    int fail_low = 0, fail_high = 0, new_pv_count = 0;
    const bool multi = OptionUci.multi_pv > 1;
    for (int d = 1; d <= max_depth && d <= 128;) {
        gSelDepth = 0;
        idepth = d;
        follow_pv = true;
        if (multi) ralpha = -30000, rbeta = 30000;
        const int S = search_root(ralpha, rbeta, 2 * d, check, c1, c2);
        if (S == -30000 || si.abort) return;
        iscore[d] = S;
        depth_best[d] = pv[0][0];
        const std::int64_t now = get_ms();
        depth_time[d] = si.last_iteration_time = now - start_time;
        const std::int64_t el = depth_time[d];
        const std::uint64_t nps = el ? rnodes * 1000 / std::uint64_t(el) : 0;
        bool next_depth_now = false;
        // Only a score inside the window is the score of the line in pv[0]; a
        // bound leaves the line of a move that may not reach it.
        const bool exact = S > ralpha && S < rbeta;
        if (!multi) {
            if (pv_length[0] > 0) {
                mate_distance = value_to_mate(S);
                // A mate bound is searched again and reported when exact.
                if (print && (exact || !mate_distance)) {
                    std::string head = "info depth " + std::to_string(d) + " seldepth " + std::to_string(gSelDepth);
                    std::string rest =
                        " time " + std::to_string(el) + " nodes " + std::to_string(rnodes) + " nps " + std::to_string(nps) + " pv";
                    if (mate_distance)
                        Print(head + " score mate " + std::to_string(mate_distance) + rest + line_text(0) + "\n");
                    else if (S >= rbeta)
                        Print(head + " score cp " + std::to_string(S) + " lowerbound" + rest + line_text(0) + "\n");
                    else if (S <= ralpha)
                        Print(head + " score cp " + std::to_string(S) + " upperbound" + rest + line_text(0) + "\n");
                    else
                        Print(head + " score cp " + std::to_string(S) + rest + line_text(0) + "\n");
                    shown_move = pv[0][0];
                }
                take_ponder_from_pv();
            }
        } else {
            if (ExcludeMove.count >= OptionUci.multi_pv) {
                ExcludeMove.count = 0;
                my_cnt = 0;
            } else if (pv_length[0] == 0) {
                if (S == -30001) {
                    SortByPvScore(my_cnt, PVStore);
                    print_stored_lines(d);
                    if (my_cnt) rootBestMove = pv[0][0] = PVStore[0].pv[0];
                    ExcludeMove.count = 0;
                    my_cnt = 0;
                    ++d;
                    continue;
                }
            } else {
                ExcludeMove.moves[ExcludeMove.count++] = pv[0][0];
                pv_store_t& r = PVStore[my_cnt++];
                r.score = S;
                r.pv_length = pv_length[0];
                for (int j = 0; j < pv_length[0]; ++j) r.pv[j] = pv[0][j];
                r.extra = int(el);
                r.nodes = std::int64_t(rnodes);
                if (my_cnt < OptionUci.multi_pv) continue; // same depth again
                SortByPvScore(my_cnt, PVStore);
                rootBestMove = pv[0][0] = PVStore[0].pv[0];
                print_stored_lines(d);
                ExcludeMove.count = 0;
                my_cnt = 0;
            }
        }
        // Time decisions.
        const bool P = si.pondering, I = si.infinite, F = si.fixed_time;
        if (d >= 3 && P && std::abs(iscore[d]) <= 500 &&
            depth_time[d] > (stop_time - start_time - depth_time[d]) * 3 / 2) {
            if (depth_best[d].u != depth_best[d - 1].u) {
                stop_time += 2 * depth_time[d];
                si.ponder_limit += 2 * depth_time[d];
            } else if (S <= ralpha || iscore[d - 1] >= iscore[d] + 50) {
                stop_time += depth_time[d] * 3 / 2;
                si.ponder_limit += depth_time[d] * 3 / 2;
            }
        }
        if (!(P || I)) {
            if (hard_limit <= depth_time[d]) return;
            if (exact && d >= 4 && mate_distance != 0 && mate_distance >= -4 && mate_distance <= 4) return;
            bool skip6 = false;
            if (d >= 3 && !F && depth_best[d].u != depth_best[d - 1].u) {
                ++new_pv_count;
                stop_time += NewPvTimeExtension;
                if (multi) next_depth_now = true;
                skip6 = true;
            }
            if (!next_depth_now && !multi && d >= 3 && !F && !skip6) {
                if (S > ralpha && iscore[d] >= -500 && iscore[d] <= 500 && iscore[d] + 29 < iscore[d - 1]) {
                    if (iscore[d] < 0)
                        stop_time += ScoreDropExtension1;
                    else if (iscore[d] <= 74)
                        stop_time += ScoreDropExtension2;
                    skip6 = true;
                } else if (S <= ralpha && iscore[d] >= -500 && iscore[d] <= 500) {
                    stop_time += FailLowTimeExtension;
                    if (iscore[d] < 0 && iscore[d - 1] < 0 && si.time_left > 150000) stop_time += max_time / 2;
                    skip6 = true;
                }
            }
            if (!next_depth_now && !skip6 && !P) {
                if (d >= 3 && stop_time - start_time <= depth_time[d]) return;
                if (d >= 2 && !F && depth_time[d] > max_time / 2 && iscore[d] >= iscore[d - 1] &&
                    (ext_time_control_type == 1 || ext_time_control_type == 2)) {
                    const std::int64_t R = stop_time - start_time - depth_time[d];
                    if (R < depth_time[d] * 3 / 2) return;
                    if (d >= 12 && new_pv_count == 0 && R > depth_time[d] / 2) stop_time -= R * d / 128;
                }
                if (multi) next_depth_now = true;
            }
        } else if (multi && I) {
            next_depth_now = true;
        }
        if (multi || next_depth_now) {
            ++d;
            continue;
        }
        // Window for the next search.
        if (S <= ralpha) {
            if (std::abs(S) <= 10000 && fail_high == 0 && fail_low == 0) {
                fail_low = 1;
                ralpha = S - 100;
                rbeta = S;
            } else {
                ralpha = -30000;
                rbeta = 30000;
            }
        } else if (S >= rbeta) {
            if (std::abs(S) <= 10000 && fail_low == 0 && fail_high == 0) {
                fail_high = 1;
                ralpha = S;
                rbeta = S + 100;
            } else {
                ralpha = -30000;
                rbeta = 30000;
            }
        } else {
            if (std::abs(S) <= 10000) {
                fail_low = fail_high = 0;
                ralpha = S - 30;
                rbeta = S + 30;
            } else {
                ralpha = -30000;
                rbeta = 30000;
            }
            ++d;
        }
    }
}

void ShowBestMove()
{
    show_line_played();
    Print("info nodes " + std::to_string(nodes) + " time " + std::to_string(get_ms() - start_time) + "\n");
    ply = 0;
    if (!pv[0][0].u && max_depth > 0) {
        // Stopped before any root move got a score: the first legal root move in search order.
        gen();
        for (int i = first_move[0]; i < first_move[1]; ++i) {
            int b = i;
            for (int j = i; j < first_move[1]; ++j)
                if (gen_dat[j].score > gen_dat[b].score) b = j;
            std::swap(gen_dat[i], gen_dat[b]);
            const move m = gen_dat[i].m;
            if (SearchInput.count) {
                bool listed = false;
                for (int k = 0; k < SearchInput.count; ++k) listed = listed || SearchInput.moves[k].u == m.u;
                if (!listed) continue;
            }
            if (makemove(m.b)) {
                takeback();
                pv[0][0] = m;
                si.ponder_move.u = 0;
                break;
            }
        }
    }
    if (!pv[0][0].u) {
        SendInfo("bestmove 0000");
        return;
    }
    const move best = pv[0][0];
    if (!makemove(best.b)) {
        SendInfo("bestmove 0000");
        ply = 0;
        gen();
        return;
    }
    std::string answer = "bestmove " + std::string(move_str(best));
    // A ponder search ended before "ponderhit" and a stopped analysis name no ponder move.
    const bool ponderEnded = si.ponder_enabled && si.pondering, analysisStopped = si.infinite && si.stop;
    if (!ponderEnded && !analysisStopped && si.ponder_enabled && si.ponder_move.u && si.ponder_after.u == best.u &&
        legal_now(si.ponder_move))
        answer += " ponder " + std::string(move_str(si.ponder_move));
    // The board stays on the position searched: a "go" without a new
    // "position" searches it again.
    takeback();
    SendInfo(answer);
    ply = 0;
    gen();
}

} // namespace posket

// Root search, alpha-beta search and quiescence search.
#include <algorithm>
#include <cstdio>

#include "eval.h"
#include "option.h"
#include "protocol.h"
#include "search.h"

namespace posket {

int pv_length[MAX_PLY];
bool follow_pv = false;
std::uint32_t nodes = 0;
std::uint64_t rnodes = 0;
int root_line_score = 0;
int ext_deu_side = 0;

// Brings the best-scored remaining move to position i.
void sort(int i)
{
    const int end = first_move[ply + 1];
    int best = i, best_score = -10000;
    for (int j = i; j < end; ++j)
        if (gen_dat[j].score > best_score) {
            best_score = gen_dat[j].score;
            best = j;
        }
    if (best != i) std::swap(gen_dat[i], gen_dat[best]);
}

void sort_pv()
{
    if (!follow_pv) return;
    follow_pv = false;
    for (int i = first_move[ply]; i < first_move[ply + 1]; ++i)
        if (gen_dat[i].m.u == pv[0][ply].u) {
            gen_dat[i].score = 10000000;
            follow_pv = true;
        }
}

void update_pv(move m, int p)
{
    pv[p][p] = m;
    for (int j = p + 1; j < pv_length[p + 1]; ++j) pv[p][j] = pv[p + 1][j];
    pv_length[p] = std::max(pv_length[p + 1], p + 1);
}

void hash_sort(int from, move m)
{
    const int end = first_move[ply + 1];
    int pick = -1;
    for (int j = from; j < end && pick < 0; ++j)
        if (gen_dat[j].m.u == m.u) pick = j;
    if (pick < 0) {
        int best_score = -2000;
        for (int j = from; j < end; ++j)
            if (gen_dat[j].score > best_score) {
                best_score = gen_dat[j].score;
                pick = j;
            }
    }
    if (pick >= 0 && pick != from) std::swap(gen_dat[from], gen_dat[pick]);
}

void ShowRootMoves(move m, int index)
{
    Print("info currmove " + std::string(move_str(m)) + " currmovenumber " + std::to_string(index) + "\n");
}

bool MoveAttacksKing(move m)
{
    if (m.b.flags) return false;
    const int from = m.b.from, to = m.b.to, p = piece[from], c = color[from];
    if (piece[to] != EMPTY) return false;
    piece_remove1(p, c, from);
    piece_add1(p, c, to);
    const bool attacks = attackBB(KingLocation(c ^ 1), c);
    piece_remove1(p, c, to);
    piece_add1(p, c, from);
    return attacks;
}

namespace {

// A better score: a cut-off (true) updates the killers, otherwise the line is kept.
bool raise_best(move m, int score, int& alpha, int beta)
{
    if (score <= alpha) return false;
    if (score >= beta) {
        update_killers(m, score);
        return true;
    }
    update_pv(m, ply);
    alpha = score;
    return false;
}

int draw_value()
{
    return side == ext_deu_side ? OptionUci.draw_score : -OptionUci.draw_score;
}

void generate_for(bool check)
{
    if (check) {
        get_checker(side);
        if (gchecker2 != -1)
            gen_king();
        else
            gen_evade();
    } else {
        gen();
    }
}

bool in_list(const search_input_t& l, move m)
{
    for (int i = 0; i < l.count; ++i)
        if (l.moves[i].u == m.u) return true;
    return false;
}

// Guard that keeps the game record and the ply tables in range.
inline bool at_limit() { return ply > MAX_PLY - 2 || hply > HIST_STACK - 2; }

} // namespace

int reps()
{
    int n = 0;
    for (int i = std::max(0, hply - fifty); i < hply; ++i)
        if (hist_dat[i].hash == hash) ++n;
    return n;
}

int contempt_value() { return side == ext_deu_side ? OptionUci.repeat_score : -OptionUci.repeat_score; }

void update_killers(move m, int score)
{
    if (m.b.flags & 0x23) return;
    if (m.u != killer1[ply].m.u) {
        killer2[ply] = killer1[ply];
        killer1[ply].m = m;
    }
    if (score >= 29800) mkiller1[ply] = m;
}

int value_to_mate(int s)
{
    if (s < -29800) return -((30000 + s) / 2);
    if (s > 29800) return (30001 - s) / 2;
    return 0;
}

int search_root(int alpha, int beta, int depth, bool check, int c1, int c2)
{
    const int alpha0 = alpha;
    pv_length[ply] = ply;
    if (check) {
        gchecker1 = c1;
        gchecker2 = c2;
        if (c2 != -1)
            gen_king();
        else
            gen_evade();
    } else {
        gen();
    }
    sort_pv();
    const int root_first = first_move[ply];
    int best = -10000000, legal = 0;
    for (int i = root_first; i < first_move[ply + 1]; ++i) {
        sort(i);
        const move m = gen_dat[i].m;
        if (SearchInput.count && !in_list(SearchInput, m)) continue;
        if (in_list(ExcludeMove, m)) continue;
        const bool safe = (m.b.flags & 0x26) ? true : see_move(m) >= 0;
        if (!makemove(m.b)) continue;
        ++legal;
        if (si.last_iteration_time > 1500 && !si.bench_mode && si.time_left > 119999)
            ShowRootMoves(m, i - root_first + 1); // ply is 1 here: the move is played
        const bool gives = in_check(side);
        const int nd = depth + (gives && safe ? 2 : 0) - 2;
        int score;
        if (legal == 1) {
            score = -search(-beta, -alpha, nd, gives, 0);
        } else {
            score = -search(-alpha - 1, -alpha, nd, gives, 1);
            if (!si.abort && score > alpha && score < beta) score = -search(-beta, -alpha, nd, gives, 0);
        }
        takeback();
        if (si.abort) return 0;
        if (score > best && raise_best(m, score, alpha, beta)) return score;
        best = std::max(best, score);
        root_line_score = alpha;
    }
    if (si.abort) return 0;
    if (legal) {
        if (legal == 1 && check) stop_time -= max_time / 2;
        if (best <= alpha0) return best;
        update_killers(pv[ply][ply], best);
        return best;
    }
    if (ExcludeMove.count) return -30001;
    return check ? ply - 30000 : OptionUci.stalemate_score;
}

int search(int alpha, int beta, int depth, bool check, int pv_flag)
{
    if (nodes % 1024 == 0) {
        CheckUserInputandTime();
        if (si.abort) return 0;
    }
    pv_length[ply] = ply;
    if (at_limit()) return eval();
    if (depth < 2) return qsearch(alpha, beta, 0, false);
    gSelDepth = std::max(gSelDepth, ply);
    ++nodes;
    ++rnodes;
    if (mat_is_draw()) return 0;
    if (fifty > 100 || (fifty == 100 && !in_check(side))) return draw_value();
    if (ply && reps() >= 1) return contempt_value();
    generate_for(check);
    sort_pv();
    if (first_move[ply] == first_move[ply + 1]) {
        if (si.abort) return 0;
        return check ? ply - 30000 : OptionUci.stalemate_score;
    }
    const int alpha0 = alpha;
    int best = -10000000, legal = 0;
    for (int i = first_move[ply]; i < first_move[ply + 1]; ++i) {
        sort(i);
        const move m = gen_dat[i].m;
        if (!makemove(m.b)) continue;
        ++legal;
        const bool gives = in_check(side);
        const int nd = depth + (gives ? 2 : 0) - 2;
        int score;
        if (legal == 1) {
            score = -search(-beta, -alpha, nd, gives, pv_flag);
        } else if (beta - alpha > 1) {
            score = -search(-alpha - 1, -alpha, nd, gives, 1);
            if (!si.abort && score > alpha && score < beta) score = -search(-beta, -alpha, nd, gives, 0);
        } else {
            score = -search(-beta, -alpha, nd, gives, 1);
        }
        takeback();
        if (si.abort) return 0;
        if (score > best && raise_best(m, score, alpha, beta)) return score;
        best = std::max(best, score);
    }
    if (si.abort) return 0;
    if (!legal) return check ? ply - 30000 : OptionUci.stalemate_score;
    if (best <= alpha0) return best;
    update_killers(pv[ply][ply], best);
    return best;
}

int qsearch(int alpha, int beta, int qdepth, bool check)
{
    gSelDepth = std::max(gSelDepth, ply);
    ++nodes;
    ++rnodes;
    if (nodes % 1024 == 0) {
        CheckUserInputandTime();
        if (si.abort) return 0;
    }
    pv_length[ply] = ply;
    if (mat_is_draw()) return 0;
    if (fifty >= 100) return draw_value();
    if (reps() >= (OptionUci.analyse_mode ? 2 : 1)) return contempt_value();
    if (at_limit()) return eval();
    int best;
    if (check) {
        generate_for(true);
        best = -10000000;
    } else {
        const int e = eval();
        if (e >= beta || qdepth < -11) return e;
        alpha = std::max(alpha, e);
        best = e;
        gen_caps();
    }
    sort_pv();
    int legal = 0;
    for (int i = first_move[ply]; i < first_move[ply + 1]; ++i) {
        sort(i);
        const move m = gen_dat[i].m;
        if (!check && legal && !(m.b.flags & 0x24) && see_move(m) < 0) continue;
        if (!makemove(m.b)) continue;
        ++legal;
        const bool gives = in_check(side);
        const int score = -qsearch(-beta, -alpha, qdepth - 2, gives);
        takeback();
        if (si.abort) return best;
        if (score > best) {
            if (score > alpha) {
                if (score >= beta) return score;
                alpha = score;
            }
            best = score;
        }
    }
    if (si.abort || legal) return best;
    return check ? ply - 30000 : alpha;
}

} // namespace posket

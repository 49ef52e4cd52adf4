#pragma once
// Search state the move generator reads: killers, the line of the last
// iteration, the searchmoves list and the bad-move test.

#include <cstdint>
#include <string>

#include "board.h"

namespace posket {

struct killer_t {
    move m;
    int score;
};
extern killer_t killer1[MAX_PLY], killer2[MAX_PLY];
extern move mkiller1[MAX_PLY];
extern move pv[MAX_PLY][MAX_PLY];
extern int ext_max_tt;
extern int gSelDepth;

struct search_input_t {
    move moves[301];
    int count;
};
extern search_input_t SearchInput;

bool MoveIsBad(int s, int from, int to);

} // namespace posket

namespace posket {

extern int pv_length[MAX_PLY];
extern bool follow_pv;
extern std::uint32_t nodes;
extern std::uint64_t rnodes;
// The score of the root line in pv[0] once a move of the iteration took the lead.
extern int root_line_score;
extern int ext_deu_side;
extern std::int64_t stop_time, max_time;
extern int max_depth;
extern int ext_time_control_type;
extern int iscore[130];
extern int idepth;
extern int ralpha, rbeta;
extern search_input_t ExcludeMove;
extern pv_store_t PVStore[301];
extern int my_cnt;
extern move rootBestMove;

int search_root(int alpha, int beta, int depth, bool in_check, int c1, int c2);
int search(int alpha, int beta, int depth, bool in_check, int pv_flag);
int qsearch(int alpha, int beta, int qdepth, bool in_check);
int reps();
void sort(int from);
void sort_pv();
void hash_sort(int from, move m);
void update_pv(move m, int p);
void ShowRootMoves(move m, int index);
bool MoveAttacksKing(move m);
int contempt_value();
void update_killers(move m, int score);
int value_to_mate(int score);

// The "go" line: parse, budget, think, bestmove. False when the line was dropped.
bool go_command(const std::string& line);
// Budget from parsed go values (-1 = absent) for the side to move.
void set_budget(std::int64_t movetime, std::int64_t own_clock, std::int64_t inc, int movestogo, bool ponder);
void think(int print);
void CheckUserInputandTime();
void ShowBestMove();
void init_search_var();

} // namespace posket

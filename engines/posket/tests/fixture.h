#pragma once
// Resets the engine's one global position before every test.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "board.h"
#include "fen.h"
#include "hash.h"
#include "option.h"
#include "protocol.h"
#include "search.h"

namespace posket::test {

inline void reset_engine()
{
    OptionStart();
    GenInit();
    if (!hashREC) init_ttable(2);
    std::memset(killer1, 0, sizeof killer1);
    std::memset(killer2, 0, sizeof killer2);
    std::memset(mkiller1, 0, sizeof mkiller1);
    std::memset(pv, 0, sizeof pv);
    rand15_seed(1);
    init_board(START_FEN);
}

class PosketTest : public ::testing::Test {
protected:
    void SetUp() override { reset_engine(); }
};

inline int sq(const char* name)
{
    return (name[0] - 'a') + 8 * ('8' - name[1]);
}

inline std::string move_text(move m)
{
    std::string t = std::string(square_name[m.b.from]) + square_name[m.b.to];
    if (m.b.flags & 32) t += static_cast<char>(piece_char[m.b.promotion] + ('a' - 'A'));
    return t;
}

// Generated moves of the current ply as texts with their scores.
inline std::vector<std::pair<std::string, int>> list_moves()
{
    std::vector<std::pair<std::string, int>> r;
    for (int i = first_move[ply]; i < first_move[ply + 1]; ++i) r.emplace_back(move_text(gen_dat[i].m), gen_dat[i].score);
    return r;
}

inline int score_of(const std::string& text)
{
    for (auto& [t, s] : list_moves())
        if (t == text) return s;
    return -99999999;
}

// The legal moves among those generated for the current ply.
inline std::set<std::string> legal_of_list()
{
    std::set<std::string> r;
    const int a = first_move[ply], b = first_move[ply + 1];
    for (int i = a; i < b; ++i) {
        const move m = gen_dat[i].m;
        if (makemove(m.b)) {
            takeback();
            r.insert(move_text(m));
        }
    }
    return r;
}

// Plays a move given as text if it is generated and legal.
inline bool play(const std::string& text)
{
    gen();
    for (int i = first_move[ply]; i < first_move[ply + 1]; ++i)
        if (move_text(gen_dat[i].m) == text) {
            const move m = gen_dat[i].m;
            return makemove(m.b);
        }
    return false;
}

inline u64 bits(std::initializer_list<const char*> names)
{
    u64 r = 0;
    for (const char* n : names) r |= 1ULL << (sq(n) ^ 56);
    return r;
}

} // namespace posket::test

#pragma once
// Shared set-up of the engine tests: the global tables and a fresh search state.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "board/board.h"
#include "engine/search_state.h"
#include "search/movegen.h"

namespace keltu::test {

class KeltuTest : public ::testing::Test {
protected:
    void SetUp() override {
        initGlobals();
        state = std::make_unique<SearchState>();
    }
    Board& board() { return state->board; }
    void setFen(const std::string& fen) { ASSERT_GE(board().setFromFen(fen), 0) << fen; }
    std::unique_ptr<SearchState> state;
};

using MoveList = std::vector<std::pair<int, int>>;

inline MoveList sorted(MoveList m) {
    std::sort(m.begin(), m.end());
    return m;
}

inline MoveList quietList(const SearchState& s, int ply, int n) {
    MoveList m;
    for (int i = 0; i < n; ++i) m.emplace_back(s.moveFrom[ply][i], s.moveTo[ply][i]);
    return m;
}

inline MoveList captureList(const SearchState& s, int ply, int n) {
    MoveList m;
    for (int i = 0; i < n; ++i) m.emplace_back(s.captureFrom[ply][i], s.captureTo[ply][i]);
    return m;
}

// Plays a coordinate move ("e7e8n"; no letter: a queen) on `b`; false when
// it is not legal there.
inline bool playCoordinate(Board& b, const std::string& move) {
    if (move.size() < 4) return false;
    const int from = 10 * (move[1] - '0') + (move[0] - 'a' + 1);
    int to = 10 * (move[3] - '0') + (move[2] - 'a' + 1);
    if (move[0] < 'a' || move[0] > 'h' || move[2] < 'a' || move[2] > 'h' || move[1] < '1' || move[1] > '8' ||
        move[3] < '1' || move[3] > '8' || !b.isLegalMove(from, to))
        return false;
    if (b.isPromotion(from)) {
        const char letter = move.size() > 4 ? move[4] : 'q';
        const int type = letter == 'n' ? KNIGHT : letter == 'b' ? BISHOP : letter == 'r' ? ROOK : QUEEN;
        to = type + 8 * (fileOf[to] - fileOf[from] + 1);
    }
    b.makeMove(from, to);
    return true;
}

inline int sq(const char* text) { return 10 * (text[1] - '0') + (text[0] - 'a' + 1); }

// A piece list as a sorted set (lists are unordered).
inline std::vector<int> listSet(const int* list) {
    std::vector<int> v(list + 1, list + 1 + list[0]);
    std::sort(v.begin(), v.end());
    return v;
}

inline bool sameLists(const Board& a, const Board& b) {
    for (int c = 0; c < 2; ++c)
        for (int type = PAWN; type <= QUEEN; ++type)
            if (listSet(a.pieceList(c, type)) != listSet(b.pieceList(c, type))) return false;
    return true;
}

// Every field that describes the position (not the last-move fields).
inline bool samePosition(const Board& a, const Board& b) {
#define KELTU_SAME(field) (std::memcmp(&a.field, &b.field, sizeof a.field) == 0)
    return KELTU_SAME(hashKey) && KELTU_SAME(pawnKey) && KELTU_SAME(side) &&
           KELTU_SAME(squares) && sameLists(a, b) &&
           KELTU_SAME(occupied) && KELTU_SAME(pawnBits) && KELTU_SAME(kingSquare) &&
           KELTU_SAME(canCastleShort) && KELTU_SAME(canCastleLong) &&
           KELTU_SAME(halfmoveClock) && KELTU_SAME(pawnsOnFile) && KELTU_SAME(piecePoints) &&
           KELTU_SAME(pawnAttacks) && KELTU_SAME(material) && KELTU_SAME(epSquare) &&
           KELTU_SAME(historyIndex);
#undef KELTU_SAME
}

} // namespace keltu::test

#pragma once
// The referee of a game between engine processes: it holds the position and
// the move list, judges each move by the rules module, keeps both clocks
// (base time plus an increment per move) and says when the game is over.

#include "testing/chess_rules.h"

#include <string>
#include <vector>

namespace enginetest {

class Referee {
public:
    Referee(double baseMs, double incrementMs, int maxPlies);

    const chess::Position& position() const { return position_; }
    int plies() const { return plies_; }
    // 0 for White, 1 for Black.
    int mover() const { return position_.whiteToMove ? 0 : 1; }
    double clock(int side) const { return clock_[side]; }
    // The moves played so far, each after a blank (" e2e4 e7e5").
    const std::string& moves() const { return moves_; }
    // "position startpos [moves ...]" of the game so far.
    std::string uciPosition() const;
    // "wtime W btime B winc I binc I" of the clocks now.
    std::string uciClock() const;

    // Charges `ms` to the mover's clock and adds the increment; false, and the
    // game over as lost on time, when the clock ran out.
    bool charge(double ms);
    // Plays the mover's move; false, and the game over, when it is illegal.
    bool play(const std::string& move);
    // Ends the game with `text` (an answer that is no move, a resignation).
    void end(const std::string& text) { result_ = text; }

    // How the game ended ("mate", "stalemate", "fifty moves", "repetition",
    // "insufficient material", "ply cap", "White lost on time", "illegal move
    // ..."), or "" while it goes on.
    const std::string& result();
    // The side that lost on time, or -1.
    int flagged() const { return flagged_; }
    // The longest answer of a side (ms) and the least clock it had left after
    // a move, the increment added (ms).
    double longest(int side) const { return longest_[side]; }
    double leastLeft(int side) const { return least_[side]; }

private:
    chess::Position position_ = chess::startPosition();
    std::string moves_;
    std::vector<std::string> seen_; // the positions met, for repetitions
    double increment_;
    int maxPlies_;
    int plies_ = 0;
    double clock_[2];
    double longest_[2] = {0, 0};
    double least_[2];
    int flagged_ = -1;
    std::string result_;
    bool judged_ = false; // result_ judged for the position now
};

} // namespace enginetest

#include "testing/referee.h"

#include <algorithm>
#include <cstring>

namespace enginetest {

Referee::Referee(double baseMs, double incrementMs, int maxPlies)
    : increment_(incrementMs), maxPlies_(maxPlies), clock_{baseMs, baseMs}, least_{baseMs, baseMs}
{
}

std::string Referee::uciPosition() const
{
    return "position startpos" + (moves_.empty() ? std::string() : " moves" + moves_);
}

std::string Referee::uciClock() const
{
    auto ms = [](double v) { return std::to_string(static_cast<long long>(std::max(0.0, v))); };
    const std::string inc = ms(increment_);
    return "wtime " + ms(clock_[0]) + " btime " + ms(clock_[1]) + " winc " + inc + " binc " + inc;
}

bool Referee::charge(double ms)
{
    const int side = mover();
    longest_[side] = std::max(longest_[side], ms);
    clock_[side] -= ms;
    if (clock_[side] < 0) {
        flagged_ = side;
        result_ = std::string(side == 0 ? "White" : "Black") + " lost on time";
        return false;
    }
    clock_[side] += increment_;
    least_[side] = std::min(least_[side], clock_[side]);
    return true;
}

bool Referee::play(const std::string& move)
{
    if (!chess::makeMove(position_, move)) {
        result_ = "illegal move " + move;
        return false;
    }
    moves_ += " " + move;
    ++plies_;
    judged_ = false;
    return true;
}

const std::string& Referee::result()
{
    if (!result_.empty() || judged_)
        return result_;
    judged_ = true;
    if (chess::legalMoves(position_).empty())
        return result_ = chess::inCheck(position_, position_.whiteToMove) ? "mate" : "stalemate";
    if (position_.halfmoves >= 100)
        return result_ = "fifty moves";
    std::string key(position_.board.begin(), position_.board.end());
    key += position_.whiteToMove ? 'w' : 'b';
    for (bool c : position_.castle)
        key += c ? '1' : '0';
    key += std::to_string(position_.enPassant);
    seen_.push_back(key);
    if (std::count(seen_.begin(), seen_.end(), key) >= 3)
        return result_ = "repetition";
    int heavy = 0, minors = 0;
    for (char c : position_.board) {
        if (std::strchr("PpRrQq", c))
            ++heavy;
        if (std::strchr("NnBb", c))
            ++minors;
    }
    if (heavy == 0 && minors <= 1)
        return result_ = "insufficient material";
    if (plies_ >= maxPlies_)
        return result_ = "ply cap";
    return result_;
}

} // namespace enginetest

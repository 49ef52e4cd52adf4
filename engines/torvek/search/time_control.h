#pragma once
// Centisecond clock, the time-control record and the thinking-time allotment.

#include <cstdint>

namespace torvek {

// Tick count in milliseconds / 10 (unsigned 32-bit centiseconds).
std::uint32_t CentisecondTicks();

class Stopwatch {
public:
    void Restart() { start_ = CentisecondTicks(); }
    // Wrap-safe: unsigned difference.
    std::uint32_t Elapsed() const { return CentisecondTicks() - start_; }
    std::uint32_t start() const { return start_; }
    void SetStart(std::uint32_t start) { start_ = start; }

private:
    std::uint32_t start_ = 0;
};

enum TimeMode : std::uint32_t {
    TimeNone = 0,
    TimeIncrement = 1,
    TimeMovesPerPeriod = 2,
    TimeSuddenDeath = 3,
    TimeFixed = 4,
};

// All times in centiseconds.
struct TimeControl {
    std::uint32_t mode = TimeMovesPerPeriod;
    std::uint32_t allotted = 0;
    std::uint32_t movesToGo = 0;
    std::uint32_t ownClock = 30000;
    std::uint32_t opponentClock = 30000;
    std::uint32_t base = 30000;
    std::uint32_t baseCopy = 30000;
    std::uint32_t ownIncrement = 0;
    std::uint32_t opponentIncrement = 0;
    std::uint32_t movesPerPeriod = 40;
    std::uint32_t fixedTime = 0;
    std::uint32_t fixedTimeCopy = 0;

    // The new-game defaults: 40 moves in five minutes.
    void Reset() { *this = TimeControl{}; }
    // All fields 0.
    void Clear()
    {
        *this = TimeControl{};
        mode = TimeNone;
        ownClock = opponentClock = base = baseCopy = 0;
        movesPerPeriod = 0;
    }
    void SetMovesPerPeriod(std::uint32_t moves, std::uint32_t minutes);
    void SetIncrement(std::uint32_t minutes, std::uint32_t seconds);
    void SetSuddenDeath(std::uint32_t minutes);
    void SetFixedTime(std::uint32_t centiseconds);
    // Thinking time for this move; at least 1 while a clock is in force.
    std::uint32_t Allot() const;
    // Doubles the allotted time when the clock allows it.
    bool TryExtend();
    // A UCI "go" gave a clock (mode 0 with a time on the own clock).
    bool uciClock = false;
};

extern TimeControl Timing;

} // namespace torvek

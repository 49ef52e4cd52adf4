#include "search/time_control.h"

#include "platform/clock.h"

namespace torvek {

TimeControl Timing;

std::uint32_t CentisecondTicks() { return static_cast<std::uint32_t>(platform::monotonicMs() / 10); }

void TimeControl::SetMovesPerPeriod(std::uint32_t moves, std::uint32_t minutes)
{
    Clear();
    movesPerPeriod = moves;
    ownClock = opponentClock = base = baseCopy = minutes * 6000;
    mode = TimeMovesPerPeriod;
}

void TimeControl::SetIncrement(std::uint32_t minutes, std::uint32_t seconds)
{
    Clear();
    ownClock = opponentClock = base = baseCopy = minutes * 6000;
    ownIncrement = opponentIncrement = seconds * 100;
    mode = TimeIncrement;
}

void TimeControl::SetSuddenDeath(std::uint32_t minutes)
{
    Clear();
    ownClock = opponentClock = base = baseCopy = minutes * 6000;
    mode = TimeSuddenDeath;
}

void TimeControl::SetFixedTime(std::uint32_t centiseconds)
{
    Clear();
    fixedTime = fixedTimeCopy = centiseconds;
    mode = TimeFixed;
}

std::uint32_t TimeControl::Allot() const
{
    if (fixedTime != 0) return fixedTime;
    // Modes 1-4 and a UCI clock keep at least one centisecond; without a
    // clock (UCI "go" alone, "infinite", depth limits) 0 means no limit.
    const bool clockInForce = (mode >= TimeIncrement && mode <= TimeFixed) || uciClock;
    auto floor = [clockInForce](double t) {
        std::uint32_t v = t <= 0 ? 0 : static_cast<std::uint32_t>(t);
        return (clockInForce && v == 0) ? 1u : v;
    };
    if (movesPerPeriod != 0) {
        const double togo = movesToGo ? movesToGo : 1;
        double t = ownClock / togo * 0.9;
        if (t < 1000 && movesToGo < 0.2 * movesPerPeriod) t *= 0.85;
        return floor(t);
    }
    if (!clockInForce) return 0;
    int d = 30;
    const double own = ownClock, opponent = opponentClock;
    if ((base < 6000 && ownIncrement == 0) || own < 2.0 / 3.0 * base) {
        const double behind = opponent - own;
        if (behind > 0.2 * opponent) d = 50;
        else if (behind > 0.1 * opponent) d = 40;
        else if (behind > 0.05 * opponent) d = 35;
    }
    const double ahead = own - opponent;
    if (ahead > 0.2 * own) d -= 15;
    else if (ahead > 0.1 * own) d -= 10;
    else if (ahead > 0.05 * own) d -= 5;
    if (ownClock <= 6000 && ownIncrement < 300) d += 30;
    double t = own / d;
    if (ownIncrement != 0) {
        const double i = ownIncrement;
        if ((own - t) - i > 500) t += i;
        else if ((own - t) - 2.0 / 3.0 * i > 100) t += 2.0 / 3.0 * i;
    }
    return floor(t);
}

bool TimeControl::TryExtend()
{
    if (movesPerPeriod != 0) {
        std::uint64_t need = (static_cast<std::uint64_t>(movesToGo) + 1) * allotted;
        if (need <= 1000) need = 1000;
        if (ownClock < need) return false;
    } else {
        std::uint64_t need = 2ULL * allotted;
        if (need <= 6000) need = 6000;
        const std::uint64_t available = static_cast<std::uint64_t>(ownClock) + ownIncrement;
        if ((ownIncrement ? available : ownClock) < need) return false;
    }
    allotted *= 2;
    return true;
}

} // namespace torvek

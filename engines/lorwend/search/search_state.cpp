#include "search/search_state.h"

#include <cstring>

#include "platform/clock.h"

namespace lorwend {

namespace {
const std::uint64_t ProcessStartMs = platform::monotonicMs();
} // namespace

std::int32_t NowMs() { return static_cast<std::int32_t>(platform::monotonicMs() - ProcessStartMs); }

SearchStats Stats;
std::atomic<int> stopFlag{0};
std::atomic<int> ponderState{NotPondering};
TranspositionTable HashTable;
MoveWord KillerMoves[MoveSlotCount];
MoveWord HashMoves[MoveSlotCount];
char PvText[PvSlots][PvTextSize];

void ApplyPonderHit(std::int32_t now) {
    if (now < Stats.startTime + 2 * Stats.ponderBudget) Stats.softDeadline = now + Stats.ponderBudget;
    else Stats.softDeadline = now + Stats.ponderBudget / 2;
    ponderState.store(NotPondering, std::memory_order_relaxed);
}

void SetPvText(int slot, MoveWord move, const char* rest) {
    char text[PvTextSize];
    char move_text[7];
    MoveToText(move, move_text);
    std::size_t length = std::strlen(move_text);
    std::memcpy(text, move_text, length);
    std::size_t restLength = std::strlen(rest);
    if (restLength > PvTextSize - 1 - length) restLength = PvTextSize - 1 - length;
    std::memcpy(text + length, rest, restLength);
    text[length + restLength] = '\0';
    std::memcpy(PvText[slot], text, length + restLength + 1);
}

} // namespace lorwend

#include "moves/history.h"

namespace velsun {

std::uint16_t continuationHistory[ContinuationRows][ContinuationColumns];
std::uint16_t followupHistory[ContinuationRows][ContinuationColumns];

void fillContinuationTables(std::uint16_t value)
{
    for (auto& row : continuationHistory)
        for (auto& entry : row)
            entry = value;
    for (auto& row : followupHistory)
        for (auto& entry : row)
            entry = value;
}

} // namespace velsun

#pragma once
// What-if runs and the situation file. Search::StoreSituation, LoadSituation
// and WhatIf are defined in situation.cpp; this header holds what they share
// with their tests.

#include <cstdint>
#include <string>
#include <vector>

namespace tarno {

// The process-wide state of the last what-if run.
struct WhatIfState {
    static constexpr int kMaxWords = 99;
    std::string text;
    std::vector<std::string> words; // the words played, at most kMaxWords
    bool running = false;
    bool hash = false;
    std::int32_t keyHigh = 0, keyLow = 0; // full key of the position the words reach
};
extern WhatIfState whatIfState;

// The file the what-if run restores from.
inline constexpr const char* kSituationFile = "TarnoSituation.bin";

} // namespace tarno

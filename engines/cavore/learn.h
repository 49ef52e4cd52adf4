#pragma once
// Position learning: the first interrupted searches of a game are remembered
// and appended to "learn.bin" (13-byte little-endian records).

#include <cstdint>
#include <string>

#include "board.h"

namespace cavore {

constexpr int LearnCapacity = 10;

struct LearnList {
    std::uint64_t keys[LearnCapacity + 1] = {};
    Move moves[LearnCapacity] = {};
    std::uint8_t depths[LearnCapacity] = {};
    std::int16_t scores[LearnCapacity] = {};
    std::string fileName = "learn.bin";
    bool active = false;
    std::int32_t count = 0;
};

extern LearnList learnList;

bool LoadLearnt(LearnList& list, const std::string& fileName);
bool SaveLearnt(LearnList& list);
void Remember(LearnList& list, std::uint64_t key, Move move, int depth, int score);

} // namespace cavore

#pragma once
// Transposition table with verified entries, and the position keys.

#include <cstdint>

namespace zebb {

extern std::uint32_t ZobristKey[12][78];
extern std::uint32_t SideKey;
inline std::uint32_t Key(int code, int square) { return ZobristKey[code - 1][square - 11]; }

struct __attribute__((packed)) HashEntry {
    std::uint32_t board[8];
    std::uint8_t flags;
    std::uint8_t ep;
    std::uint8_t hintFrom;
    std::uint8_t hintTo;
    std::uint32_t key;
    std::int16_t depth;
    std::int16_t enteredDepth;
    std::int16_t value;
    std::int16_t staticEval;
    std::uint8_t age;
    std::uint8_t bound;
};
static_assert(sizeof(HashEntry) == 50);

constexpr int kBlockEntries = 1310;
constexpr int kMaxBlocks = 16383;
constexpr std::uint8_t kAgeEmpty = 254;
constexpr std::uint8_t kAgeLearned = 255;
enum : std::uint8_t { BoundLower = 0, BoundUpper = 1, BoundExact = 2 };

extern bool HashEnabled;
extern int HashSizeMb;
extern int HashBlockCount;
extern std::uint32_t HashEntries;
extern int HashAge;
extern int HashWrites;
extern std::uint32_t RandomSeed;

// Creates the table of `sizeMb` (lowered to what it allows) and fills the keys.
void HashInit(int& sizeMb);
void HashFree();
void ComputeHashKey();
void HashAgeStep10();
void HashAgeStep1();
void HashAgeBack();
// Gives hit or miss; `value` and `entryDepth` are written as described.
bool HashProbe(int context, int needed, int beta, int alpha, int& value, int& entryDepth);
void HashStore(int value, int alpha, int beta, int context, int depth);
void StoreLearned(int value, int depth);
// The entry slot of index i (tests and the learning file).
HashEntry& HashSlot(std::uint32_t index);
// One step of the generator; a random integer below n.
std::uint32_t RandomStep();
std::uint32_t RandomBelow(std::uint32_t n);

} // namespace zebb

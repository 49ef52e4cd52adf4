#pragma once
// UCI commands, the option table and the go limits.

#include <cstdint>
#include <string>

#include "board.h"

namespace cavore {

extern const std::string startFen;
extern std::int64_t hashBytes;  // option "Hash" in bytes

enum class Unit { Plain, Depth, Percent, Megabytes };

struct CheckOption {
    const char* name;
    int nameLength;
    bool* variable;
    bool defaultValue;
};
struct SpinOption {
    const char* name;
    int nameLength;
    void* variable;  // i32, or i64 for "Hash"
    int defaultValue, min, max;
    Unit unit;
};
extern const CheckOption checkOptions[];
extern const SpinOption spinOptions[];

std::int64_t toStored(Unit unit, std::int64_t v);
std::int64_t fromStored(Unit unit, std::int64_t stored);

void ApplyOptionDefaults();
void UciCommand();
void SetOption(const std::string& line);
void PositionCommand(Board& b, const std::string& line);
void NewGameCommand();
void GoCommand(const std::string& line);
void ParseGoLimits(const std::string& line);
void ResetGoLimits();
void IsReadyCommand();
void PonderHit();
void ShowOptionValues();

} // namespace cavore

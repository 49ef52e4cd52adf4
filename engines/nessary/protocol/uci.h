#pragma once
// The UCI loop, entered on "uci" for the rest of the run.

#include <string>

namespace nessary {

// Returns on "quit" or at the end of input.
void RunUciLoop();
// One "position" line's rest and one "go" line's rest (both tested directly).
void UciPosition(const std::string& rest);
void UciGo(const std::string& rest);

} // namespace nessary

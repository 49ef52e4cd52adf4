// Fixed-depth searches of fixed positions on one thread with fresh tables.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace oskal {

// Searches each bench position to the bench depth; `line` gets one text per
// position. Returns the node total (the "bench nodes N" figure).
std::uint64_t SearchBench(const std::function<void(const std::string&)>& line);

}  // namespace oskal

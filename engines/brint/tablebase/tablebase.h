#pragma once
// Endgame tablebase use: registration of the tables on the configured path,
// the block cache the engine owns, and the probe of the node search.

#include <cstdint>

#include "board/board.h"

namespace brint {

struct CpuContext;

// The value the library gives when it has none stored.
inline constexpr std::int32_t kTablebaseNoValue = 0x7fff;

// Applies the three tablebase settings: on/off, the path list (registered
// again only when it differs from the current one) and the cache size in
// bytes (reallocated only when it changes). Main thread, no search running.
void tablebase_init(std::int32_t enable, const char* path, std::int32_t cache_size);

// Turns the library's cache off and frees the engine's buffer without
// logging (start-up and tests).
void tablebase_reset();

// The largest number of men of the registered tables, 0 when none.
std::int32_t tablebase_max_men();

// The library's value of the position (side to move's view), or
// kTablebaseNoValue when no registered table holds it.
std::int32_t tablebase_value(const Board& board);

// The search score of a library value at `ply`; false for "no value".
bool tablebase_score(std::int32_t value, std::int32_t ply, std::int32_t* score);

// Node entry: 1 when a value was found (best_score of the top frame set), else 0.
int tb_probe(CpuContext& cpu);

} // namespace brint

#pragma once
// Diagnostic log: every message goes to each registered file, flushed at once.
// Any thread may log; a spin lock serialises formatting and writing.

#include <cstdio>

namespace brint {

inline constexpr int kLogSlots = 16;
inline constexpr const char* kLogFileName = "brint_log.txt";

void log_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Registers an open file in the first empty slot; logs a refusal when all are taken.
void game_add_log(std::FILE* file);

// Flushes every registered file (before the process ends abruptly).
void log_flush();

// Forgets every registered file without closing it (tests).
void log_clear_targets();

} // namespace brint

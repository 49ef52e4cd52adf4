#pragma once
// Process entry, one-time set-up and the polling main loop.

namespace brint {

// The program: set-up, then the main loop until "quit"/"exit"; returns 0.
int program_main();

// One-time set-up of tables, state, log, options and workers.
void game_init();

// Flushes standard output and the log, then ends the process at once (safe
// while worker threads live).
[[noreturn]] void terminate_process(int code);

} // namespace brint

#pragma once
// Program entry: banner, start-up tables, the profile run or the command loop.

namespace dvin {

int program_main(int argc, char** argv);
// The 29 fixed-time searches over built-in positions; ends the process.
[[noreturn]] void ProfileRun();

extern const char* const profile_positions[29];

} // namespace dvin

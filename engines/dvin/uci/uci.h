#pragma once
// UCI front end: command loop, dispatch and the input poll of the search.

#include <string>

#include "search/limits.h"

namespace dvin {

[[noreturn]] void InputLoop();
void UciDispatch(const std::string& line);
// The "position" command on the global position.
void position_command(const std::string& line);
// Nonzero when a whole line (or the end of input) is waiting; never blocks.
int input_available();
// Off in benchmarks and in-process tests: the search then never reads input.
extern bool inputPolling;
// Reads and acts on a waiting line during a search ("quit", "stop", "ponderhit", "isready").
void input_check(SearchStats& stats);
// Clock and node limits, and the once-a-second progress line.
void search_poll(SearchStats& stats);

} // namespace dvin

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
// Reads a waiting line during a search. "quit" ends the engine; "stop",
// "ponderhit" and "isready" act at once; "position", "go", "setoption" and
// "ucinewgame" are held in order for the command loop after the bestmove
// ("position" and "go" end an infinite or ponder search). Lines behind a held
// "go" wait for that go's search; a "stop" there ends the running one too.
void input_check(SearchStats& stats);
// An infinite or ponder search that ended by itself: blocks until "stop",
// "ponderhit" or a new board or search arrives.
void input_waitForRelease();
// Clock and node limits, and the once-a-second progress line.
void search_poll(SearchStats& stats);

} // namespace dvin

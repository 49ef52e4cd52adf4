// Endgame bitbases through a library loaded at run time.
#pragma once

#include <string>

namespace wendimor {

extern int egbb_available;

void InitBitbases();
// Loads folder + "egbbdll.so"; 1 when the library and both calls are there.
int LoadBitbases(const std::string& folder, int cache_bytes);
// 1 with the library's score when it knows the position.
int ProbeBitbases(int* score);

}  // namespace wendimor

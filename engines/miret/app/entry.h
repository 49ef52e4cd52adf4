#pragma once
// Program entry: picks the mode from the command line or the first input line.

namespace miret {

int programMain(int argc, char** argv);

}  // namespace miret

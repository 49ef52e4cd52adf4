#include <cstdio>
#include <cstdlib>

#include "app/entry.h"

// The standard-input reader thread may still be blocked in read(): end without waiting for it.
int main(int argc, char** argv)
{
    const int code = pelgrave::Programm(argc, argv);
    std::fflush(nullptr);
    std::_Exit(code);
}

// Lorwend: a UCI chess engine that runs each search on a thread of its own.
#include "uci/engine.h"

int main() { return lorwend::RunEngine(); }

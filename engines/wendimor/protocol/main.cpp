#include "protocol/engine.h"

int main(int argc, char** argv) { return wendimor::RunEngine(argc, argv); }

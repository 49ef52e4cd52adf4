#include "uci/startup.h"

int main(int argc, char** argv) { return dvin::program_main(argc, argv); }

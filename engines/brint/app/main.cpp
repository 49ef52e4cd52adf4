#include "app/main_loop.h"

int main() { return brint::program_main(); }

// Torvek: console, UCI and XBoard chess engine. The command line is ignored.
#include "app/controller.h"

int main() { torvek::RunEngine(); }

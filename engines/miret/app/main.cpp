#include "app/entry.h"

int main(int argc, char** argv) { return miret::programMain(argc, argv); }

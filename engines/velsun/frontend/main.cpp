#include "frontend/startup.h"

int main(int argc, char** argv) { return velsun::programMain(argc, argv); }

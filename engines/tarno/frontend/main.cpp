#include "frontend/protocol_manager.h"

int main(int argc, char** argv) { return tarno::TarnoMain(argc, argv); }

// Program entry: the endgame tables, the tables and caches, then the command loop.
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "brd_list.h"
#include "endgame.h"
#include "eval.h"
#include "oskal.h"
#include "platform/console.h"

int main() {
  platform::ignoreBrokenPipe();
  std::signal(SIGINT, SIG_IGN);
  std::string folder = oskal::ProgramFolder();
  std::string message;
  if (oskal::LoadEndingTables(folder, message) != oskal::EndingLoadStatus::kOk) {
    std::fprintf(stderr, "ERROR: %s\n", message.c_str());
    return 1;
  }
  oskal::HashTable();
  oskal::PawnCache();
  oskal::EvalCache();
  oskal::CreateSecondSearchDriver();
  int code = oskal::MainLoop(folder);
  std::fflush(nullptr);
  // The input reader's thread may still wait in read(): end without joining it.
  std::_Exit(code);
}

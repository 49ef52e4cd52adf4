#include "egbb/bitbases.h"

#include <cstdio>

#include <platform/library.h>

#include "board/position.h"
#include "protocol/engine.h"

namespace wendimor {

int egbb_available = 0;

namespace {

using LoadFunction = void (*)(const char*, int, int);
using ProbeFunction = int (*)(int, int, int, int, int, int, int, int, int);

platform::LoadedLibrary library;
ProbeFunction probe_function = nullptr;

}  // namespace

int LoadBitbases(const std::string& folder, int cache_bytes) {
  probe_function = nullptr;
  library.close();
  std::string path = (folder + "egbbdll.so").substr(0, 255);
  if (library.open(path)) {
    auto load = library.function<LoadFunction>("load_egbb_5men");
    auto probe = library.function<ProbeFunction>("probe_egbb_5men");
    if (load != nullptr && probe != nullptr) {
      load(folder.c_str(), cache_bytes, 1);
      probe_function = probe;
      return 1;
    }
    library.close();
  }
  std::printf(engine_mode == 2 ? "# EgbbProbe not Loaded!\n" : "EgbbProbe not Loaded!\n");
  return 0;
}

void InitBitbases() {
  egbb_available = LoadBitbases(egbb_dir, egbb_cache_mb * 1048576);
  if (egbb_available == 0) egbb_enabled = 0;
}

int ProbeBitbases(int* score) {
  if (probe_function == nullptr) return 0;
  static constexpr int kWhiteCode[7] = {0, 6, 5, 4, 3, 2, 0};
  int codes[3] = {0, 0, 0}, squares[3] = {0, 0, 0};
  int n = 0;
  for (int sq = 0; sq < 64; ++sq) {
    int piece = position.board[sq];
    if (piece == 0 || piece == kKing || piece == -kKing) continue;
    if (n == 3) return 0;
    codes[n] = piece > 0 ? kWhiteCode[piece] : kWhiteCode[-piece] + 6;
    squares[n] = sq;
    ++n;
  }
  int value = probe_function(position.side_to_move == 1 ? 0 : 1, position.white_king_square,
                             position.black_king_square, codes[0], squares[0], codes[1], squares[1], codes[2],
                             squares[2]);
  *score = value;
  return value != 99999;
}

}  // namespace wendimor

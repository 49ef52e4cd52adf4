// Test double of the bitbase library: logs each call to "egbbfake.log" in the
// current directory and answers 100 x white king square + black king square
// (99999 with Black to move).
#include <cstdio>

namespace {

void Log(const char* format, auto... values) {
  if (std::FILE* f = std::fopen("egbbfake.log", "a")) {
    std::fprintf(f, format, values...);
    std::fclose(f);
  }
}

}  // namespace

extern "C" {

void load_egbb_5men(const char* folder, int cache, int flag) { Log("load %s %d %d\n", folder, cache, flag); }

int probe_egbb_5men(int player, int wk, int bk, int p1, int s1, int p2, int s2, int p3, int s3) {
  Log("probe %d %d %d %d %d %d %d %d %d\n", player, wk, bk, p1, s1, p2, s2, p3, s3);
  return player == 1 ? 99999 : 100 * wk + bk;
}

}  // extern "C"

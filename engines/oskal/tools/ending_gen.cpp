// Writes the ending tables: oskal_ending_gen <folder> [threads] [table...]
// Each table is solved by retrograde analysis (ending_solver.h), filled through
// the engine's own index functions, packed with zlib and written under a
// temporary name that is renamed when complete: "<table>.z" for the six
// compiled-in tables, "Oskal.dat" for krpkr. Without table names all seven
// are written.
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ending_index.h"
#include "tools/ending_solver.h"

namespace {

using namespace oskal;
using gen::kDraw;
using gen::kLoss;
using gen::kWin;
using gen::MakeBoard;

int File(int s) { return s & 7; }

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

class Bits {
 public:
  explicit Bits(std::size_t bytes) : bytes_(bytes, 0) {}
  void Set(std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= bytes_.size() * 8) {
      std::fprintf(stderr, "index %d outside the table\n", index);
      std::exit(1);
    }
    bytes_[static_cast<std::size_t>(index) >> 3] |= static_cast<std::uint8_t>(1u << (index & 7));
  }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Value of a legal position, or 2 for an illegal one.
int Value(const gen::Solver& solver, const gen::Board& b) { return gen::IsLegal(b) ? solver.Probe(b) : 2; }

Bits Kpk(gen::Solver& solver) {
  solver.SolveAll("KP", "K");
  Bits bits(kTableBytes[kTableKpk]);
  for (int p = 8; p < 56; ++p) {
    if (File(p) > 3) continue;
    for (int s = 0; s < 64; ++s)
      for (int w = 0; w < 64; ++w)
        for (int weak = 0; weak < 2; ++weak) {
          int v = Value(solver, MakeBoard("KP", "K", {s, p}, {w}, weak));
          if (v != 2 && v == (weak ? kLoss : kWin)) bits.Set(KpkIndex(s, p, w, weak != 0));
        }
  }
  return bits;
}

Bits Kpak(gen::Solver& solver) {
  solver.SolveAll("KBP", "K");
  Bits bits(kTableBytes[kTableKpak]);
  for (int p : {8, 16, 24, 32, 40, 48, 41})
    for (int s = 0; s < 64; ++s)
      for (int bishop = 0; bishop < 64; ++bishop)
        for (int w = 0; w < 64; ++w) {
          std::int32_t index = KpakIndex(s, p, bishop, w);
          if (index >= 0 && Value(solver, MakeBoard("KBP", "K", {s, bishop, p}, {w}, 0)) == kDraw) bits.Set(index);
        }
  return bits;
}

Bits Krkp(gen::Solver& solver) {
  solver.SolveAll("KR", "KP");
  Bits bits(kTableBytes[kTableKrkp]);
  for (int p = 8; p < 56; ++p) {
    if (File(p) > 3) continue;
    for (int s = 0; s < 64; ++s)
      for (int r = 0; r < 64; ++r)
        for (int w = 0; w < 64; ++w)
          if (Value(solver, MakeBoard("KR", "KP", {s, r}, {w, p}, 0)) == kWin) bits.Set(KrkpIndex(s, r, w, p));
  }
  return bits;
}

Bits Kqkp(gen::Solver& solver) {
  solver.SolveSlices("KQ", "KP", {8, 10});
  Bits bits(kTableBytes[kTableKqkp]);
  for (int p : {8, 10})
    for (int s = 0; s < 64; ++s)
      for (int q = 0; q < 64; ++q)
        for (int w = 0; w < 64; ++w)
          // Two positions may share a bit: a draw in either sets it.
          if (Value(solver, MakeBoard("KQ", "KP", {s, q}, {w, p}, 0)) == kDraw) bits.Set(KqkpIndex(s, q, w, p));
  return bits;
}

Bits Kpkp(gen::Solver& solver) {
  solver.SolveAll("KP", "KP");
  Bits bits(kTableBytes[kTableKpkp]);
  for (int p1 = 8; p1 < 56; ++p1) {
    if (File(p1) > 3) continue;
    for (int p2 = 8; p2 < 56; ++p2)
      for (int k1 = 0; k1 < 64; ++k1)
        for (int k2 = 0; k2 < 64; ++k2)
          if (p2 != p1 && Value(solver, MakeBoard("KP", "KP", {k1, p1}, {k2, p2}, 0)) == kWin)
            bits.Set(KpkpIndex(k1, p1, k2, p2));
  }
  return bits;
}

Bits Krkn(gen::Solver& solver) {
  solver.SolveAll("KR", "KN");
  Bits bits(kTableBytes[kTableKrkn]);
  for (int w : {0, 1, 2, 3, 9, 10, 11, 18, 19, 27})
    for (int s = 0; s < 64; ++s)
      for (int r = 0; r < 64; ++r)
        for (int n = 0; n < 64; ++n)
          if (Value(solver, MakeBoard("KR", "KN", {s, r}, {w, n}, 0)) == kWin) bits.Set(KrknIndex(s, r, w, n));
  return bits;
}

Bits Krpkr(gen::Solver& solver) {
  std::vector<int> pawns;
  for (int p = 24; p < 56; ++p)
    if (File(p) <= 3) pawns.push_back(p);
  solver.SolveSlices("KRP", "KR", pawns);
  Bits bits(kTableBytes[kTableKrpkr]);
  for (int p : pawns)
    for (int offset : {-9, -8, -7, -1, 1, 7, 8, 9}) {
      int k = p + offset;
      if (std::abs(File(k) - File(p)) > 1) continue;
      for (int d = 16; d < 64; ++d)
        for (int r = 0; r < 64; ++r)
          for (int e = 0; e < 64; ++e) {
            std::int32_t index = KrpkrIndex(k, r, p, e, d);
            if (index >= 0 && Value(solver, MakeBoard("KRP", "KR", {k, r, p}, {d, e}, 0)) == kWin) bits.Set(index);
          }
    }
  return bits;
}

bool WritePacked(const std::filesystem::path& folder, const std::string& name, const std::vector<std::uint8_t>& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<Bytef> packed(size);
  if (compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) return false;
  std::filesystem::path target = folder / name, temp = folder / (name + ".partial");
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(size));
    if (!out) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temp, target, ec);
  if (ec) return false;
  std::printf("%-10s %9zu bytes, packed %8lu\n", name.c_str(), raw.size(), static_cast<unsigned long>(size));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <folder> [threads] [table...]\n", argv[0]);
    return 2;
  }
  std::filesystem::path folder = argv[1];
  int threads = argc >= 3 ? std::atoi(argv[2]) : 2;
  std::vector<std::string> wanted;
  for (int i = 3; i < argc; ++i) wanted.emplace_back(argv[i]);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);

  using Maker = Bits (*)(gen::Solver&);
  const Maker makers[kTableCount] = {Kpk, Kpak, Krkp, Kqkp, Kpkp, Krkn, Krpkr};
  gen::Solver solver(threads);
  auto begin = std::chrono::steady_clock::now();
  for (int t = 0; t < kTableCount; ++t) {
    if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), std::string(kTableNames[t])) == wanted.end()) continue;
    auto start = std::chrono::steady_clock::now();
    Bits bits = makers[t](solver);
    std::string name = t == kTableKrpkr ? kEndingDataFile : std::string(kTableNames[t]) + ".z";
    if (!WritePacked(folder, name, bits.bytes())) {
      std::fprintf(stderr, "cannot write %s\n", (folder / name).c_str());
      return 1;
    }
    std::printf("%-10s solved and written in %.1f s\n", kTableNames[t], Seconds(start));
    std::fflush(stdout);
  }
  std::printf("ending tables: %llu positions solved in %.1f s with %d threads\n",
              static_cast<unsigned long long>(solver.PositionsSolved()), Seconds(begin), threads);
  return 0;
}

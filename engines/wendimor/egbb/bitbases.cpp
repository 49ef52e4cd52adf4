#include "egbb/bitbases.h"

#include <elf.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>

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

#if defined(__x86_64__)
constexpr std::uint16_t kThisMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr std::uint16_t kThisMachine = EM_AARCH64;
#else
#error "no ELF machine code for this target"
#endif

// A 64-bit little-endian shared object of this machine whose file holds every
// segment its program headers name. The loader maps a cut file and faults on
// the missing pages, so a damaged library is turned away before it is opened.
bool IsCompleteSharedObject(const std::string& path) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return false;
  const std::uint64_t size = static_cast<std::uint64_t>(file.tellg());
  Elf64_Ehdr header;
  if (size < sizeof header) return false;
  file.seekg(0);
  if (!file.read(reinterpret_cast<char*>(&header), sizeof header)) return false;
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_ident[EI_DATA] != ELFDATA2LSB || header.e_type != ET_DYN || header.e_machine != kThisMachine ||
      header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum == 0)
    return false;
  const std::uint64_t table_end = header.e_phoff + std::uint64_t{header.e_phnum} * sizeof(Elf64_Phdr);
  if (header.e_phoff > size || table_end > size) return false;
  file.seekg(static_cast<std::streamoff>(header.e_phoff));
  for (int i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment;
    if (!file.read(reinterpret_cast<char*>(&segment), sizeof segment)) return false;
    if (segment.p_offset > size || segment.p_filesz > size - segment.p_offset) return false;
  }
  return true;
}

}  // namespace

int LoadBitbases(const std::string& folder, int cache_bytes) {
  probe_function = nullptr;
  library.close();
  std::string path = (folder + "egbbdll.so").substr(0, 255);
  if (IsCompleteSharedObject(path) && library.open(path)) {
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

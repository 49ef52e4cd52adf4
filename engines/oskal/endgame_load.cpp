// Inflating the ending tables at start-up.
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "endgame.h"
#include "ending_data.h"

namespace oskal {

namespace {

alignas(64) std::uint8_t gKpk[kTableBytes[kTableKpk]];
alignas(64) std::uint8_t gKpak[kTableBytes[kTableKpak]];
alignas(64) std::uint8_t gKrkp[kTableBytes[kTableKrkp]];
alignas(64) std::uint8_t gKqkp[kTableBytes[kTableKqkp]];
alignas(64) std::uint8_t gKpkp[kTableBytes[kTableKpkp]];
alignas(64) std::uint8_t gKrkn[kTableBytes[kTableKrkn]];
alignas(64) std::uint8_t gKrpkr[kTableBytes[kTableKrpkr]];
std::uint8_t* const gTables[kTableCount] = {gKpk, gKpak, gKrkp, gKqkp, gKpkp, gKrkn, gKrpkr};
bool gLoaded = false;

// A data file is never near this size; a larger one is not read.
constexpr std::uintmax_t kMaxDataFile = 16u << 20;

bool ReadDataFile(const std::string& folder, std::vector<unsigned char>& bytes) {
  std::filesystem::path path = std::filesystem::path(folder) / kEndingDataFile;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size == 0 || size > kMaxDataFile) return false;
  std::ifstream in(path, std::ios::binary);
  bytes.resize(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
  return static_cast<std::uintmax_t>(in.gcount()) == size;
}

}  // namespace

bool InflateExactly(const unsigned char* in, std::size_t inSize, unsigned char* out, std::size_t outSize,
                    std::string& error) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) {
    error = "inflateInit failed";
    return false;
  }
  z.next_in = const_cast<unsigned char*>(in);
  z.avail_in = static_cast<uInt>(inSize);
  z.next_out = out;
  z.avail_out = static_cast<uInt>(outSize);
  int rc = inflate(&z, Z_FINISH);
  bool ok = rc == Z_STREAM_END && z.avail_out == 0 && z.avail_in == 0;
  if (!ok) {
    if (rc == Z_STREAM_END)
      error = z.avail_out != 0 ? "stream ends short of the table size" : "bytes after the end of the stream";
    else if (rc == Z_BUF_ERROR && z.avail_out == 0)
      error = "stream runs past the table size";
    else
      error = z.msg ? z.msg : zError(rc);
  }
  inflateEnd(&z);
  return ok;
}

EndingLoadStatus LoadEndingTables(const std::string& folder, std::string& message) {
  UnloadEndingTables();
  message.clear();
  for (int t = 0; t < kTableCount; ++t) {
    if (t == kTableKrpkr) continue;
    platform::Resource packed = PackedEndingStream(static_cast<EndingTable>(t));
    std::string error;
    if (!InflateExactly(packed.data, packed.size, gTables[t], kTableBytes[t], error)) {
      UnloadEndingTables();
      message = std::string("Decompression error in table ") + kTableNames[t] + ": " + error;
      return EndingLoadStatus::kPackedTableBroken;
    }
  }
  std::vector<unsigned char> bytes;
  std::string error;
  if (!ReadDataFile(folder, bytes) ||
      !InflateExactly(bytes.data(), bytes.size(), gTables[kTableKrpkr], kTableBytes[kTableKrpkr], error)) {
    UnloadEndingTables();
    message = std::string("Cannot find the file \"") + kEndingDataFile + "\"";
    return EndingLoadStatus::kDataFileMissing;
  }
  gLoaded = true;
  return EndingLoadStatus::kOk;
}

bool EndingTablesLoaded() { return gLoaded; }

void UnloadEndingTables() {
  gLoaded = false;
  for (int t = 0; t < kTableCount; ++t) std::fill(gTables[t], gTables[t] + kTableBytes[t], 0);
}

std::string ProgramFolder() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "";
  return exe.parent_path().string();
}

const std::uint8_t* TableData(EndingTable table) { return gLoaded ? gTables[table] : nullptr; }

bool TableBit(EndingTable table, std::int32_t index) {
  if (!gLoaded || index < 0 || static_cast<std::size_t>(index) >= kTableBytes[table] * 8) return false;
  return (gTables[table][index >> 3] >> (index & 7)) & 1;
}

}  // namespace oskal

#include "tablebase/registration.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <sys/types.h>

#include "allocation.h"
#include "platform/files.h"
#include "table_file.h"
#include "tablebase/cache.h"
#include "tablebase/catalogue.h"
#include "tablebase/datacomp/datacomp.h"
#include "tablebase/enumeration.h"
#include "tablebase/signature.h"

namespace TABLEBASE_NS {

int compressedFileCount;

namespace {

constexpr uint64_t kPartBytes = uint64_t{kTablebaseBlocksPerPart} * kTablebaseBlockBytes;

[[noreturn]] void fail() {
  std::fflush(stdout);
  std::exit(1);
}

// The regular files of the folder being registered, listed once per folder.
struct FolderListing {
  bool valid = false;
  std::string folder;
  std::unordered_set<std::string> names;

  bool contains(const std::string& folderEntry, const std::string& name) {
    if (!valid || folder != folderEntry) {
      folder = folderEntry;
      std::vector<std::string> files = platform::listFiles(folderEntry.empty() ? "." : folderEntry);
      names = std::unordered_set<std::string>(files.begin(), files.end());
      valid = true;
    }
    return names.count(name) != 0;
  }
};

FolderListing listing;

std::string folderPrefix(const std::string& folder) {
  if (folder.empty() || folder.back() == '/') return folder;
  return folder + '/';
}

// Name within the folder: "kqkr.nbw", "kbnkbp.2.nbb".
std::string plainName(int table, int side, int part) {
  const TablebaseDescriptor& d = TablebaseDescriptors[table];
  std::string name = d.name;
  if (d.flags & kTablebaseSplit) {
    name += '.';
    name += static_cast<char>(part < 10 ? '0' + part : 'a' + (part - 10));
  }
  name += side == 0 ? ".nbw" : ".nbb";
  return name;
}

// The names tried, in order; the first is the plain file, the others are
// compressed.
std::vector<std::string> candidateNames(int table, int side, int part) {
  const std::string plain = plainName(table, side, part);
  std::vector<std::string> names = {plain, plain + ".emd"};
  if (!(TablebaseDescriptors[table].flags & kTablebaseSplit)) {
    std::string stem = plain.substr(0, plain.size() - 4);  // without ".nbw"
    std::string extension = plain.substr(plain.size() - 3);
    names.push_back(stem + "_" + extension + ".emd");
    names.push_back(stem + "_" + extension + "_emd");
    if (table <= kPointlessNameLastTable) names.push_back(stem + extension + ".emd");
  }
  return names;
}

void releaseRegistrations() {
  for (int t = 1; t < kTablebaseCount; ++t) {
    TablebaseDescriptor& d = TablebaseDescriptors[t];
    for (int s = 0; s < 2; ++s) {
      std::free(d.blockDirectory[s]);
      d.blockDirectory[s] = nullptr;
      for (int p = 0; p < kMaxTableParts; ++p) {
        std::free(d.paths[s][p]);
        d.paths[s][p] = nullptr;
        delete d.datacomp[s][p];
        d.datacomp[s][p] = nullptr;
      }
    }
  }
  ReleaseBlockStatesAndDroppedNames();
}

char* copyName(const std::string& name) {
  char* copy = static_cast<char*>(AllocateOrExit(name.size() + 1));
  std::memcpy(copy, name.c_str(), name.size() + 1);
  return copy;
}

void enterSignatures(int table, const std::string& name) {
  TablebaseSignature signature;
  ParseTablebaseName(TablebaseDescriptors[table].name, &signature);
  bool entered = EnterTablebaseSignature(signature, table);
  if (entered && !(TablebaseDescriptors[table].flags & kTablebaseSymmetric))
    entered = EnterTablebaseSignature(ReverseSignature(signature), -table);
  if (!entered) {
    std::printf("*** Unable to register %s\n", name.c_str());
    fail();
  }
}

void reportOpenError(const std::string& name, int error) {
  std::printf("*** Unable to read %s - ", name.c_str());
  switch (DatacompErrorCategoryOf(error)) {
    case kDatacompReadError: std::printf("read error\n"); break;
    case kDatacompOutOfMemory: std::printf("out of memory\n"); break;
    case kDatacompBrokenFile: std::printf("file broken\n"); break;
    default: std::printf("error %d\n", error); break;
  }
  fail();
}

}  // namespace

std::string TablebaseFileName(const std::string& folder, int table, int side, int part) {
  return folderPrefix(folder) + plainName(table, side, part);
}

void CheckTablebaseFileSize(int table, int side, uint64_t entries, const char* name) {
  const TablebaseDescriptor& d = TablebaseDescriptors[table];
  const uint64_t size = d.size[side];
  if (size == 0) return;
  uint64_t full = size, last = size;
  if (d.flags & kTablebaseSplit) {
    full = kPartBytes / TablebaseEntryWidth(table);
    last = size % full;
  }
  if (entries == full || entries == last) return;
  std::printf("*** %s corrupted %llu %llu %llu\n", name, static_cast<unsigned long long>(full),
              static_cast<unsigned long long>(last), static_cast<unsigned long long>(entries));
  fail();
}

int RegisterTablebases(const std::string& folder, int table, int side, int part) {
  TablebaseDescriptor& d = TablebaseDescriptors[table];
  if (d.flags & kTablebaseSymmetric) side = 0;
  if (d.paths[side][part] != nullptr) return 1;
  if (folder.size() > kTablebaseMaxPathLength) return 0;

  const std::string prefix = folderPrefix(folder);
  std::string path;
  std::FILE* file = nullptr;
  bool compressed = false;
  const std::vector<std::string> names = candidateNames(table, side, part);
  for (size_t n = 0; n < names.size() && file == nullptr; ++n) {
    path = prefix + names[n];
    if (path.size() > kTablebaseMaxPathLength || !listing.contains(folder, names[n])) continue;
    file = OpenTableFile(path.c_str());
    compressed = n > 0;
  }
  if (file == nullptr) return 0;

  const int width = TablebaseEntryWidth(table);
  std::unique_ptr<DatacompFileInfo> info;
  if (!compressed) {
    if (width == 1 && d.size[side] < kPartBytes) {
      if (fseeko(file, 0, SEEK_END) != 0) {
        std::printf("*** Seek in %s failed\n", path.c_str());
        fail();
      }
      CheckTablebaseFileSize(table, side, static_cast<uint64_t>(ftello(file)), path.c_str());
    }
  } else {
    ++compressedFileCount;
    const int error = DatacompOpen(&info, file);
    if (error != 0) reportOpenError(path, error);
    if (info->blockSize != kTablebaseBlockBytes) {
      std::printf("*** %s: Unsupported block size %d\n", path.c_str(), static_cast<int>(info->blockSize));
      fail();
    }
    const uint64_t entries =
        info->blockCount == 0
            ? 0
            : (uint64_t{info->blockCount} - 1) * kTablebaseBlockBytes / width + info->lastBlockLength / width;
    CheckTablebaseFileSize(table, side, entries, path.c_str());
  }
  std::fclose(file);

  enterSignatures(table, path);
  d.paths[side][part] = copyName(path);
  if (d.blockDirectory[side] == nullptr) {
    auto* directory = static_cast<TablebaseBlockDirectory*>(AllocateOrExit(sizeof(TablebaseBlockDirectory)));
    ClearBlockDirectory(directory);
    d.blockDirectory[side] = directory;
  }
  d.datacomp[side][part] = info.release();
  return 1;
}

int InitTablebases(const char* pathList) {
  listing.valid = false;
  decompressionBytes = 0;
  if (tablebaseCache.bucketCount != 0) CloseTablebaseFiles();
  BuildEnumerationTables();
  BuildSignatureTree();
  tablebaseCache.recencyLock = 0;
  poolLock = 0;
  for (TablebaseDescriptor& d : TablebaseDescriptors) d.fileLock[0] = d.fileLock[1] = 0;
  releaseRegistrations();
  // No cached block may outlive the directory it was linked into.
  if (tablebaseCache.bucketCount != 0) ResetTablebaseCache();
  if (pathList == nullptr) return 0;

  int largestTable = 0;
  std::string_view rest(pathList);
  for (;;) {
    const size_t separator = rest.find_first_of(",;");
    const std::string folder(rest.substr(0, separator));
    if (folder.size() <= kTablebaseMaxPathLength) {
      for (int t = 1; t < kTablebaseCount; ++t) {
        const TablebaseDescriptor& d = TablebaseDescriptors[t];
        const int sides = (d.flags & kTablebaseSymmetric) ? 1 : 2;
        for (int s = 0; s < sides; ++s) {
          const int parts = TablebasePartCount(t, s);
          for (int p = 0; p < parts; ++p) {
            if (!RegisterTablebases(folder, t, s, p)) break;
            if (p == 0 && t > largestTable) largestTable = t;
          }
        }
      }
    }
    if (separator == std::string_view::npos) break;
    rest.remove_prefix(separator + 1);
  }
  listing.valid = false;

  if (compressedFileCount != 0) {
    const int error = AllocateBlockStates();
    if (error != 0) {
      std::printf("*** Cannot allocate decode block: error code %d\n", error);
      fail();
    }
  }

  if (largestTable >= kFirstSixMenTable) return 6;
  if (largestTable >= kFirstFiveMenTable) return 5;
  if (largestTable >= kFirstFourMenTable) return 4;
  if (largestTable >= 1) return 3;
  return 0;
}

}  // namespace TABLEBASE_NS

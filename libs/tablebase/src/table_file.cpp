#include "table_file.h"

#include <sys/stat.h>

namespace TABLEBASE_NS {

std::FILE* OpenTableFile(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return nullptr;
  struct stat status;
  if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

}  // namespace TABLEBASE_NS

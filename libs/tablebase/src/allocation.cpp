#include "allocation.h"

#include <cstdio>
#include <cstdlib>

namespace TABLEBASE_NS {

void* AllocateOrExit(size_t bytes) {
  void* memory = std::malloc(bytes);
  if (memory == nullptr) {
    std::printf("*** Cannot allocate %llu bytes of memory\n", static_cast<unsigned long long>(bytes));
    std::fflush(stdout);
    std::exit(1);
  }
  return memory;
}

}  // namespace TABLEBASE_NS

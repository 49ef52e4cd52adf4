#include "platform/memory.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace platform {

void prefaultPages(void* block, std::size_t bytes)
{
    if (block == nullptr || bytes == 0)
        return;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(block) / page * page;
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(block) + bytes + page - 1) / page * page;
#ifdef MADV_POPULATE_WRITE
    // The kernel maps the whole range in one call, far cheaper than a fault per page.
    if (::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE) == 0)
        return;
#endif
    // Writing a byte back as it was maps its page and changes nothing.
    auto* bytesOf = static_cast<volatile unsigned char*>(block);
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(block);
    for (std::uintptr_t at = first; at < first + bytes; at = (at / page + 1) * page)
        bytesOf[at - first] = bytesOf[at - first];
}

} // namespace platform

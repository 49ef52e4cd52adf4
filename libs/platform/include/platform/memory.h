#pragma once
// Memory services for large tables.

#include <cstddef>

namespace platform {

// Maps every page of `bytes` bytes at `block` now, contents unchanged, so no
// first touch of a fresh table (a page fault per page) falls inside a timed
// search. A fresh calloc block stays zero. Large pages are asked for where the
// block spans them; one system call maps the range where the kernel offers it,
// else one write per page.
void prefaultPages(void* block, std::size_t bytes);

} // namespace platform

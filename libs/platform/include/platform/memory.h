#pragma once
// Memory services for large tables.

#include <cstddef>

namespace platform {

// Maps every page of `bytes` bytes at `block` now, contents unchanged, so no
// first touch of a fresh table (a page fault per page) falls inside a timed
// search. A fresh calloc block stays zero. Large pages are asked for where the
// block spans them; the kernel maps the range in one call where it offers that,
// and one write per page from the program makes the first use (which costs
// much under some hypervisors even on mapped pages) now.
void prefaultPages(void* block, std::size_t bytes);

} // namespace platform

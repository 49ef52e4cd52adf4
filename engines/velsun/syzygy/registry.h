#pragma once
// Syzygy table registry.

#include <atomic>
#include <cstdint>

namespace velsun {

// Largest number of men among the registered tables (0 when none).
inline int tbLargest = 0;
// Successful table probes of the current search (all threads).
inline std::atomic<std::uint64_t> tbHits{0};

} // namespace velsun

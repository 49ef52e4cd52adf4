#pragma once
// Syzygy table registry.

namespace velsun {

// Largest number of men among the registered tables (0 when none).
inline int tbLargest = 0;

} // namespace velsun

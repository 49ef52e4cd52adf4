#pragma once
// Time sources.

#include <cstdint>

namespace platform {

// Milliseconds of a monotonic clock (arbitrary origin, never goes back).
std::uint64_t monotonicMs();

// Wall-clock milliseconds since 1970-01-01 UTC.
std::int64_t wallClockMs();

// Wall-clock seconds since 1970-01-01 UTC.
std::int64_t wallClockSeconds();

// Processor time used by this process, in milliseconds.
std::uint64_t processCpuMs();

} // namespace platform

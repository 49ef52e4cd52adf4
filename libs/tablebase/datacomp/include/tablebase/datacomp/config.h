// Compile-time choices of one build of the tablebase library.
//
// The library is compiled once per engine build, each in its own namespace;
// the definitions below are set by that build's target and default to the
// single-threaded build.
#pragma once

// Namespace that holds this build's code.
#ifndef TABLEBASE_NS
#define TABLEBASE_NS tablebase
#endif

// Form of the compressed-file open: 0 the current one (group offsets plus
// 16-bit deltas), 1 the older one of the Brint build, 2 the older one of the
// Torvek build (full offsets, their own error locations).
#ifndef TABLEBASE_DATACOMP_OPEN_FORM
#define TABLEBASE_DATACOMP_OPEN_FORM 0
#endif

// Number of block states the cache reads compressed blocks through: 1 in the
// single-threaded builds, 12 or 16 in the multi-threaded ones.
#ifndef TABLEBASE_BLOCK_STATE_COUNT
#define TABLEBASE_BLOCK_STATE_COUNT 1
#endif

namespace TABLEBASE_NS {

inline constexpr int kDatacompOpenFormOfBuild = TABLEBASE_DATACOMP_OPEN_FORM;
inline constexpr int kBlockStateCount = TABLEBASE_BLOCK_STATE_COUNT;

static_assert(kDatacompOpenFormOfBuild >= 0 && kDatacompOpenFormOfBuild <= 2,
              "TABLEBASE_DATACOMP_OPEN_FORM must be 0, 1 or 2");
static_assert(kBlockStateCount >= 1, "TABLEBASE_BLOCK_STATE_COUNT must be positive");

}  // namespace TABLEBASE_NS

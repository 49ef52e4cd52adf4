// Compile-time settings of the library. A build for another engine compiles the
// same sources with its own namespace (-DTABLEBASE_NS=...) and its own choices
// below, so several builds can live in one program. The defaults are the
// single-threaded build over square lists.
#pragma once

#ifndef TABLEBASE_NS
#define TABLEBASE_NS tablebase
#endif

// 1: any number of threads may probe at once; the block cache takes spin locks.
#ifndef TABLEBASE_MULTI_THREADED
#define TABLEBASE_MULTI_THREADED 0
#endif

// How a waiting thread spins on a held lock word: 0 reads the word until it is
// free before the next exchange, 1 repeats the exchange at once.
#ifndef TABLEBASE_LOCK_SPIN_FORM
#define TABLEBASE_LOCK_SPIN_FORM 0
#endif

// Form in which the index functions and the material lookup receive a
// position: 0 square lists and a TablebaseSignature, 1 the Tarno engine's
// piece lists and piece counts, 2 per-kind words of packed squares.
#ifndef TABLEBASE_INPUT_FORM
#define TABLEBASE_INPUT_FORM 0
#endif

// Entry widths and sizes of the catalogue: 0 the current ones, 1 those of the
// Brint build, 2 those of the Torvek build.
#ifndef TABLEBASE_CATALOGUE_FORM
#define TABLEBASE_CATALOGUE_FORM 0
#endif

namespace TABLEBASE_NS {

inline constexpr bool kMultiThreaded = TABLEBASE_MULTI_THREADED != 0;
inline constexpr int kLockSpinForm = TABLEBASE_LOCK_SPIN_FORM;
inline constexpr int kInputForm = TABLEBASE_INPUT_FORM;
inline constexpr int kCatalogueForm = TABLEBASE_CATALOGUE_FORM;

inline constexpr int kSquareListInput = 0;
inline constexpr int kTarnoInput = 1;
inline constexpr int kPackedInput = 2;

static_assert(kInputForm >= 0 && kInputForm <= 2, "TABLEBASE_INPUT_FORM must be 0, 1 or 2");
static_assert(kCatalogueForm >= 0 && kCatalogueForm <= 2, "TABLEBASE_CATALOGUE_FORM must be 0, 1 or 2");

}  // namespace TABLEBASE_NS

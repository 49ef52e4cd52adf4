// Compiled once per build, with TABLEBASE_BUILD_ADAPTER naming the Build it
// defines.
#include "build_adapter.h"

#include <cstring>
#include <utility>

#include "tablebase/cache.h"
#include "tablebase/catalogue.h"
#include "tablebase/datacomp/datacomp.h"
#include "tablebase/probe.h"
#include "tablebase/registration.h"
#include "tablebase/signature.h"
#include "tablebase/square_list.h"

namespace tablebase_builds {
namespace {

namespace tb = TABLEBASE_NS;

constexpr int kNoValue = 0x7fff;

// One side's men in the build's input form.
struct SideForm {
#if TABLEBASE_INPUT_FORM == 1
  alignas(8) unsigned char record[tb::kTarnoPieceListsBytes];
#elif TABLEBASE_INPUT_FORM == 2
  tb::PackedSideSquares packed;
#else
  tb::TablebaseSquareList list;
#endif

  const tb::SideInput* input() const {
#if TABLEBASE_INPUT_FORM == 1
    return reinterpret_cast<const tb::SideInput*>(record);
#elif TABLEBASE_INPUT_FORM == 2
    return &packed;
#else
    return &list;
#endif
  }
};

SideForm formOf(const int32_t (&squares)[16]) {
  SideForm form;
#if TABLEBASE_INPUT_FORM == 1
  // Whatever the engine keeps around its lists must not matter.
  std::memset(form.record, 0x5a, sizeof form.record);
  for (int slot = 0; slot < 16; ++slot) {
    if (squares[slot] < 0) continue;
    const int kind = slot == tb::kKingSlot ? tb::kTarnoKingKind : slot / 3;
    const int entry = slot == tb::kKingSlot ? 0 : slot % 3;
    const int32_t board = tb::TablebaseSquareToBoardSquare(squares[slot]);
    std::memcpy(form.record + tb::kTarnoPieceListOffset + tb::kTarnoPieceListStride * kind + 4 * entry, &board, 4);
  }
#elif TABLEBASE_INPUT_FORM == 2
  // Bits above the three men and entry 0 hold noise the index masks off.
  for (int32_t& entry : form.packed.entry) entry = 0x2a000000;
  for (int slot = 0; slot < 16; ++slot) {
    if (squares[slot] < 0) continue;
    if (slot == tb::kKingSlot)
      form.packed.entry[tb::kPackedKingEntry] = squares[slot];
    else
      form.packed.entry[slot / 3 + 1] |= squares[slot] << (tb::kPackedSquareBits * (slot % 3));
  }
#else
  std::memcpy(form.list.square, squares, sizeof form.list.square);
#endif
  return form;
}

int lookupOf(const Men& men) {
  int32_t counts[2][5] = {};
  for (int colour = 0; colour < 2; ++colour)
    for (int slot = 0; slot < 15; ++slot)
      if (men.square[colour][slot] >= 0) ++counts[colour][slot / 3];
#if TABLEBASE_INPUT_FORM == 1
  tb::TarnoPieceCounts table;
  for (int type = 0; type < 6; ++type) table.count[type][0] = table.count[type][1] = -99;  // type 0 unread
  for (int kind = 0; kind < 5; ++kind) {
    table.count[kind + 1][0] = counts[0][kind];
    table.count[kind + 1][1] = counts[1][kind];
  }
  return tb::LookupTablebase(table);
#else
  tb::TablebaseSignature signature;
  for (int kind = 0; kind < 5; ++kind) {
    signature.count[kind] = counts[0][kind];
    signature.count[5 + kind] = counts[1][kind];
  }
  return tb::LookupTablebase(signature);
#endif
}

uint64_t indexOf(int table, int side, const Men& men, int32_t enPassant, int32_t reversed) {
  const SideForm w = formOf(men.square[0]), b = formOf(men.square[1]);
  return tb::TablebaseDescriptors[table].indexFunction[side](w.input(), b.input(), enPassant, reversed);
}

int probePosition(const Men& men, int sideToMove, int32_t enPassant) {
  int table = lookupOf(men);
  if (table == 0) return kNoValue;
  SideForm w = formOf(men.square[0]), b = formOf(men.square[1]);
  int reversed = 0;
  if (table < 0) {
    table = -table;
    sideToMove = 1 - sideToMove;
    std::swap(w, b);
    reversed = 1;
  }
  if (!tb::TablebaseRegistered(table, sideToMove)) return kNoValue;
  const uint64_t index = tb::TablebaseDescriptors[table].indexFunction[sideToMove](w.input(), b.input(), enPassant, reversed);
  return tb::ProbeTablebase(table, sideToMove, index);
}

}  // namespace

extern const Build TABLEBASE_BUILD_ADAPTER;
const Build TABLEBASE_BUILD_ADAPTER = {
    .name = TABLEBASE_BUILD_NAME,
    .multiThreaded = tb::kMultiThreaded,
    .blockStateCount = tb::kBlockStateCount,
    .pointlessNameLastTable = tb::kPointlessNameLastTable,
    .datacompOpenForm = tb::kDatacompOpenFormOfBuild,
    .flags = [](int table) { return tb::TablebaseDescriptors[table].flags; },
    .size = [](int table, int side) { return tb::TablebaseDescriptors[table].size[side]; },
    .initCache = tb::InitTablebaseCache,
    .initTablebases = tb::InitTablebases,
    .index = indexOf,
    .lookup = lookupOf,
    .probe = tb::ProbeTablebase,
    .probePosition = probePosition,
    .checkFileSize = tb::CheckTablebaseFileSize,
    .decompressionBytes = [] { return uint64_t{tb::decompressionBytes}; },
};

}  // namespace tablebase_builds

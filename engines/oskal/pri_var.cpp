#include <cstring>

#include "table.h"

namespace oskal {

void TPrincipalVar::Clear() { std::memset(rows_, 0, sizeof rows_); }

void TPrincipalVar::ClearFrom(int ply) {
  if (ply >= 0 && ply < kRows) {
    rows_[ply][0] = 0;
    rows_[ply][kColumns - 1] = 0;
  }
}

void TPrincipalVar::Update(int ply, std::uint32_t move) {
  if (ply < 0 || ply > 33) return;
  std::int32_t* row = rows_[ply];
  const std::int32_t* next = rows_[ply + 1];
  int length = next[kColumns - 1];
  if (length > kColumns - 3) length = kColumns - 3;
  row[0] = static_cast<std::int32_t>(move);
  for (int i = 0; i < length; ++i) row[i + 1] = next[i];
  row[length + 1] = 0;
  row[kColumns - 1] = length + 1;
}

void TPrincipalVar::SetSingle(std::uint32_t move) {
  rows_[0][0] = static_cast<std::int32_t>(move);
  rows_[0][1] = 0;
  rows_[0][kColumns - 1] = 1;
  ClearFrom(1);
}

std::uint32_t TPrincipalVar::Get(int index) const {
  if (index < 0 || index >= rows_[0][kColumns - 1]) return 0;
  return static_cast<std::uint32_t>(rows_[0][index]);
}

}  // namespace oskal

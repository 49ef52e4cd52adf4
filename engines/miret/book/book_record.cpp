#include "book/book_record.h"

namespace miret {

int32_t readInt32(const uint8_t* in) {
  return int32_t(uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24);
}

void writeInt32(uint8_t* out, int32_t value) {
  uint32_t v = uint32_t(value);
  for (int i = 0; i < 4; ++i) out[i] = uint8_t(v >> (8 * i));
}

std::array<uint8_t, BookRecord::PositionKeySize> positionKeyBytes(uint64_t key) {
  std::array<uint8_t, BookRecord::PositionKeySize> bytes;
  for (int i = 0; i < BookRecord::PositionKeySize; ++i) bytes[size_t(i)] = uint8_t(key >> (8 * i));
  return bytes;
}

int64_t BookRecord::scorePercent() const {
  if (games == 0) return 0;
  return (int64_t(wins) * 100 + int64_t(draws) * 50) / games;
}

void BookRecord::write(uint8_t* out) const {
  writeInt32(out, int32_t(uint32_t(key)));
  writeInt32(out + 4, int32_t(uint32_t(key >> 32)));
  writeInt32(out + 8, int32_t(move));
  writeInt32(out + 12, games);
  writeInt32(out + 16, wins);
  writeInt32(out + 20, draws);
}

BookRecord BookRecord::read(const uint8_t* in) {
  BookRecord r;
  r.key = uint64_t(uint32_t(readInt32(in))) | uint64_t(uint32_t(readInt32(in + 4))) << 32;
  r.move = Move(readInt32(in + 8));
  r.games = readInt32(in + 12);
  r.wins = readInt32(in + 16);
  r.draws = readInt32(in + 20);
  return r;
}

std::array<uint8_t, BookRecord::KeySize> BookRecord::sortKey() const {
  uint8_t bytes[Size];
  write(bytes);
  std::array<uint8_t, KeySize> k;
  for (int i = 0; i < KeySize; ++i) k[size_t(i)] = bytes[i];
  return k;
}

}  // namespace miret

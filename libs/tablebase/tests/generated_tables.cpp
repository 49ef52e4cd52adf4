#include "generated_tables.h"

#include <cstdio>

#include "tablebase/catalogue.h"

namespace TABLEBASE_NS::generated {

// The build tree's path is compiled into this file alone, so the other test
// sources compile alike in every clone (and a compiler cache can share them).
std::string Folder(const char* form) { return std::string(TABLEBASE_GENERATED_TABLES) + "/" + form; }

std::vector<int8_t> PlainSide(int table, int side) {
  const TablebaseDescriptor& d = TablebaseDescriptors[table];
  if (d.flags & kTablebaseSymmetric) side = 0;
  const std::string path = Folder("plain") + "/" + d.name + (side == 0 ? ".nbw" : ".nbb");
  std::vector<int8_t> bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  bytes.resize(d.size[side]);
  if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) bytes.clear();
  std::fclose(file);
  return bytes;
}

}  // namespace TABLEBASE_NS::generated

#include "tablebase/catalogue.h"

#include "tablebase/signature.h"

namespace TABLEBASE_NS {

int FindTablebase(std::string_view name) {
  for (int t = 0; t < kTablebaseCount; ++t)
    if (name == TablebaseDescriptors[t].name) return t;
  return -1;
}

void EnterTablebaseSignatures(int table) {
  TablebaseSignature signature;
  ParseTablebaseName(TablebaseDescriptors[table].name, &signature);
  EnterTablebaseSignature(signature, table);
  if (!(TablebaseDescriptors[table].flags & kTablebaseSymmetric))
    EnterTablebaseSignature(ReverseSignature(signature), -table);
}

}  // namespace TABLEBASE_NS

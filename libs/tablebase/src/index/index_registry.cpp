#include "index/index_registry.h"

#include <array>

#include "tablebase/catalogue.h"

namespace TABLEBASE_NS {

namespace {

constexpr IndexClass kIndexClasses[] = {
    {"three and four men", ThreeAndFourMenIndexFunctions},
    {"five men, two against one, without pawns", FiveMenTwoAgainstOnePawnlessIndexFunctions},
    {"five men, two against one, with pawns", FiveMenTwoAgainstOneWithPawnsIndexFunctions},
    {"five men, three against none, without pawns", FiveMenThreeAgainstNonePawnlessIndexFunctions},
    {"five men, three against none, with pawns", FiveMenThreeAgainstNoneWithPawnsIndexFunctions},
    {"six men, two against two, without pawns", SixMenTwoAgainstTwoPawnlessIndexFunctions},
    {"six men, two against two, pawns on one side", SixMenTwoAgainstTwoPawnsOnOneSideIndexFunctions},
    {"six men, two against two, pawns on both sides", SixMenTwoAgainstTwoPawnsOnBothSidesIndexFunctions},
    {"six men, three against one, without pawns", SixMenThreeAgainstOnePawnlessIndexFunctions},
    {"six men, three against one, pawns on one side", SixMenThreeAgainstOnePawnsOnOneSideIndexFunctions},
    {"six men, three against one, pawns on both sides", SixMenThreeAgainstOnePawnsOnBothSidesIndexFunctions},
};

bool installed;

}  // namespace

std::span<const IndexClass> IndexClasses() { return kIndexClasses; }

void InstallIndexFunctions() {
  if (installed) return;
  installed = true;
  for (const IndexClass& indexClass : kIndexClasses)
    for (const IndexFunctionEntry& entry : indexClass.members()) {
      int table = FindTablebase(entry.name);
      if (table <= 0) continue;  // reported by IndexRegistrationProblems
      TablebaseDescriptor& descriptor = TablebaseDescriptors[table];
      if (descriptor.indexFunction[kWhiteToMove] != nullptr) continue;
      descriptor.indexFunction[kWhiteToMove] = entry.whiteToMove;
      descriptor.indexFunction[kBlackToMove] = entry.blackToMove;
    }
}

std::vector<std::string> IndexRegistrationProblems() {
  std::vector<std::string> problems;
  std::array<const char*, kTablebaseCount> listedBy{};
  for (const IndexClass& indexClass : kIndexClasses)
    for (const IndexFunctionEntry& entry : indexClass.members()) {
      std::string where = std::string(indexClass.description) + ": " + (entry.name ? entry.name : "(null)");
      int table = entry.name ? FindTablebase(entry.name) : -1;
      if (table < 0) {
        problems.push_back(where + " is not in the catalogue");
        continue;
      }
      if (table == 0) problems.push_back(where + " has no index functions");
      if (entry.whiteToMove == nullptr || entry.blackToMove == nullptr) problems.push_back(where + " lacks a member");
      if (listedBy[table] != nullptr)
        problems.push_back(where + " is also listed by " + listedBy[table]);
      else
        listedBy[table] = indexClass.description;
    }
  return problems;
}

}  // namespace TABLEBASE_NS

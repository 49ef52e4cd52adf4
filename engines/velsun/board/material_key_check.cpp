#include "board/material_key_check.h"

#include <map>
#include <set>
#include <vector>

#include "eval/endgame_signatures.h"
#include "syzygy/material_names.h"

namespace velsun {

namespace {

std::uint64_t letterKey(const std::uint64_t keys[32], char letter, int colour)
{
    int type = 0, dark = 0;
    switch (letter) {
    case 'P': type = 1; break;
    case 'N': type = 2; break;
    case 'L': type = 3; break;
    case 'D': type = 3; dark = 1; break;
    case 'B': type = 3; break;
    case 'R': type = 4; break;
    case 'Q': type = 5; break;
    default: return 0;
    }
    return keys[colour * 16 + type * 2 + dark];
}

} // namespace

std::uint64_t signatureKey(const std::uint64_t keys[32], const char* strong, const char* weak, int strongColour)
{
    std::uint64_t key = 0;
    for (const char* p = strong; *p; ++p)
        key += letterKey(keys, *p, strongColour);
    for (const char* p = weak; *p; ++p)
        key += letterKey(keys, *p, 1 - strongColour);
    return key;
}

std::uint64_t tbNameKey(const std::uint64_t keys[32], const std::string& name, bool swapped)
{
    std::uint64_t key = 0;
    int colour = swapped ? 1 : 0;
    for (char c : name) {
        if (c == 'v')
            colour = 1 - colour;
        else
            key += letterKey(keys, c, colour);
    }
    return key;
}

int largestTbBucket(const std::uint64_t keys[32])
{
    std::vector<int> buckets(1024, 0);
    for (const std::string& name : tbMaterialNames()) {
        std::uint64_t key = tbNameKey(keys, name, false);
        std::uint64_t swapped = tbNameKey(keys, name, true);
        ++buckets[key >> 54];
        if (swapped != key)
            ++buckets[swapped >> 54];
    }
    int largest = 0;
    for (int n : buckets)
        largest = n > largest ? n : largest;
    return largest;
}

bool signatureSlotsCollide(const std::uint64_t keys[32])
{
    std::set<std::uint64_t> signatures;
    for (const SignatureRow& row : signatureRows)
        for (int colour = 0; colour < 2; ++colour)
            signatures.insert(signatureKey(keys, row.strong, row.weak, colour));
    std::set<std::uint64_t> slots;
    for (std::uint64_t key : signatures)
        if (!slots.insert(key & 0xffff).second)
            return true;
    return false;
}

} // namespace velsun

#include "search/position_learning.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "search/hash_table.h"
#include "tarno_support/std_file.h"

namespace tarno {

PositionLearning positionLearning;

PositionLearning::PositionLearning() : slots_(new Slot[kSlots]) {}

void PositionLearning::SetLearning(bool on)
{
    bool wasOn = useEnabled_.load(std::memory_order_relaxed);
    useEnabled_ = on;
    if (!wasOn && on)
        Load();
}

void PositionLearning::SetFile(const char* name)
{
    fileName_ = name;
    if (Learning())
        Load();
}

void PositionLearning::Clear()
{
    for (int i = 0; i < kSlots; ++i)
        slots_[i].data.store(0, std::memory_order_relaxed);
    newEntries_.store(0, std::memory_order_relaxed);
}

namespace {

// Learned keys keep 31 bits, so the file's key numbers are never negative and
// fit a signed 32-bit reader; keys from older files are cut the same way.
std::uint32_t LearnKey(std::uint32_t key) { return key & kLearnKeyMask; }

// Four numbers of a learn-file line; key halves are unsigned 32-bit values
// and signed forms of them are taken too. False unless all four are there.
bool ParseLine(const char* text, std::int64_t (&values)[4])
{
    const char* c = text;
    for (std::int64_t& v : values) {
        char* end = nullptr;
        long long read = std::strtoll(c, &end, 10);
        if (end == c)
            return false;
        v = read;
        c = end;
    }
    return true;
}

} // namespace

int PositionLearning::Load()
{
    Clear();
    int lines = 0;
    tarno_support::StdFile file;
    try {
        file.Open(fileName_, tarno_support::StdFile::kText, tarno_support::StdFile::kRead);
        for (;;) {
            tarno_support::String line = file.ReadLine();
            if (line.IsEmpty())
                break;
            std::int64_t v[4];
            if (!ParseLine(line.Text(), v))
                continue;
            Insert(static_cast<std::uint32_t>(v[0]), static_cast<std::uint32_t>(v[1]),
                   static_cast<int>(std::clamp<std::int64_t>(v[3], 0, 511)),
                   static_cast<int>(std::clamp<std::int64_t>(v[2], -32768, 32767)));
            ++lines;
        }
        file.Close();
    } catch (const tarno_support::String& error) {
        std::printf("%s\n", error.Text());
        platform::flushOutput();
    }
    return lines;
}

bool PositionLearning::Matches(const Slot& s, std::uint32_t keyHigh, std::uint32_t keyLow) const
{
    return s.data.load(std::memory_order_relaxed) != 0 && s.keyHigh.load(std::memory_order_relaxed) == keyHigh &&
           s.keyLow.load(std::memory_order_relaxed) == keyLow;
}

void PositionLearning::Insert(std::uint32_t keyHigh, std::uint32_t keyLow, int depth, int score)
{
    keyHigh = LearnKey(keyHigh);
    keyLow = LearnKey(keyLow);
    std::uint32_t bound = score <= -20000 ? kBoundUpper : score >= 20000 ? kBoundLower : kBoundExact;
    std::uint32_t data = static_cast<std::uint32_t>(std::min(depth, 511)) + bound +
                         (static_cast<std::uint32_t>(static_cast<std::uint16_t>(score)) << 16);
    std::int64_t b = static_cast<std::int64_t>(keyHigh % static_cast<std::uint32_t>(kSlots)) & ~std::int64_t{1};
    Slot& first = slots_[b];
    Slot& second = slots_[b + 1];
    auto write = [&](Slot& s) {
        s.data.store(data, std::memory_order_relaxed);
        s.move.store(0, std::memory_order_relaxed);
        s.keyHigh.store(keyHigh, std::memory_order_relaxed);
        s.keyLow.store(keyLow, std::memory_order_relaxed);
    };
    std::uint32_t firstData = first.data.load(std::memory_order_relaxed);
    // The generation is always 0, so no slot is ever "older".
    if (firstData == 0) {
        write(first);
        newEntries_.fetch_add(1, std::memory_order_relaxed);
    } else if (HashDepth(firstData) > depth) {
        if (second.data.load(std::memory_order_relaxed) == 0)
            newEntries_.fetch_add(1, std::memory_order_relaxed);
        write(second);
    } else {
        if (second.data.load(std::memory_order_relaxed) == 0)
            newEntries_.fetch_add(1, std::memory_order_relaxed);
        second.data.store(firstData, std::memory_order_relaxed);
        second.move.store(0, std::memory_order_relaxed);
        second.keyHigh.store(first.keyHigh.load(std::memory_order_relaxed), std::memory_order_relaxed);
        second.keyLow.store(first.keyLow.load(std::memory_order_relaxed), std::memory_order_relaxed);
        write(first);
    }
}

bool PositionLearning::Lookup(std::uint32_t keyHigh, std::uint32_t keyLow, int ply, int depth, int& score,
                              bool force) const
{
    keyHigh = LearnKey(keyHigh);
    keyLow = LearnKey(keyLow);
    if (!force && !Learning())
        return false;
    std::int64_t b = static_cast<std::int64_t>(keyHigh % static_cast<std::uint32_t>(kSlots)) & ~std::int64_t{1};
    const Slot* match = nullptr;
    if (slots_[b].data.load(std::memory_order_relaxed) == 0)
        return false;
    if (Matches(slots_[b], keyHigh, keyLow))
        match = &slots_[b];
    else if (Matches(slots_[b + 1], keyHigh, keyLow))
        match = &slots_[b + 1];
    if (match == nullptr)
        return false;
    std::uint32_t data = match->data.load(std::memory_order_relaxed);
    if (HashDepth(data) < depth)
        return false;
    score = ScoreFromHash(HashScore(data), ply);
    return true;
}

void PositionLearning::Store(std::uint32_t keyHigh, std::uint32_t keyLow, int score, int depth)
{
    keyHigh = LearnKey(keyHigh);
    keyLow = LearnKey(keyLow);
    if (!recordEnabled_)
        return;
    int known = 0;
    if (Lookup(keyHigh, keyLow, 0, depth, known, false) && known == score)
        return;
    tarno_support::StdFile file;
    try {
        file.Open(fileName_, tarno_support::StdFile::kText, tarno_support::StdFile::kReadAppend);
        std::string line = std::to_string(keyHigh) + " " + std::to_string(keyLow) + " " + std::to_string(score) + " " +
                           std::to_string(depth);
        file.WriteLine(tarno_support::String(line.c_str()));
        file.Close();
    } catch (const tarno_support::String& error) {
        std::printf("Error:%s\n", error.Text());
        platform::flushOutput();
    }
    Insert(keyHigh, keyLow, depth, score);
}

bool LookupLearnedPosition(std::uint32_t keyHigh, std::uint32_t keyLow, int ply, int depth, int& score, bool force)
{
    return positionLearning.Lookup(keyHigh, keyLow, ply, depth, score, force);
}

void StoreLearnedPosition(std::uint32_t keyHigh, std::uint32_t keyLow, int score, int depth)
{
    positionLearning.Store(keyHigh, keyLow, score, depth);
}

} // namespace tarno

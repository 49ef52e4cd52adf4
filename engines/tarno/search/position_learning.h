#pragma once
// Position learning: root search results of earlier games, kept in a text
// file and looked up in a small table during the search.

#include <atomic>
#include <cstdint>
#include <memory>

#include "tarno_support/string.h"

namespace tarno {

// The learned keys' width: 31 bits of each key half.
inline constexpr std::uint32_t kLearnKeyMask = 0x7fffffff;

class PositionLearning {
public:
    static constexpr int kSlots = 64000;

    PositionLearning();

    void SetRecording(bool on) { recordEnabled_ = on; }
    void SetLearning(bool on);
    void SetFile(const char* name);
    bool Recording() const { return recordEnabled_; }
    bool Learning() const { return useEnabled_.load(std::memory_order_relaxed); }
    const tarno_support::String& FileName() const { return fileName_; }

    // Reads the whole learn file into a cleared table; answers the lines taken.
    int Load();
    void Clear();
    bool Lookup(std::uint32_t keyHigh, std::uint32_t keyLow, int ply, int depth, int& score, bool force) const;
    void Store(std::uint32_t keyHigh, std::uint32_t keyLow, int score, int depth);
    std::int64_t NewEntries() const { return newEntries_.load(std::memory_order_relaxed); }

private:
    struct Slot {
        std::atomic<std::uint32_t> data{0};
        std::atomic<std::uint32_t> move{0};
        std::atomic<std::uint32_t> keyHigh{0};
        std::atomic<std::uint32_t> keyLow{0};
    };
    void Insert(std::uint32_t keyHigh, std::uint32_t keyLow, int depth, int score);
    bool Matches(const Slot& s, std::uint32_t keyHigh, std::uint32_t keyLow) const;

    bool recordEnabled_ = false;
    std::atomic<bool> useEnabled_{false};
    tarno_support::String fileName_{"TarnoPosLearn.txt"};
    std::unique_ptr<Slot[]> slots_;
    std::atomic<std::int64_t> newEntries_{0};
};

extern PositionLearning positionLearning;

// The node prologue's lookup (it tests the learning flag itself) and the end of a think's store.
bool LookupLearnedPosition(std::uint32_t keyHigh, std::uint32_t keyLow, int ply, int depth, int& score, bool force);
void StoreLearnedPosition(std::uint32_t keyHigh, std::uint32_t keyLow, int score, int depth);

} // namespace tarno

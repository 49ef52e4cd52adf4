// Lock words of the multi-threaded build: 32-bit words, 0 when free and 1 when
// held, taken by atomic exchange and waited for by spinning (never by sleeping;
// the sections they guard are short). Not re-entrant. In the single-threaded
// build taking and releasing do nothing.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/sync.h"
#include "tablebase/config.h"

namespace TABLEBASE_NS {

inline void TakeLockWord(uint32_t& word) {
  if constexpr (kMultiThreaded) {
    std::atomic_ref<uint32_t> lock(word);
    while (lock.exchange(1, std::memory_order_acquire) != 0) {
      if constexpr (kLockSpinForm == 0)
        while (lock.load(std::memory_order_relaxed) != 0) platform::SpinLock::pause();
      else
        platform::SpinLock::pause();
    }
  }
}

inline void ReleaseLockWord(uint32_t& word) {
  if constexpr (kMultiThreaded) std::atomic_ref<uint32_t>(word).store(0, std::memory_order_release);
}

// Holds a lock word for a scope.
class LockWordGuard {
 public:
  explicit LockWordGuard(uint32_t& word) : word_(word) { TakeLockWord(word_); }
  ~LockWordGuard() { ReleaseLockWord(word_); }
  LockWordGuard(const LockWordGuard&) = delete;
  LockWordGuard& operator=(const LockWordGuard&) = delete;

 private:
  uint32_t& word_;
};

// Fields that one thread writes while others may read them without a lock.
template <typename T>
T LoadShared(const T& field) {
  if constexpr (kMultiThreaded) return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_acquire);
  else return field;
}

template <typename T>
void StoreShared(T& field, T value) {
  if constexpr (kMultiThreaded) std::atomic_ref<T>(field).store(value, std::memory_order_release);
  else field = value;
}

}  // namespace TABLEBASE_NS

#pragma once
// A count that one search thread updates while other threads may read it
// (status lines from the reader thread). Relaxed loads and stores compile to
// plain moves, so counting costs what a plain integer does.
#include <atomic>
#include <cstdint>

namespace miret {

class RelaxedCounter {
 public:
  RelaxedCounter() = default;
  RelaxedCounter(const RelaxedCounter& other) : value(other.load()) {}
  RelaxedCounter& operator=(const RelaxedCounter& other) { return *this = other.load(); }
  RelaxedCounter& operator=(uint64_t v) {
    value.store(v, std::memory_order_relaxed);
    return *this;
  }
  RelaxedCounter& operator+=(uint64_t d) { return *this = load() + d; }
  RelaxedCounter& operator++() { return *this += 1; }
  uint64_t operator++(int) {
    uint64_t old = load();
    *this = old + 1;
    return old;
  }
  operator uint64_t() const { return load(); }
  uint64_t load() const { return value.load(std::memory_order_relaxed); }

 private:
  std::atomic<uint64_t> value{0};
};

}  // namespace miret

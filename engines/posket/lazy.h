#pragma once
// Counters of lazy-evaluation successes (kept for diagnostics; nothing uses them).

#include <cstdint>

namespace posket {

class lazy_eval_stat {
public:
    void initialize() { calls_ = non_pv_ = 0; }
    void increment_call() { ++calls_; }
    void increment_non_pv() { ++non_pv_; }
    void display_le_stat() const;

private:
    std::int32_t calls_ = 0;
    std::int32_t non_pv_ = 0;
};

} // namespace posket

#include "lazy.h"

#include <cstdio>

namespace posket {

void lazy_eval_stat::display_le_stat() const
{
    const double rate = calls_ < 1 ? 0.0 : non_pv_ * 100.0 / calls_;
    std::printf("non_pv: count %d, success %0.1f%%\n", non_pv_, rate);
    std::fflush(stdout);
}

} // namespace posket

#include "perft.h"

#include <cinttypes>
#include <cstdio>

#include "board.h"
#include "platform/clock.h"

namespace posket {

std::uint64_t perft(int depth)
{
    if (depth <= 0) return 1;
    gen();
    std::uint64_t n = 0;
    for (int i = first_move[ply]; i < first_move[ply + 1]; ++i) {
        if (!makemove(gen_dat[i].m.b)) continue;
        n += depth == 1 ? 1 : perft(depth - 1);
        takeback();
    }
    return n;
}

std::uint64_t start_perft(int depth)
{
    const std::uint64_t t0 = platform::monotonicMs();
    std::uint64_t total = 0;
    gen();
    for (int i = first_move[ply]; i < first_move[ply + 1]; ++i) {
        const move m = gen_dat[i].m;
        if (!makemove(m.b)) continue;
        const std::uint64_t n = perft(depth - 1);
        takeback();
        total += n;
        char text[6] = {};
        std::snprintf(text, sizeof text, "%s%s", square_name[m.b.from], square_name[m.b.to]);
        if (m.b.flags & 32) text[4] = static_cast<char>(piece_char[m.b.promotion] + ('a' - 'A'));
        std::printf(" %s - %" PRIu64 "\n", text, n);
    }
    const std::uint64_t ms = platform::monotonicMs() - t0;
    std::printf(" Perft %d Summary\n", depth);
    std::printf(" Nodes: %" PRIu64 "\n", total);
    std::printf(" Time: %.3f sec\n", static_cast<double>(ms) / 1000.0);
    std::printf(" Nodes/sec: %" PRIu64 "\n", ms ? total * 1000 / ms : total * 1000);
    std::fflush(stdout);
    return total;
}

} // namespace posket

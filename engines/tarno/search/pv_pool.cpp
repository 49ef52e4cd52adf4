#include "search/pv_pool.h"

#include <utility>

namespace tarno {

void PvPool::Reset()
{
    int next = 0;
    for (int p = 0; p < kPvPlies; ++p) {
        head[p] = next;
        int length = kPvPlies - p;
        for (int i = 0; i < length; ++i, ++next)
            cells[next] = {0, i + 1 < length ? next + 1 : -1};
    }
}

void PvPool::RecordPvMove(int ply, BoardMove move)
{
    if (ply < 0 || ply >= kPvPlies)
        return;
    Cell& cell = cells[head[ply]];
    cell.move = move;
    if (ply != kPvPlies - 1)
        std::swap(head[ply + 1], cell.link);
}

int PvPool::Read(int ply, BoardMove* out, int most) const
{
    int n = 0;
    if (ply < 0 || ply >= kPvPlies)
        return 0;
    for (int c = head[ply]; c >= 0 && n < most && cells[c].move != 0; c = cells[c].link)
        out[n++] = cells[c].move;
    return n;
}

} // namespace tarno

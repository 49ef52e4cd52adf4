#include "bitbase/block_cache.h"

#include <algorithm>
#include <new>

namespace pelgrave {

void BlockcacheLeeren(Blockcache_t& c)
{
    c.fach.reset();
    c.bloecke.reset();
    c.freiListe = nullptr;
    c.maxSteine.store(0, std::memory_order_relaxed);
}

bool BlockcacheGroesse(Blockcache_t& c, std::uint32_t bytes)
{
    if (bytes != 0 && bytes < BlockcacheMinimum)
        bytes = BlockcacheMinimum;
    if (bytes == c.groesse)
        return true;
    BlockcacheLeeren(c);
    c.groesse = bytes;
    c.uhr = 0;
    c.anzahl = 0;
    c.blockAnzahl = 0;
    if (bytes == 0)
        return true;
    const std::uint32_t bloecke = bytes / 544;
    std::uint32_t faecher = 1;
    while (faecher <= bytes / 1088)
        faecher *= 2;
    c.bloecke.reset(new (std::nothrow) BitbaseBlock_t[bloecke]);
    c.fach.reset(new (std::nothrow) BitbaseBlock_t*[faecher]);
    if (!c.bloecke || !c.fach) {
        BlockcacheLeeren(c);
        c.groesse = 0;
        return false;
    }
    for (std::uint32_t i = 0; i < bloecke; ++i) {
        c.bloecke[i].naechster = c.freiListe;
        c.freiListe = &c.bloecke[i];
    }
    std::fill(c.fach.get(), c.fach.get() + faecher, nullptr);
    c.anzahl = faecher;
    c.blockAnzahl = bloecke;
    c.maxSteine.store(6, std::memory_order_relaxed);
    return true;
}

std::uint32_t BlockcacheFach(const Blockcache_t& c, std::uint64_t schluessel, const char* name)
{
    static constexpr std::uint32_t faktoren[8] = {290557, 179573, 110989, 68597, 42391, 26203, 16193, 10007};
    std::uint32_t h = std::uint32_t(schluessel >> 9) * 470131u;
    for (int i = 0; i < 8 && name[i]; ++i)
        h += std::uint32_t(std::int32_t(static_cast<signed char>(name[i]))) * faktoren[i];
    return h & (c.anzahl - 1);
}

BitbaseBlock_t* BlockcacheNehmen(Blockcache_t& c, std::uint32_t fach)
{
    if (c.freiListe) {
        BitbaseBlock_t* b = c.freiListe;
        c.freiListe = b->naechster;
        b->naechster = nullptr;
        return b;
    }
    if (c.anzahl == 0)
        return nullptr;
    BitbaseBlock_t* bester = nullptr;
    BitbaseBlock_t** besterVorgaenger = nullptr;
    std::uint32_t besteAlter = 0;
    int gesehen = 0;
    for (std::uint32_t schritt = 1; schritt <= c.anzahl && gesehen < 7; ++schritt) {
        const std::uint32_t f = (fach + schritt) & (c.anzahl - 1);
        BitbaseBlock_t** v = &c.fach[f];
        if (!*v)
            continue;
        while ((*v)->naechster)
            v = &(*v)->naechster;
        const std::uint32_t alter = c.uhr - (*v)->zeit;
        if (!bester || alter > besteAlter) {
            bester = *v;
            besterVorgaenger = v;
            besteAlter = alter;
        }
        ++gesehen;
    }
    if (bester)
        *besterVorgaenger = nullptr;
    return bester;
}

CacheTeile_t CacheAufteilung(std::uint64_t m, int n)
{
    if (m == 0)
        return {0, 0};
    n = std::min(n, 32);
    if (n < 2)
        return {BlockcacheMinimum, std::max<std::uint64_t>(m >= BlockcacheMinimum ? m - BlockcacheMinimum : 0,
                                                           BlockcacheMinimum)};
    const std::uint64_t jeThread = std::min(m / std::uint64_t(n + 3), m / std::uint64_t(10 * n - 3) + 54400);
    const std::uint64_t gemeinsam = m - std::uint64_t(n) * jeThread;
    return {std::max<std::uint64_t>(gemeinsam, BlockcacheMinimum), std::max<std::uint64_t>(jeThread, BlockcacheMinimum)};
}

} // namespace pelgrave

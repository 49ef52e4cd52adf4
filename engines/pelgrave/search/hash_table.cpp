#include "search/hash_table.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/memory.h"

namespace pelgrave {
namespace {

constexpr std::int32_t MattGrenze = 450000;

using Block = std::unique_ptr<Hashtabelle_t::Eintrag[], Hashtabelle_t::Freigabe>;

// A zeroed table with every page mapped now, so neither "isready" nor the first
// search pays a page fault per page.
Block Anlegen(std::uint32_t anzahl)
{
    Block block(static_cast<Hashtabelle_t::Eintrag*>(std::calloc(anzahl, sizeof(Hashtabelle_t::Eintrag))));
    if (block)
        platform::prefaultPages(block.get(), std::size_t(anzahl) * sizeof(Hashtabelle_t::Eintrag));
    return block;
}

std::uint64_t Laden(const std::uint64_t& wort)
{
    return std::atomic_ref<const std::uint64_t>(wort).load(std::memory_order_relaxed);
}

void Ablegen(std::uint64_t& wort, std::uint64_t wert)
{
    std::atomic_ref<std::uint64_t>(wort).store(wert, std::memory_order_relaxed);
}

} // namespace

void Hashtabelle_t::Freigabe::operator()(Eintrag* block) const { std::free(block); }

void Hashtabelle_t::Groesse(std::uint32_t bytes)
{
    if (bytes == groesse_ && eintraege_)
        return;
    eintraege_.reset();
    groesse_ = bytes;
    std::uint32_t versuch = bytes < 1600 ? 1600 : bytes;
    for (;;) {
        anzahl_ = versuch / 16 - 4;
        eintraege_ = Anlegen(anzahl_ + 4);
        if (eintraege_ || versuch <= 16000)
            break;
        versuch -= versuch / 16;
    }
    if (!eintraege_) {
        // Never leave the search without a table: the smallest one, or a fatal end.
        anzahl_ = 1600 / 16 - 4;
        eintraege_ = Anlegen(anzahl_ + 4);
        if (!eintraege_) {
            std::fputs("not enough memory for the hash table\n", stderr);
            std::exit(1);
        }
    }
    generation_ = 1;
}

void Hashtabelle_t::Leeren()
{
    generation_ = 1;
    for (std::uint32_t i = 0; eintraege_ && i < anzahl_ + 4; ++i) {
        Ablegen(eintraege_[i].schluessel, 0);
        Ablegen(eintraege_[i].daten, 0);
    }
}

std::uint64_t Hashtabelle_t::Packen(const TabellenSatz_t& satz, std::uint32_t generation)
{
    std::uint64_t d = generation & 15u;
    d |= std::uint64_t((127 - satz.zusatz) & 127) << 4;
    d |= std::uint64_t(satz.kennbits) & 0x1800u;
    d |= std::uint64_t(satz.grenze) & 0x6000u;
    d |= std::uint64_t(satz.tiefe & 0x1fff) << 15;
    d |= std::uint64_t(satz.zug & 0xffff) << 28;
    d |= std::uint64_t((satz.wert + 500000) & 0xfffff) << 44;
    return d;
}

TabellenSatz_t Hashtabelle_t::Entpacken(std::uint64_t d)
{
    TabellenSatz_t satz;
    satz.zusatz = 127 - std::int32_t((d >> 4) & 127);
    satz.kennbits = std::int32_t(d & 0x1800u);
    satz.grenze = std::int32_t(d & 0x6000u);
    satz.tiefe = std::int32_t((d >> 15) & 0x1fff);
    satz.zug = std::int32_t((d >> 28) & 0xffff);
    satz.wert = std::int32_t(d >> 44) - 500000;
    return satz;
}

bool Hashtabelle_t::Lesen(std::uint64_t schluessel, int ply, TabellenSatz_t& satz)
{
    if (!eintraege_)
        return false;
    Eintrag* eimer = &eintraege_[(std::uint64_t(anzahl_) * (schluessel >> 32)) >> 32];
    for (int i = 0; i < 4; ++i) {
        if (Laden(eimer[i].schluessel) != schluessel)
            continue;
        std::uint64_t d = Laden(eimer[i].daten);
        satz = Entpacken(d);
        if (satz.wert <= -MattGrenze)
            satz.wert += ply;
        else if (satz.wert >= MattGrenze)
            satz.wert -= ply;
        if ((d & 15) != generation_)
            Ablegen(eimer[i].daten, (d & ~std::uint64_t{15}) | generation_);
        return true;
    }
    return false;
}

void Hashtabelle_t::Schreiben(std::uint64_t schluessel, int ply, const TabellenSatz_t& satz)
{
    if (!eintraege_)
        return;
    TabellenSatz_t s = satz;
    if (s.wert <= -MattGrenze)
        s.wert -= ply;
    else if (s.wert >= MattGrenze)
        s.wert += ply;
    const std::uint64_t d = Packen(s, generation_);
    Eintrag* eimer = &eintraege_[(std::uint64_t(anzahl_) * (schluessel >> 32)) >> 32];
    for (int i = 0; i < 4; ++i)
        if (Laden(eimer[i].schluessel) == schluessel) {
            Ablegen(eimer[i].daten, d);
            return;
        }
    int opfer = -1;
    for (int i = 0; i < 4 && opfer < 0; ++i)
        if ((Laden(eimer[i].daten) & 15) != generation_)
            opfer = i;
    if (opfer < 0) {
        opfer = 3;
        for (int i = 2; i >= 0; --i)
            if ((Laden(eimer[i].daten) & 0x0ffff7f0u) <
                (Laden(eimer[opfer].daten) & 0x0ffff7f0u))
                opfer = i;
    }
    Ablegen(eimer[opfer].schluessel, schluessel);
    Ablegen(eimer[opfer].daten, d);
}

int Hashtabelle_t::Fuellung() const
{
    if (!eintraege_ || anzahl_ == 0)
        return 0;
    std::uint32_t anfang = 0, ende = anzahl_;
    if (anzahl_ > 2200) {
        anfang = 4;
        ende = 2004;
    }
    std::uint32_t aktuell = 0;
    for (std::uint32_t i = anfang; i < ende; ++i)
        if ((Laden(eintraege_[i].daten) & 15) == generation_)
            ++aktuell;
    return int(1000u * aktuell / (ende - anfang));
}

} // namespace pelgrave

#include "search/searcher.h"

#include <algorithm>

#include "moves/legal.h"
#include "platform/sync.h"

namespace pelgrave {

Sucher_t::Sucher_t() = default;

Sucher_t::~Sucher_t() { Beenden(*this); }

void Sucher_t::Laufen()
{
    while (!beenden.load(std::memory_order_relaxed)) {
        startSignal.Warten();
        uebernommen.Freigeben();
        if (beenden.load(std::memory_order_relaxed))
            break;
        Suche();
        frei.Freigeben();
    }
}

void Sucher_t::ThreadStarten()
{
    if (!thread.joinable())
        thread = std::thread(SucherThread, this);
}

int SucherThread(Sucher_t* sucher)
{
    sucher->Laufen();
    return 0;
}

bool Starten(Sucher_t& sucher, const Stellung_t* s, Optionen_t* auftragA, const Zeitvorgabe_t* auftragB,
             Ausgabe_t* ausgabe, const Zug_t* wurzelVon, const Zug_t* wurzelBis, unsigned modus)
{
    const bool synchron = (modus & ModusSynchron) != 0;
    if (!synchron)
        sucher.frei.Warten();
    if (wurzelVon) {
        const std::ptrdiff_t n = std::min<std::ptrdiff_t>(wurzelBis - wurzelVon, WurzelPlatz);
        std::copy(wurzelVon, wurzelVon + std::max<std::ptrdiff_t>(n, 0), sucher.wurzel);
        sucher.wurzelEnde = sucher.wurzel + std::max<std::ptrdiff_t>(n, 0);
        sucher.wurzelVorgegeben = 1;
    } else {
        Stellung_t kopie = *s;
        sucher.wurzelEnde = WurzelZuege(nullptr, kopie, sucher.wurzel, false);
        sucher.wurzelVorgegeben = 0;
    }
    sucher.wurzelAnfang = sucher.wurzel;
    sucher.stellung = s;
    sucher.auftragA = auftragA;
    sucher.auftragB = auftragB;
    sucher.ausgabe = ausgabe;
    sucher.stop.store(0, std::memory_order_relaxed);
    sucher.warten.store((modus & ModusPonder) ? 1 : 0, std::memory_order_relaxed);
    sucher.modus1.store((modus & ModusAnalyse) ? 1 : 0, std::memory_order_relaxed);
    sucher.modus2.store((modus & ModusDebug) ? 1 : 0, std::memory_order_relaxed);
    if (synchron) {
        sucher.Suche();
        return true;
    }
    sucher.startSignal.Freigeben();
    sucher.uebernommen.Warten();
    return true;
}

bool Beenden(Sucher_t& sucher)
{
    sucher.stop.store(1, std::memory_order_relaxed);
    sucher.beenden.store(1, std::memory_order_relaxed);
    sucher.startSignal.Freigeben();
    sucher.frei.Warten();
    bool lief = false;
    if (sucher.thread.joinable()) {
        sucher.thread.join();
        lief = true;
    }
    sucher.frei.Freigeben();
    return lief;
}

void Abbrechen(Sucher_t& sucher)
{
    sucher.stop.store(1, std::memory_order_relaxed);
    sucher.warten.store(0, std::memory_order_relaxed);
    sucher.frei.Warten();
    sucher.frei.Freigeben();
}

void AufFreigabeWarten(const Sucher_t& sucher)
{
    while (sucher.warten.load(std::memory_order_relaxed))
        platform::sleepMs(20);
}

} // namespace pelgrave

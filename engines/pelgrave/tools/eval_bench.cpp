// Evaluation benchmark: evaluations per second over positions of random games,
// with cold caches (fresh tables for each position) and warm caches (one pair kept).
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "board/startup.h"
#include "eval/evaluation.h"
#include "moves/legal.h"

int main()
{
    using namespace pelgrave;
    StartInit();
    struct Eintrag {
        Stellung_t s;
        StellungsInfo_t info;
    };
    std::vector<Eintrag> stellungen;
    std::mt19937 zufall(7);
    while (stellungen.size() < 20000) {
        Eintrag e{};
        StellungSetzen(nullptr, e.info, e.s);
        for (int ply = 0; ply < 100; ++ply) {
            Zug_t liste[MaxZuege];
            Zug_t* ende = WurzelZuege(nullptr, e.s, liste, false);
            if (ende == liste)
                break;
            StellungsInfo_t nach;
            ZugImSpiel(e.info, nach, liste[zufall() % (ende - liste)], e.s);
            e.info = nach;
            stellungen.push_back(e);
        }
    }
    auto mt = std::make_unique<MaterialTabelle>();
    auto bt = std::make_unique<BauernTabelle>();
    long long summe = 0;
    for (int warm = 0; warm < 2; ++warm) {
        const int runden = warm ? 20 : 1;
        auto start = std::chrono::steady_clock::now();
        for (int r = 0; r < runden; ++r)
            for (const Eintrag& e : stellungen) {
                if (!warm) {
                    mt->eintraege[e.info.materialSchluessel & (MaterialTabellenGroesse - 1)].schluessel ^= 1;
                    bt->eintraege[e.info.bauernSchluessel & (BauernTabellenGroesse - 1)].schluessel ^= 1;
                }
                summe += Stellungsbewertung(*mt, e.s, e.info, *bt);
            }
        double sekunden = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        double anzahl = double(stellungen.size()) * runden;
        std::printf("evaluation, %s caches: %.0f evaluations in %.2f s, %.0f per second\n", warm ? "warm" : "cold", anzahl,
                    sekunden, sekunden > 0 ? anzahl / sekunden : 0.0);
    }
    std::printf("checksum %lld\n", summe);
}

// Parallel search benchmark: fixed positions to a fixed depth with 1, 2, 4 and 8 threads;
// prints nodes, time and the speed-up over one thread.
#include <chrono>
#include <cstdio>
#include <string>

#include "app/options.h"
#include "app/uci_output.h"
#include "board/startup.h"
#include "search/driver.h"

int main()
{
    using namespace pelgrave;
    StartInit();
    const char* const stellungen[] = {
        "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "2r3k1/1q1nbppp/r3p3/3pP3/pPpP4/P1Q2N2/2RN1PPP/2R4K b - - 0 23",
    };
    double basis = 0;
    for (int threads : {1, 2, 4, 8}) {
        std::uint64_t knoten = 0;
        auto start = std::chrono::steady_clock::now();
        for (const char* fen : stellungen) {
            Suche_t suche;
            Optionen_t optionen(EngineOptionen);
            optionen.OptionSetzen("setoption name Hash value 16");
            optionen.OptionSetzen(("setoption name NumberOfProcessors value " + std::to_string(threads)).c_str());
            Zeitvorgabe_t grenzen;
            grenzen.Setzen(0, 0, 0, 0, 0, false, false, 0, 9);
            TestAusgabe_t ausgabe;
            Stellung_t s{};
            StellungsInfo_t info;
            StellungSetzen(fen, info, s);
            Starten(suche, &s, &optionen, &grenzen, &ausgabe, nullptr, nullptr, 0);
            suche.frei.Warten();
            suche.frei.Freigeben();
            knoten += suche.kern.knoten.load();
        }
        const double sekunden = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (threads == 1)
            basis = sekunden;
        std::printf("threads %d: %llu nodes in %.2f s, %.0f nodes per second, speed-up %.2f\n", threads,
                    (unsigned long long)knoten, sekunden, sekunden > 0 ? knoten / sekunden : 0.0,
                    sekunden > 0 ? basis / sekunden : 0.0);
    }
}

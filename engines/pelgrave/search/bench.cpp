#include "search/bench.h"

#include <memory>

#include "board/startup.h"
#include "search/search.h"

namespace pelgrave {

std::uint64_t BenchKnoten()
{
    StartInit();
    static const char* const Stellungen[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "2r3k1/1q1nbppp/r3p3/3pP3/pPpP4/P1Q2N2/2RN1PPP/2R4K b - - 0 23",
    };
    std::uint64_t summe = 0;
    for (const char* fen : Stellungen) {
        auto kern = std::make_unique<Suchkern_t>();
        Hashtabelle_t tabelle;
        tabelle.Groesse(1 << 20);
        kern->tabelle = &tabelle;
        Stellung_t s{};
        StellungsInfo_t info;
        StellungSetzen(fen, info, s);
        kern->WurzelSetzen(s, info);
        for (int tiefe = 2; tiefe <= BenchTiefe; tiefe += 2)
            kern->Suchen(-Matt, Matt, kern->Wurzel(), tiefe, 0);
        summe += kern->knoten.load();
    }
    return summe;
}

} // namespace pelgrave

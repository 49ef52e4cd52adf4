#include "app/entry.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/uci.h"
#include "app/uci_output.h"
#include "app/xboard.h"
#include "app/xboard_output.h"
#include "batch/epd_runner.h"
#include "batch/test_positions.h"
#include "bitbase/bitbase.h"
#include "bitbase/compression.h"
#include "bitbase/generate.h"
#include "book/book_computation.h"
#include "board/startup.h"
#include "platform/input.h"
#include "search/driver.h"
#include "search/random_player.h"

namespace pelgrave {

namespace {

bool Gleich(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// Words only UCI has: an interface that sends one of them before "uci" (as Scid does with
// "setoption", "stop" and "isready", waiting for an answer) speaks UCI.
bool NurUci(const char* wort)
{
    for (const char* w : {"isready", "setoption", "stop", "ucinewgame", "position", "debug", "ponderhit"})
        if (Gleich(wort, w))
            return true;
    return false;
}

// Bitbase generation from the command line: a name that is no bitbase, or a run that wrote
// no file, gives exit code 1.
int BitbaseErzeugen(const char* name, int threads)
{
    if (!IstBitbaseName(name)) {
        std::fprintf(stderr, "'%s' is no bitbase name (such as KTK or KDKT)\n", name);
        return 1;
    }
    const bool geschrieben = threads <= 1 ? ErzeugeBitbase(name) : ErzeugeBitbaseParallel(name, threads);
    return geschrieben ? 0 : 1;
}

} // namespace

bool KommandozeilenModus(int argc, char** argv, int& code)
{
    code = 0;
    if (argc == 3) {
        if (Gleich(argv[1], "--CreateBitbase")) {
            code = BitbaseErzeugen(argv[2], 1);
            return true;
        }
        if (Gleich(argv[1], "--CreateBitbaseParallel")) {
            code = BitbaseErzeugen(argv[2], 8);
            return true;
        }
        if (Gleich(argv[1], "--ExplainBitbase")) {
            BitbaseErklaeren(argv[2]);
            return true;
        }
        if (Gleich(argv[1], "--Testpos")) {
            TestpositionenLaufen(argv[2]);
            return true;
        }
    }
    if (argc == 4 && Gleich(argv[1], "--CreateBitbase") && !std::strncmp(argv[2], "Threads=", 8)) {
        const long threads = std::strtol(argv[2] + 8, nullptr, 10);
        code = BitbaseErzeugen(argv[3], int(std::clamp(threads, 1L, 32L)));
        return true;
    }
    if (argc >= 2 && Gleich(argv[1], "--book")) {
        code = BuchBerechnen(argc, argv);
        return true;
    }
    if (argc == 4 && Gleich(argv[1], "--CSVN")) {
        code = EpdLauf(argv);
        return true;
    }
    return false;
}

int Programm(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    StartInit();
    int code = 0;
    if (KommandozeilenModus(argc, argv, code))
        return code;

    std::unique_ptr<Sucher_t> suche;
    const OptionDef_t* optionen = EngineOptionen;
    for (int i = 1; i < argc; ++i) {
        if (Gleich(argv[i], "--Rnd") || Gleich(argv[i], "--RndMate")) {
            ProzessZufallStarten(std::uint32_t(std::time(nullptr)) + std::uint32_t(getpid()));
            suche.reset();
            suche = std::make_unique<SucheZufall_t>(Gleich(argv[i], "--RndMate"));
            optionen = ZufallOptionen;
        } else {
            std::fprintf(stderr, "illegal command line argument argv[%d] = \"%s\"\n", i, argv[i]);
        }
    }
    if (!suche)
        suche = std::make_unique<Suche_t>();

    std::unique_ptr<Zeitvorgabe_t> zeitvorgabe;
    std::unique_ptr<Ausgabe_t> ausgabe;
    std::unique_ptr<UciInterface_t> innererUci; // XBoard mode: the interpreter the queue drives
    std::unique_ptr<Eingabe_t> interpreter;
    UciAusgabe_t* ohneKennung = nullptr; // UCI chosen before "uci": its answer is still owed
    platform::InputReader& eingabe = platform::InputReader::standardInput();
    bool endeDerEingabe = false;
    while (!QuitFlag.load()) {
        std::optional<std::string> zeile = eingabe.readLine();
        if (!zeile) {
            endeDerEingabe = true;
            break;
        }
        if (zeile->size() > 39999)
            zeile->resize(39999);
        while (!zeile->empty() && std::isspace(static_cast<unsigned char>(zeile->back())))
            zeile->pop_back();
        char wort[16] = {};
        if (std::sscanf(zeile->c_str(), "%15s", wort) != 1)
            continue;
        if (interpreter) {
            if (ohneKennung && Gleich(wort, "uci")) {
                ohneKennung->Kennung();
                ohneKennung = nullptr;
                continue;
            }
            interpreter->HandleLine(zeile->c_str());
            continue;
        }
        if (Gleich(wort, "uci") || NurUci(wort)) {
            const bool kennung = Gleich(wort, "uci");
            zeitvorgabe = std::make_unique<Zeitvorgabe_t>();
            auto uciAusgabe = std::make_unique<UciAusgabe_t>(optionen, stdout, kennung);
            if (!kennung)
                ohneKennung = uciAusgabe.get();
            ausgabe = std::move(uciAusgabe);
            interpreter = std::make_unique<UciInterface_t>(suche.get(), optionen, zeitvorgabe.get(), ausgabe.get());
            if (!kennung)
                interpreter->HandleLine(zeile->c_str());
        } else if (Gleich(wort, "ucitest")) {
            zeitvorgabe = std::make_unique<Zeitvorgabe_t>();
            ausgabe = std::make_unique<UciTestausgabe_t>(zeitvorgabe.get());
            interpreter = std::make_unique<UciInterface_t>(suche.get(), optionen, zeitvorgabe.get(), ausgabe.get());
        } else if (Gleich(wort, "xboard")) {
            zeitvorgabe = std::make_unique<Zeitvorgabe_t>();
            auto xboardAusgabe = std::make_unique<XBoardAusgabe_t>(zeitvorgabe.get());
            innererUci =
                std::make_unique<UciInterface_t>(suche.get(), optionen, zeitvorgabe.get(), xboardAusgabe.get());
            innererUci->RochadeAlsKoenigSchlaegtTurm(false);
            auto xboard = std::make_unique<XBoardInterface_t>(innererUci.get(), &innererUci->Optionen(),
                                                              xboardAusgabe.get());
            xboardAusgabe->interpreter = xboard.get();
            ausgabe = std::move(xboardAusgabe);
            interpreter = std::move(xboard);
        } else {
            std::fputs("'uci' or 'xboard' expected\n", stderr);
        }
    }
    if (interpreter && endeDerEingabe) {
        interpreter->HandleLine("position startpos");
        interpreter->HandleLine("quit");
    }
    interpreter.reset();
    innererUci.reset();
    ausgabe.reset();
    suche.reset();
    zeitvorgabe.reset();
    std::fflush(stdout);
    return 0;
}

} // namespace pelgrave

#include "app/entry.h"

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/uci.h"
#include "app/uci_output.h"
#include "app/xboard.h"
#include "app/xboard_output.h"
#include "board/startup.h"
#include "platform/input.h"
#include "search/driver.h"

namespace pelgrave {

int Programm(int, char**)
{
    std::signal(SIGPIPE, SIG_IGN);
    StartInit();
    auto suche = std::make_unique<Suche_t>();
    std::unique_ptr<Zeitvorgabe_t> zeitvorgabe;
    std::unique_ptr<Ausgabe_t> ausgabe;
    std::unique_ptr<UciInterface_t> innererUci; // XBoard mode: the interpreter the queue drives
    std::unique_ptr<Eingabe_t> interpreter;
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
            interpreter->HandleLine(zeile->c_str());
            continue;
        }
        if (!std::strcmp(wort, "uci")) {
            zeitvorgabe = std::make_unique<Zeitvorgabe_t>();
            ausgabe = std::make_unique<UciAusgabe_t>(EngineOptionen);
            interpreter = std::make_unique<UciInterface_t>(suche.get(), EngineOptionen, zeitvorgabe.get(), ausgabe.get());
        } else if (!std::strcmp(wort, "ucitest")) {
            zeitvorgabe = std::make_unique<Zeitvorgabe_t>();
            ausgabe = std::make_unique<UciTestausgabe_t>(zeitvorgabe.get());
            interpreter = std::make_unique<UciInterface_t>(suche.get(), EngineOptionen, zeitvorgabe.get(), ausgabe.get());
        } else if (!std::strcmp(wort, "xboard")) {
            zeitvorgabe = std::make_unique<Zeitvorgabe_t>();
            auto xboardAusgabe = std::make_unique<XBoardAusgabe_t>(zeitvorgabe.get());
            innererUci = std::make_unique<UciInterface_t>(suche.get(), EngineOptionen, zeitvorgabe.get(),
                                                           xboardAusgabe.get());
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

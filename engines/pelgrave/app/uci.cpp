#include "app/uci.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "app/maintenance.h"
#include "board/move_text.h"
#include "board/position.h"
#include "moves/legal.h"
#include "search/output.h"

namespace pelgrave {

std::atomic<bool> QuitFlag{false};

const char* AbStelle(const char* text, std::size_t offset)
{
    const std::size_t laenge = std::strlen(text);
    return text + (offset < laenge ? offset : laenge);
}

std::int64_t ParseInt64(const char* p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negativ = false;
    if (*p == '-') {
        negativ = true;
        ++p;
    }
    std::int64_t wert = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        if (wert < (INT64_MAX - 9) / 10)
            wert = wert * 10 + (*p - '0');
    return negativ ? -wert : wert;
}

namespace {

const char* Leer(const char* p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    return p;
}

// The option values that size the search's tables and threads.
std::string TabellenOptionen(const Optionen_t& o)
{
    if (o.Anzahl() <= OptTimeLogfile)
        return {};
    return std::to_string(o.Wert(OptHash)) + " " + std::to_string(o.Wert(OptProzessoren)) + " " +
           std::to_string(o.Wert(OptBitbaseCache)) + " " + o.Text(OptBitbasePath);
}

} // namespace

UciInterface_t::UciInterface_t(Sucher_t* suche, const OptionDef_t* definitionen, Zeitvorgabe_t* zeitvorgabe,
                               Ausgabe_t* ausgabe)
    : ausgabe_(ausgabe), optionen_(definitionen), zeitvorgabe_(zeitvorgabe), suche_(suche),
      wartung_(std::make_unique<Wartung_t>())
{
    GrundstellungMitZustand(stellung_, zustand_[0]);
    // The tables are made (and their pages touched) now, not in the first timed search.
    suche_->TabellenEinrichten(optionen_);
}

UciInterface_t::~UciInterface_t() = default;

void UciInterface_t::SucheAbwarten()
{
    // Every running search is stopped first (it reports its move): waiting for a depth or
    // time limit would leave "stop", "isready" and "quit" unread behind it.
    Abbrechen(*suche_);
    OffeneAntwortGeben();
}

void UciInterface_t::OffeneAntwortGeben()
{
    if (!antwortOffen_)
        return;
    antwortOffen_ = false;
    ausgabe_->BesterZug(stellung_, 0, 0);
}

void UciInterface_t::HandleLine(const char* zeile)
{
    char wort[16] = {};
    if (std::sscanf(zeile, "%15s", wort) != 1)
        return;
    if (!std::strcmp(wort, "debug"))
        debug_ = std::strstr(zeile, "on") != nullptr;
    else if (!std::strcmp(wort, "isready"))
        ausgabe_->Zeile("readyok");
    else if (!std::strcmp(wort, "setoption")) {
        const std::string vorher = TabellenOptionen(optionen_);
        optionen_.OptionSetzen(zeile);
        const bool leeren = optionen_.Anzahl() > OptClearHash && optionen_.Wert(OptClearHash) != 0;
        if (leeren || TabellenOptionen(optionen_) != vorher) {
            // A new size is made here, so "isready" answers after it and no search pays for it.
            SucheAbwarten();
            suche_->TabellenEinrichten(optionen_);
        }
    }
    else if (!std::strcmp(wort, "ucinewgame"))
        return;
    else if (!std::strcmp(wort, "position"))
        Position(zeile);
    else if (!std::strcmp(wort, "go"))
        Go(zeile);
    else if (!std::strcmp(wort, "stop"))
        Stop();
    else if (!std::strcmp(wort, "ponderhit")) {
        suche_->Freigeben();
        OffeneAntwortGeben();
    }
    else if (!std::strcmp(wort, "quit"))
        Quit();
    else if (!std::strcmp(wort, "perft"))
        Perft(zeile);
    else if (!std::strcmp(wort, "book"))
        BuchBefehl(*wartung_, *ausgabe_, zeile);
    else if (!std::strcmp(wort, "time"))
        ZeitBefehl(*wartung_, zeile);
}

void UciInterface_t::Stop() { SucheAbwarten(); }

void UciInterface_t::Quit()
{
    ausgabe_->stumm.store(1);
    suche_->stop.store(1);
    suche_->warten.store(0);
    QuitFlag.store(true);
    SucheAbwarten();
}

void UciInterface_t::Position(const char* zeile)
{
    SucheAbwarten();
    const char* text = Leer(AbStelle(zeile, 9));
    paritaet_ = 0;
    verweigert_ = true;
    const char* rest;
    if (!std::strncmp(text, "startpos", 8)) {
        GrundstellungMitZustand(stellung_, zustand_[0]);
        rest = text;
    } else if (!std::strncmp(text, "Chess960", 8)) {
        unsigned nummer;
        if (std::sscanf(text, "Chess960 %u", &nummer) != 1) {
            ausgabe_->Fehler("'position Chess960' without number", nullptr);
            return;
        }
        Stellung_t neu = stellung_;
        if (!Chess960Stellung(nummer, neu))
            return;
        stellung_ = neu;
        stellung_.koenigSchlaegtTurm = 0;
        ZustandBerechnen(stellung_, zustand_[0]);
        stellung_.historieAnzahl = 1;
        stellung_.historie[0] = zustand_[0].schluessel;
        rest = text;
    } else {
        const char* fen = std::strstr(text, "fen");
        if (!fen) {
            ausgabe_->Fehler("'position' without 'startpos' and without 'fen'", nullptr);
            return;
        }
        fen = Leer(AbStelle(fen, 4));
        if (!StellungSetzen(fen, zustand_[0], stellung_)) {
            GrundstellungMitZustand(stellung_, zustand_[0]);
            ausgabe_->Fehler("position: Illegal FEN string: ", fen);
            return;
        }
        rest = fen;
    }
    verweigert_ = false;
    if (optionen_.Anzahl() > OptChess960 && optionen_.An(OptChess960)) {
        // A Chess960 game: castling is written in its notation even where the position looks standard.
        stellung_.chess960 = 1;
        if (koenigSchlaegtTurm_)
            stellung_.koenigSchlaegtTurm = 1;
    }
    const char* zuege = std::strstr(rest, "moves");
    if (!zuege)
        return;
    for (const char* p = AbStelle(zuege, 6);;) {
        p = Leer(p);
        if (!*p)
            break;
        char text5[6] = {};
        int n = 0;
        while (n < 5 && p[n] && p[n] != ' ' && p[n] != '\t') {
            text5[n] = p[n];
            ++n;
        }
        if (n == 5 && !std::isalpha(static_cast<unsigned char>(text5[4])))
            text5[4] = 0;
        if (!std::strncmp(text5, "O-O", 3) && std::strcmp(text5, "O-O-O"))
            text5[3] = 0;
        const Zug_t zug = ZugVonText(text5, stellung_);
        if (zug == 0 || !ZugIstLegal(zustand_[paritaet_], stellung_, zug)) {
            ausgabe_->Fehler("position: illegal move: ", text5);
            verweigert_ = true;
            return;
        }
        ZugImSpiel(zustand_[paritaet_], zustand_[1 - paritaet_], zug, stellung_);
        paritaet_ = 1 - paritaet_;
        while (*p && *p != ' ' && *p != '\t')
            ++p;
    }
}

void UciInterface_t::Go(const char* zeile)
{
    auto wert64 = [&](const char* wort, std::size_t abstand) -> std::int64_t {
        const char* p = std::strstr(zeile, wort);
        return p ? ParseInt64(AbStelle(p, abstand)) : 0;
    };
    auto muster = [&](const char* wort, const char* format) -> std::int32_t {
        const char* p = std::strstr(zeile, wort);
        int wert = 0;
        if (p && std::sscanf(p, format, &wert) != 1)
            wert = 0;
        return wert;
    };
    const bool ponder = std::strstr(zeile, "ponder") != nullptr;
    const bool weiss = stellung_.amZug == Weiss;
    const std::int64_t zeit = wert64(weiss ? "wtime" : "btime", 6);
    const std::int64_t inkrement = wert64(weiss ? "winc" : "binc", 5);
    const std::int32_t zuegeBis = muster("movestogo", "movestogo %d");
    const std::int32_t tiefe = muster("depth", "depth %d");
    const std::int64_t knoten = wert64("nodes", 6);
    const std::int32_t matt = muster("mate", "mate %d");
    const std::int64_t zugzeit = wert64("movetime", 9);
    const bool unendlich = std::strstr(zeile, "infinite") != nullptr;
    const char* suchzuege = std::strstr(zeile, "searchmoves");
    const char* ohne = std::strstr(zeile, "excludemoves");

    SucheAbwarten();
    if (verweigert_) {
        // No position to search: no move, held like a search's until "stop" or "ponderhit".
        if (ponder || unendlich)
            antwortOffen_ = true;
        else
            ausgabe_->BesterZug(stellung_, 0, 0);
        return;
    }
    zeitvorgabe_->Setzen(zeit, inkrement, zuegeBis, knoten, zugzeit, unendlich, false, matt, tiefe);
    const unsigned modus = (ponder ? ModusPonder : 0) | (debug_ ? ModusDebug : 0);
    if (suchzuege || ohne) {
        Stellung_t kopie = stellung_;
        Zug_t* ende = suchzuege ? WurzelZuege(AbStelle(suchzuege, 11), kopie, zugliste_, false)
                                : WurzelZuege(AbStelle(ohne, 12), kopie, zugliste_, true);
        Starten(*suche_, &stellung_, &optionen_, zeitvorgabe_, ausgabe_, zugliste_, ende, modus);
    } else {
        Starten(*suche_, &stellung_, &optionen_, zeitvorgabe_, ausgabe_, nullptr, nullptr, modus);
    }
}

void UciInterface_t::Perft(const char* zeile)
{
    const char* text = Leer(AbStelle(zeile, 6));
    const char* tiefeText = std::strstr(text, "depth");
    int tiefe = 0;
    if (!tiefeText || std::sscanf(tiefeText, "depth %d", &tiefe) != 1) {
        ausgabe_->Fehler("perft without depth", nullptr);
        return;
    }
    if (tiefe < 1)
        tiefe = 1; // the smallest depth that counts moves
    int hash = 0;
    if (const char* h = std::strstr(text, "Hash"))
        if (std::sscanf(h, "Hash %d", &hash) != 1)
            hash = 0;
    if (hash < 0)
        hash = 0;
    if (hash > 4096)
        hash = 4096;
    Stellung_t s = stellung_;
    const StellungsInfo_t info = zustand_[paritaet_];
    const std::int64_t start = JetztMs();
    char zeilePuffer[200];
    const std::size_t bytes = std::size_t(hash) * 1048576u;
    if (std::strstr(text, "divide")) {
        Zug_t liste[MaxZuege];
        Zug_t* ende = ErzeugeZuege(liste, s, info);
        const std::int64_t anfang = JetztMs();
        std::int64_t vorher = anfang;
        std::uint64_t summe = 0;
        for (Zug_t* z = liste; z < ende; ++z) {
            Ruecknahme_t r;
            StellungsInfo_t nach;
            if (!ZugMitZustand(info, r, *z, s, nach))
                continue;
            PerftCache cache(bytes);
            const std::uint64_t anzahl = PerftZaehlen(cache, nach, s, tiefe - 1);
            Zuruecknehmen(r);
            char zugText[ZugTextGroesse];
            const std::int64_t jetzt = JetztMs();
            std::snprintf(zeilePuffer, sizeof zeilePuffer, "info string move %s depth %d time %16.0f nodes %16.0f",
                          ZugAlsText(*z, s, zugText), tiefe - 1, double(jetzt - vorher), double(anzahl));
            vorher = jetzt;
            LeerzeichenZusammenfassen(zeilePuffer);
            ausgabe_->Zeile(zeilePuffer);
            summe += tiefe > 1 ? anzahl : 1;
        }
        std::snprintf(zeilePuffer, sizeof zeilePuffer, "info depth %d time %16.0f nodes %16.0f", tiefe,
                      double(JetztMs() - anfang), double(summe));
    } else {
        PerftCache cache(bytes);
        const std::uint64_t anzahl = PerftZaehlen(cache, info, s, tiefe);
        std::snprintf(zeilePuffer, sizeof zeilePuffer, "info depth %d time %16.0f nodes %16.0f", tiefe,
                      double(JetztMs() - start), double(anzahl));
    }
    LeerzeichenZusammenfassen(zeilePuffer);
    ausgabe_->Zeile(zeilePuffer);
}

} // namespace pelgrave

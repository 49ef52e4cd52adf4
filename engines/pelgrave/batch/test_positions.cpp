#include "batch/test_positions.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "batch/work_queue.h"
#include "board/bitboard.h"
#include "board/position.h"
#include "book/replace_file.h"
#include "search/driver.h"
#include "search/random_player.h"
#include "search/search.h"

namespace pelgrave {

namespace {

constexpr int ZeileMax = 998;
constexpr int WertGrenze = 450000;

// One line of at most 998 characters without its trailing white space; false at the end.
bool ZeileLesen(std::FILE* datei, std::string& zeile)
{
    char puffer[ZeileMax + 2];
    if (!std::fgets(puffer, sizeof puffer, datei))
        return false;
    std::size_t n = std::strlen(puffer);
    // The rest of a longer line is dropped.
    if (n > 0 && puffer[n - 1] != '\n')
        for (int c; (c = std::fgetc(datei)) != EOF && c != '\n';) {
        }
    while (n > 0 && std::isspace(static_cast<unsigned char>(puffer[n - 1])))
        --n;
    zeile.assign(puffer, n);
    return true;
}

int Steine(const Stellung_t& s) { return BitAnzahl(s.seite[Weiss].bb[Alle] | s.seite[Schwarz].bb[Alle]); }

// Key of a FEN text, or of the FEN behind the three numbers of a results line.
bool FenSchluessel(const std::string& zeile, std::uint64_t& schluessel)
{
    Stellung_t s{};
    StellungsInfo_t info;
    constexpr std::size_t ZahlenBreite = 20;
    if ((zeile.size() > ZahlenBreite && StellungSetzen(zeile.c_str() + ZahlenBreite, info, s)) ||
        StellungSetzen(zeile.c_str(), info, s)) {
        schluessel = info.schluessel;
        return true;
    }
    return false;
}

} // namespace

TestposEinstellung_t::TestposEinstellung_t()
{
    vorgabe.hash = 10;
    vorgabe.eigenesBuch = false;
    vorgabe.knotenZeit = 10000000;
    vorgabe.zuegeBisKontrolle = 4;
}

Testlauf_t::Testlauf_t(const TestposEinstellung_t& e) : einstellung(e) {}

Testlauf_t::~Testlauf_t() = default;

void TestpositionenLaufen(const std::string& steuerdatei, const TestposEinstellung_t& e)
{
    Testlauf_t lauf(e);
    lauf.steuerdatei = steuerdatei;
    std::int64_t skip = 0;
    {
        std::FILE* steuer = std::fopen(steuerdatei.c_str(), "r");
        if (!steuer)
            return;
        std::string zeile2;
        const bool gelesen = ZeileLesen(steuer, lauf.ergebnisdatei) && ZeileLesen(steuer, zeile2) &&
                             ZeileLesen(steuer, lauf.pgndatei);
        std::fclose(steuer);
        if (!gelesen)
            return;
        skip = std::strtoll(zeile2.c_str(), nullptr, 10);
    }
    if (std::FILE* alt = std::fopen(lauf.ergebnisdatei.c_str(), "r")) {
        std::uint64_t schluessel;
        for (std::string zeile; ZeileLesen(alt, zeile);)
            if (FenSchluessel(zeile, schluessel))
                lauf.bekannt.insert(schluessel);
        std::fclose(alt);
    }
    lauf.pgnLeser = std::make_unique<PgnLeser_t>(lauf.pgndatei);
    std::string fen;
    while (lauf.partie <= skip) {
        if (!NaechstePartie(*lauf.pgnLeser, lauf.zuege, nullptr, nullptr, &fen, nullptr, nullptr))
            break;
        ++lauf.partie;
    }
    lauf.optionen.HashSetzen(e.vorgabe.hash);
    lauf.optionen.EigenesBuchAus();
    lauf.suche = std::make_unique<Suche_t>();
    lauf.suche->tabelle.Groesse(std::uint32_t(lauf.optionen.Wert(OptHash)) * 1048576u);
    lauf.zuege.clear();
    lauf.naechster = 0;
    lauf.paritaet = 0;
    std::FILE* ergebnisse = std::fopen(lauf.ergebnisdatei.c_str(), "a");
    {
        AuftragsQueue_t<Testauftrag_t, std::FILE*> queue(
            e.arbeiter, [](Testauftrag_t& a, std::FILE*&) { TestpositionBewerten(a); },
            [](Testauftrag_t& a, std::FILE*& datei) { TestergebnisSchreiben(datei, a); });
        queue.Run(ergebnisse, [&lauf](Testauftrag_t& a, std::FILE*&) { return NaechsteTestposition(lauf, a); });
    }
    if (ergebnisse)
        std::fclose(ergebnisse);
}

bool NaechsteTestposition(Testlauf_t& lauf, Testauftrag_t& auftrag)
{
    int schritte = 0;
    std::string fen;
    for (;;) {
        if (schritte == 0) {
            const std::uint32_t r = ZufallWort(ProzessZufall());
            schritte = lauf.stellung.historieAnzahl > 5 ? 1 + int(r % 4) : 1 + int(r % 2);
        }
        if (lauf.naechster >= lauf.zuege.size()) {
            lauf.naechster = 0;
            if (!NaechstePartie(*lauf.pgnLeser, lauf.zuege, nullptr, &lauf.ergebnis, &fen, nullptr, nullptr)) {
                lauf.zuege.clear();
                return false;
            }
            ++lauf.partie;
            if (lauf.ergebnis == KeinErgebnis || lauf.zuege.size() < 30) {
                lauf.zuege.clear();
                continue;
            }
            std::fprintf(lauf.einstellung.aus, "<%s>: Partie %6ld\n", lauf.ergebnisdatei.c_str(), long(lauf.partie));
            std::fflush(lauf.einstellung.aus);
            lauf.paritaet = 0;
            if (!StellungSetzen(fen.empty() ? nullptr : fen.c_str(), lauf.zustand[0], lauf.stellung)) {
                lauf.zuege.clear();
                continue;
            }
            schritte = int(ZufallWort(ProzessZufall()) % 13);
        }
        while (schritte > 0 && lauf.naechster < lauf.zuege.size()) {
            const int p = lauf.paritaet;
            // A move the position refuses ends the game here.
            if (!ZugImSpiel(lauf.zustand[p], lauf.zustand[1 - p], lauf.zuege[lauf.naechster], lauf.stellung)) {
                lauf.zuege.clear();
                break;
            }
            lauf.paritaet = 1 - p;
            ++lauf.naechster;
            --schritte;
        }
        if (lauf.naechster >= lauf.zuege.size())
            continue;
        if (Steine(lauf.stellung) <= 5 || lauf.stellung.historieAnzahl > 20) {
            lauf.zuege.clear();
            continue;
        }
        const StellungsInfo_t& info = lauf.zustand[lauf.paritaet];
        if (!lauf.bekannt.insert(info.schluessel).second)
            continue;
        auftrag.ruhewert = lauf.suche->kern.RuheBewertung(lauf.stellung, info);
        const int weissSicht = lauf.ergebnis == WeissGewinnt ? 1 : lauf.ergebnis == SchwarzGewinnt ? -1 : 0;
        auftrag.ergebnis = lauf.stellung.amZug == Schwarz ? -weissSicht : weissSicht;
        auftrag.stellung = lauf.stellung;
        auftrag.rohErgebnis = lauf.ergebnis;
        auftrag.partie = lauf.partie;
        auftrag.steuerdatei = &lauf.steuerdatei;
        auftrag.pgndatei = &lauf.pgndatei;
        auftrag.ergebnisdatei = &lauf.ergebnisdatei;
        auftrag.einstellung = &lauf.einstellung;
        auftrag.fen[0] = 0;
        auftrag.suchwert = 0;
        return true;
    }
}

void TestpositionBewerten(Testauftrag_t& auftrag)
{
    auftrag.fen[0] = 0;
    auftrag.suchwert = 0;
    if (auftrag.ruhewert >= WertGrenze || auftrag.ruhewert <= -WertGrenze)
        return;
    Zug_t zug = 0;
    std::int32_t wert = 0;
    BuchstellungSuchen(auftrag.einstellung->vorgabe, auftrag.stellung, nullptr, nullptr, zug, wert);
    auftrag.suchwert = std::clamp(wert, -WertGrenze, WertGrenze);
    if (auftrag.suchwert < -1 || auftrag.suchwert > 1) {
        char puffer[FenPufferGroesse];
        std::snprintf(auftrag.fen, sizeof auftrag.fen, "%s", FenSchreiben(auftrag.stellung, puffer));
    }
}

void TestergebnisSchreiben(std::FILE* ergebnisse, const Testauftrag_t& auftrag)
{
    if (!ergebnisse || !auftrag.fen[0])
        return;
    ErsatzDatei_t steuer(*auftrag.steuerdatei, false);
    if (steuer.Offen()) {
        steuer.Strom() << *auftrag.ergebnisdatei << '\n' << long(auftrag.partie) << '\n' << *auftrag.pgndatei << '\n';
        steuer.Abschliessen();
    }
    std::fprintf(ergebnisse, "%8ld%8ld%3d %s\n", long(auftrag.ruhewert), long(auftrag.suchwert), int(auftrag.ergebnis),
                 auftrag.fen);
    std::fflush(ergebnisse);
}

} // namespace pelgrave

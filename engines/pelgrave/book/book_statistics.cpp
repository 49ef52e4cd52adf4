#include "book/book_statistics.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "board/move_text.h"
#include "board/position.h"
#include "book/binary_fields.h"
#include "book/book_file.h"
#include "book/book_search.h"
#include "book/pgn.h"
#include "book/replace_file.h"
#include "moves/legal.h"

namespace pelgrave {
namespace {

constexpr unsigned MindestLaenge = 33; // plies a game needs to be added
constexpr unsigned HoechstLaenge = 54; // plies of a game that are added

// The two file-open messages of the builder, in ISO 8859-1 ("\xd6" is the capital O umlaut).
constexpr const char* OeffnenDateiFehler = "Fehler beim \xd6" "ffnen der Datei ";
constexpr const char* OeffnenVonFehler = "Fehler beim \xd6" "ffnen von ";

void PaarStart(Stellungspaar_t& paar, Zustandspaar_t& zustand)
{
    PaarGrundstellung(paar);
    PaarZustand(zustand, paar);
}

bool PaarVonFen(Stellungspaar_t& paar, Zustandspaar_t& zustand, const char* fen)
{
    if (!fen) {
        PaarStart(paar, zustand);
        return true;
    }
    if (!PaarAusFen(paar, fen))
        return false;
    PaarZustand(zustand, paar);
    return true;
}

// Plays a game from its start and finds the plies before the first repetition of the position
// four plies earlier (a move that cannot be made ends the game too), with the game's hash.
bool PartieVerfolgen(const char* startFen, const std::vector<Zug_t>& zuege, unsigned& anzahl, std::uint64_t& hash)
{
    Stellung_t s{};
    StellungsInfo_t info[2];
    if (!StellungSetzen(startFen, info[0], s))
        return false;
    hash = info[0].schluessel;
    unsigned drehung = 0;
    std::uint64_t ring[4] = {};
    anzahl = unsigned(zuege.size());
    for (unsigned i = 0; i < zuege.size(); ++i) {
        StellungsInfo_t& jetzt = info[i & 1];
        StellungsInfo_t& nach = info[(i + 1) & 1];
        const Zug_t zug = zuege[i];
        if (ZugArt(zug) == 0 || !ZugIstLegal(jetzt, s, zug) || !ZugImSpiel(jetzt, nach, zug, s)) {
            anzahl = i;
            break;
        }
        const std::uint64_t k = nach.schluessel;
        if (i >= 4 && k == ring[i % 4]) {
            anzahl = i - 1;
            break;
        }
        ring[i % 4] = k;
        drehung = (drehung + s.amZug) % 64; // 1 after a White move
        hash ^= std::rotl(k, int(drehung));
    }
    return true;
}

// Little-endian fields of the binary image.
void Schreiben32(std::ostream& aus, std::uint32_t v) { SchreibenLE(aus, v); }
void Schreiben64(std::ostream& aus, std::uint64_t v) { SchreibenLE(aus, v); }
bool Lesen32(std::istream& ein, std::uint32_t& v) { return LesenLE(ein, v); }
bool Lesen64(std::istream& ein, std::uint64_t& v) { return LesenLE(ein, v); }

bool LesenDouble(std::istream& ein, double& d)
{
    std::uint64_t v;
    if (!Lesen64(ein, v))
        return false;
    d = std::bit_cast<double>(v);
    return true;
}

void StatistikSchreiben(std::ostream& aus, const Zugstatistik_t& z)
{
    Schreiben64(aus, std::bit_cast<std::uint64_t>(z.summe));
    Schreiben64(aus, std::bit_cast<std::uint64_t>(z.quadratsumme));
    Schreiben64(aus, std::bit_cast<std::uint64_t>(z.gewicht));
    Schreiben32(aus, std::bit_cast<std::uint32_t>(z.wert));
    Schreiben32(aus, std::bit_cast<std::uint32_t>(z.mittel));
    Schreiben32(aus, std::bit_cast<std::uint32_t>(z.unsicherheit));
    Schreiben32(aus, z.zug);
    const char rest[8] = {char(z.besucht ? 1 : 0)}; // the visited flag and seven zero bytes
    aus.write(rest, 8);
}

bool StatistikLesen(std::istream& ein, Zugstatistik_t& z)
{
    unsigned char b[ZugstatistikBytes];
    if (!ein.read(reinterpret_cast<char*>(b), ZugstatistikBytes))
        return false;
    auto wort64 = [&](int o) { return WortLE<std::uint64_t>(b + o); };
    auto wort32 = [&](int o) { return WortLE<std::uint32_t>(b + o); };
    z.summe = std::bit_cast<double>(wort64(0));
    z.quadratsumme = std::bit_cast<double>(wort64(8));
    z.gewicht = std::bit_cast<double>(wort64(16));
    z.wert = std::bit_cast<float>(wort32(24));
    z.mittel = std::bit_cast<float>(wort32(28));
    z.unsicherheit = std::bit_cast<float>(wort32(32));
    z.zug = wort32(36);
    z.besucht = b[40] != 0;
    return true;
}

// Leading and trailing white space (and a CR of a CR LF line end) removed.
std::string Getrimmt(const std::string& text)
{
    const auto anfang = text.find_first_not_of(" \t\r\n");
    if (anfang == std::string::npos)
        return {};
    const auto ende = text.find_last_not_of(" \t\r\n");
    return text.substr(anfang, ende - anfang + 1);
}

// Export weight of a move whose value lies `abstand` below the best, for width B: 0..99.
int Exportgewicht(double abstand, double breite)
{
    const double x = 99.0 * (breite - abstand) / breite;
    if (!(x > 0.0)) // also a width of 0
        return 0;
    return x >= 99.0 ? 99 : int(x);
}

} // namespace

void EintragHinzufuegen(Buchstatistik_t& b, std::uint64_t schluessel, const Zugstatistik_t& beobachtung)
{
    auto [von, bis] = b.eintraege.equal_range(schluessel);
    for (auto it = von; it != bis; ++it) {
        if (it->second.zug == beobachtung.zug) {
            it->second.summe += beobachtung.summe;
            it->second.quadratsumme += beobachtung.quadratsumme;
            it->second.gewicht += beobachtung.gewicht;
            return;
        }
    }
    if (b.gesperrt)
        return;
    Zugstatistik_t neu;
    neu.summe = beobachtung.summe;
    neu.quadratsumme = beobachtung.quadratsumme;
    neu.gewicht = beobachtung.gewicht;
    neu.zug = beobachtung.zug;
    b.eintraege.emplace_hint(bis, schluessel, neu); // after the key's other elements
}

std::uint64_t PartieHash(const char* startFen, const std::vector<Zug_t>& zuege)
{
    unsigned anzahl = 0;
    std::uint64_t hash = 0;
    PartieVerfolgen(startFen, zuege, anzahl, hash);
    return hash;
}

unsigned PartieLaenge(const char* startFen, Buchstatistik_t& b, const std::vector<Zug_t>& zuege)
{
    if (zuege.size() < MindestLaenge)
        return 0;
    unsigned anzahl = 0;
    std::uint64_t hash = 0;
    if (!PartieVerfolgen(startFen, zuege, anzahl, hash) || anzahl < MindestLaenge)
        return 0;
    if (!b.partien.insert(hash).second)
        return 0;
    return std::min(anzahl, HoechstLaenge);
}

bool PartieEintragen(Buchstatistik_t& b, const std::vector<Zug_t>& zuege, const char* startFen, double v, double g)
{
    Stellungspaar_t paar;
    Zustandspaar_t zustand[2];
    if (!PaarVonFen(paar, zustand[0], startFen))
        return false;
    const unsigned n = PartieLaenge(startFen, b, zuege);
    if (n == 0)
        return false;
    const double d = v * g;
    for (unsigned i = 0; i < n; ++i) {
        const Zustandspaar_t& jetzt = zustand[i & 1];
        const double x = jetzt.seite == Weiss ? d : -d;
        Zugstatistik_t beobachtung;
        beobachtung.summe = g * x;
        beobachtung.quadratsumme = g * x * x;
        beobachtung.gewicht = g;
        beobachtung.zug = ZugWeissSicht(zuege[i], jetzt.seite);
        EintragHinzufuegen(b, jetzt.schluessel, beobachtung);
        PaarRuecknahme_t r;
        PaarRuecknahmeVorbereiten(r, paar);
        if (!PaarZugZiehen(zuege[i], r, jetzt, paar, zustand[(i + 1) & 1]))
            break; // cannot happen for the plies PartieLaenge counted
    }
    return true;
}

bool EloBerechnen(const std::string& pgnDatei, Spielerwertung& wertung, int& oben, int& schwach)
{
    PgnLeser_t leser(pgnDatei);
    if (!leser.Offen())
        return false;
    struct Spieler {
        double wertung = 2000.0;
        double punkte = 0.0;
        int partien = 0;
        double gegner = 0.0; // sum of the opponents' ratings of one pass
        double anteil = 0.0; // score P
    };
    std::map<std::string, Spieler> spieler;
    std::vector<std::pair<Spieler*, Spieler*>> partien;
    std::vector<Zug_t> zuege;
    PgnTags tags;
    while (leser.PartieLesen(zuege, tags)) {
        const std::string& ergebnis = tags["Result"];
        if (ergebnis == "*")
            continue;
        const double s = ergebnis == "1-0" ? 2.0 : ergebnis == "0-1" ? 0.0 : 1.0;
        Spieler& weiss = spieler[tags["White"]];
        Spieler& schwarz = spieler[tags["Black"]];
        weiss.punkte += s;
        schwarz.punkte += 2.0 - s;
        ++weiss.partien;
        ++schwarz.partien;
        partien.emplace_back(&weiss, &schwarz); // map nodes stay where they are
    }
    for (auto& [name, sp] : spieler)
        sp.anteil = sp.punkte * 0.5 / sp.partien;
    if (!spieler.empty()) {
        double versatz = 0.0;
        double vorher = 123456789.0;
        for (;;) {
            for (auto& [w, s] : partien) {
                w->gegner += s->wertung;
                s->gegner += w->wertung;
            }
            double summe = 0.0, groesste = 0.0;
            for (auto& [name, sp] : spieler) {
                const double e = 1.0 / (1.0 + std::pow(10.0, (sp.gegner / sp.partien - sp.wertung) / 400.0));
                const double delta = 200.0 * (sp.anteil - e);
                sp.wertung = sp.wertung + delta - versatz;
                sp.gegner = 0.0;
                summe += sp.wertung;
                groesste = std::max(groesste, delta * delta);
            }
            versatz = summe / double(spieler.size()) - 2000.0;
            if (groesste <= 0.01 || groesste >= 0.995 * vorher)
                break;
            vorher = groesste;
        }
    }
    for (const auto& [name, sp] : spieler)
        wertung[name] = int(sp.wertung);
    double staerker = -100000.0, schwaecher = -100000.0;
    for (const auto& [w, s] : partien) {
        staerker = std::max(staerker, std::max(w->wertung, s->wertung));
        schwaecher = std::max(schwaecher, std::min(w->wertung, s->wertung));
    }
    oben = int(staerker);
    schwach = int(schwaecher);
    return true;
}

bool PartienHinzufuegen(const std::string& pgnDatei, Buchstatistik_t& b, unsigned wert, bool elo)
{
    PgnLeser_t leser(pgnDatei);
    if (!leser.Offen())
        return false;
    Spielerwertung wertung;
    int oben = INT_MIN, schwach = INT_MIN;
    if (elo)
        EloBerechnen(pgnDatei, wertung, oben, schwach);
    auto bewertung = [&](const std::string& name) {
        const auto it = wertung.find(name);
        return it == wertung.end() ? 0.0 : double(it->second);
    };
    std::vector<Zug_t> zuege;
    PgnTags tags;
    std::string fen;
    int ergebnis = KeinErgebnis, weissElo = 0, schwarzElo = 0;
    while (NaechstePartie(leser, zuege, &tags, &ergebnis, &fen, &weissElo, &schwarzElo)) {
        const auto ende = tags.find("Termination");
        if (ende != tags.end() && ende->second == "time")
            continue;
        if (ergebnis == KeinErgebnis)
            continue;
        const double r = ergebnis == WeissGewinnt ? 1.0 : ergebnis == SchwarzGewinnt ? -1.0 : 0.0;
        double gewicht = 1.0;
        double w = weissElo, bl = schwarzElo;
        if (elo) {
            w = bewertung(tags["White"]);
            bl = bewertung(tags["Black"]);
            if (oben > INT_MIN) {
                const double m = std::max(400.0, double(oben) - 2000.0);
                const double verlierer = 0.5 * ((1.0 - r) * w + (1.0 + r) * bl);
                gewicht = std::min(1.0, (verlierer - schwach + m) / m);
            }
        }
        // A value of 0 gives a weight of 0: such a game adds nothing (a zero weight has no mean).
        const double g = wert * 0.001 * gewicht;
        if (gewicht <= 0.0 || g <= 0.0)
            continue;
        if ((w - bl < -400.0 && r == -1.0) || (w - bl > 400.0 && r == 1.0))
            continue;
        const double v = r - (2.0 / (1.0 + std::pow(10.0, (bl - w) / 400.0)) - 1.0);
        PartieEintragen(b, zuege, fen.empty() ? nullptr : fen.c_str(), v, g);
    }
    return true;
}

bool StellungenHinzufuegen(const std::string& datei, Buchstatistik_t& b, unsigned wert)
{
    std::ifstream ein(datei);
    if (!ein) {
        std::cerr << OeffnenDateiFehler << datei << '\n';
        return false;
    }
    const double g = wert * 0.001;
    std::string zeile;
    while (std::getline(ein, zeile)) {
        std::istringstream teile(zeile);
        std::string zugText;
        std::int32_t score = 0;
        if (!(teile >> zugText)) // an empty line
            continue;
        if (!(teile >> score))
            break;
        std::string fen;
        std::getline(teile, fen);
        fen = Getrimmt(fen);
        if (fen.empty())
            break;
        if (g <= 0.0)
            continue;
        Stellungspaar_t paar;
        Zustandspaar_t zustand;
        if (!PaarVonFen(paar, zustand, fen.c_str()))
            continue; // an unreadable position adds nothing
        const Zug_t zug = ZugVonText(zugText.c_str(), paar.normal);
        if (ZugArt(zug) == 0 || !ZugIstLegal(zustand.zustandNormal, paar.normal, zug))
            continue; // nor does a move that is not legal there
        double v = 2.0 / (1.0 + std::pow(10.0, -0.11 * score / 400.0)) - 1.0;
        if (zustand.seite == Schwarz)
            v = -v;
        Zugstatistik_t beobachtung;
        beobachtung.summe = g * v;
        beobachtung.quadratsumme = g * v * v;
        beobachtung.gewicht = g;
        beobachtung.zug = ZugWeissSicht(zug, zustand.seite);
        EintragHinzufuegen(b, zustand.schluessel, beobachtung);
    }
    return true;
}

bool AnalyseUeberspringen(Stellung_t& s, const StellungsInfo_t& info)
{
    int ergebnis = 0;
    if (SpielEndeTest(&ergebnis, info, s))
        return true;
    if (s.historieAnzahl > 100)
        return true;
    if (MaterialRemis(s) != 0)
        return true;
    int gleiche = 0;
    for (int i = 0; i + 1 < s.historieAnzahl; ++i)
        gleiche += s.historie[i] == info.schluessel ? 1 : 0;
    return gleiche > 1;
}

bool StellungenAnalysieren(const std::string& eingabe, const std::string& ausgabe, std::uint64_t knoten,
                           std::int32_t hash)
{
    std::ifstream ein(eingabe);
    if (!ein) {
        std::cerr << OeffnenVonFehler << eingabe << '\n';
        return false;
    }
    ErsatzDatei_t aus(ausgabe, false);
    if (!aus.Offen()) {
        std::cerr << OeffnenVonFehler << ausgabe << '\n';
        return false;
    }
    const std::int64_t budget = knoten > std::uint64_t(INT64_MAX / 5) ? INT64_MAX : std::int64_t(knoten * 5);
    std::string zeile;
    while (std::getline(ein, zeile)) {
        const std::string getrimmt = Getrimmt(zeile);
        if (getrimmt.empty())
            continue;
        char* ende = nullptr;
        const double gewicht = std::strtod(getrimmt.c_str(), &ende);
        if (ende == getrimmt.c_str())
            break;
        const std::string fen = Getrimmt(ende);
        if (fen.empty())
            break;
        if (gewicht < 0.001)
            continue;
        Stellung_t s{};
        StellungsInfo_t info;
        if (!StellungSetzen(fen.c_str(), info, s) || AnalyseUeberspringen(s, info))
            continue;
        Buchsuche_t vorgabe;
        vorgabe.hash = hash;
        vorgabe.knotenZeit = budget;
        vorgabe.zuegeBisKontrolle = 5;
        Zug_t zug = 0;
        std::int32_t wert = 0;
        BuchstellungSuchen(vorgabe, s, nullptr, nullptr, zug, wert);
        char text[ZugTextGroesse];
        aus.Strom() << ZugAlsText(zug, s, text) << ' ' << wert << ' ' << fen << '\n';
        aus.Strom().flush();
    }
    return aus.Abschliessen();
}

bool SpeicherSchreiben(const Buchstatistik_t& b, const std::string& datei)
{
    ErsatzDatei_t datei_(datei, true);
    if (!datei_.Offen())
        return false;
    std::ostream& aus = datei_.Strom();
    const char sperre = b.gesperrt ? 1 : 0;
    aus.write(&sperre, 1);
    Schreiben64(aus, std::bit_cast<std::uint64_t>(b.schwelle));
    Schreiben64(aus, std::bit_cast<std::uint64_t>(b.mindestbreite));
    Schreiben32(aus, std::uint32_t(b.partien.size()));
    for (std::uint64_t h : b.partien)
        Schreiben64(aus, h);
    Schreiben32(aus, std::uint32_t(b.eintraege.size()));
    for (const auto& [schluessel, z] : b.eintraege) {
        Schreiben64(aus, schluessel);
        StatistikSchreiben(aus, z);
    }
    return datei_.Abschliessen();
}

bool SpeicherLesen(Buchstatistik_t& b, const std::string& datei)
{
    std::ifstream ein(datei, std::ios::binary);
    if (!ein) {
        std::cerr << "info string error opening the input file " << datei << '\n';
        return false;
    }
    auto beschaedigt = [&]() {
        std::cerr << "info string book statistics file " << datei << " is damaged; " << b.partien.size()
                  << " games and " << b.eintraege.size() << " moves read\n";
        return false;
    };
    b.partien.clear();
    b.eintraege.clear();
    char sperre = 0;
    if (!ein.read(&sperre, 1))
        return beschaedigt();
    b.gesperrt = sperre != 0;
    double d = 0.0;
    if (!LesenDouble(ein, d))
        return beschaedigt();
    b.schwelle = d;
    if (!LesenDouble(ein, d))
        return beschaedigt();
    b.mindestbreite = d;
    std::uint32_t n = 0;
    if (!Lesen32(ein, n))
        return beschaedigt();
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint64_t h;
        if (!Lesen64(ein, h))
            return beschaedigt();
        b.partien.insert(b.partien.end(), h);
    }
    if (!Lesen32(ein, n))
        return beschaedigt();
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint64_t schluessel;
        Zugstatistik_t z;
        if (!Lesen64(ein, schluessel) || !StatistikLesen(ein, z))
            return beschaedigt();
        b.eintraege.emplace_hint(b.eintraege.end(), schluessel, z);
    }
    return true;
}

void BesuchtLoeschen(Buchstatistik_t& b)
{
    for (auto& [schluessel, z] : b.eintraege)
        z.besucht = false;
}

void StatistikBerechnen(Buchstatistik_t& b, Stellungspaar_t& paar, const Zustandspaar_t& zustand,
                        Zugstatistik_t& eltern)
{
    const auto [von, bis] = b.eintraege.equal_range(zustand.schluessel);
    if (von == bis)
        return;
    if (!von->second.besucht) {
        for (auto it = von; it != bis; ++it) {
            Zugstatistik_t& z = it->second;
            z.besucht = true;
            PaarRuecknahme_t r;
            PaarRuecknahmeVorbereiten(r, paar);
            Zustandspaar_t nach;
            if (PaarZugZiehen(ZugWeissSicht(z.zug, zustand.seite), r, zustand, paar, nach)) {
                StatistikBerechnen(b, paar, nach, z);
                PaarZugZuruecknehmen(r);
            }
            z.unsicherheit = float(1.0 / std::sqrt(z.gewicht));
            z.mittel = float(z.summe / z.gewicht);
            const double q = std::clamp((double(z.mittel) + 1.0) / 2.0, 1.0 / 11.0, 10.0 / 11.0);
            z.wert = float(-400.0 * std::log10(1.0 / q - 1.0) + 5.0 * std::log(z.gewicht));
        }
    }
    auto bester = von;
    for (auto it = von; it != bis; ++it)
        if (it->second.mittel > bester->second.mittel)
            bester = it;
    double G = 0.0, S = 0.0, Q = 0.0;
    if (std::next(von) == bis) {
        G = von->second.gewicht;
        S = von->second.summe;
        Q = von->second.quadratsumme;
    } else {
        const Zugstatistik_t& best = bester->second;
        for (auto it = von; it != bis; ++it) {
            const Zugstatistik_t& z = it->second;
            double f = 1.0;
            if (it != bester) {
                const double u = double(z.unsicherheit), ub = double(best.unsicherheit);
                const double abstand = (double(best.mittel) - double(z.mittel)) / std::sqrt(u * u + ub * ub);
                f = std::min(1.0, 1.0 - 3.0 * abstand);
            }
            if (f <= 0.0)
                continue;
            G += f * z.gewicht;
            S += f * z.summe;
            Q += f * z.quadratsumme;
        }
    }
    if (G > b.schwelle) {
        const double T = b.schwelle;
        const double alpha = std::min(1.0, 0.1 + 1.1 * T / ((1.1 - 1.0) * T + G));
        const double r = eltern.gewicht / (alpha * eltern.gewicht + (1.0 - alpha) * G);
        eltern.summe = r * (alpha * eltern.summe - (1.0 - alpha) * S);
        eltern.quadratsumme = r * (alpha * eltern.quadratsumme + (1.0 - alpha) * Q);
    }
}

bool BaumSchreiben(Buchstatistik_t& b, std::ostream& aus, Stellungspaar_t& paar, const Zustandspaar_t& zustand,
                   int tiefe, double breite)
{
    const auto [von, bis] = b.eintraege.equal_range(zustand.schluessel);
    if (von == bis || von->second.besucht)
        return true;
    std::vector<Zugstatistik_t*> auswahl;
    for (auto it = von; it != bis; ++it) {
        it->second.besucht = true;
        if (it->second.gewicht >= b.schwelle)
            auswahl.push_back(&it->second);
    }
    std::stable_sort(auswahl.begin(), auswahl.end(),
                     [](const Zugstatistik_t* a, const Zugstatistik_t* c) { return a->wert > c->wert; });
    bool erster = true;
    for (Zugstatistik_t* z : auswahl) {
        const Zug_t zug = ZugWeissSicht(z->zug, zustand.seite);
        PaarRuecknahme_t r;
        PaarRuecknahmeVorbereiten(r, paar);
        Zustandspaar_t nach;
        char text[ZugTextGroesse];
        ZugAlsText(zug, paar.normal, text);
        if (!PaarZugZiehen(zug, r, zustand, paar, nach))
            continue; // a move not legal here would make the book unreadable
        const double abstand = double(auswahl.front()->wert) - double(z->wert);
        BuchzugSchreiben(aus, tiefe, erster, text, Exportgewicht(abstand, breite));
        erster = false;
        BaumSchreiben(b, aus, paar, nach, tiefe + 1, std::max(breite - abstand, b.mindestbreite));
        PaarZugZuruecknehmen(r);
        BuchzugSchliessen(aus);
    }
    return true;
}

bool BuchSchreiben(Buchstatistik_t& b, const std::string& datei, double schwelle, double breite)
{
    b.schwelle = schwelle;
    b.mindestbreite = breite < 3.0 ? breite * 0.5 : 3.0;
    BesuchtLoeschen(b);
    Stellungspaar_t paar;
    Zustandspaar_t zustand;
    PaarStart(paar, zustand);
    Zugstatistik_t wurzel;
    StatistikBerechnen(b, paar, zustand, wurzel);
    ErsatzDatei_t aus(datei, false);
    if (!aus.Offen()) {
        std::cerr << "info string error opening the output file " << datei << '\n';
        return false;
    }
    BesuchtLoeschen(b);
    BaumSchreiben(b, aus.Strom(), paar, zustand, 0, breite);
    BuchdateiSchliessen(aus.Strom());
    if (!aus.Abschliessen()) {
        std::cerr << "info string error writing the output file " << datei << '\n';
        return false;
    }
    return true;
}

} // namespace pelgrave

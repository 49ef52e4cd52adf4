#include "search/time_net.h"

#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>

namespace pelgrave {

// The built-in net in the stored form: 16 inputs, 5 inner nodes, 1 output.
const char* const ZeitnetzText =
    "347 3 0 16 1 5 2 1 0 0 1 0 0 0 1 1 0 0 1 2 0 0 1 3 0 0 1 4 0 1 1 \n"
    "0 0 1 1 1 0 1 1 2 0 1 1 3 0 1 1 4 0 2 1 0 0 2 1 1 0 2 1 2 0 \n"
    "2 1 3 0 2 1 4 0 3 1 0 0 3 1 1 0 3 1 2 0 3 1 3 0 3 1 4 0 4 1 \n"
    "0 0 4 1 1 0 4 1 2 0 4 1 3 0 4 1 4 0 5 1 0 0 5 1 1 0 5 1 2 0 \n"
    "5 1 3 0 5 1 4 0 6 1 0 0 6 1 1 0 6 1 2 0 6 1 3 0 6 1 4 0 7 1 \n"
    "0 0 7 1 1 0 7 1 2 0 7 1 3 0 7 1 4 0 8 1 0 0 8 1 1 0 8 1 2 0 \n"
    "8 1 3 0 8 1 4 0 9 1 0 0 9 1 1 0 9 1 2 0 9 1 3 0 9 1 4 0 10 1 \n"
    "0 0 10 1 1 0 10 1 2 0 10 1 3 0 10 1 4 0 11 1 0 0 11 1 1 0 11 1 2 0 \n"
    "11 1 3 0 11 1 4 0 12 1 0 0 12 1 1 0 12 1 2 0 12 1 3 0 12 1 4 0 13 1 \n"
    "0 0 13 1 1 0 13 1 2 0 13 1 3 0 13 1 4 0 14 1 0 0 14 1 1 0 14 1 2 0 \n"
    "14 1 3 0 14 1 4 0 15 1 0 0 15 1 1 0 15 1 2 0 15 1 3 0 15 1 4 1 0 2 \n"
    "0 1 1 2 0 1 2 2 0 1 3 2 0 1 4 2 0 \n"
    "0.6275836333 -19.9999999 -0.06253105923 -0.3596320257 -19.9999999 \n"
    "0.06278561951 -19.9999999 -0.2112403939 0.6793484627 0.1183560699 \n"
    "-0.09292266371 -1.019498095 -0.1202933758 1.002051817 -0.5531408118 \n"
    "-0.2221900195 -0.004265942641 0.1231033914 0.4824774848 -0.7481742957 \n"
    "-0.2226497031 0.06008965641 0.1410587495 -1.098301066 1.364427184 \n"
    "-0.1381748152 -0.06547544066 0.1712910475 0.01164627651 -2.435462881 \n"
    "-0.4153831943 -0.4209207458 0.2483441281 0.2665671449 1.100473094 \n"
    "-0.2477733206 -0.353823439 0.2963732792 -1.178037474 1.17724237 \n"
    "-0.1107771975 -0.05985023601 0.1682390036 -1.181033505 1.631218473 \n"
    "0.2133896946 -0.2661337463 -0.02348280633 -1.436029735 0.6870926396 \n"
    "-0.1616738614 -0.05762153231 0.1382989887 -1.747358655 2.289928079 \n"
    "-0.4449287887 -0.2108336523 0.3289296576 -0.04253281253 -1.312139489 \n"
    "1.527321521 -0.3084476567 0.1979119986 -1.886759747 2.922405041 \n"
    "1.936030688 0.2005538985 -0.4337328556 0.5349696547 1.784540245 \n"
    "0.3580909435 0.6250239354 -0.3257086194 1.683590574 7.10233402 \n"
    "-0.3270687619 -0.1687356685 0.2147139257 10.97684069 -13.22039679 \n"
    "-2.229986814 -0.4655993964 0.4488665032 1.47863138 -1.707457195 0.02515350503 \n"
    "-0.2688509211 \n"
    "-0.2129239249 \n"
    "-0.5034767092 \n"
    "-0.05195119445 \n"
    "-0.04761059726 \n"
    ;

Zeitnetz_t::Zeitnetz_t()
{
    std::istringstream ein(ZeitnetzText);
    Laden(ein);
}

Zeitnetz_t::Zeitnetz_t(int innen)
{
    SchichtAnlegen(0, 16);
    SchichtAnlegen(1, innen);
    SchichtAnlegen(2, 1);
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < innen; ++j)
            Verbinden(0, i, 1, j);
    for (int j = 0; j < innen; ++j)
        Verbinden(1, j, 2, 0);
    Fertigstellen();
}

double Zeitnetz_t::Bewerten(const double eingaben[ZeitnetzEingaben])
{
    Zuruecksetzen();
    for (int i = 0; i < ZeitnetzEingaben; ++i)
        SetzeEingabe(i, eingaben[i]);
    Berechnen();
    return Ausgabewert();
}

void Zeitnetz_t::LernBeispiel(double ziel, double gewicht)
{
    FehlerZuruecksetzen();
    Zielwert(ziel, gewicht);
    FehlerRueckfuehren();
}

namespace {

double Erwartung(int wert) { return 1.0 / (1.0 + std::pow(10.0, -(wert * 110.0 / 1000.0) / 400.0)); }

} // namespace

void MerkmalsZeileSchreiben(const IterationsBericht_t& r, const IterationsBericht_t& q, std::ostream& aus)
{
    aus << int(r.geaendertJetzt) << ' ' << int(r.geaendertVorher) << ' ' << int(r.geaendertVorVorher) << ' ';
    aus << int(r.pv[1] == q.pv[1]) << ' ' << int(r.pv[2] == q.pv[2]) << ' ' << int(r.pv[1] == q.pv[3]) << ' '
        << int(q.pv[1] == r.pv[3]) << ' ';
    aus << int(r.imSchach) << ' ' << int(r.taktisch) << ' ';
    aus << r.wurzelZuege / 40.0 << ' ' << r.bedroht * 0.5 << ' ';
    const double t = r.knotenGesamt == 0 ? 1.0 : double(r.knotenGesamt);
    aus << double(q.knotenGesamt) / (t + double(q.knotenGesamt)) << ' ' << double(r.knotenBester) / t << ' '
        << double(r.knotenAndere1) / t << ' ' << double(r.knotenAndere2) / t << ' ';
    aus << 15.0 * (Erwartung(r.wert) - Erwartung(q.wert)) << ' ';
}

ZeitnetzTrainer_t::ZeitnetzTrainer_t() : netz_(std::make_unique<Zeitnetz_t>(5)), fehler_(&std::cerr) {}

void ZeitnetzTrainer_t::Init(int innen) { netz_ = std::make_unique<Zeitnetz_t>(innen); }

bool ZeitnetzTrainer_t::BeispieleHinzufuegen(const std::string& datei)
{
    std::ifstream ein(datei);
    if (!ein) {
        *fehler_ << "info string file not found: " << datei << '\n';
        return false;
    }
    for (;;) {
        Beispiel_t b;
        double verworfen;
        bool ganz = true;
        for (int i = 0; i < ZeitnetzEingaben && ganz; ++i)
            ganz = bool(ein >> b.eingaben[i]);
        ganz = ganz && (ein >> verworfen) && (ein >> b.ziel);
        if (!ganz)
            break;
        beispiele_.push_back(b);
    }
    return true;
}

void ZeitnetzTrainer_t::Lernen(int epochen)
{
    if (beispiele_.empty()) {
        *fehler_ << "info string nothing to learn\n";
        return;
    }
    double rms = 9.9;
    for (int epoche = 0; epoche < epochen; ++epoche) {
        double summe = 0.0;
        for (const Beispiel_t& b : beispiele_) {
            const double o = netz_->Bewerten(b.eingaben);
            summe += (o - b.ziel) * (o - b.ziel);
            netz_->LernBeispiel(b.ziel, 1.0);
        }
        netz_->GewichteAnpassen();
        rms = std::sqrt(summe / double(beispiele_.size()));
    }
    char zeile[80];
    std::snprintf(zeile, sizeof zeile, "info string Mittlerer Fehler %f\n", rms);
    *fehler_ << zeile;
}

bool ZeitnetzTrainer_t::Lesen(const std::string& datei)
{
    std::ifstream ein(datei);
    if (ein && ein.good()) {
        auto neu = std::make_unique<Zeitnetz_t>(0);
        if (neu->Laden(ein)) {
            netz_ = std::move(neu);
            return true;
        }
    }
    *fehler_ << "info string error reading file: " << datei << '\n';
    return false;
}

bool ZeitnetzTrainer_t::Schreiben(const std::string& datei)
{
    std::ofstream aus(datei, std::ios::trunc);
    bool gut = aus && netz_->Speichern(aus);
    if (gut) {
        aus << '\n';
        aus.flush();
        gut = bool(aus);
    }
    if (!gut)
        *fehler_ << "info string error writing file: " << datei << '\n';
    return gut;
}

} // namespace pelgrave

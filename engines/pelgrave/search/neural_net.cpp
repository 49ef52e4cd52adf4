#include "search/neural_net.h"

#include <cmath>
#include <limits>

#include "search/random.h"

namespace pelgrave {
namespace {

// Bounds on a stored net, so a crafted file cannot make the reader allocate without end.
constexpr std::uint32_t MaxBauplan = 1u << 22;
constexpr int MaxSchichten = 64;
constexpr int MaxKnoten = 1 << 16;

double Gleichverteilt()
{
    static Zufall_t zufall = [] {
        Zufall_t z;
        ZufallStarten(z, 0);
        return z;
    }();
    return double(ZufallWort(zufall)) / 4294967295.0;
}

} // namespace

NeuroNetz_t::NeuroNetz_t() : bauplan_{3}, schichten_(1) {}

std::vector<NeuroNetz_t::Verbindung_t>* NeuroNetz_t::AusgaengeVon(int schicht, int knoten)
{
    if (schicht == 0)
        return (knoten >= 0 && knoten < int(eingabe_.size())) ? &eingabe_[knoten].ausgaenge : nullptr;
    if (schicht < 0 || schicht > int(schichten_.size()))
        return nullptr;
    auto& s = schichten_[schicht - 1];
    return (knoten >= 0 && knoten < int(s.size())) ? &s[knoten].ausgaenge : nullptr;
}

NeuroNetz_t::KnotenZiel_t* NeuroNetz_t::ZielVon(int schicht, int knoten)
{
    if (schicht > int(schichten_.size()))
        return (knoten >= 0 && knoten < int(ausgabe_.size())) ? &ausgabe_[knoten] : nullptr;
    if (schicht < 1)
        return nullptr;
    auto& s = schichten_[schicht - 1];
    return (knoten >= 0 && knoten < int(s.size())) ? &s[knoten] : nullptr;
}

void NeuroNetz_t::SchichtAnlegen(int schicht, int anzahl)
{
    if (bauplanAufzeichnen_) {
        bauplan_.push_back(schicht);
        bauplan_.push_back(anzahl);
    }
    if (anzahl < 0)
        anzahl = 0;
    if (schicht == 0) {
        eingabe_.assign(std::size_t(anzahl) + 1, KnotenEingabe_t{});
        eingabe_.back().wert = 1.0;
    } else if (schicht == int(schichten_.size()) + 1) {
        ausgabe_.assign(std::size_t(anzahl), KnotenAusgabe_t{});
    } else if (schicht >= 1 && schicht <= int(schichten_.size())) {
        schichten_[schicht - 1].assign(std::size_t(anzahl), KnotenInnen_t{});
    }
}

void NeuroNetz_t::Verbinden(int vonSchicht, int vonKnoten, int nachSchicht, int nachKnoten, double gewicht)
{
    if (bauplanAufzeichnen_)
        bauplan_.insert(bauplan_.end(), {vonSchicht, vonKnoten, nachSchicht, nachKnoten});
    std::vector<Verbindung_t>* aus = AusgaengeVon(vonSchicht, vonKnoten);
    KnotenZiel_t* ziel = ZielVon(nachSchicht, nachKnoten);
    if (aus && ziel)
        aus->push_back(Verbindung_t{ziel, gewicht});
}

void NeuroNetz_t::Fertigstellen()
{
    KnotenEingabe_t& bias = eingabe_.back();
    for (auto& schicht : schichten_)
        for (KnotenInnen_t& k : schicht)
            bias.ausgaenge.push_back(Verbindung_t{&k, 0.0});
    for (KnotenAusgabe_t& k : ausgabe_)
        bias.ausgaenge.push_back(Verbindung_t{&k, 0.0});
    auto eintragen = [&](Knoten_t& quelle, std::vector<Verbindung_t>& ausgaenge, double* quellfehler) {
        anzahlGewichte_ += std::uint32_t(ausgaenge.size());
        for (Verbindung_t& v : ausgaenge)
            v.ziel->eingaenge.push_back(Eingang_t{0.0, lernparameter.schrittStart, 1, &quelle.wert, quellfehler, &v});
    };
    for (auto& schicht : schichten_)
        for (KnotenInnen_t& k : schicht)
            eintragen(k, k.ausgaenge, &k.fehler);
    for (KnotenEingabe_t& k : eingabe_)
        eintragen(k, k.ausgaenge, nullptr);
    auto grenze = [](KnotenZiel_t& k) {
        k.ersterEingabeEingang = k.eingaenge.size();
        for (std::size_t i = 0; i < k.eingaenge.size(); ++i)
            if (!k.eingaenge[i].quellfehler) {
                k.ersterEingabeEingang = i;
                break;
            }
    };
    for (KnotenAusgabe_t& k : ausgabe_)
        grenze(k);
    for (auto& schicht : schichten_)
        for (KnotenInnen_t& k : schicht)
            grenze(k);
}

void NeuroNetz_t::Zuruecksetzen()
{
    for (std::size_t i = 0; i + 1 < eingabe_.size(); ++i)
        eingabe_[i].wert = 0.0;
    for (auto& schicht : schichten_)
        for (KnotenInnen_t& k : schicht)
            k.summe = 0.0;
    for (KnotenAusgabe_t& k : ausgabe_)
        k.summe = 0.0;
}

void NeuroNetz_t::SetzeEingabe(int i, double x)
{
    if (i < 0 || i + 1 >= int(eingabe_.size()))
        return; // the bias node is not an input
    eingabe_[i].wert = x;
    for (Verbindung_t& v : eingabe_[i].ausgaenge)
        v.ziel->summe += x * v.gewicht;
}

void NeuroNetz_t::Berechnen()
{
    for (Verbindung_t& v : eingabe_.back().ausgaenge)
        v.ziel->summe += v.gewicht;
    for (auto& schicht : schichten_)
        for (KnotenInnen_t& k : schicht) {
            k.wert = std::tanh(k.summe);
            for (Verbindung_t& v : k.ausgaenge)
                v.ziel->summe += v.gewicht * k.wert;
        }
    for (KnotenAusgabe_t& k : ausgabe_)
        k.wert = k.summe;
}

void NeuroNetz_t::FehlerZuruecksetzen()
{
    for (auto& schicht : schichten_)
        for (KnotenInnen_t& k : schicht)
            k.fehler = 0.0;
    for (KnotenAusgabe_t& k : ausgabe_)
        k.fehler = 0.0;
}

void NeuroNetz_t::KnotenZiel_t::GradientSammeln(double d)
{
    for (std::size_t i = 0; i < ersterEingabeEingang; ++i) {
        Eingang_t& e = eingaenge[i];
        e.gradient += *e.quellwert * d;
        *e.quellfehler += e.verbindung->gewicht * d;
    }
    for (std::size_t i = ersterEingabeEingang; i < eingaenge.size(); ++i)
        eingaenge[i].gradient += *eingaenge[i].quellwert * d;
}

void NeuroNetz_t::Zielwert(double ziel, double gewichtung)
{
    if (ausgabe_.empty() || anzahlGewichte_ == 0)
        return;
    KnotenAusgabe_t& k = ausgabe_[0];
    k.fehler = 2.0 * gewichtung * (ziel - k.wert) / double(anzahlGewichte_);
    k.GradientSammeln(k.fehler);
}

void NeuroNetz_t::FehlerRueckfuehren()
{
    for (auto s = schichten_.rbegin(); s != schichten_.rend(); ++s)
        for (KnotenInnen_t& k : *s)
            k.GradientSammeln(((1.0 - k.wert * k.wert) + lernparameter.flachstelle) * k.fehler);
}

void NeuroNetz_t::KnotenZiel_t::GewichteAnpassen(const Lernparameter_t& p)
{
    for (Eingang_t& e : eingaenge) {
        const double u = Gleichverteilt();
        if (e.richtung * e.gradient > 0) {
            e.schritt *= p.vergroesserungMin + u * (p.vergroesserungMax - p.vergroesserungMin);
            if (e.schritt > p.schrittMax)
                e.schritt = p.schrittMax;
        } else {
            e.richtung = -e.richtung;
            e.schritt *= p.verkleinerungMin + u * (p.verkleinerungMax - p.verkleinerungMin);
            if (e.schritt < p.schrittMin)
                e.schritt = p.schrittMin;
        }
        e.gradient = 0.0;
        double& g = e.verbindung->gewicht;
        g += e.richtung * e.schritt;
        if (g > p.gewichtMax) {
            g = p.gewichtMax;
            e.schritt = p.schrittMin;
        } else if (g < -p.gewichtMax) {
            g = -p.gewichtMax;
            e.schritt = p.schrittMin;
        }
    }
}

void NeuroNetz_t::GewichteAnpassen()
{
    for (KnotenAusgabe_t& k : ausgabe_)
        k.GewichteAnpassen(lernparameter);
    for (auto s = schichten_.rbegin(); s != schichten_.rend(); ++s)
        for (KnotenInnen_t& k : *s)
            k.GewichteAnpassen(lernparameter);
}

std::vector<double> NeuroNetz_t::Gewichte() const
{
    std::vector<double> g;
    for (const KnotenEingabe_t& k : eingabe_)
        for (const Verbindung_t& v : k.ausgaenge)
            g.push_back(v.gewicht);
    for (const auto& schicht : schichten_)
        for (const KnotenInnen_t& k : schicht)
            for (const Verbindung_t& v : k.ausgaenge)
                g.push_back(v.gewicht);
    return g;
}

bool NeuroNetz_t::Speichern(std::ostream& aus) const
{
    aus << bauplan_.size() << ' ';
    for (std::size_t i = 0; i < bauplan_.size(); ++i) {
        aus << bauplan_[i] << ' ';
        if ((i + 1) % 30 == 0)
            aus << '\n';
    }
    aus << '\n';
    const std::streamsize vorher = aus.precision();
    if (vorher < 10)
        aus.precision(10);
    auto knoten = [&](const std::vector<Verbindung_t>& ausgaenge) {
        for (const Verbindung_t& v : ausgaenge)
            aus << v.gewicht << ' ';
        aus << '\n';
    };
    for (const KnotenEingabe_t& k : eingabe_)
        knoten(k.ausgaenge);
    for (const auto& schicht : schichten_)
        for (const KnotenInnen_t& k : schicht)
            knoten(k.ausgaenge);
    aus.precision(vorher);
    return bool(aus);
}

bool NeuroNetz_t::Laden(std::istream& ein)
{
    std::uint32_t n = 0;
    if (!(ein >> n) || n > MaxBauplan)
        return false;
    bauplanAufzeichnen_ = false;
    anzahlGewichte_ = 0;
    bauplan_.clear();
    eingabe_.clear();
    schichten_.clear();
    ausgabe_.clear();
    for (std::uint32_t i = 0; i < n; ++i) {
        std::int32_t wert;
        if (!(ein >> wert))
            return false;
        bauplan_.push_back(wert);
    }
    if (bauplan_.empty() || bauplan_[0] <= 2 || bauplan_[0] > MaxSchichten)
        return false;
    const int schichten = bauplan_[0];
    schichten_.assign(std::size_t(schichten - 2), {});
    for (int k = 0; k < schichten; ++k) {
        if (bauplan_.size() < std::size_t(2 * k + 3))
            return false;
        const int schicht = bauplan_[2 * k + 1], anzahl = bauplan_[2 * k + 2];
        if (schicht < 0 || schicht >= schichten || anzahl < 0 || anzahl > MaxKnoten)
            return false;
        SchichtAnlegen(schicht, anzahl);
    }
    std::size_t pos = std::size_t(2 * schichten + 1);
    const int eingabeKnoten = int(eingabe_.size()) - 1; // the bias node is never named
    auto knotenzahl = [&](int schicht) {
        if (schicht == 0)
            return eingabeKnoten;
        if (schicht == schichten - 1)
            return int(ausgabe_.size());
        return int(schichten_[schicht - 1].size());
    };
    for (; bauplan_.size() - pos >= 4; pos += 4) {
        const int vs = bauplan_[pos], vk = bauplan_[pos + 1], ns = bauplan_[pos + 2], nk = bauplan_[pos + 3];
        // Only existing nodes, from a lower layer to a higher one.
        if (vs < 0 || vs >= schichten - 1 || ns <= vs || ns >= schichten || vk < 0 || vk >= knotenzahl(vs) || nk < 0 ||
            nk >= knotenzahl(ns))
            return false;
        Verbinden(vs, vk, ns, nk, 0.0);
    }
    if (pos != bauplan_.size())
        return false;
    if (eingabe_.empty())
        return false;
    Fertigstellen();
    auto lesen = [&](std::vector<Verbindung_t>& ausgaenge) {
        for (Verbindung_t& v : ausgaenge)
            if (!(ein >> v.gewicht))
                return false;
        return true;
    };
    for (KnotenEingabe_t& k : eingabe_)
        if (!lesen(k.ausgaenge))
            return false;
    for (auto& schicht : schichten_)
        for (KnotenInnen_t& k : schicht)
            if (!lesen(k.ausgaenge))
                return false;
    int mitZustand = 0;
    if ((ein >> mitZustand) && mitZustand == 1) {
        auto zustand = [&](KnotenZiel_t& k) {
            for (Eingang_t& e : k.eingaenge)
                if (!(ein >> e.richtung >> e.schritt))
                    return false;
            return true;
        };
        for (auto& schicht : schichten_)
            for (KnotenInnen_t& k : schicht)
                if (!zustand(k))
                    return false;
        for (KnotenAusgabe_t& k : ausgabe_)
            if (!zustand(k))
                return false;
    }
    return true;
}

} // namespace pelgrave

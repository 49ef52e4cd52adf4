#pragma once
// A small feed-forward net (tanh inner layers, linear output) trained by
// resilient propagation, built from a construction log that is also its stored form.

#include <cstdint>
#include <istream>
#include <ostream>
#include <vector>

namespace pelgrave {

struct Lernparameter_t {
    double verkleinerungMin = 0.45, verkleinerungMax = 0.55;
    double vergroesserungMin = 1.16, vergroesserungMax = 1.24;
    double schrittMin = 1e-11;
    double schrittStart = 1e-7;
    double schrittMax = 0.5;
    double gewichtMax = 19.9999999;
    double flachstelle = 0.001;
};

class NeuroNetz_t {
public:
    struct KnotenZiel_t;

    struct Knoten_t {
        double wert = 0.0;
        virtual ~Knoten_t() = default;
        virtual void FehlerHinzufuegen(double d) = 0;
    };
    struct Verbindung_t {
        KnotenZiel_t* ziel;
        double gewicht;
    };
    struct Eingang_t {
        double gradient;
        double schritt;
        std::int32_t richtung;
        const double* quellwert;
        double* quellfehler; // null for an input source
        Verbindung_t* verbindung;
    };
    struct KnotenEingabe_t : Knoten_t {
        std::vector<Verbindung_t> ausgaenge;
        void FehlerHinzufuegen(double) override {}
    };
    struct KnotenZiel_t : Knoten_t {
        double summe = 0.0;
        double fehler = 0.0;
        std::vector<Eingang_t> eingaenge;
        std::size_t ersterEingabeEingang = 0;
        void FehlerHinzufuegen(double d) override { fehler += d; }
        void GradientSammeln(double d);
        void GewichteAnpassen(const Lernparameter_t& p);
    };
    struct KnotenInnen_t : KnotenZiel_t {
        std::vector<Verbindung_t> ausgaenge;
    };
    struct KnotenAusgabe_t : KnotenZiel_t {};

    NeuroNetz_t();
    NeuroNetz_t(const NeuroNetz_t&) = delete;
    NeuroNetz_t& operator=(const NeuroNetz_t&) = delete;
    virtual ~NeuroNetz_t() = default;

    void SchichtAnlegen(int schicht, int anzahl);
    void Verbinden(int vonSchicht, int vonKnoten, int nachSchicht, int nachKnoten, double gewicht = 0.0);
    void Fertigstellen();

    void Zuruecksetzen();
    void SetzeEingabe(int i, double x);
    void Berechnen();
    double Ausgabewert() const { return ausgabe_.empty() ? 0.0 : ausgabe_[0].wert; }

    void FehlerZuruecksetzen();
    void Zielwert(double ziel, double gewichtung);
    void FehlerRueckfuehren();
    void GewichteAnpassen();

    bool Speichern(std::ostream& aus) const;
    bool Laden(std::istream& ein);
    static void Standardparameter(Lernparameter_t& p) { p = Lernparameter_t{}; }

    std::uint32_t AnzahlGewichte() const { return anzahlGewichte_; }
    const std::vector<std::int32_t>& Bauplan() const { return bauplan_; }
    // Weights in the order of the stored form.
    std::vector<double> Gewichte() const;
    std::vector<KnotenEingabe_t>& Eingabe() { return eingabe_; }
    std::vector<std::vector<KnotenInnen_t>>& Schichten() { return schichten_; }
    std::vector<KnotenAusgabe_t>& Ausgabe() { return ausgabe_; }
    Lernparameter_t lernparameter;

private:
    std::vector<Verbindung_t>* AusgaengeVon(int schicht, int knoten);
    KnotenZiel_t* ZielVon(int schicht, int knoten);

    std::vector<std::int32_t> bauplan_;
    bool bauplanAufzeichnen_ = true;
    std::vector<KnotenEingabe_t> eingabe_;
    std::vector<std::vector<KnotenInnen_t>> schichten_;
    std::vector<KnotenAusgabe_t> ausgabe_;
    std::uint32_t anzahlGewichte_ = 0;
};

} // namespace pelgrave

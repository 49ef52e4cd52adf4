#pragma once
// The time net: after each iteration it weighs, from 16 features of the last two
// iterations, whether the search goes on; and its trainer working on a time log.

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "board/types.h"
#include "search/neural_net.h"

namespace pelgrave {

constexpr int ZeitnetzEingaben = 16;
extern const char* const ZeitnetzText;

class Zeitnetz_t : public NeuroNetz_t {
public:
    // The built-in net.
    Zeitnetz_t();
    // 16 inputs, `innen` inner nodes, one output, all weights 0.0.
    explicit Zeitnetz_t(int innen);
    double Bewerten(const double eingaben[ZeitnetzEingaben]);
    // Gathers the changes of one sample after Bewerten of the same inputs.
    void LernBeispiel(double ziel, double gewicht);
};

// One finished iteration as the root search describes it.
struct IterationsBericht_t {
    std::uint8_t geaendertJetzt = 0, geaendertVorher = 0, geaendertVorVorher = 0;
    std::uint8_t imSchach = 0;
    std::uint8_t taktisch = 0;
    std::int32_t wurzelZuege = 0;
    std::int32_t bedroht = 0;
    std::uint64_t knotenBester = 0, knotenAndere1 = 0, knotenAndere2 = 0, knotenGesamt = 0;
    Zug_t pv[4] = {};
    std::int32_t wert = 0;
};

// The 16 features of report `r` after report `q`, each followed by a blank.
void MerkmalsZeileSchreiben(const IterationsBericht_t& r, const IterationsBericht_t& q, std::ostream& aus);

class ZeitnetzTrainer_t {
public:
    struct Beispiel_t {
        double eingaben[ZeitnetzEingaben];
        double ziel;
    };

    ZeitnetzTrainer_t();
    virtual ~ZeitnetzTrainer_t() = default;
    void Init(int innen);
    bool BeispieleHinzufuegen(const std::string& datei);
    void Lernen(int epochen);
    bool Lesen(const std::string& datei);
    bool Schreiben(const std::string& datei);

    Zeitnetz_t& Netz() { return *netz_; }
    const std::vector<Beispiel_t>& Beispiele() const { return beispiele_; }
    // Where the messages go (standard error).
    void FehlerStrom(std::ostream& strom) { fehler_ = &strom; }

private:
    std::unique_ptr<Zeitnetz_t> netz_;
    std::vector<Beispiel_t> beispiele_;
    std::ostream* fehler_;
};

} // namespace pelgrave

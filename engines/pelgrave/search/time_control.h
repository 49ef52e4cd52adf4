#pragma once
// Limits of one search, filled from a UCI "go" command, and the three questions
// the search asks of them.

#include <cstdint>

namespace pelgrave {

constexpr std::int64_t KeinZeitlimit = 0x007F0000FFFF0000LL;
constexpr std::int64_t KeinKnotenlimit = 0x7FFF0000FFFF0000LL;
// The double just above 1.2.
constexpr double ZeitFaktor = 1.2000000000000002;

// Milliseconds of the steady clock.
std::int64_t JetztMs();

struct Zeitvorgabe_t {
    std::int64_t start = 0;
    std::int64_t soll = KeinZeitlimit;       // target time for the move
    std::int64_t iterGrenze = KeinZeitlimit; // no new iteration, running one cut short
    std::int64_t hart = KeinZeitlimit;       // stop at once
    std::int64_t knotenWeich = KeinKnotenlimit;
    std::int64_t knotenHart = KeinKnotenlimit;
    std::int32_t maxTiefe = 1000; // last iteration allowed, 0-based
    std::uint8_t reserve = 0;
    std::uint8_t knotenUhr = 0;   // elapsed "time" is the node count
    std::uint8_t unendlich = 0;   // "go infinite": the move is reported only after "stop"

    // Construction state: no limits.
    void Leeren() { *this = Zeitvorgabe_t{}; }
    // Fills every field from the values of a "go" command (0 when not given).
    void Setzen(std::int64_t zeit, std::int64_t inkrement, std::int32_t zuegeBisKontrolle, std::int64_t knoten,
                std::int64_t zugzeit, bool unendlich, bool knotenAlsUhr, std::int32_t matt, std::int32_t tiefe);
    std::int64_t Vergangen(std::int64_t knoten) const { return knotenUhr ? knoten : JetztMs() - start; }
    // The search must stop at once.
    bool SofortStoppen(std::int64_t knoten) const { return knoten >= knotenHart || Vergangen(knoten) >= hart; }
    // The running iteration has used up its share.
    bool IterationVorbei(std::int64_t knoten) const { return Vergangen(knoten) >= iterGrenze; }
    // Another iteration is worth starting; `gewicht` comes from the time net.
    bool NaechsteIteration(std::int64_t knoten, double gewicht) const;
};

} // namespace pelgrave

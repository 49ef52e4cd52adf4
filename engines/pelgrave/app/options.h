#pragma once
// UCI options: a fixed table of definitions and a store of current values built from it.
// Values change only on the protocol thread; the search reads them at its start.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace pelgrave {

class Ausgabe_t;

enum OptionArt : std::int32_t { OptionCheck = 0, OptionSpin = 1, OptionButton = 3, OptionString = 4 };

struct OptionDef_t {
    std::int32_t art;
    std::int32_t sichtbar;
    const char* name; // null ends the table
    const char* vorgabe;
    std::int32_t min, max;
    const void* reserve;
};

// The engine's table and the random player's empty one.
extern const OptionDef_t EngineOptionen[];
extern const OptionDef_t ZufallOptionen[];

// Indices in the engine's table.
enum OptionIndex : int {
    OptHash = 0, OptPonder, OptOwnBook, OptClearHash, OptMultiPv, OptMultiPvScore, OptChess960, OptBookFile,
    OptOpponent, OptBitbaseCache, OptBitbasePath, OptProzessoren, OptTimeLogfile, OptNoOutput, OptResign,
};

constexpr int OptionTextMax = 256;

struct OptionWert_t {
    std::atomic<std::int32_t> wert{0};
    char text[OptionTextMax + 4] = {};
};

class Optionen_t {
public:
    explicit Optionen_t(const OptionDef_t* definitionen);
    Optionen_t(const Optionen_t&) = delete;
    Optionen_t& operator=(const Optionen_t&) = delete;

    // Carries out a "setoption" line; true when a value changed.
    bool OptionSetzen(const char* zeile);
    // Index of the option with exactly this name, or -1.
    int OptionFinden(const char* name) const;
    // "Hash" held to 1..1000.
    void HashSetzen(std::int32_t wert);
    void EigenesBuchAus();
    // Whether "Clear Hash" was pressed; resets it.
    bool ClearHashNehmen();

    int Anzahl() const { return anzahl_; }
    const OptionDef_t* Definitionen() const { return definitionen_; }
    std::int32_t Wert(int index) const { return werte_[index].wert.load(std::memory_order_relaxed); }
    bool An(int index) const { return Wert(index) != 0; }
    std::string Text(int index) const;

private:
    void Setzen(int index, std::int32_t wert, const char* text);

    const OptionDef_t* definitionen_;
    std::unique_ptr<OptionWert_t[]> werte_;
    int anzahl_ = 0;
    mutable std::mutex sperre_; // guards the texts
};

// One "option name" line per listed definition.
void OptionenAuflisten(const OptionDef_t* definitionen, Ausgabe_t& ausgabe);

} // namespace pelgrave

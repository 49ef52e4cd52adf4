#pragma once
// The interpreter's maintenance commands "book ..." (book builder and book files) and
// "time ..." (the time net's trainer). Sub-commands are found anywhere in the text after the
// command word, so several may stand on one line; each argument ends at the next keyword.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pelgrave {

class Ausgabe_t;
class ZeitnetzTrainer_t;
struct Buchstatistik_t;

constexpr std::size_t ArgumentGroesse = 1024;

// The objects the commands keep between lines, made on first use.
struct Wartung_t {
    Wartung_t();
    ~Wartung_t();
    std::unique_ptr<ZeitnetzTrainer_t> trainer;
    std::unique_ptr<Buchstatistik_t> buch;
};

// The argument at `start`: leading white space skipped, ended by the earliest terminator (or
// the end of the text), trailing white space removed. Nothing when it has ArgumentGroesse or
// more characters.
std::optional<std::string> ArgumentHolen(const char* start, const std::vector<const char*>& enden);
// A decimal number as ParseInt64 reads it; K or k right after the digits multiplies by 1000,
// M or m by 1,000,000.
std::int64_t AnzahlLesen(const char* text);

// "time ..." and "book ..." lines (the whole line, command word included).
void ZeitBefehl(Wartung_t& w, const char* zeile);
void BuchBefehl(Wartung_t& w, Ausgabe_t& ausgabe, const char* zeile);

} // namespace pelgrave

#pragma once
// "--CSVN IN OUT": every line of IN is searched as a position by one of three workers,
// each with a search object of its own; OUT gets "TEXT bm MOVE" per line in line order.

#include <cstdint>
#include <cstdio>
#include <map>
#include <ostream>
#include <mutex>
#include <string>

#include "book/book_search.h"

namespace pelgrave {

constexpr int EpdTextGroesse = 92;      // 91 characters and the terminator
constexpr int EpdErgebnisGroesse = 12;
constexpr int EpdLeseGroesse = 500;     // a physical line is read in pieces of 499 characters
constexpr std::size_t EpdPuffer = 100;  // results kept before the lowest are written
constexpr std::size_t EpdSchub = 60;    // results written when the buffer overflows

struct EpdZeile_t {
    std::int32_t nummer = 0;
    char text[EpdTextGroesse] = {};
    char ergebnis[EpdErgebnisGroesse] = {};
    Buchsuche_t vorgabe; // how the position is searched
};

struct EpdLeser_t {
    std::mutex sperre;
    std::FILE* datei = nullptr;
    std::int32_t zeile = 0;
    std::int32_t erste = 0;
    std::int32_t letzte = 2147483647;
    Buchsuche_t vorgabe; // handed to every record
};

struct EpdSchreiber_t {
    std::ostream* datei = nullptr;
    std::mutex sperre;
    std::map<std::int32_t, EpdZeile_t> warten;
    std::int32_t naechste = 1; // number of the next line to write
};

// Next record; false at the end of the file or past the last wanted line.
bool EpdLesen(EpdLeser_t& leser, EpdZeile_t& zeile);
// Searches the record's position; the result is the move text or "(not found)".
void EpdLoesen(EpdZeile_t& zeile);
// Keeps the result; once more than EpdPuffer are kept, writes up to EpdSchub of them that
// continue the written lines without a gap.
void EpdSchreiben(EpdSchreiber_t& schreiber, const EpdZeile_t& zeile);
// Writes every kept result in line order (the caller closes the file).
void EpdSchreiberSchliessen(EpdSchreiber_t& schreiber);

// A search of every position: 4 MB table, no book, a clock of 10,000,000 searched nodes with
// 4 moves to go.
Buchsuche_t EpdVorgabe();

// The runner of the command line (argv[2] in, argv[3] out).
int EpdLauf(char** argv);
// The runner with a given search and worker count. The output is written under a temporary
// name beside `aus` and renamed at the end. 0, or 1 when a file cannot be opened.
int EpdLauf(const std::string& ein, const std::string& aus, const Buchsuche_t& vorgabe, int arbeiter = 3);

} // namespace pelgrave

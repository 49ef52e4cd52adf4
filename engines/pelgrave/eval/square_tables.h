#pragma once
// Square tables of the evaluation in White's view, indexed by square (0 = a8).
// Each is given for files a to d and mirrored onto e to h; a Black piece reads the
// entry of its square mirrored to White's side (square XOR 56).

#include <array>

#include "eval/value_pair.h"

namespace pelgrave {

using FeldTabelle = std::array<Wertpaar, 64>;

// Rows from rank 8 down to rank 1, files a..d, pairs m/e.
constexpr FeldTabelle Quartiere(const int (&q)[8][4][2])
{
    FeldTabelle t{};
    for (int zeile = 0; zeile < 8; ++zeile)
        for (int datei = 0; datei < 8; ++datei) {
            int d = datei < 4 ? datei : 7 - datei;
            t[zeile * 8 + datei] = WP(q[zeile][d][0], q[zeile][d][1]);
        }
    return t;
}

// Plain values, same layout.
constexpr std::array<int, 64> QuartiereEinfach(const int (&q)[8][4])
{
    std::array<int, 64> t{};
    for (int zeile = 0; zeile < 8; ++zeile)
        for (int datei = 0; datei < 8; ++datei)
            t[zeile * 8 + datei] = q[zeile][datei < 4 ? datei : 7 - datei];
    return t;
}

// Distance of a king from the centre: 252 in a corner, 0 on d4 e4 d5 e5.
inline constexpr std::array<int, 64> Zentrum = QuartiereEinfach({
    {252, 206, 166, 129}, {206, 148, 111, 79}, {166, 111, 64, 36}, {129, 79, 36, 0},
    {129, 79, 36, 0}, {166, 111, 64, 36}, {206, 148, 111, 79}, {252, 206, 166, 129},
});

} // namespace pelgrave

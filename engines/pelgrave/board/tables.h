#pragma once
// Fixed tables: everything that depends on squares alone. Filled once by
// TabellenInit (through StartInit, board/startup.h); read-only afterwards.

#include <cstdint>

#include "board/types.h"

namespace pelgrave {

extern std::uint8_t BitZahl16[65536];
extern std::int32_t TiefstesBitFaltung[256];
extern Bitbrett KoenigAngriffe[64];
extern Bitbrett SpringerAngriffe[64];
extern Bitbrett Zwischenfelder[64][64];
// Per square: rank, file, diagonal a1-h8 direction, diagonal a8-h1 direction, each without the square.
extern Bitbrett Linien[64][4];

struct Magie_t {
    std::uint32_t maskeLo, maskeHi;
    std::uint32_t magieLo, magieHi;
    const Bitbrett* angriffe;
};
extern Magie_t LaeuferMagie[64];
extern Magie_t TurmMagie[64];

constexpr int KpkGroesse = 196608;
extern std::int8_t KpkTabelle[KpkGroesse];
extern std::int32_t KpkBauernIndex[64];

// Row 8 * side + kind; row 0 entries 0..15 castling rights, row 8 en-passant squares.
struct ZobristTabelle {
    std::uint64_t w[15][64];
};
extern const ZobristTabelle ZobristSchluessel;
constexpr std::uint64_t SeitenSchluessel = 0xd00faffefeaf0fd0ULL;
// Material signature increments by side and kind (index 0 and the king add nothing).
inline constexpr std::uint64_t MaterialZuwachs[2][7] = {
    {0, 0x0000000040237df8ULL, 0x00000002403feaacULL, 0x00000018c03ed605ULL, 0x0000011040035aeeULL,
     0x00000bb2c0279264ULL, 0},
    {0, 0x000074fb802ad4fbULL, 0x00041cd7801e8c58ULL, 0x002d3d4280171cb6ULL, 0x01f1a1db8015e664ULL,
     0x1561f46e803a8b43ULL, 0},
};
constexpr std::uint64_t UngleicheLaeuferZusatz = 0x201fb33dULL;

constexpr Bitbrett DateiA = 0x0101010101010101ULL;
constexpr Bitbrett DateiBrett(int datei) { return DateiA << datei; }
constexpr Bitbrett HelleFelder = 0xaa55aa55aa55aa55ULL;
constexpr Bitbrett DunkleFelder = 0x55aa55aa55aa55aaULL;
constexpr Bitbrett OhneDateiH = 0x7f7f7f7f7f7f7f7fULL;
constexpr Bitbrett OhneDateiA = 0xfefefefefefefefeULL;
constexpr Bitbrett Reihe8 = 0x00000000000000ffULL;
constexpr Bitbrett Reihe1 = 0xff00000000000000ULL;
// Castling rights kept after a king move, by side.
constexpr std::uint8_t RochadeNachKoenigzug[2] = {0xfc, 0xf3};

// Fills all computed tables, in their binding order. Called once.
void TabellenInit();
// Number of passes the KPK construction made at the last TabellenInit.
int KpkDurchgaenge();

// King-and-pawn-against-king value for a White pawn: 1..125 plies to a win, -1 no win, 127 illegal.
int KpkAbfrage(int weisserKoenig, int schwarzerKoenig, int bauer, bool weissAmZug);

} // namespace pelgrave

#include "board/tables.h"

#include "board/bitboard.h"
#include "board/magic_data.h"
#include "board/sliders.h"

namespace pelgrave {

std::uint8_t BitZahl16[65536];
std::int32_t TiefstesBitFaltung[256];
Bitbrett KoenigAngriffe[64];
Bitbrett SpringerAngriffe[64];
Bitbrett Zwischenfelder[64][64];
Bitbrett Linien[64][4];
Magie_t LaeuferMagie[64];
Magie_t TurmMagie[64];
std::int8_t KpkTabelle[KpkGroesse];
std::int32_t KpkBauernIndex[64];

namespace {

Bitbrett Angriffsblock[MagieBlockGroesse()];
int kpkDurchgaenge = 0;

constexpr std::uint64_t SplitMix(std::uint64_t& zustand)
{
    std::uint64_t z = (zustand += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

constexpr ZobristTabelle ZobristErzeugen()
{
    ZobristTabelle t{};
    std::uint64_t zustand = 0x50656c6772617665ULL;
    for (int zeile = 0; zeile < 15; ++zeile)
        for (int feld = 0; feld < 64; ++feld) {
            std::uint64_t wert = SplitMix(zustand);
            bool benutzt;
            if (zeile == 0)
                benutzt = feld < 16;
            else if (zeile == 8)
                benutzt = (feld >= 16 && feld < 24) || (feld >= 40 && feld < 48);
            else
                benutzt = zeile != 7;
            t.w[zeile][feld] = benutzt ? wert : 0;
        }
    return t;
}

Bitbrett KoenigAngriffeVon(Bitbrett b)
{
    return (b >> 8) | (b << 8) | (((b >> 1) | (b >> 9) | (b << 7)) & OhneDateiH) |
           (((b << 1) | (b << 9) | (b >> 7)) & OhneDateiA);
}

Bitbrett SpringerAngriffeVon(Bitbrett b)
{
    constexpr Bitbrett OhneGH = 0x3f3f3f3f3f3f3f3fULL, OhneAB = 0xfcfcfcfcfcfcfcfcULL;
    return (((b >> 17) | (b << 15)) & OhneDateiH) | (((b >> 15) | (b << 17)) & OhneDateiA) |
           (((b >> 10) | (b << 6)) & OhneGH) | (((b >> 6) | (b << 10)) & OhneAB);
}

void ZwischenfelderZeile(int von)
{
    static constexpr int dDatei[8] = {1, -1, 0, 0, 1, 1, -1, -1};
    static constexpr int dZeile[8] = {0, 0, 1, -1, 1, -1, 1, -1};
    for (int r = 0; r < 8; ++r) {
        int datei = von & 7, zeile = von >> 3;
        Bitbrett weg = 0;
        for (int schritt = 0; schritt < 8; ++schritt) {
            datei += dDatei[r];
            zeile += dZeile[r];
            if (datei < 0 || datei > 7 || zeile < 0 || zeile > 7)
                break;
            int nach = zeile * 8 + datei;
            Zwischenfelder[von][nach] = weg;
            weg |= FeldBit(nach);
        }
    }
}

void MagieFuellen(Magie_t* tabelle, const MagieKonstante* daten, bool laeufer, std::uint32_t& offset)
{
    const int shift = laeufer ? 23 : 20;
    for (int feld = 0; feld < 64; ++feld) {
        Magie_t& m = tabelle[feld];
        Bitbrett maske = RelevanteMaske(feld, laeufer);
        m.maskeLo = std::uint32_t(maske);
        m.maskeHi = std::uint32_t(maske >> 32);
        m.magieLo = std::uint32_t(daten[feld].magie);
        m.magieHi = std::uint32_t(daten[feld].magie >> 32);
        Bitbrett* block = Angriffsblock + offset;
        m.angriffe = block;
        offset += daten[feld].groesse;
        Bitbrett teil = 0;
        do {
            std::uint32_t i = ((std::uint32_t(teil) & m.maskeLo) * m.magieLo ^
                               (std::uint32_t(teil >> 32) & m.maskeHi) * m.magieHi) >> shift;
            block[i] = GleitAngriffeLangsam(feld, teil, laeufer);
            teil = (teil - maske) & maske;
        } while (teil != 0);
    }
}

void LinienFuellen()
{
    for (int feld = 0; feld < 64; ++feld) {
        int datei = feld & 7, zeile = feld >> 3;
        Bitbrett reihe = 0, linie = 0, diagonale = 0, gegendiagonale = 0;
        for (int z = 0; z < 8; ++z)
            for (int d = 0; d < 8; ++d) {
                Bitbrett bit = FeldBit(z * 8 + d);
                if (z == zeile)
                    reihe |= bit;
                if (d == datei)
                    linie |= bit;
                // Towards h8 the file grows while the row (from rank 8) shrinks.
                if (d + z == datei + zeile)
                    diagonale |= bit;
                if (d - z == datei - zeile)
                    gegendiagonale |= bit;
            }
        Bitbrett ohne = ~FeldBit(feld);
        Linien[feld][0] = reihe & ohne;
        Linien[feld][1] = linie & ohne;
        Linien[feld][2] = diagonale & ohne;
        Linien[feld][3] = gegendiagonale & ohne;
    }
}

// KPK construction. Index = slice * 8192 + (White to move ? 4096 : 0) + black king * 64 + white king.
constexpr int KpkIndex(int scheibe, bool weissAmZug, int schwarz, int weiss)
{
    return scheibe * 8192 + (weissAmZug ? 4096 : 0) + schwarz * 64 + weiss;
}

constexpr int ScheibenFeld(int scheibe) { return (1 + scheibe / 4) * 8 + scheibe % 4; }

Bitbrett WeisserBauerAngriffe(int feld) { return HochLinks(FeldBit(feld)) | HochRechts(FeldBit(feld)); }

void KpkGrundwerte()
{
    for (int s = 0; s < 24; ++s) {
        const int p = ScheibenFeld(s), f = p - 8;
        const Bitbrett bauerAngriffe = WeisserBauerAngriffe(p);
        for (int a = 0; a < 64; ++a)
            for (int b = 0; b < 64; ++b) {
                std::int8_t& schwarzZieht = KpkTabelle[KpkIndex(s, false, a, b)];
                std::int8_t& weissZieht = KpkTabelle[KpkIndex(s, true, a, b)];
                if (b == p || b == a || (KoenigAngriffe[a] & FeldBit(b))) {
                    schwarzZieht = weissZieht = 127;
                    continue;
                }
                if (a == p) {
                    schwarzZieht = 127;
                    weissZieht = 126;
                    continue;
                }
                if (bauerAngriffe & FeldBit(a))
                    weissZieht = 127;
                if ((KoenigAngriffe[a] & ~(KoenigAngriffe[b] | bauerAngriffe)) == 0)
                    schwarzZieht = 126;
                const bool koenigVorBauer = f == a || f == b;
                if (koenigVorBauer && (KoenigAngriffe[b] & ~(KoenigAngriffe[a] | FeldBit(p))) == 0) {
                    weissZieht = 126;
                    continue;
                }
                if (!koenigVorBauer && f < 8 && weissZieht != 127 &&
                    (!(KoenigAngriffe[a] & FeldBit(f)) || (KoenigAngriffe[b] & FeldBit(f))))
                    weissZieht = 1;
            }
    }
}

// One successor value: records an undecided one, skips illegal ones.
struct Nachfolger {
    bool unentschieden = false;
    bool pruefen(int wert)
    {
        if (wert == 0)
            unentschieden = true;
        return wert != 0 && wert != 127;
    }
};

bool KpkWeissZieht(int s, int a, int b)
{
    std::int8_t& eintrag = KpkTabelle[KpkIndex(s, true, a, b)];
    Nachfolger n;
    int gewinn = 0;
    for (Bitbrett ziele = KoenigAngriffe[b]; ziele && !gewinn;) {
        int wert = KpkTabelle[KpkIndex(s, false, a, TiefstesBitEntfernen(ziele))];
        if (n.pruefen(wert) && wert < 126)
            gewinn = wert;
    }
    const int p = ScheibenFeld(s), f = p - 8;
    if (!gewinn && f >= 8) {
        // Pawn steps: the double step first, only over an empty square.
        int ziele[2] = {-1, f};
        if ((p >> 3) == 6 && f != a && f != b)
            ziele[0] = p - 16;
        for (int ziel : ziele) {
            if (ziel < 0 || gewinn)
                continue;
            int scheibe = ((ziel >> 3) - 1) * 4 + (ziel & 7);
            int wert = KpkTabelle[KpkIndex(scheibe, false, a, b)];
            if (n.pruefen(wert) && wert < 126)
                gewinn = wert;
        }
    }
    if (gewinn) {
        eintrag = std::int8_t(gewinn + 1);
        return true;
    }
    if (!n.unentschieden) {
        eintrag = 126;
        return true;
    }
    return false;
}

bool KpkSchwarzZieht(int s, int a, int b)
{
    std::int8_t& eintrag = KpkTabelle[KpkIndex(s, false, a, b)];
    Nachfolger n;
    int groesster = 0;
    for (Bitbrett ziele = KoenigAngriffe[a]; ziele && groesster < 126;) {
        int wert = KpkTabelle[KpkIndex(s, true, TiefstesBitEntfernen(ziele), b)];
        if (n.pruefen(wert) && wert > groesster)
            groesster = wert;
    }
    if (groesster == 126) {
        eintrag = 126;
        return true;
    }
    if (!n.unentschieden) {
        eintrag = std::int8_t(groesster + 1);
        return true;
    }
    return false;
}

void KpkAufbauen()
{
    for (int feld = 0; feld < 64; ++feld)
        KpkBauernIndex[feld] = -1;
    for (int s = 0; s < 24; ++s)
        KpkBauernIndex[ScheibenFeld(s)] = s * 8192;
    for (std::int8_t& eintrag : KpkTabelle)
        eintrag = 0;
    KpkGrundwerte();
    kpkDurchgaenge = 0;
    bool geaendert = true;
    while (geaendert) {
        geaendert = false;
        ++kpkDurchgaenge;
        for (int i = 0; i < KpkGroesse; ++i) {
            if (KpkTabelle[i] != 0)
                continue;
            int s = i >> 13, a = (i >> 6) & 63, b = i & 63;
            bool weissAmZug = (i & 4096) != 0;
            if (weissAmZug ? KpkWeissZieht(s, a, b) : KpkSchwarzZieht(s, a, b))
                geaendert = true;
        }
    }
    for (std::int8_t& eintrag : KpkTabelle)
        if (eintrag == 0)
            eintrag = 126;
}

} // namespace

const ZobristTabelle ZobristSchluessel = ZobristErzeugen();

void TabellenInit()
{
    for (int v = 0; v < 65536; ++v)
        BitZahl16[v] = std::uint8_t(__builtin_popcount(unsigned(v)));
    for (int feld = 0; feld < 64; ++feld) {
        KoenigAngriffe[feld] = KoenigAngriffeVon(FeldBit(feld));
        SpringerAngriffe[feld] = SpringerAngriffeVon(FeldBit(feld));
        ZwischenfelderZeile(feld);
    }
    for (std::int32_t& eintrag : TiefstesBitFaltung)
        eintrag = -1;
    for (int feld = 0; feld < 64; ++feld)
        TiefstesBitFaltung[FaltungsIndex(FeldBit(feld) - 1)] = feld;
    std::uint32_t offset = 0;
    MagieFuellen(LaeuferMagie, LaeuferMagieDaten, true, offset);
    MagieFuellen(TurmMagie, TurmMagieDaten, false, offset);
    LinienFuellen();
    KpkAufbauen();
}

int KpkDurchgaenge() { return kpkDurchgaenge; }

int KpkAbfrage(int weisserKoenig, int schwarzerKoenig, int bauer, bool weissAmZug)
{
    if (bauer < 8 || bauer >= 56)
        return 127; // a pawn on its first or last rank cannot stand there
    int s = KpkBauernIndex[bauer];
    if (s < 0) {
        bauer ^= 7;
        weisserKoenig ^= 7;
        schwarzerKoenig ^= 7;
        s = KpkBauernIndex[bauer];
    }
    int wert = KpkTabelle[s + (weissAmZug ? 4096 : 0) + (schwarzerKoenig & 63) * 64 + (weisserKoenig & 63)];
    return wert == 126 ? -1 : wert;
}

} // namespace pelgrave

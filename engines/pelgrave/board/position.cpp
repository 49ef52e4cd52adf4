#include "board/position.h"

#include <cstdio>
#include <cstring>

#include "board/queries.h"

namespace pelgrave {
namespace {

constexpr std::int8_t Grenzen[7] = {16, 8, 10, 10, 10, 9, 1};
constexpr char FigurBuchstaben[] = " PNBRQK";

bool Leerraum(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
const char* LeerraumUeberspringen(const char* p)
{
    while (Leerraum(*p))
        ++p;
    return p;
}

int DateiVonBuchstabe(char c)
{
    if (c >= 'a' && c <= 'h')
        return c - 'a';
    if (c >= 'A' && c <= 'H')
        return c - 'A';
    return -1;
}

void FigurSetzen(Stellung_t& s, int seite, int art, int feld)
{
    s.seite[seite].bb[art] |= FeldBit(feld);
    s.seite[seite].bb[Alle] |= FeldBit(feld);
}

Bitbrett GrundreiheVon(int seite) { return seite == Weiss ? 0xff00000000000000ULL : 0xffULL; }

void Leeren(Stellung_t& s)
{
    std::memset(s.seite, 0, sizeof s.seite);
    s.amZug = Weiss;
    s.epFeld = s.rochade = s.chess960 = s.koenigSchlaegtTurm = 0;
    s.seite[Weiss].turmLang = 56;
    s.seite[Weiss].turmKurz = 63;
    s.seite[Schwarz].turmLang = 0;
    s.seite[Schwarz].turmKurz = 7;
}

// Board files that hold a rook of the side on its back rank, as a mask of 8 bits.
unsigned TurmDateien(const Stellung_t& s, int seite)
{
    Bitbrett grund = s.seite[seite].bb[Turm] & GrundreiheVon(seite);
    return unsigned(seite == Weiss ? grund >> 56 : grund) & 0xffu;
}

int KoenigDatei(const Stellung_t& s, int seite)
{
    Bitbrett k = s.seite[seite].bb[Koenig];
    return k ? TiefstesFeld(k) & 7 : -1;
}

} // namespace

bool ZaehlerUndListen(Seite_t& seite)
{
    std::int8_t anzahl[7];
    for (int art = 0; art < 7; ++art) {
        int n = BitAnzahl(seite.bb[art]);
        if (n > Grenzen[art])
            return false;
        anzahl[art] = std::int8_t(n);
    }
    if (anzahl[Koenig] != 1)
        return false;
    std::memset(seite.felder, 0, sizeof seite.felder);
    for (int art = 0; art < 7; ++art)
        seite.felder[0][art] = anzahl[art];
    for (int art = 1; art < 7; ++art) {
        int i = 0;
        for (Bitbrett b = seite.bb[art]; b;)
            seite.felder[art][i++] = std::int8_t(TiefstesBitEntfernen(b));
    }
    return true;
}

void Grundstellung(Stellung_t& s)
{
    std::uint8_t kst = s.koenigSchlaegtTurm;
    Leeren(s);
    s.koenigSchlaegtTurm = kst;
    s.rochade = RechtWeissKurz | RechtWeissLang | RechtSchwarzKurz | RechtSchwarzLang;
    static constexpr int Grundreihe[8] = {Turm, Springer, Laeufer, Dame, Koenig, Laeufer, Springer, Turm};
    for (int datei = 0; datei < 8; ++datei) {
        FigurSetzen(s, Schwarz, Grundreihe[datei], datei);
        FigurSetzen(s, Schwarz, Bauer, 8 + datei);
        FigurSetzen(s, Weiss, Bauer, 48 + datei);
        FigurSetzen(s, Weiss, Grundreihe[datei], 56 + datei);
    }
    ZaehlerUndListen(s.seite[Weiss]);
    ZaehlerUndListen(s.seite[Schwarz]);
}

const char* FenLesen(Stellung_t& s, const char* text)
{
    Leeren(s);
    const char* p = LeerraumUeberspringen(text);

    // Placement, from rank 8 down.
    int zeile = 0, datei = 0, striche = 0;
    for (; *p && !Leerraum(*p); ++p) {
        char c = *p;
        if (c == '/') {
            if (datei != 8 || striche == 7)
                return nullptr;
            ++striche;
            ++zeile;
            datei = 0;
        } else if (c >= '1' && c <= '8') {
            datei += c - '0';
            if (datei > 8)
                return nullptr;
        } else {
            const char* f = std::strchr(FigurBuchstaben + 1, c & ~0x20);
            if (f == nullptr || datei >= 8)
                return nullptr;
            FigurSetzen(s, (c & 0x20) ? Schwarz : Weiss, int(f - FigurBuchstaben), zeile * 8 + datei);
            ++datei;
        }
    }
    if (striche != 7 || datei != 8)
        return nullptr; // not eight full ranks

    // Side to move.
    p = LeerraumUeberspringen(p);
    if (*p == 'w' || *p == 'W')
        s.amZug = Weiss;
    else if (*p == 'b' || *p == 'B')
        s.amZug = Schwarz;
    else
        return nullptr;
    p = LeerraumUeberspringen(p + 1);

    // Castling rights; kurzErlaubt/langErlaubt narrow the rook files (bit per file).
    unsigned kurzErlaubt = 0xff, langErlaubt = 0xff;
    if (*p == '-') {
        ++p;
    } else {
        char vorher = 0;
        for (; *p && !Leerraum(*p); vorher = *p, ++p) {
            char c = *p;
            int d = DateiVonBuchstabe(c);
            if (c == 'K' || c == 'Q' || c == 'k' || c == 'q') {
                s.rochade |= c == 'K' ? RechtWeissKurz : c == 'Q' ? RechtWeissLang : c == 'k' ? RechtSchwarzKurz : RechtSchwarzLang;
                s.koenigSchlaegtTurm = 0;
            } else if (d >= 0 && (vorher == 'K' || vorher == 'k' || vorher == 'Q' || vorher == 'q')) {
                (vorher == 'K' || vorher == 'k' ? kurzErlaubt : langErlaubt) &= 1u << d;
                s.chess960 = 1;
                s.koenigSchlaegtTurm = 0;
            } else if (d >= 0) {
                int seite = (c >= 'a') ? Schwarz : Weiss;
                int koenig = KoenigDatei(s, seite);
                if (koenig < 0)
                    return nullptr;
                bool lang = d <= koenig;
                s.rochade |= std::uint8_t((lang ? RechtWeissLang : RechtWeissKurz) << (2 * seite));
                (lang ? langErlaubt : kurzErlaubt) &= 1u << d;
                s.chess960 = 1;
                s.koenigSchlaegtTurm = 1;
            } else {
                return nullptr;
            }
        }
    }
    if (!Leerraum(*p))
        return nullptr;

    // A right whose king is off its back rank, or without a rook of its colour on
    // its side of the king there, is dropped; the rest of the FEN stands.
    for (int seite = 0; seite < 2; ++seite) {
        const int koenig = KoenigDatei(s, seite);
        for (int lang = 0; lang < 2; ++lang) {
            const std::uint8_t recht = std::uint8_t((lang ? RechtWeissLang : RechtWeissKurz) << (2 * seite));
            if (!(s.rochade & recht))
                continue;
            const bool daheim = (s.seite[seite].bb[Koenig] & GrundreiheVon(seite)) != 0;
            const unsigned seiteDateien =
                koenig < 0 ? 0u : lang ? ((1u << koenig) - 1) : (0xffu & ~((2u << koenig) - 1));
            if (!daheim || !((lang ? langErlaubt : kurzErlaubt) & seiteDateien & TurmDateien(s, seite)))
                s.rochade &= std::uint8_t(~recht);
        }
    }

    // Kings and castling rooks that the rights need.
    const bool weissRecht = s.rochade & 3, schwarzRecht = s.rochade & 12;
    if (weissRecht && schwarzRecht) {
        Bitbrett wk = s.seite[Weiss].bb[Koenig], sk = s.seite[Schwarz].bb[Koenig];
        if (!(wk & Reihe1) || !(sk & Reihe8) || KoenigDatei(s, Weiss) != KoenigDatei(s, Schwarz))
            return nullptr;
    }
    for (int lang = 0; lang < 2; ++lang) {
        unsigned kandidaten = lang ? langErlaubt : kurzErlaubt;
        bool recht = false;
        for (int seite = 0; seite < 2; ++seite) {
            if (!(s.rochade & ((lang ? RechtWeissLang : RechtWeissKurz) << (2 * seite))))
                continue;
            recht = true;
            int koenig = KoenigDatei(s, seite);
            if (koenig < 0)
                return nullptr;
            unsigned seiteDateien = lang ? ((1u << koenig) - 1) : (0xffu & ~((2u << koenig) - 1));
            kandidaten &= seiteDateien & TurmDateien(s, seite);
        }
        if (!recht)
            continue;
        if (kandidaten == 0)
            return nullptr;
        int turmDatei = lang ? __builtin_ctz(kandidaten) : 31 - __builtin_clz(kandidaten);
        if (lang) {
            s.seite[Weiss].turmLang = std::uint8_t(56 + turmDatei);
            s.seite[Schwarz].turmLang = std::uint8_t(turmDatei);
        } else {
            s.seite[Weiss].turmKurz = std::uint8_t(56 + turmDatei);
            s.seite[Schwarz].turmKurz = std::uint8_t(turmDatei);
        }
    }
    if (s.seite[Weiss].turmKurz != 63 || s.seite[Weiss].turmLang != 56 ||
        (weissRecht && s.seite[Weiss].bb[Koenig] != FeldBit(60)) ||
        (schwarzRecht && s.seite[Schwarz].bb[Koenig] != FeldBit(4)))
        s.chess960 = 1;

    // En passant.
    p = LeerraumUeberspringen(p);
    if (*p == '-') {
        ++p;
    } else {
        int d = DateiVonBuchstabe(*p);
        if (d < 0 || p[1] != (s.amZug == Weiss ? '6' : '3'))
            return nullptr;
        int ep = FeldVonText(p[0], p[1]);
        p += 2;
        const int gegner = 1 - int(s.amZug);
        // The pawn that passed over the square must stand behind it, and the square and the
        // one the pawn left must be empty.
        int gezogen = s.amZug == Weiss ? ep + 8 : ep - 8;
        int verlassen = s.amZug == Weiss ? ep - 8 : ep + 8;
        Bitbrett belegt = s.seite[Weiss].bb[Alle] | s.seite[Schwarz].bb[Alle];
        if ((BauernAngriffe(gegner, FeldBit(ep)) & s.seite[s.amZug].bb[Bauer]) &&
            (s.seite[gegner].bb[Bauer] & FeldBit(gezogen)) && !(belegt & (FeldBit(ep) | FeldBit(verlassen))))
            s.epFeld = std::uint8_t(ep);
    }

    if (!ZaehlerUndListen(s.seite[Weiss]) || !ZaehlerUndListen(s.seite[Schwarz]))
        return nullptr;
    return p;
}

bool TurmKurzAussen(const Stellung_t& s, int seite)
{
    int datei = s.seite[seite].turmKurz & 7;
    return (TurmDateien(s, seite) >> (datei + 1)) == 0;
}

bool TurmLangAussen(const Stellung_t& s, int seite)
{
    int datei = s.seite[seite].turmLang & 7;
    return (TurmDateien(s, seite) & ((1u << datei) - 1)) == 0;
}

char* FenSchreiben(const Stellung_t& s, char* puffer)
{
    char* p = puffer;
    for (int zeile = 0; zeile < 8; ++zeile) {
        int leer = 0;
        for (int datei = 0; datei < 8; ++datei) {
            Bitbrett bit = FeldBit(zeile * 8 + datei);
            int art = 0, seite = Weiss;
            for (int sd = 0; sd < 2 && !art; ++sd)
                for (int a = Bauer; a <= Koenig; ++a)
                    if (s.seite[sd].bb[a] & bit) {
                        art = a;
                        seite = sd;
                        break;
                    }
            if (!art) {
                ++leer;
                continue;
            }
            if (leer)
                *p++ = char('0' + leer);
            leer = 0;
            *p++ = char(FigurBuchstaben[art] | (seite == Schwarz ? 0x20 : 0));
        }
        if (leer)
            *p++ = char('0' + leer);
        *p++ = zeile < 7 ? '/' : ' ';
    }
    *p++ = s.amZug == Weiss ? 'w' : 'b';
    *p++ = ' ';
    if ((s.rochade & 15) == 0)
        *p++ = '-';
    for (int seite = 0; seite < 2; ++seite) {
        if (s.rochade & (RechtWeissKurz << (2 * seite))) {
            *p++ = seite == Weiss ? 'K' : 'k';
            if (!TurmKurzAussen(s, seite))
                *p++ = char('a' + (s.seite[seite].turmKurz & 7));
        }
        if (s.rochade & (RechtWeissLang << (2 * seite))) {
            *p++ = seite == Weiss ? 'Q' : 'q';
            if (!TurmLangAussen(s, seite))
                *p++ = char('a' + (s.seite[seite].turmLang & 7));
        }
    }
    *p++ = ' ';
    if (s.epFeld == 0) {
        *p++ = '-';
    } else {
        *p++ = char('a' + (s.epFeld & 7));
        *p++ = s.amZug == Weiss ? '6' : '3';
    }
    *p = 0;
    return puffer;
}

bool Chess960Stellung(unsigned n, Stellung_t& s)
{
    n %= 960;
    char reihe[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    reihe[1 + 2 * (n % 4)] = 'B';
    n /= 4;
    reihe[2 * (n % 4)] = 'B';
    n /= 4;
    auto freieDatei = [&](unsigned k) {
        for (int d = 0; d < 8; ++d)
            if (!reihe[d] && k-- == 0)
                return d;
        return -1;
    };
    reihe[freieDatei(n % 6)] = 'Q';
    n /= 6;
    static constexpr unsigned Springerpaare[10][2] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 2},
                                                      {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};
    int erster = freieDatei(Springerpaare[n][0]), zweiter = freieDatei(Springerpaare[n][1]);
    reihe[erster] = reihe[zweiter] = 'N';
    const char rest[3] = {'R', 'K', 'R'};
    for (int i = 0; i < 3; ++i)
        reihe[freieDatei(0)] = rest[i];
    char fen[80];
    char schwarz[9];
    for (int d = 0; d < 9; ++d)
        schwarz[d] = char(reihe[d] ? (reihe[d] | 0x20) : 0);
    std::snprintf(fen, sizeof fen, "%s/pppppppp/8/8/8/8/PPPPPPPP/%s w KQkq - 0 1", schwarz, reihe);
    return FenLesen(s, fen) != nullptr;
}

bool StellungSpiegeln(Stellung_t& ziel, const Stellung_t& quelle)
{
    const Stellung_t q = quelle; // the target may be the source
    ziel.amZug = 1 - q.amZug;
    ziel.epFeld = q.epFeld ? std::uint8_t(q.epFeld ^ 56) : 0;
    ziel.rochade = std::uint8_t(((q.rochade & 3) << 2) | ((q.rochade >> 2) & 3));
    ziel.chess960 = q.chess960;
    ziel.koenigSchlaegtTurm = q.koenigSchlaegtTurm;
    for (int seite = 0; seite < 2; ++seite) {
        for (int art = 0; art < 7; ++art)
            ziel.seite[seite].bb[art] = __builtin_bswap64(q.seite[1 - seite].bb[art]);
        ziel.seite[seite].turmLang = q.seite[seite].turmLang;
        ziel.seite[seite].turmKurz = q.seite[seite].turmKurz;
    }
    bool weiss = ZaehlerUndListen(ziel.seite[Weiss]);
    bool schwarz = ZaehlerUndListen(ziel.seite[Schwarz]);
    return weiss && schwarz;
}

int MaterialRemis(const Stellung_t& s)
{
    const Seite_t& w = s.seite[Weiss];
    const Seite_t& b = s.seite[Schwarz];
    if (w.bb[Bauer] | b.bb[Bauer])
        return 0;
    int steine = w.felder[0][Alle] + b.felder[0][Alle];
    int leichte = w.felder[0][Springer] + w.felder[0][Laeufer] + b.felder[0][Springer] + b.felder[0][Laeufer];
    if (steine == 3 && leichte == 1)
        return 10;
    Bitbrett laeufer = w.bb[Laeufer] | b.bb[Laeufer];
    Bitbrett andere = (w.bb[Alle] | b.bb[Alle]) & ~(laeufer | w.bb[Koenig] | b.bb[Koenig]);
    if (andere == 0 && ((laeufer & HelleFelder) == 0 || (laeufer & DunkleFelder) == 0))
        return 10;
    return 0;
}

int RemisTest(const Stellung_t& s, std::uint64_t schluessel, bool fuenfzigZuege)
{
    if (fuenfzigZuege && s.historieAnzahl > 100)
        return 50;
    if (MaterialRemis(s))
        return 10;
    int treffer = 0;
    int bis = s.historieAnzahl - 1;
    if (bis > HistorieMax)
        bis = HistorieMax;
    for (int i = 0; i < bis; ++i)
        if (s.historie[i] == schluessel)
            ++treffer;
    return treffer >= 2 ? 3 : treffer == 1 ? 2 : 0;
}

} // namespace pelgrave

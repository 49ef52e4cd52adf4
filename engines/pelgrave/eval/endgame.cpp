#include "eval/endgame.h"

#include <algorithm>
#include <cstdlib>

#include "board/queries.h"
#include "eval/caches.h"
#include "eval/square_tables.h"

namespace pelgrave {
namespace {

// A recognizer's view: the side it is written for plays "White", with squares
// flipped (XOR 56) when that side is Black.
struct Ansicht {
    const Seite_t& stark;
    const Seite_t& schwach;
    int spiegel;
    bool starkAmZug;
    Ansicht(const Stellung_t& s, int seite)
        : stark(s.seite[seite]), schwach(s.seite[1 - seite]), spiegel(seite == Weiss ? 0 : 56),
          starkAmZug(int(s.amZug) == seite)
    {
    }
    int Stark(int art, int i = 0) const { return stark.felder[art][i] ^ spiegel; }
    int Schwach(int art, int i = 0) const { return schwach.felder[art][i] ^ spiegel; }
    int wk() const { return Stark(Koenig); }
    int bk() const { return Schwach(Koenig); }
};

int Zeile(int f) { return f >> 3; }
int Linie(int f) { return f & 7; }
int DZeile(int a, int b) { return std::abs(Zeile(a) - Zeile(b)); }
int DLinie(int a, int b) { return std::abs(Linie(a) - Linie(b)); }
int Abstand(int a, int b)
{
    int r = DZeile(a, b), f = DLinie(a, b);
    return 2 * std::max(r, f) + std::min(r, f);
}
int Tschebyschow(int a, int b) { return std::max(DZeile(a, b), DLinie(a, b)); }
int Manhattan(int a, int b) { return DZeile(a, b) + DLinie(a, b); }

constexpr Bitbrett Ecken = FeldBit(0) | FeldBit(7) | FeldBit(56) | FeldBit(63);
constexpr Bitbrett Eckzonen = Ecken | FeldBit(1) | FeldBit(8) | FeldBit(6) | FeldBit(15) | FeldBit(57) | FeldBit(48) |
                              FeldBit(62) | FeldBit(55);
constexpr Bitbrett Rand = 0xff818181818181ffULL;
constexpr Bitbrett AeussereRinge = ~0x00003c3c3c3c0000ULL;

Bitbrett Koenigsbereich(int f) { return KoenigAngriffe[f] | FeldBit(f); }

// Pawn table of the pawn-draw rule, White pawn.
int BauernWert(int f)
{
    static constexpr int Rand[8] = {0, -50, -100, -150, -200, -250, -250, 0};
    static constexpr int Innen[8] = {0, -20, -80, -130, -180, -220, -220, 0};
    int zeile = Zeile(f), linie = Linie(f);
    return (linie == 0 || linie == 7) ? Rand[zeile] : Innen[zeile];
}

constexpr int TurmBauerTabelle[8][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {1700, 2300, 2400, 2400, 2400, 2400, 2300, 1700},
    {1200, 1700, 1800, 1800, 1800, 1800, 1700, 1200},
    {800, 1300, 1500, 1400, 1500, 1400, 1300, 800},
    {400, 1000, 1100, 1100, 1100, 1100, 1000, 400},
    {200, 350, 400, 400, 400, 400, 350, 200},
    {200, 350, 400, 400, 400, 400, 350, 200},
    {0, 0, 0, 0, 0, 0, 0, 0},
};
constexpr int Blockade[8] = {0, 0, 550, 530, 510, 480, 410, 0};

void Setzen(EndspielErgebnis_t& e, int art, int wert, bool seiteAmZug)
{
    e.art = art;
    e.wert = seiteAmZug ? wert : -wert;
}

void BauernRemis(const Stellung_t& s, int seite, EndspielErgebnis_t& e)
{
    Ansicht a(s, seite);
    int p = a.Stark(Bauer), wk = a.wk(), bk = a.bk();
    int v = BauernWert(p) - Zentrum[wk] + Zentrum[bk] - Abstand(p, wk) + Abstand(p, bk);
    Setzen(e, 2, v, a.starkAmZug);
}

void TurmBauer(const Stellung_t& s, int seite, EndspielErgebnis_t& e)
{
    Ansicht a(s, seite);
    int p = a.Stark(Bauer), wk = a.wk(), bk = a.bk(), r = a.Schwach(Turm);
    if (Linie(p) >= 4) {
        p ^= 7;
        wk ^= 7;
        bk ^= 7;
        r ^= 7;
    }
    if (Zeile(bk) <= 1 && Linie(bk) == Linie(p) && Zeile(r) == 2) {
        Setzen(e, 2, 1, a.starkAmZug);
        return;
    }
    int v = TurmBauerTabelle[Zeile(p)][Linie(p)];
    if (Zeile(r) + 3 < Zeile(p))
        v += 200;
    int t = p - 8;
    if (Linie(p) != 0 && Linie(bk) != Linie(p))
        t = p - 9;
    const int q = 8 + Linie(p);
    v += 4 * (Tschebyschow(bk, t) - Tschebyschow(wk, q));
    bool weiter = true;
    if (Linie(r) - Linie(p) > 3) {
        if (Linie(bk) > Linie(p))
            weiter = false;
        else
            v -= 300;
    }
    if (weiter && Linie(bk) == Linie(p) && bk < p)
        v -= 100;
    if (!a.starkAmZug)
        v -= 6;
    if (v <= 0)
        v = 1;
    Setzen(e, 2, v, a.starkAmZug);
}

// The pawn's side is `seite`; the knights' side scores.
void SpringerBauer(const Stellung_t& s, int seite, EndspielErgebnis_t& e)
{
    Ansicht a(s, seite);
    const int p = a.Stark(Bauer), wk = a.wk(), bk = a.bk();
    const int n1 = a.Schwach(Springer, 0), n2 = a.Schwach(Springer, 1);
    auto reihe = [](int f) { return 7 - Zeile(f); }; // counted from the pawn side's first rank
    int blockierer = -1;
    for (int n : {n1, n2})
        if (Linie(n) == Linie(p) && reihe(n) > reihe(p) && (blockierer < 0 || reihe(n) < reihe(blockierer)))
            blockierer = n;
    int v = 1;
    bool zuSchritt5 = blockierer < 0;
    if (!zuSchritt5) {
        v = Blockade[reihe(blockierer)];
        zuSchritt5 = v <= 1;
    }
    if (!zuSchritt5) {
        const int r = reihe(blockierer), l = Linie(blockierer);
        if (r <= 3 || (r == 4 && l != 1 && l != 6))
            v += 1800;
        if (r <= 3)
            v += 500;
        if (!(Ecken & FeldBit(wk))) {
            int manhattan = 99, tscheb = 99;
            for (int ecke : {0, 7, 56, 63}) {
                manhattan = std::min(manhattan, Manhattan(wk, ecke));
                tscheb = std::min(tscheb, Tschebyschow(wk, ecke));
            }
            v -= 50 * manhattan + 20 * tscheb;
        }
        v -= 2 * Abstand(wk, bk);
        Setzen(e, 2, v, !a.starkAmZug);
        return;
    }
    if (Eckzonen & FeldBit(wk)) {
        const Bitbrett frei = ~(SpringerAngriffe[n1] | SpringerAngriffe[n2] | Koenigsbereich(bk));
        const Bitbrett a1 = Koenigsbereich(wk) & frei;
        const Bitbrett b1 = KoenigsSchritt(a1) & frei;
        if (BitAnzahl(b1) <= 1)
            v = 2750 - Linie(p);
    }
    Setzen(e, 2, v, !a.starkAmZug);
}

int AusS(int s) { return s >= 1 ? (s + 10) * std::min(s, 8) * 8 : 1; }

void TurmLeichtfigur(const Stellung_t& s, int seite, EndspielErgebnis_t& e)
{
    Ansicht a(s, seite);
    const int wk = a.wk(), bk = a.bk();
    const Bitbrett b = FeldBit(bk);
    int wert = ((Ecken & b) ? 1 : -4) + ((Eckzonen & b) ? 4 : 0) + ((Rand & b) ? 3 : 0) + ((AeussereRinge & b) ? 1 : 0);
    if (Koenigsbereich(wk) & Koenigsbereich(bk))
        wert += 3;
    if (a.stark.felder[0][Springer] && (Ecken & FeldBit(a.Stark(Springer))))
        wert -= 1;
    if (a.starkAmZug)
        wert += 1;
    Setzen(e, 2, AusS(wert), a.starkAmZug);
}

void TurmGegenLeichtfigur(const Stellung_t& s, int seite, EndspielErgebnis_t& e)
{
    Ansicht a(s, seite);
    const int wk = a.wk(), bk = a.bk();
    const Bitbrett b = FeldBit(bk);
    int wert = ((Ecken & b) ? 0 : -5) + ((Eckzonen & b) ? 4 : 0) + ((Rand & b) ? 3 : 0) + ((AeussereRinge & b) ? 1 : 0);
    if (Koenigsbereich(wk) & Koenigsbereich(bk))
        wert += 3;
    int m;
    Bitbrett z;
    if (a.schwach.felder[0][Springer] == 0) {
        m = a.Schwach(Laeufer);
        z = FeldBit(m) | LaeuferAngriffe(m, 0);
    } else {
        m = a.Schwach(Springer);
        z = FeldBit(m) | SpringerAngriffe[m];
        if (Ecken & FeldBit(m))
            wert += 1;
    }
    if (Linie(m) == Linie(bk) || Zeile(m) == Zeile(bk))
        wert += 2;
    if (!(z & Koenigsbereich(bk)))
        wert += 1;
    if (!(Koenigsbereich(bk) & FeldBit(m))) {
        wert += 2;
        if (!(KoenigsSchritt(Koenigsbereich(bk)) & FeldBit(m)))
            wert += 2;
    }
    if (a.starkAmZug)
        wert += 1;
    Setzen(e, 2, AusS(wert), a.starkAmZug);
}

void LaeuferSpringer(const Stellung_t& s, int seite, EndspielErgebnis_t& e)
{
    Ansicht a(s, seite);
    const int wk = a.wk(), bk = a.bk();
    const bool hell = (FeldBit(a.Stark(Laeufer)) & HelleFelder) != 0; // in the view; a8 is light
    const int ecke1 = hell ? 0 : 7, ecke2 = hell ? 63 : 56;
    int v = 6104 + Zentrum[bk] - Zentrum[wk] + 3 * (5 - Abstand(wk, bk)) -
            60 * std::min(Manhattan(bk, ecke1), Manhattan(bk, ecke2));
    Setzen(e, 2, v, a.starkAmZug);
}

void FalscherLaeufer(const Stellung_t& s, int seite, EndspielErgebnis_t& e)
{
    Ansicht a(s, seite);
    const int p = a.Stark(Bauer), b = a.Stark(Laeufer), bk = a.bk();
    e.art = 1;
    e.wert = 0;
    const int umwandlung = Linie(p); // row 0 of the pawn's file
    const bool randlinie = Linie(p) == 0 || Linie(p) == 7;
    const bool andereFarbe = ((FeldBit(b) & HelleFelder) != 0) != ((FeldBit(umwandlung) & HelleFelder) != 0);
    if (!randlinie || !andereFarbe)
        return;
    if (Zeile(bk) <= 1 && ((Linie(bk) <= 1 && Linie(p) == 0) || (Linie(bk) >= 6 && Linie(p) == 7))) {
        Setzen(e, 2, 1, a.starkAmZug);
        return;
    }
    Setzen(e, 1, -1000, a.starkAmZug);
}

// Reads the king-and-pawn table directly (the evaluation keeps its own probe).
void BauerAllein(const Stellung_t& s, int seite, EndspielErgebnis_t& e)
{
    Ansicht a(s, seite);
    int p = a.Stark(Bauer), wk = a.wk(), bk = a.bk();
    if (p < 8 || p >= 56)
        return; // not a position of the table
    int index = KpkBauernIndex[p];
    if (index < 0) {
        p ^= 7;
        wk ^= 7;
        bk ^= 7;
        index = KpkBauernIndex[p];
    }
    int n = KpkTabelle[index + (a.starkAmZug ? 4096 : 0) + 64 * bk + wk];
    if (n == 126 || n < 0)
        Setzen(e, 2, 1, a.starkAmZug);
    else
        Setzen(e, 2, 7306 - 10 * n, a.starkAmZug);
}

struct Zaehlung {
    int alle, bauern, springer, laeufer, tuerme, damen;
    int leichte() const { return springer + laeufer; }
};

Zaehlung Zaehlen(const Seite_t& s)
{
    return {s.felder[0][Alle], s.felder[0][Bauer], s.felder[0][Springer], s.felder[0][Laeufer], s.felder[0][Turm],
            s.felder[0][Dame]};
}

} // namespace

void R1(const Stellung_t& s, EndspielErgebnis_t& e) { BauernRemis(s, Weiss, e); }
void R2(const Stellung_t& s, EndspielErgebnis_t& e) { BauernRemis(s, Schwarz, e); }
void R3(const Stellung_t& s, EndspielErgebnis_t& e) { TurmBauer(s, Weiss, e); }
void R4(const Stellung_t& s, EndspielErgebnis_t& e) { SpringerBauer(s, Weiss, e); }
void R5(const Stellung_t& s, EndspielErgebnis_t& e) { TurmBauer(s, Schwarz, e); }
void R6(const Stellung_t& s, EndspielErgebnis_t& e) { SpringerBauer(s, Schwarz, e); }
void R7(const Stellung_t& s, EndspielErgebnis_t& e) { TurmLeichtfigur(s, Weiss, e); }
void R8(const Stellung_t& s, EndspielErgebnis_t& e) { TurmLeichtfigur(s, Schwarz, e); }
void R9(const Stellung_t& s, EndspielErgebnis_t& e) { TurmGegenLeichtfigur(s, Weiss, e); }
void R10(const Stellung_t& s, EndspielErgebnis_t& e) { TurmGegenLeichtfigur(s, Schwarz, e); }
void R11(const Stellung_t& s, EndspielErgebnis_t& e) { LaeuferSpringer(s, Weiss, e); }
void R12(const Stellung_t& s, EndspielErgebnis_t& e) { FalscherLaeufer(s, Weiss, e); }
void R13(const Stellung_t& s, EndspielErgebnis_t& e) { LaeuferSpringer(s, Schwarz, e); }
void R14(const Stellung_t& s, EndspielErgebnis_t& e) { FalscherLaeufer(s, Schwarz, e); }
void R15(const Stellung_t& s, EndspielErgebnis_t& e) { BauerAllein(s, Weiss, e); }
void R16(const Stellung_t& s, EndspielErgebnis_t& e) { BauerAllein(s, Schwarz, e); }

void Mopup(const Stellung_t& s, EndspielErgebnis_t& e)
{
    auto material = [](const Seite_t& seite) {
        int summe = 0;
        for (int art = Springer; art <= Dame; ++art)
            summe += Materialwerte[art][seite.felder[0][art]];
        return summe;
    };
    const int d = material(s.seite[Weiss]) - material(s.seite[Schwarz]);
    e.art = 2;
    if (d == 0) {
        e.wert = 0;
        return;
    }
    int v;
    if (d >= 3436)
        v = d + 200;
    else if (d > 0)
        v = std::max((d - 1000) / 2, 0);
    else if (d > -3436)
        v = std::min((d + 1000) / 2, 0);
    else
        v = d - 200;
    const int wk = s.seite[Weiss].felder[Koenig][0], bk = s.seite[Schwarz].felder[Koenig][0];
    v += Zentrum[bk] - Zentrum[wk];
    const int dr = DZeile(wk, bk), df = DLinie(wk, bk);
    int t = 5 - (2 * std::max(dr, df) + std::min(dr, df));
    if (d < 0)
        t = -t;
    v += 2 * t;
    e.wert = s.amZug == Weiss ? v : -v;
}

void EndspielRegeln(const Stellung_t& s, EndspielErgebnis_t& e)
{
    e.art = 0;
    e.wert = 0;
    const Zaehlung w = Zaehlen(s.seite[Weiss]), b = Zaehlen(s.seite[Schwarz]);
    const int n = w.alle + b.alle;
    const bool rr = w.tuerme == 1 && b.tuerme == 1;
    const bool weissAmZug = s.amZug == Weiss;
    switch (n) {
    case 6:
        if (w.bauern == 1) {
            if ((rr && b.leichte() == 1) || (w.leichte() == 1 && b.leichte() == 2))
                R1(s, e);
        } else if (b.bauern == 1) {
            if ((rr && w.leichte() == 1) || (b.leichte() == 1 && w.leichte() == 2))
                R2(s, e);
        }
        break;
    case 5:
        if (w.bauern == 1) {
            if (rr)
                R3(s, e);
            else if (w.leichte() == 1 && b.tuerme == 1)
                R1(s, e);
            else if (b.springer == 2)
                R4(s, e);
        } else if (b.bauern == 1) {
            if (rr)
                R5(s, e);
            else if (b.leichte() == 1 && w.tuerme == 1)
                R2(s, e);
            else if (w.springer == 2)
                R6(s, e);
        } else if (rr) {
            if (w.leichte() == 1)
                R7(s, e);
            else if (b.leichte() == 1)
                R8(s, e);
        }
        break;
    case 4:
        if (w.alle == 2) {
            if (w.leichte() == b.leichte() && w.tuerme == b.tuerme && w.damen == b.damen)
                e = {2, 0};
            else if (w.tuerme == 1 && b.leichte() == 1)
                R9(s, e);
            else if (b.tuerme == 1 && w.leichte() == 1)
                R10(s, e);
        } else {
            if (w.springer == 2)
                e = {2, weissAmZug ? 1 : -1};
            else if (b.springer == 2)
                e = {2, weissAmZug ? -1 : 1};
            else if (w.laeufer == 1) {
                if (w.springer == 1)
                    R11(s, e);
                else if (w.bauern == 1)
                    R12(s, e);
            } else if (b.laeufer == 1) {
                if (b.springer == 1)
                    R13(s, e);
                else if (b.bauern == 1)
                    R14(s, e);
            }
        }
        break;
    case 3:
        if (w.bauern == 1)
            R15(s, e);
        else if (b.bauern == 1)
            R16(s, e);
        else if (w.leichte() + b.leichte() > 0)
            e = {2, 0};
        break;
    default:
        break;
    }
    if (e.art == 0 && w.bauern == 0 && b.bauern == 0 && n < 7)
        Mopup(s, e);
}

} // namespace pelgrave

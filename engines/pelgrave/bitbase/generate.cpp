#include "bitbase/generate.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "batch/work_queue.h"
#include "board/tables.h"
#include "bitbase/helpers.h"
#include "platform/sync.h"

namespace pelgrave {

namespace {

constexpr int Zeile(int f) { return f >> 3; }
constexpr int Spalte(int f) { return f & 7; }
constexpr int MaxBitbaseZuege = 6 * 28;

bool Da(const BitbaseStein_t& s) { return s.art < Geschlagen; }
bool IstWeiss(const BitbaseStellung_t& st, int slot) { return slot < st.anzahlWeiss; }
int SeiteVon(const BitbaseStellung_t& st, int slot) { return IstWeiss(st, slot) ? 0 : 1; }

Bitbrett Belegt(const BitbaseStellung_t& st)
{
    Bitbrett b = 0;
    for (int i = 0; i < st.anzahl; ++i)
        if (Da(st.steine[i]))
            b |= FeldBit(st.steine[i].feld);
    return b;
}

// Slot of the present piece on a square, or -1.
int SteinAuf(const BitbaseStellung_t& st, int feld)
{
    for (int i = 0; i < st.anzahl; ++i)
        if (Da(st.steine[i]) && st.steine[i].feld == feld)
            return i;
    return -1;
}

bool BauerDerSeiteAuf(const BitbaseStellung_t& st, int seite, int feld)
{
    const int i = SteinAuf(st, feld);
    return i >= 0 && st.steine[i].art == Bauer && SeiteVon(st, i) == seite;
}

constexpr int TurmRichtung[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
constexpr int LaeuferRichtung[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};

// Calls `ziel` for every square a slider reaches from `feld` along its lines, up to and including
// the first occupied one (when `schlagen`), else up to the last empty one.
template <class F>
void Strahlen(int feld, int art, Bitbrett belegt, bool schlagen, F&& ziel)
{
    auto richtungen = [&](const int (*r)[2]) {
        for (int i = 0; i < 4; ++i) {
            int z = Zeile(feld) + r[i][0], s = Spalte(feld) + r[i][1];
            for (; z >= 0 && z < 8 && s >= 0 && s < 8; z += r[i][0], s += r[i][1]) {
                const int t = z * 8 + s;
                if (belegt & FeldBit(t)) {
                    if (schlagen)
                        ziel(t);
                    break;
                }
                ziel(t);
            }
        }
    };
    if (art == Turm || art == Dame)
        richtungen(TurmRichtung);
    if (art == Laeufer || art == Dame)
        richtungen(LaeuferRichtung);
}

void Setzen(std::uint8_t* t, std::uint64_t k, int v)
{
    std::atomic_ref<std::uint8_t> b(t[k / 4]);
    const unsigned s = unsigned(2 * (k % 4));
    std::uint8_t alt = b.load(std::memory_order_relaxed);
    while (!b.compare_exchange_weak(alt, std::uint8_t((alt & ~(3u << s)) | unsigned(v) << s),
                                    std::memory_order_relaxed))
        ;
}

// Sets an undecided position to v; false when it was no longer undecided.
bool Entscheiden(std::uint8_t* t, std::uint64_t k, int v)
{
    std::atomic_ref<std::uint8_t> b(t[k / 4]);
    const unsigned s = unsigned(2 * (k % 4));
    std::uint8_t alt = b.load(std::memory_order_relaxed);
    for (;;) {
        if (((alt >> s) & 3) != 2)
            return false;
        if (b.compare_exchange_weak(alt, std::uint8_t((alt & ~(3u << s)) | unsigned(v) << s),
                                    std::memory_order_relaxed))
            return true;
    }
}

// The value of a position from its successors: 3 won, 1 not won, 2 not decided yet.
int Urteil(BitbaseStellung_t& st, const std::uint8_t* t)
{
    BitbaseZug_t zuege[MaxBitbaseZuege];
    const int n = Zuege(st, zuege);
    const bool weiss = st.amZug == 0;
    bool hat1 = false, hat2 = false, hat3 = false;
    for (int i = 0; i < n; ++i) {
        ZugAusfuehren(st, zuege[i]);
        const int w = TabellenWert(t, Index(st));
        ZugZuruecknehmen(st, zuege[i]);
        if (w == 3) {
            if (weiss)
                return 3;
            hat3 = true;
        } else if (w == 1) {
            if (!weiss)
                return 1;
            hat1 = true;
        } else if (w == 2) {
            hat2 = true;
        }
    }
    if (!hat2 && !hat3)
        return 1;
    if (!hat1 && !hat2)
        return 3;
    return 2;
}

void Uebertragen(IndexQueue_t& lokal, IndexQueue_t& gemeinsam, std::mutex& sperre, std::uint64_t behalten)
{
    std::lock_guard<std::mutex> lock(sperre);
    while (lokal.Anzahl() > behalten)
        gemeinsam.Anbieten(lokal.Nehmen());
}

// Present pieces of one side in falling kind order (king first).
struct Liste_t {
    int arten[7];
    int felder[7];
    int n = 0;
};

// Insertion sort by falling kind; ends the kind list with 0.
void FallendSortieren(Liste_t& l)
{
    for (int a = 1; a < l.n; ++a)
        for (int b = a; b > 0 && l.arten[b - 1] < l.arten[b]; --b) {
            std::swap(l.arten[b - 1], l.arten[b]);
            std::swap(l.felder[b - 1], l.felder[b]);
        }
    l.arten[l.n] = 0;
}

void Listen(const BitbaseStellung_t& st, Liste_t (&l)[2])
{
    for (int seite = 0; seite < 2; ++seite) {
        l[seite].n = 0;
        for (int i = st.bereich[seite]; i < st.bereich[seite + 1]; ++i)
            if (Da(st.steine[i])) {
                l[seite].arten[l[seite].n] = st.steine[i].art;
                l[seite].felder[l[seite].n++] = st.steine[i].feld;
            }
        FallendSortieren(l[seite]);
    }
}

bool NurKoenig(const BitbaseStellung_t& st, int seite)
{
    for (int i = st.bereich[seite] + 1; i < st.bereich[seite + 1]; ++i)
        if (Da(st.steine[i]))
            return false;
    return true;
}

} // namespace

// ---------------------------------------------------------------- position rules

bool ImSchach(const BitbaseStellung_t& st, int seite)
{
    const BitbaseStein_t& koenig = st.steine[st.bereich[seite]];
    if (!Da(koenig))
        return false;
    const int ks = koenig.feld;
    const Bitbrett belegt = Belegt(st);
    for (int j = st.bereich[1 - seite]; j < st.bereich[2 - seite]; ++j) {
        const BitbaseStein_t& s = st.steine[j];
        if (!Da(s))
            continue;
        const int f = s.feld;
        switch (s.art) {
        case Bauer: {
            const int z = seite == 0 ? f + 8 : f - 8; // the attacking pawn's next row
            if (Zeile(ks) == Zeile(z) && std::abs(Spalte(ks) - Spalte(f)) == 1)
                return true;
            break;
        }
        case Springer:
            if (SpringerAngriffe[f] & FeldBit(ks))
                return true;
            break;
        case Koenig:
            if (KoenigAngriffe[f] & FeldBit(ks))
                return true;
            break;
        default: {
            const bool gerade = Zeile(f) == Zeile(ks) || Spalte(f) == Spalte(ks);
            const bool schraeg = std::abs(Zeile(f) - Zeile(ks)) == std::abs(Spalte(f) - Spalte(ks));
            const bool passt = (gerade && (s.art == Turm || s.art == Dame)) || (schraeg && (s.art == Laeufer || s.art == Dame));
            if (passt && !(Zwischenfelder[f][ks] & belegt))
                return true;
        }
        }
    }
    return false;
}

bool Gueltig(const BitbaseStellung_t& st)
{
    const BitbaseStein_t& wk = st.steine[0];
    const BitbaseStein_t& sk = st.steine[st.anzahlWeiss];
    if (!Da(wk) || !Da(sk) || (KoenigAngriffe[wk.feld] & FeldBit(sk.feld)))
        return false;
    Bitbrett belegt = 0;
    int wartend = 0;
    for (int i = 0; i < st.anzahl; ++i) {
        const BitbaseStein_t& s = st.steine[i];
        if (!Da(s))
            continue;
        if (belegt & FeldBit(s.feld))
            return false;
        belegt |= FeldBit(s.feld);
        if (s.art != Bauer)
            continue;
        const bool weiss = IstWeiss(st, i);
        const int z = Zeile(s.feld);
        if (z == (weiss ? 7 : 0))
            return false;
        if (z == (weiss ? 0 : 7)) {
            ++wartend;
            if (SeiteVon(st, i) == st.amZug)
                return false;
        }
    }
    if (wartend > 1)
        return false;
    if (st.epFeld >= 0) {
        const int e = st.epFeld, weissAmZug = st.amZug == 0;
        if ((belegt & FeldBit(e)) || Zeile(e) != (weissAmZug ? 2 : 5))
            return false;
        const int start = weissAmZug ? e - 8 : e + 8, bauer = weissAmZug ? e + 8 : e - 8;
        if ((belegt & FeldBit(start)) || !BauerDerSeiteAuf(st, 1 - st.amZug, bauer))
            return false;
        const bool links = Spalte(bauer) > 0 && BauerDerSeiteAuf(st, st.amZug, bauer - 1);
        const bool rechts = Spalte(bauer) < 7 && BauerDerSeiteAuf(st, st.amZug, bauer + 1);
        if (!links && !rechts)
            return false;
    }
    return !ImSchach(st, 1 - st.amZug);
}

bool TotesRemis(const BitbaseStellung_t& st)
{
    int leichte = 0, hell = 0, dunkel = 0, springer = 0;
    for (int i = 0; i < st.anzahl; ++i) {
        const BitbaseStein_t& s = st.steine[i];
        if (!Da(s) || s.art == Koenig)
            continue;
        if (s.art == Bauer || s.art == Turm || s.art == Dame)
            return false;
        ++leichte;
        if (s.art == Springer)
            ++springer;
        else if ((Zeile(s.feld) + Spalte(s.feld)) % 2)
            ++dunkel;
        else
            ++hell;
    }
    return leichte <= 1 || (springer == 0 && (hell == 0 || dunkel == 0));
}

int Zuege(const BitbaseStellung_t& st, BitbaseZug_t* zuege)
{
    int n = 0;
    const int seite = st.amZug;
    const Bitbrett belegt = Belegt(st);
    Bitbrett eigene = 0;
    for (int i = st.bereich[seite]; i < st.bereich[seite + 1]; ++i)
        if (Da(st.steine[i]))
            eigene |= FeldBit(st.steine[i].feld);
    for (int i = st.bereich[seite]; i < st.bereich[seite + 1]; ++i) {
        const BitbaseStein_t& s = st.steine[i];
        if (!Da(s))
            continue;
        const int f = s.feld;
        auto dazu = [&](int nach, int ep) {
            zuege[n++] = BitbaseZug_t{std::int8_t(f), std::int8_t(nach), std::int8_t(i), std::int8_t(ep)};
        };
        switch (s.art) {
        case Bauer: {
            const bool weiss = seite == 0;
            const int d = weiss ? -8 : 8;
            if (Zeile(f) == (weiss ? 0 : 7))
                break;
            const int t = f + d;
            if (!(belegt & FeldBit(t))) {
                dazu(t, -1);
                if (Zeile(f) == (weiss ? 6 : 1) && !(belegt & FeldBit(t + d)))
                    dazu(t + d, t);
            }
            for (int ds : {-1, 1}) {
                if (Spalte(f) + ds < 0 || Spalte(f) + ds > 7)
                    continue;
                const int c = t + ds;
                if (((belegt & ~eigene) & FeldBit(c)) || c == st.epFeld)
                    dazu(c, -1);
            }
            break;
        }
        case Springer:
        case Koenig:
            for (Bitbrett b = (s.art == Koenig ? KoenigAngriffe[f] : SpringerAngriffe[f]) & ~eigene; b; b &= b - 1)
                dazu(__builtin_ctzll(b), -1);
            break;
        default:
            Strahlen(f, s.art, belegt, true, [&](int t) {
                if (!(eigene & FeldBit(t)))
                    dazu(t, -1);
            });
        }
    }
    return n;
}

int Rueckzuege(const BitbaseStellung_t& st, BitbaseZug_t* zuege)
{
    int n = 0;
    const int seite = 1 - st.amZug; // the side that just moved
    const bool weiss = seite == 0;
    const int d = weiss ? -8 : 8;
    const Bitbrett belegt = Belegt(st);
    auto dazu = [&](int slot, int nach) {
        zuege[n++] = BitbaseZug_t{std::int8_t(st.steine[slot].feld), std::int8_t(nach), std::int8_t(slot), -1};
    };
    if (st.epFeld >= 0) {
        const int bauer = st.epFeld + d, start = st.epFeld - d;
        const int i = SteinAuf(st, bauer);
        if (i >= 0 && st.steine[i].art == Bauer && SeiteVon(st, i) == seite && !(belegt & FeldBit(start)))
            dazu(i, start);
        return n;
    }
    for (int i = st.bereich[seite]; i < st.bereich[seite + 1]; ++i) {
        const BitbaseStein_t& s = st.steine[i];
        if (Da(s) && s.art == Bauer && Zeile(s.feld) == (weiss ? 0 : 7)) {
            if (!(belegt & FeldBit(s.feld - d)))
                dazu(i, s.feld - d);
            return n;
        }
    }
    for (int i = st.bereich[seite]; i < st.bereich[seite + 1]; ++i) {
        const BitbaseStein_t& s = st.steine[i];
        if (!Da(s))
            continue;
        const int f = s.feld;
        switch (s.art) {
        case Bauer: {
            const int z = f - d;
            if (Zeile(z) != (weiss ? 7 : 0) && !(belegt & FeldBit(z)))
                dazu(i, z);
            break;
        }
        case Springer:
        case Koenig:
            for (Bitbrett b = (s.art == Koenig ? KoenigAngriffe[f] : SpringerAngriffe[f]) & ~belegt; b; b &= b - 1)
                dazu(i, __builtin_ctzll(b));
            break;
        default:
            Strahlen(f, s.art, belegt, false, [&](int t) { dazu(i, t); });
        }
    }
    return n;
}

void ZugAusfuehren(BitbaseStellung_t& st, BitbaseZug_t& z)
{
    z.epVor = st.epFeld;
    z.geschlagenStein = -1;
    int ziel = z.nach;
    if (st.steine[z.stein].art == Bauer && st.epFeld >= 0 && z.nach == st.epFeld)
        ziel = Zeile(z.von) * 8 + Spalte(z.nach);
    const int gegner = 1 - SeiteVon(st, z.stein);
    for (int j = st.bereich[gegner]; j < st.bereich[gegner + 1]; ++j)
        if (Da(st.steine[j]) && st.steine[j].feld == ziel) {
            st.steine[j].art += Geschlagen;
            z.geschlagenStein = std::int8_t(j);
            z.geschlagenFeld = std::int8_t(ziel);
            break;
        }
    st.steine[z.stein].feld = z.nach;
    st.amZug ^= 1;
    st.epFeld = z.epNach;
}

void ZugZuruecknehmen(BitbaseStellung_t& st, const BitbaseZug_t& z)
{
    st.amZug ^= 1;
    st.epFeld = z.epVor;
    st.steine[z.stein].feld = z.von;
    if (z.geschlagenStein >= 0)
        st.steine[z.geschlagenStein].art -= Geschlagen;
}

bool IstMatt(BitbaseStellung_t& st)
{
    if (!ImSchach(st, st.amZug))
        return false;
    BitbaseZug_t zuege[MaxBitbaseZuege];
    const int n = Zuege(st, zuege);
    const int seite = st.amZug;
    for (int i = 0; i < n; ++i) {
        ZugAusfuehren(st, zuege[i]);
        const bool frei = !ImSchach(st, seite);
        ZugZuruecknehmen(st, zuege[i]);
        if (frei)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------- queue

IndexQueue_t::IndexQueue_t(std::uint64_t gewuenscht)
{
    std::uint64_t k = 2;
    while (k * 2 <= gewuenscht)
        k *= 2;
    puffer_.resize(k);
    maske_ = k - 1;
}

bool IndexQueue_t::Anbieten(std::uint64_t k)
{
    if (Voll())
        return false;
    puffer_[schreib_] = k;
    schreib_ = (schreib_ + 1) & maske_;
    return true;
}

std::uint64_t IndexQueue_t::Nehmen()
{
    const std::uint64_t k = puffer_[lies_];
    lies_ = (lies_ + 1) & maske_;
    return k;
}

// ---------------------------------------------------------------- passes

int Umwandlung(BitbaseCache_t& cache, const BitbaseStellung_t& st, bool weissWandelt)
{
    if (!weissWandelt && NurKoenig(st, 0))
        return 0;
    Liste_t l[2];
    Listen(st, l);
    const int seite = weissWandelt ? 0 : 1;
    int bauer = -1;
    for (int i = 0; i < l[seite].n; ++i)
        if (l[seite].arten[i] == Bauer && Zeile(l[seite].felder[i]) == (weissWandelt ? 0 : 7))
            bauer = i;
    if (bauer < 0)
        return -1;
    bool beantwortet = false;
    for (int figur : {Dame, Turm, Laeufer, Springer}) {
        Liste_t neu[2] = {l[0], l[1]};
        Liste_t& w = neu[seite];
        w.arten[bauer] = figur;
        FallendSortieren(w);
        BitbaseStellung_t p;
        if (!AusListen(p, st.amZug, neu[0].arten, neu[1].arten, neu[0].felder, neu[1].felder, -1) || !Gueltig(p))
            continue;
        const int r = BlockBit(cache, p.name, Index(p), false);
        if (r < 0)
            continue;
        beantwortet = true;
        if (weissWandelt && r == 1)
            return 1;
        if (!weissWandelt && r == 0)
            return 0;
    }
    if (!beantwortet)
        return -1;
    return weissWandelt ? 0 : 1;
}

bool BitPruefen(const BitbaseStellung_t& name, std::uint64_t von, std::uint64_t bis, std::uint8_t* t,
                BitbaseCache_t& cache, IndexQueue_t& lokal, IndexQueue_t* gemeinsam, std::mutex* sperre,
                std::FILE* fehler)
{
    BitbaseStellung_t st = name;
    for (std::uint64_t k = von; k < bis; ++k) {
        AusIndex(st, k);
        if (!Gueltig(st) || Index(st) != k)
            continue;
        bool geschlagen = false;
        for (int i = 0; i < st.anzahl; ++i)
            geschlagen |= !Da(st.steine[i]);
        int v = 2;
        if (TotesRemis(st)) {
            v = 1;
        } else {
            int rand = 0, wandler = -1;
            for (int i = 0; i < st.anzahl; ++i)
                if (Da(st.steine[i]) && st.steine[i].art == Bauer &&
                    (Zeile(st.steine[i].feld) == 0 || Zeile(st.steine[i].feld) == 7)) {
                    ++rand;
                    wandler = i;
                }
            if (rand >= 2)
                continue;
            if (rand == 1) {
                const bool weiss = IstWeiss(st, wandler);
                if (SeiteVon(st, wandler) == st.amZug || Zeile(st.steine[wandler].feld) != (weiss ? 0 : 7))
                    continue;
                const int u = Umwandlung(cache, st, weiss);
                if (u < 0)
                    continue;
                v = u ? 3 : 1;
            } else if (IstMatt(st)) {
                v = st.amZug == 0 ? 1 : 3;
            } else if (geschlagen) {
                if (NurKoenig(st, 0)) {
                    v = 1;
                } else {
                    Liste_t l[2];
                    Listen(st, l);
                    BitbaseStellung_t klein;
                    int r = -1;
                    if (AusListen(klein, st.amZug, l[0].arten, l[1].arten, l[0].felder, l[1].felder, st.epFeld))
                        r = BlockBit(cache, klein.name, Index(klein), false);
                    if (r < 0) {
                        std::fputs("Fehler in BitPruefen\n", fehler);
                        std::fflush(fehler);
                        return false;
                    }
                    v = r ? 3 : 1;
                }
            }
        }
        Setzen(t, k, v);
        if (v == 3 && !geschlagen) {
            if (gemeinsam && lokal.Voll())
                Uebertragen(lokal, *gemeinsam, *sperre, 0);
            lokal.Anbieten(k);
        }
    }
    if (gemeinsam)
        Uebertragen(lokal, *gemeinsam, *sperre, 0);
    return true;
}

bool Bewerten(BitbaseStellung_t& st, std::uint64_t k, std::uint8_t* t, IndexQueue_t& queue)
{
    const int v = Urteil(st, t);
    if (v == 2 || !Entscheiden(t, k, v))
        return false;
    if (v != 3)
        return false;
    queue.Anbieten(k);
    return true;
}

std::uint64_t Fortpflanzen(BitbaseStellung_t& st, std::uint8_t* t, IndexQueue_t& lokal, IndexQueue_t* gemeinsam,
                           std::mutex* sperre)
{
    std::uint64_t neu = 0;
    BitbaseZug_t zuege[MaxBitbaseZuege];
    while (!lokal.Leer()) {
        AusIndex(st, lokal.Nehmen());
        const int n = Rueckzuege(st, zuege);
        for (int i = 0; i < n; ++i) {
            ZugAusfuehren(st, zuege[i]);
            const std::uint64_t p = Index(st);
            if (TabellenWert(t, p) == 2) {
                const int v = Urteil(st, t);
                if (v != 2 && Entscheiden(t, p, v) && v == 3) {
                    ++neu;
                    lokal.Anbieten(p);
                    if (gemeinsam && lokal.Voll())
                        Uebertragen(lokal, *gemeinsam, *sperre, 4096);
                }
            }
            ZugZuruecknehmen(st, zuege[i]);
        }
    }
    return neu;
}

std::uint64_t BereichDurchlaufen(const BitbaseStellung_t& name, IndexQueue_t& queue, std::uint64_t von,
                                 std::uint64_t bis, std::uint8_t* t, IndexQueue_t* gemeinsam, std::mutex* sperre)
{
    BitbaseStellung_t st = name;
    std::uint64_t neu = 0;
    for (std::uint64_t k = von; k < bis; ++k) {
        if (TabellenWert(t, k) != 2)
            continue;
        AusIndex(st, k);
        if (Bewerten(st, k, t, queue))
            neu += 1 + Fortpflanzen(st, t, queue, gemeinsam, sperre);
    }
    return neu;
}

// ---------------------------------------------------------------- one thread

namespace {

std::unique_ptr<std::uint8_t[]> TabelleAnlegen(const BitbaseStellung_t& st, const Erzeugung_t& e)
{
    const std::uint64_t bytes = (st.groesse + 3) / 4;
    if (bytes > e.maxTabelle) {
        std::fprintf(e.fehler, "%s: Tabelle von %llu Bytes zu gross\n", st.name, static_cast<unsigned long long>(bytes));
        std::fflush(e.fehler);
        return nullptr;
    }
    std::unique_ptr<std::uint8_t[]> t(new (std::nothrow) std::uint8_t[bytes]);
    if (!t) {
        std::fprintf(e.fehler, "%s: kein Speicher fuer die Tabelle\n", st.name);
        std::fflush(e.fehler);
    }
    return t;
}

bool HatGewinn(const std::uint8_t* t, std::uint64_t groesse)
{
    for (std::uint64_t k = 0; k < groesse; ++k)
        if (TabellenWert(t, k) == 3)
            return true;
    return false;
}

void Zeile(const Erzeugung_t& e, const char* name, const char* text)
{
    std::fprintf(e.aus, "%s: %s\n", name, text);
    std::fflush(e.aus);
}

void Iteration(const Erzeugung_t& e, const char* name, int k, std::uint64_t n)
{
    std::fprintf(e.aus, "%s: Iteration %d: %llu\n", name, k, static_cast<unsigned long long>(n));
    std::fflush(e.aus);
}

std::string Datei(const Erzeugung_t& e, const char* name)
{
    return (e.ordner.empty() ? std::string(".") : e.ordner) + "/" + BitbaseDateiname(name);
}

} // namespace

std::unique_ptr<std::uint8_t[]> Generieren(const BitbaseStellung_t& name, const Erzeugung_t& e)
{
    std::unique_ptr<std::uint8_t[]> t = TabelleAnlegen(name, e);
    if (!t)
        return nullptr;
    const std::uint64_t bytes = (name.groesse + 3) / 4;
    IndexQueue_t queue(name.groesse / 1024);
    if (name.anzahlWeiss == 1) {
        std::memset(t.get(), 0x55, bytes);
        return t;
    }
    {
        BitbaseCache_t cache;
        cache.pfad = e.ordner;
        if (!cache.Groesse(name.anzahl <= 5 ? 40123123u : 150123123u)) {
            std::fputs("Fehler beim Anlegen des Bitbase-Cache\n", e.fehler);
            std::fflush(e.fehler);
            return nullptr;
        }
        std::memset(t.get(), 0, bytes);
        if (!BitPruefen(name, 0, name.groesse, t.get(), cache, queue, nullptr, nullptr, e.fehler))
            return nullptr;
    }
    if (!HatGewinn(t.get(), name.groesse)) {
        Zeile(e, name.name, "Iteration 0: 0");
        return t;
    }
    Zeile(e, name.name, "Iteration 0 fertig");
    BitbaseStellung_t st = name;
    Iteration(e, name.name, 1, Fortpflanzen(st, t.get(), queue, nullptr, nullptr));
    std::uint64_t von = 0, bis = name.groesse;
    for (int k = 2;; ++k) {
        while (von < bis && TabellenWert(t.get(), von) != 2)
            ++von;
        while (bis > von && TabellenWert(t.get(), bis - 1) != 2)
            --bis;
        const std::uint64_t neu = BereichDurchlaufen(name, queue, von, bis, t.get(), nullptr, nullptr);
        Iteration(e, name.name, k, neu);
        if (neu == 0)
            return t;
    }
}

bool ErzeugeBitbase(const std::string& name, const Erzeugung_t& e)
{
    BitbaseStellung_t st;
    if (!AusName(st, name.c_str()))
        return false;
    std::unique_ptr<std::uint8_t[]> t = Generieren(st, e);
    return t && BitbaseSchreiben(Datei(e, st.name), t.get(), (st.groesse + 3) / 4);
}

// ---------------------------------------------------------------- pool

namespace {

constexpr std::uint64_t Stueck = 0x20000;
constexpr std::uint64_t QueueStueck = 0x3000;
constexpr int Faecher = 8;

struct BitbaseArbeit_t {
    std::uint8_t* tabelle = nullptr;
    std::uint64_t von = 0, bis = 0;
    BitbaseCache_t* cache = nullptr;
    std::uint64_t maske = 0;
    IndexQueue_t* gemeinsam = nullptr; // none: nothing to do for now
    std::uint64_t ergebnis = 0;
};

struct Generator_t {
    BitbaseStellung_t st;
    const Erzeugung_t* e = nullptr;
    std::uint8_t* tabelle = nullptr;
    std::uint64_t naechster = 0;
    int laufend = 0;
    int durchgang = 0;
    std::uint64_t summe = 0;
    bool geschrieben = false;
    std::unique_ptr<IndexQueue_t> queue;
    std::mutex sperre;
    std::unique_ptr<BitbaseCache_t> caches[Faecher];
    std::uint64_t belegt = 0;
};

void Schreiben(Generator_t& g)
{
    g.queue.reset();
    g.geschrieben = BitbaseSchreiben(Datei(*g.e, g.st.name), g.tabelle, (g.st.groesse + 3) / 4);
}

// Fills the next work item; false when the run is over. Called under the generator's lock.
bool NaechsteArbeit(BitbaseArbeit_t& a, Generator_t& g)
{
    a = BitbaseArbeit_t{};
    a.tabelle = g.tabelle;
    const std::uint64_t ende = g.st.groesse;
    if (g.durchgang == 0) {
        if (g.naechster < ende) {
            for (int f = 0; f < Faecher; ++f) {
                if (g.belegt & (1u << f))
                    continue;
                if (!g.caches[f]) {
                    auto c = std::make_unique<BitbaseCache_t>();
                    c->pfad = g.e->ordner;
                    if (!c->Groesse(std::uint32_t(std::max<std::uint64_t>(ende / 389, 1)))) {
                        std::fputs("Fehler beim Anlegen des Bitbase-Cache\n", g.e->fehler);
                        std::fflush(g.e->fehler);
                        g.summe = 1; // counts as a failed check
                        g.naechster = ende;
                        return true;
                    }
                    g.caches[f] = std::move(c);
                }
                a.von = g.naechster;
                a.bis = std::min(g.naechster + Stueck, ende);
                a.cache = g.caches[f].get();
                a.maske = 1u << f;
                a.gemeinsam = g.queue.get();
                g.belegt |= a.maske;
                ++g.laufend;
                g.naechster = a.bis;
                return true;
            }
            return true;
        }
        if (g.laufend > 0)
            return true;
        for (auto& c : g.caches)
            c.reset();
        if (g.summe > 0)
            return false; // a check failed: no file
        g.durchgang = 1;
        g.naechster = 0;
        g.summe = 0;
        if (!HatGewinn(g.tabelle, ende)) {
            Zeile(*g.e, g.st.name, "Iteration 0: 0");
            Schreiben(g);
            return false;
        }
        Zeile(*g.e, g.st.name, "Iteration 0 fertig");
    }
    for (;;) {
        if (g.queue->Anzahl() >= QueueStueck || (g.naechster >= ende && !g.queue->Leer())) {
            a.gemeinsam = g.queue.get();
            ++g.laufend;
            return true;
        }
        if (g.naechster < ende) {
            a.von = g.naechster;
            a.bis = std::min(g.naechster + Stueck, ende);
            a.gemeinsam = g.queue.get();
            g.naechster = a.bis;
            ++g.laufend;
            return true;
        }
        if (g.laufend > 0)
            return true;
        Iteration(*g.e, g.st.name, g.durchgang, g.summe);
        if (g.summe == 0) {
            Schreiben(g);
            return false;
        }
        ++g.durchgang;
        g.naechster = 0;
        g.summe = 0;
    }
}

void ArbeitAusfuehren(BitbaseArbeit_t& a, Generator_t& g)
{
    if (!a.gemeinsam) {
        platform::sleepMs(g.e->leerlaufMs);
        return;
    }
    IndexQueue_t lokal(Stueck);
    if (a.bis > a.von && a.cache) {
        a.ergebnis = BitPruefen(g.st, a.von, a.bis, a.tabelle, *a.cache, lokal, a.gemeinsam, &g.sperre, g.e->fehler) ? 0 : 1;
    } else if (a.bis > a.von) {
        a.ergebnis = BereichDurchlaufen(g.st, lokal, a.von, a.bis, a.tabelle, a.gemeinsam, &g.sperre);
    } else {
        {
            std::lock_guard<std::mutex> lock(g.sperre);
            for (std::uint64_t i = 0; i < QueueStueck && !a.gemeinsam->Leer(); ++i)
                lokal.Anbieten(a.gemeinsam->Nehmen());
        }
        if (lokal.Leer()) {
            platform::sleepMs(g.e->leerlaufMs);
            a.ergebnis = 0;
            return;
        }
        BitbaseStellung_t st = g.st;
        a.ergebnis = Fortpflanzen(st, a.tabelle, lokal, a.gemeinsam, &g.sperre);
    }
}

} // namespace

bool ErzeugeBitbaseParallel(const std::string& name, int threads, const Erzeugung_t& e)
{
    Generator_t g;
    if (!AusName(g.st, name.c_str()))
        return false;
    g.e = &e;
    std::unique_ptr<std::uint8_t[]> t = TabelleAnlegen(g.st, e);
    if (!t)
        return false;
    g.tabelle = t.get();
    const std::uint64_t bytes = (g.st.groesse + 3) / 4;
    if (g.st.anzahlWeiss == 1) {
        std::memset(g.tabelle, 0x55, bytes);
        return BitbaseSchreiben(Datei(e, g.st.name), g.tabelle, bytes);
    }
    std::memset(g.tabelle, 0, bytes);
    g.queue = std::make_unique<IndexQueue_t>(g.st.groesse / 1024);
    {
        AuftragsQueue_t<BitbaseArbeit_t, Generator_t> pool(threads, ArbeitAusfuehren,
                                                          [](BitbaseArbeit_t& a, Generator_t& gen) {
                                                              if (!a.gemeinsam)
                                                                  return;
                                                              std::lock_guard<std::mutex> lock(gen.sperre);
                                                              gen.summe += a.ergebnis;
                                                              --gen.laufend;
                                                              gen.belegt &= ~a.maske;
                                                          });
        pool.Run(g, [](BitbaseArbeit_t& a, Generator_t& gen) {
            std::lock_guard<std::mutex> lock(gen.sperre);
            return NaechsteArbeit(a, gen);
        });
    }
    return g.geschrieben;
}

} // namespace pelgrave

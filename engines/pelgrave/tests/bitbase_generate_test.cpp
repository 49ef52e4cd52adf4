// Work queue and bitbase generation: the position rules, the check pass, single-thread and
// pool runs, and a cross-check of the king-and-pawn bitbase against the fixed KPK table.
#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>
#include <thread>

#include "batch/work_queue.h"
#include "bitbase/generate.h"
#include "board/tables.h"
#include "test_util.h"

namespace pelgrave {
namespace {

using test::Sq;
using GenerateTest = test::Tabellen;

// ---------------------------------------------------------------- work queue

struct Job {
    int nummer = -1;
};
struct Zaehler {
    int naechster = 0, ende = 0;
    std::vector<int> gesehen;
    std::atomic<int> draussen{0}, hoechstens{0};
};

TEST(WorkQueue, EveryJobIsMergedOnceWithAtMostNOut)
{
    for (int n : {1, 3, 8, 32, 40, 0}) {
        AuftragsQueue_t<Job, Zaehler> q(
            n,
            [](Job& j, Zaehler& z) {
                const int d = ++z.draussen;
                int h = z.hoechstens.load();
                while (d > h && !z.hoechstens.compare_exchange_weak(h, d))
                    ;
                if (j.nummer % 97 == 0)
                    std::this_thread::yield();
                --z.draussen;
            },
            [](Job& j, Zaehler& z) { ++z.gesehen[std::size_t(j.nummer)]; });
        const int erwartet = std::clamp(n, 1, 32);
        EXPECT_EQ(q.Arbeiter(), erwartet);
        for (int lauf = 0; lauf < 2; ++lauf) { // the queue can run again
            Zaehler z;
            z.ende = 10000;
            z.gesehen.assign(10000, 0);
            EXPECT_TRUE(q.Run(z, [](Job& j, Zaehler& k) {
                if (k.naechster >= k.ende)
                    return false;
                j.nummer = k.naechster++;
                return true;
            }));
            for (int i = 0; i < 10000; ++i)
                ASSERT_EQ(z.gesehen[std::size_t(i)], 1) << "n " << n << " job " << i;
            EXPECT_LE(z.hoechstens.load(), erwartet);
            EXPECT_GE(z.hoechstens.load(), 1);
        }
        Zaehler leer;
        EXPECT_TRUE(q.Run(leer, [](Job&, Zaehler&) { return false; }));
    }
}

// ---------------------------------------------------------------- position rules

BitbaseStellung_t Stellung(const char* name, std::initializer_list<const char*> felder, int amZug = 0, const char* ep = nullptr)
{
    BitbaseStellung_t st;
    EXPECT_TRUE(AusName(st, name));
    int i = 0;
    for (const char* f : felder)
        st.steine[i++].feld = Sq(f);
    st.amZug = amZug;
    st.epFeld = std::int8_t(ep ? Sq(ep) : -1);
    return st;
}

TEST_F(GenerateTest, PositionRules)
{
    struct Fall {
        const char* text;
        BitbaseStellung_t st;
        bool gueltig;
    } faelle[] = {
        {"plain", Stellung("KTK", {"e1", "a1", "e8"}), true},
        {"kings side by side", Stellung("KTK", {"e1", "a1", "e2"}), false},
        {"two on one square", Stellung("KTKT", {"e1", "a1", "e8", "a1"}), false},
        {"side not to move in check", Stellung("KTK", {"e1", "e4", "e8"}, 0), false},
        {"side to move in check", Stellung("KTK", {"e1", "e4", "e8"}, 1), true},
        {"rook check blocked", Stellung("KTKS", {"e1", "e4", "e8", "e6"}, 0), true},
        {"White pawn on its back row", Stellung("KBK", {"e1", "a1", "e8"}, 1), false},
        {"pawn waiting for its piece", Stellung("KBK", {"e1", "a8", "e6"}, 1), true},
        {"waiting pawn, own side to move", Stellung("KBK", {"e1", "a8", "e6"}, 0), false},
        {"pawn check", Stellung("KBK", {"e1", "d7", "e8"}, 0), false},
        {"en passant", Stellung("KBKB", {"a1", "e5", "h8", "d5"}, 0, "d6"), true},
        {"en passant without a capturer", Stellung("KBKB", {"a1", "e4", "h8", "d5"}, 0, "d6"), false},
        {"en passant, start square taken", Stellung("KBKTB", {"a1", "e5", "h8", "d7", "d5"}, 0, "d6"), false},
        {"en passant on the wrong row", Stellung("KBKB", {"a1", "e5", "h8", "d5"}, 1, "d6"), false},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(Gueltig(f.st), f.gueltig) << f.text;

    EXPECT_TRUE(TotesRemis(Stellung("KLK", {"e1", "c1", "e8"})));
    EXPECT_TRUE(TotesRemis(Stellung("KLKL", {"e1", "c1", "e8", "a3"})));  // both on dark squares
    EXPECT_FALSE(TotesRemis(Stellung("KLKL", {"e1", "c1", "e8", "f7"}))); // dark and light
    EXPECT_FALSE(TotesRemis(Stellung("KSKS", {"e1", "c1", "e8", "a3"})));
    EXPECT_FALSE(TotesRemis(Stellung("KBK", {"e1", "c2", "e8"})));

    BitbaseStellung_t matt = Stellung("KTK", {"g6", "a8", "g8"}, 1);
    EXPECT_TRUE(IstMatt(matt));
    BitbaseStellung_t patt = Stellung("KDK", {"f7", "g6", "h8"}, 1);
    EXPECT_FALSE(IstMatt(patt));
    BitbaseZug_t z[200];
    EXPECT_EQ(Zuege(patt, z), 3) << "the king's three steps, all into check";

    // Moves of a pawn: double step with its en-passant square, captures, en passant.
    BitbaseStellung_t p = Stellung("KBKB", {"a1", "e2", "h8", "d3"});
    std::set<std::pair<int, int>> bauer;
    for (int i = 0, n = Zuege(p, z); i < n; ++i)
        if (z[i].stein == 1)
            bauer.insert({z[i].nach, z[i].epNach});
    EXPECT_EQ(bauer, (std::set<std::pair<int, int>>{{Sq("e3"), -1}, {Sq("e4"), Sq("e3")}, {Sq("d3"), -1}}));
    BitbaseStellung_t e = Stellung("KBKB", {"a1", "e5", "h8", "d5"}, 0, "d6");
    int n = Zuege(e, z);
    for (int i = 0; i < n; ++i)
        if (z[i].stein == 1 && z[i].nach == Sq("d6")) {
            ZugAusfuehren(e, z[i]);
            EXPECT_EQ(e.steine[3].art, Bauer + Geschlagen);
            EXPECT_EQ(e.epFeld, -1);
            ZugZuruecknehmen(e, z[i]);
            EXPECT_EQ(e.steine[3].art, Bauer);
            EXPECT_EQ(e.epFeld, Sq("d6"));
        }

    // Moves back: with an en-passant square only the double step; a waiting pawn only its step.
    n = Rueckzuege(e, z);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(z[0].von, Sq("d5"));
    EXPECT_EQ(z[0].nach, Sq("d7"));
    BitbaseStellung_t w = Stellung("KBKT", {"a1", "b8", "h8", "h1"}, 1);
    n = Rueckzuege(w, z);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(z[0].nach, Sq("b7"));
    BitbaseStellung_t k = Stellung("KTK", {"a1", "h1", "h8"}, 1);
    n = Rueckzuege(k, z);
    EXPECT_EQ(n, 3 + 6 + 6) << "king a2 b2 b1, rook h2..h7 and g1..b1";
}

// ---------------------------------------------------------------- generation

struct Erzeugt {
    test::TempOrdner ordner;
    std::string pfad;
    std::string ausgabe;
    Erzeugt()
    {
        pfad = ordner.Datei("");
        pfad.pop_back();
    }
    Erzeugung_t Einstellungen(std::FILE* aus, std::FILE* fehler)
    {
        Erzeugung_t e;
        e.ordner = pfad;
        e.aus = aus;
        e.fehler = fehler;
        e.leerlaufMs = 2;
        return e;
    }
};

// Runs a generation with its output and error lines captured.
struct Lauf {
    std::string aus, fehler;
    bool ok = false;
    template <class F>
    explicit Lauf(F&& f)
    {
        char *a = nullptr, *b = nullptr;
        std::size_t la = 0, lb = 0;
        std::FILE* fa = open_memstream(&a, &la);
        std::FILE* fb = open_memstream(&b, &lb);
        ok = f(fa, fb);
        std::fclose(fa);
        std::fclose(fb);
        aus.assign(a, la);
        fehler.assign(b, lb);
        std::free(a);
        std::free(b);
    }
};

// The three-men bitbases (both colour orders, as the probe needs), made once per test program.
const std::string& DreiSteine()
{
    static Erzeugt e;
    static std::once_flag einmal;
    std::call_once(einmal, [] {
        StartInit();
        for (const char* name : {"KKB", "KKS", "KKL", "KKT", "KKD", "KLK", "KSK", "KDK", "KTK", "KBK"}) {
            Lauf l([&](std::FILE* a, std::FILE* f) { return ErzeugeBitbase(name, e.Einstellungen(a, f)); });
            EXPECT_TRUE(l.ok) << name << l.fehler;
        }
    });
    return e.pfad;
}

TEST_F(GenerateTest, BareKingAndNoWins)
{
    Erzeugt e;
    Lauf kkt([&](std::FILE* a, std::FILE* f) { return ErzeugeBitbase("KKT", e.Einstellungen(a, f)); });
    EXPECT_TRUE(kkt.ok);
    EXPECT_EQ(kkt.aus, "");
    const std::string datei = enginetest::ScratchDir::read(e.pfad + "/KKT.abb");
    ASSERT_EQ(datei.size(), 20u * 5);
    for (int b = 0; b < 20; ++b)
        EXPECT_EQ(datei.substr(std::size_t(5 * b), 5), std::string("\x00\xff\xff\xff\x00", 5));

    Lauf klk([&](std::FILE* a, std::FILE* f) { return ErzeugeBitbaseParallel("KLK", 3, e.Einstellungen(a, f)); });
    EXPECT_TRUE(klk.ok);
    EXPECT_EQ(klk.aus, "KLK: Iteration 0: 0\n");
    EXPECT_EQ(enginetest::ScratchDir::read(e.pfad + "/KLK.abb").substr(0, 5), std::string("\x00\xff\xff\xff\x00", 5));
}

TEST_F(GenerateTest, MissingSmallerBitbaseWritesNoFile)
{
    Erzeugt e;
    for (int threads : {0, 4}) {
        Lauf l([&](std::FILE* a, std::FILE* f) {
            return threads ? ErzeugeBitbaseParallel("KDKT", threads, e.Einstellungen(a, f))
                           : ErzeugeBitbase("KDKT", e.Einstellungen(a, f));
        });
        EXPECT_FALSE(l.ok);
        EXPECT_NE(l.fehler.find("Fehler in BitPruefen\n"), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(e.pfad + "/KDKT.abb"));
    }
    Erzeugung_t klein = e.Einstellungen(stdout, stderr);
    klein.maxTabelle = 1000;
    Lauf gross([&](std::FILE* a, std::FILE* f) {
        klein.aus = a;
        klein.fehler = f;
        return ErzeugeBitbase("KTK", klein);
    });
    EXPECT_FALSE(gross.ok);
    EXPECT_NE(gross.fehler.find("zu gross"), std::string::npos);
}

TEST_F(GenerateTest, IterationLinesAndKnownResults)
{
    Erzeugt e;
    Lauf l([&](std::FILE* a, std::FILE* f) { return ErzeugeBitbase("KDK", e.Einstellungen(a, f)); });
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.aus.rfind("KDK: Iteration 0 fertig\nKDK: Iteration 1: ", 0), 0u) << l.aus;
    ASSERT_GE(l.aus.size(), 4u);
    EXPECT_EQ(l.aus.substr(l.aus.size() - 4), ": 0\n") << "the last pass finds nothing";

    BitbaseCache_t c;
    c.pfad = DreiSteine();
    ASSERT_TRUE(c.Groesse(1 << 20));
    struct Fall {
        const char* text;
        std::vector<int> artenW;
        std::vector<const char*> w;
        std::vector<int> artenS;
        std::vector<const char*> s;
        int amZug, ergebnis;
    } faelle[] = {
        {"queen wins", {Koenig, Dame}, {"e1", "d1"}, {Koenig}, {"e8"}, 0, 1},
        {"queen hangs", {Koenig, Dame}, {"a1", "e7"}, {Koenig}, {"e8"}, 1, 0},
        {"stalemate", {Koenig, Dame}, {"f7", "g6"}, {Koenig}, {"h8"}, 1, 0},
        {"rook wins", {Koenig, Turm}, {"a1", "h2"}, {Koenig}, {"e5"}, 1, 1},
        {"rook hangs", {Koenig, Turm}, {"a1", "d4"}, {Koenig}, {"e5"}, 1, 0},
        {"bishop draws", {Koenig, Laeufer}, {"a1", "h2"}, {Koenig}, {"e5"}, 0, 0},
        {"pawn runs", {Koenig, Bauer}, {"a1", "e5"}, {Koenig}, {"a8"}, 0, 1},
        {"pawn caught by the king to move", {Koenig, Bauer}, {"a1", "e5"}, {Koenig}, {"a8"}, 1, 0},
        {"pawn caught", {Koenig, Bauer}, {"a1", "e5"}, {Koenig}, {"e7"}, 1, 0},
        {"king in front wins", {Koenig, Bauer}, {"e6", "e5"}, {Koenig}, {"e8"}, 1, 1},
        {"rook pawn draws", {Koenig, Bauer}, {"h6", "h5"}, {Koenig}, {"h8"}, 0, 0},
        {"Black's pawn runs: colours exchanged", {Koenig}, {"a1"}, {Koenig, Bauer}, {"a8", "e4"}, 1, -1},
        {"Black's pawn caught", {Koenig}, {"e2"}, {Koenig, Bauer}, {"a8", "e4"}, 0, 0},
    };
    for (const Fall& f : faelle) {
        std::vector<int> aw = f.artenW, as = f.artenS, fw, fs;
        aw.push_back(0);
        as.push_back(0);
        for (const char* q : f.w)
            fw.push_back(Sq(q));
        for (const char* q : f.s)
            fs.push_back(Sq(q));
        int r = 99;
        ASSERT_TRUE(c.Abfragen(aw.data(), as.data(), fw.data(), fs.data(), f.amZug, 0, false, r)) << f.text;
        EXPECT_EQ(r, f.ergebnis) << f.text;
    }
}

TEST_F(GenerateTest, PoolRunsGiveTheSameFile)
{
    const std::string& vorlage = DreiSteine();
    for (const char* name : {"KTK", "KBK"})
        for (int threads : {1, 3, 8}) {
            Erzeugt e;
            for (const char* klein : {"KDK", "KTK", "KLK", "KSK", "KKB"})
                std::filesystem::copy_file(vorlage + "/" + klein + ".abb", e.pfad + "/" + klein + ".abb",
                                           std::filesystem::copy_options::overwrite_existing);
            Lauf l([&](std::FILE* a, std::FILE* f) { return ErzeugeBitbaseParallel(name, threads, e.Einstellungen(a, f)); });
            ASSERT_TRUE(l.ok) << l.fehler;
            EXPECT_EQ(l.aus.rfind(std::string(name) + ": Iteration 0 fertig\n", 0), 0u);
            EXPECT_EQ(enginetest::ScratchDir::read(e.pfad + "/" + name + ".abb"),
                      enginetest::ScratchDir::read(vorlage + "/" + name + ".abb"))
                << name << " with " << threads << " threads";
        }
}

TEST_F(GenerateTest, PawnBitbaseAgreesWithTheKpkTable)
{
    BitbaseCache_t c;
    c.pfad = DreiSteine();
    ASSERT_TRUE(c.Groesse(1 << 20));
    int gleich = 0;
    std::vector<std::string> abweichend;
    const int artenW[] = {Koenig, Bauer, 0}, artenS[] = {Koenig, 0};
    for (int wk = 0; wk < 64; ++wk)
        for (int sk = 0; sk < 64; ++sk)
            for (int b = 8; b < 56; ++b)
                for (int seite = 0; seite < 2; ++seite) {
                    BitbaseStellung_t st = Stellung("KBK", {"a1", "a1", "a1"}, seite);
                    st.steine[0].feld = wk;
                    st.steine[1].feld = b;
                    st.steine[2].feld = sk;
                    if (!Gueltig(st))
                        continue;
                    const int kpk = KpkAbfrage(wk, sk, b, seite == 0);
                    ASSERT_NE(kpk, 127) << wk << " " << sk << " " << b;
                    const int fw[] = {wk, b}, fs[] = {sk};
                    int r = 0;
                    ASSERT_TRUE(c.Abfragen(artenW, artenS, fw, fs, seite, 0, false, r));
                    if ((r == 1) == (kpk > 0))
                        ++gleich;
                    else
                        abweichend.push_back(std::to_string(wk) + "/" + std::to_string(sk) + "/" + std::to_string(b));
                }
    EXPECT_GT(gleich, 300000);
    EXPECT_TRUE(abweichend.empty()) << abweichend.size() << " positions differ, first " << abweichend.front();
}

TEST_F(GenerateTest, OneColouredBishopsAreDrawnAfterTheCheck)
{
    BitbaseStellung_t name;
    ASSERT_TRUE(AusName(name, "KLKL"));
    BitbaseCache_t c;
    c.pfad = DreiSteine();
    ASSERT_TRUE(c.Groesse(1 << 20));
    const std::uint64_t von = 3 * 0x20000, bis = 5 * 0x20000;
    std::vector<std::uint8_t> t(name.groesse / 4);
    IndexQueue_t q(1 << 16);
    ASSERT_TRUE(BitPruefen(name, von, bis, t.data(), c, q, nullptr, nullptr, stderr));
    int einfarbig = 0, andere = 0;
    BitbaseStellung_t st = name;
    for (std::uint64_t k = von; k < bis; ++k) {
        AusIndex(st, k);
        if (!Gueltig(st) || Index(st) != k) {
            ASSERT_EQ(TabellenWert(t.data(), k), 0) << k;
            continue;
        }
        const bool beide = st.steine[1].art == Laeufer && st.steine[3].art == Laeufer;
        const int f1 = st.steine[1].feld, f2 = st.steine[3].feld;
        if (beide && ((f1 / 8 + f1 % 8) % 2) == ((f2 / 8 + f2 % 8) % 2)) {
            ASSERT_EQ(TabellenWert(t.data(), k), 1) << k;
            ++einfarbig;
        } else if (beide) {
            ++andere;
            ASSERT_NE(TabellenWert(t.data(), k), 0) << k;
        }
    }
    EXPECT_GT(einfarbig, 10000);
    EXPECT_GT(andere, 10000);
}

} // namespace
} // namespace pelgrave

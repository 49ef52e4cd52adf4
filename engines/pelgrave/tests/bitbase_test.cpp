// Bitbase building blocks, block cache, block compression, index, files, probe and dump.
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "bitbase/bitbase.h"
#include "bitbase/compression.h"
#include "bitbase/helpers.h"
#include "test_util.h"

namespace pelgrave {
namespace {

using test::Sq;
using BitbaseTest = test::Tabellen;

// ---------------------------------------------------------------- helpers

TEST_F(BitbaseTest, PairCodes)
{
    std::int32_t a[] = {5, 3};
    EXPECT_EQ(PaarCode(a, 1, 2), (1u << 11) + 13u);
    std::int32_t b[] = {7, 7};
    EXPECT_EQ(PaarCode(b, 0, 2), 2016u);
    std::int32_t c[] = {9, 2, 4};
    EXPECT_EQ(PaarCode(c, 3, 3), (3u << 17) + 8u * 64 + 9);
    std::int32_t ab[] = {60, 41, 17, 2}, auf[] = {2, 17, 41, 60};
    EXPECT_EQ(PaarCode(ab, 7, 4), PaarCode(auf, 7, 4));
    std::int32_t d[] = {33};
    EXPECT_EQ(PaarCode(d, 2, 1), 2u * 64 + 33);
    EXPECT_EQ(PaarCode(d, 2, 0), 2u);
    EXPECT_EQ(BitbaseDateiname("KTKB"), "KTKB.abb");
}

TEST_F(BitbaseTest, SuccessorModel)
{
    Nachfolger_t m;
    NachfolgerInit(0, m);
    auto zeile = [&](int a) { return std::vector<int>(m.zeile[a], m.zeile[a] + 4); };
    EXPECT_EQ(zeile(0), (std::vector<int>{129, 255, 1, 128}));
    EXPECT_EQ(zeile(1), (std::vector<int>{1, 255, 3, 128}));
    EXPECT_EQ(zeile(128), (std::vector<int>{128, 255, 1, 192}));
    EXPECT_EQ(m.letztes, 0);

    // Move to front: an entry found at 2 moves up, an unknown byte drops entry 3.
    const std::uint8_t folge[] = {1, 7};
    NachfolgerMerken(m, folge, 2);
    EXPECT_EQ(zeile(0), (std::vector<int>{1, 129, 255, 128}));
    EXPECT_EQ(zeile(1), (std::vector<int>{7, 1, 255, 3}));
    EXPECT_EQ(m.letztes, 7);

    // The chain reads the rows as they were before it.
    Nachfolger_t k;
    NachfolgerInit(0, k);
    std::uint8_t aus[4];
    NachfolgerKette(k, 0b1010, aus, 3); // entries 0, 1, 0
    EXPECT_EQ(aus[0], 129);
    EXPECT_EQ(aus[1], 255);
    EXPECT_EQ(aus[2], 129);

    Nachfolger_t v;
    NachfolgerInit(0, v);
    const std::uint8_t vier[] = {1, 3, 3, 255};
    unsigned code = 0;
    EXPECT_EQ(NachfolgerViererTest(v, vier, 3, code), 0);
    ASSERT_EQ(NachfolgerViererTest(v, vier, 4, code), 4);
    EXPECT_EQ(code, 2u | 2u << 2 | 0u << 4 | 1u << 6);
    NachfolgerVier(v, code, aus);
    EXPECT_TRUE(std::equal(aus, aus + 4, vier));
    const std::uint8_t fremd[] = {1, 3, 77, 0};
    EXPECT_EQ(NachfolgerViererTest(v, fremd, 4, code), 0);
}

TEST_F(BitbaseTest, StoredBlockOrder)
{
    const std::uint8_t puffer[] = {9, 9, 9, 0, 0, 0, 0, 0, 1, 2, 3};
    EXPECT_TRUE(BlockVergleich(puffer, {0, 3}, {3, 5}));
    EXPECT_FALSE(BlockVergleich(puffer, {3, 5}, {0, 3}));
    EXPECT_TRUE(BlockVergleich(puffer, {8, 3}, {0, 3}));
    EXPECT_FALSE(BlockVergleich(puffer, {0, 3}, {0, 3}));
}

// ---------------------------------------------------------------- block cache

TEST_F(BitbaseTest, CacheSizing)
{
    Blockcache_t c;
    ASSERT_TRUE(BlockcacheGroesse(c, 1000));
    EXPECT_EQ(c.groesse, 1632u);
    EXPECT_EQ(c.blockAnzahl, 3u);
    EXPECT_EQ(c.anzahl, 2u);
    EXPECT_EQ(c.maxSteine.load(), 6);
    ASSERT_TRUE(BlockcacheGroesse(c, 2176));
    EXPECT_EQ(c.anzahl, 4u);
    ASSERT_TRUE(BlockcacheGroesse(c, 0));
    EXPECT_EQ(c.anzahl, 0u);
    EXPECT_EQ(c.maxSteine.load(), 0);
    EXPECT_EQ(c.fach, nullptr);
}

TEST_F(BitbaseTest, CacheSplit)
{
    struct Fall {
        std::uint64_t bytes;
        int n;
        std::uint64_t gemeinsam, jeThread;
    } faelle[] = {
        {67108864, 4, 59636252, 1868153},
        {67108864, 1, 1632, 67107232},
        {0, 4, 0, 0},
        {2000, 1, 1632, 1632},
        {67108864, 40, 67108864 - 32 * (67108864 / 317 + 54400), 67108864 / 317 + 54400},
    };
    for (const Fall& f : faelle) {
        const CacheTeile_t t = CacheAufteilung(f.bytes, f.n);
        EXPECT_EQ(t.gemeinsam, f.gemeinsam) << f.bytes << " " << f.n;
        EXPECT_EQ(t.jeThread, f.jeThread) << f.bytes << " " << f.n;
    }
}

TEST_F(BitbaseTest, CacheGivesUpTheOldestOfSevenChainTails)
{
    Blockcache_t c;
    ASSERT_TRUE(BlockcacheGroesse(c, 544 * 18)); // 18 blocks, 16 buckets
    ASSERT_EQ(c.anzahl, 16u);
    std::vector<BitbaseBlock_t*> bloecke;
    while (BitbaseBlock_t* b = c.freiListe) {
        c.freiListe = b->naechster;
        bloecke.push_back(b);
    }
    ASSERT_EQ(bloecke.size(), 18u);
    c.uhr = 1000;
    // One block per bucket; bucket 0 and 1 get a second block in front whose stamp is oldest.
    for (int f = 0; f < 16; ++f) {
        bloecke[f]->naechster = nullptr;
        bloecke[f]->zeit = 500 + 10 * std::uint32_t(f);
        c.fach[f] = bloecke[f];
    }
    c.fach[12]->zeit = 1; // the oldest block of all, outside the window below
    bloecke[16]->zeit = 0;
    bloecke[16]->naechster = c.fach[5];
    c.fach[5] = bloecke[16]; // head of bucket 5; its tail is the candidate
    // From bucket 3 the window is buckets 4..10: the oldest tail is bucket 4's.
    EXPECT_EQ(BlockcacheNehmen(c, 3), bloecke[4]);
    EXPECT_EQ(c.fach[4], nullptr);
    // Now 5..11: bucket 5's tail (stamp 550), not its older head.
    EXPECT_EQ(BlockcacheNehmen(c, 3), bloecke[5]);
    EXPECT_EQ(c.fach[5], bloecke[16]);
    EXPECT_EQ(bloecke[16]->naechster, nullptr);

    // Two buckets only: one wrap, then the oldest tail seen.
    Blockcache_t k;
    ASSERT_TRUE(BlockcacheGroesse(k, 1632));
    BitbaseBlock_t* a = BlockcacheNehmen(k, 0);
    BitbaseBlock_t* b = BlockcacheNehmen(k, 0);
    a->zeit = 5;
    b->zeit = 3;
    k.uhr = 10;
    k.fach[0] = a;
    k.fach[1] = b;
    BlockcacheNehmen(k, 0); // the third spare block
    EXPECT_EQ(BlockcacheNehmen(k, 0), b);
    EXPECT_EQ(BlockcacheNehmen(k, 0), a);
    EXPECT_EQ(BlockcacheNehmen(k, 0), nullptr);
}

// ---------------------------------------------------------------- compression

std::vector<std::uint8_t> Gepackt(const std::vector<std::uint8_t>& block)
{
    std::vector<std::uint8_t> b = block;
    const int n = BlockPacken(b.data());
    b.resize(std::size_t(n));
    return b;
}

TEST_F(BitbaseTest, ExactEncodings)
{
    struct Fall {
        const char* name;
        std::vector<std::uint8_t> block;
        std::vector<std::uint8_t> anfang; // expected first bytes of the compressed block
        std::size_t laenge;               // expected compressed length, 0 when not fixed
    };
    std::vector<Fall> faelle;
    faelle.push_back({"512 equal bytes", std::vector<std::uint8_t>(512, 0x55), {0x00, 0x06, 255, 0x55, 0x06, 249, 0x55}, 7});
    {
        std::vector<std::uint8_t> b(512);
        for (int i = 0; i < 512; ++i)
            b[std::size_t(i)] = std::uint8_t(i < 400 ? 0xff : 0x11 + (i % 3));
        // header 0x00 (marker nibble 0, W0 = 0x00), then command 7 with x = 255 and x = 139.
        faelle.push_back({"400 x 0xFF", b, {0x00, 0x07, 255, 0x07, 139}, 0});
    }
    {
        std::vector<std::uint8_t> b(512);
        for (int i = 0; i < 512; ++i)
            b[std::size_t(i)] = std::uint8_t(i < 15 ? 0x00 : 0x21 + (i * 7) % 13);
        faelle.push_back({"15 x W0", b, {0x10, 0x1f, 0x1c}, 0}); // marker nibble 1
    }
    {
        // High nibbles 1..15 all used often, nibble 0 only by one byte: marker 0, the byte 0x05
        // is written as command 0 with x = 5.
        std::vector<std::uint8_t> b(512);
        for (int i = 0; i < 512; ++i)
            b[std::size_t(i)] = std::uint8_t(0x10 * (1 + (i * 11) % 15) + (i * 5) % 16);
        b[200] = 0x05;
        const std::vector<std::uint8_t> p = Gepackt(b);
        ASSERT_LT(p.size(), 512u);
        EXPECT_EQ(p[0] & 0xf0, 0x00);
        std::uint8_t aus[512];
        ASSERT_TRUE(BlockEntpacken(p.data(), p.size(), aus));
        EXPECT_TRUE(std::equal(aus, aus + 512, b.begin()));
        bool gefunden = false;
        for (std::size_t i = 1; i + 1 < p.size(); ++i)
            gefunden |= p[i] == 0x00 && p[i + 1] == 0x05;
        EXPECT_TRUE(gefunden) << "marked literal 00 05";
    }
    for (const Fall& f : faelle) {
        const std::vector<std::uint8_t> p = Gepackt(f.block);
        ASSERT_GE(p.size(), f.anfang.size()) << f.name;
        EXPECT_TRUE(std::equal(f.anfang.begin(), f.anfang.end(), p.begin())) << f.name;
        if (f.laenge) {
            EXPECT_EQ(p.size(), f.laenge) << f.name;
        }
        std::uint8_t aus[512];
        ASSERT_TRUE(BlockEntpacken(p.data(), p.size(), aus)) << f.name;
        EXPECT_TRUE(std::equal(aus, aus + 512, f.block.begin())) << f.name;
    }
}

TEST_F(BitbaseTest, CompressionRoundTrips)
{
    std::mt19937 zufall(7);
    std::vector<std::vector<std::uint8_t>> bloecke;
    for (int n = 0; n < 20; ++n) { // random: stays as it is
        std::vector<std::uint8_t> b(512);
        for (auto& x : b)
            x = std::uint8_t(zufall());
        bloecke.push_back(b);
    }
    for (int n = 0; n < 60; ++n) { // runs of the fill bytes and of others
        std::vector<std::uint8_t> b;
        while (b.size() < 512) {
            const int art = int(zufall() % 4);
            const std::uint8_t x = art == 0 ? 0x00 : art == 1 ? 0xff : std::uint8_t(zufall());
            const std::size_t len = 1 + zufall() % (n % 3 == 0 ? 300 : 30);
            b.insert(b.end(), len, x);
        }
        b.resize(512);
        bloecke.push_back(b);
    }
    for (int n = 0; n < 60; ++n) { // few distinct bytes in repeating patterns: copies and successors
        std::vector<std::uint8_t> b(512);
        const std::uint8_t werte[4] = {std::uint8_t(zufall()), std::uint8_t(zufall()), 0x00, 0xff};
        const int periode = 2 + int(zufall() % 40);
        for (int i = 0; i < 512; ++i)
            b[std::size_t(i)] = (zufall() % 10 == 0) ? werte[zufall() % 4] : werte[(i % periode) * 7 % 3];
        bloecke.push_back(b);
    }
    int kleiner = 0;
    for (const auto& b : bloecke) {
        const std::vector<std::uint8_t> p = Gepackt(b);
        if (p.size() == 512) {
            EXPECT_EQ(p, b);
            continue;
        }
        ++kleiner;
        std::uint8_t aus[512];
        ASSERT_TRUE(BlockEntpacken(p.data(), p.size(), aus));
        ASSERT_TRUE(std::equal(aus, aus + 512, b.begin()));
        // Every cut-short form reads as damaged, never past its end.
        for (std::size_t n = 0; n < p.size(); n += 1 + p.size() / 16)
            EXPECT_FALSE(BlockEntpacken(p.data(), n, aus));
    }
    EXPECT_GE(kleiner, 100);
}

TEST_F(BitbaseTest, InvalidItemsDoNotDecode)
{
    std::uint8_t aus[512];
    const std::uint8_t langeKopie[] = {0x00, 0x01, 0x02, 0x02, 0x05, 0x00}; // two literals, then 9 bytes from -7
    EXPECT_FALSE(BlockEntpacken(langeKopie, sizeof langeKopie, aus));
    const std::uint8_t zuLang[] = {0x00, 0x06, 255, 0x55, 0x06, 255, 0x55}; // 518 bytes
    EXPECT_FALSE(BlockEntpacken(zuLang, sizeof zuLang, aus));
    const std::uint8_t kurzA[] = {0x00, 0x01, 0x00, 0x10}; // short copy (a) of 7 from -6
    EXPECT_FALSE(BlockEntpacken(kurzA, sizeof kurzA, aus));
}

// Two-bit table piece from one value per position.
std::vector<std::uint8_t> Stueck(const std::function<int(int)>& wert)
{
    std::vector<std::uint8_t> t(1024);
    for (int k = 0; k < 4096; ++k)
        t[std::size_t(k / 4)] |= std::uint8_t(wert(k) << (2 * (k % 4)));
    return t;
}

TEST_F(BitbaseTest, BlockBitsRespectFixedPositions)
{
    auto alleFrei = Stueck([](int) { return 0; });
    BlockBits(alleFrei.data());
    EXPECT_TRUE(std::all_of(alleFrei.begin(), alleFrei.begin() + 512, [](int b) { return b == 0; }));
    auto gewonnen = Stueck([](int k) { return k % 5 == 0 ? 3 : 0; });
    BlockBits(gewonnen.data());
    EXPECT_TRUE(std::all_of(gewonnen.begin(), gewonnen.begin() + 512, [](int b) { return b == 0xff; }));

    std::mt19937 zufall(3);
    for (int n = 0; n < 30; ++n) {
        std::vector<int> werte(4096);
        int frei = int(zufall() % 10);
        for (int& w : werte) {
            const int z = int(zufall() % 10);
            w = z < frei ? 0 : z % 2 ? 3 : 1 + int(zufall() % 2);
        }
        auto t = Stueck([&](int k) { return werte[std::size_t(k)]; });
        BlockBits(t.data());
        for (int k = 0; k < 4096; ++k) {
            const int bit = (t[std::size_t(k / 8)] >> (k % 8)) & 1;
            const int w = werte[std::size_t(k)];
            ASSERT_TRUE(w == 0 || bit == (w == 3 ? 1 : 0)) << k;
        }
    }
}

// ---------------------------------------------------------------- index

struct Stein {
    int seite, art, feld;
    bool operator<(const Stein& o) const { return std::tie(seite, art, feld) < std::tie(o.seite, o.art, o.feld); }
    bool operator==(const Stein& o) const { return seite == o.seite && art == o.art && feld == o.feld; }
};

std::vector<Stein> Steine(const BitbaseStellung_t& st, int (*abb)(int))
{
    std::vector<Stein> v;
    for (int i = 0; i < st.anzahl; ++i)
        if (st.steine[i].art < Geschlagen)
            v.push_back({i < st.anzahlWeiss ? 0 : 1, st.steine[i].art, abb(st.steine[i].feld)});
    std::sort(v.begin(), v.end());
    return v;
}

int Transponiert(int f) { return (f & 7) * 8 + (f >> 3); }
using Abbildung = int (*)(int);
const Abbildung Symmetrien[8] = {
    [](int f) { return f; },
    [](int f) { return f ^ 7; },
    [](int f) { return f ^ 56; },
    [](int f) { return f ^ 63; },
    [](int f) { return Transponiert(f); },
    [](int f) { return Transponiert(f) ^ 7; },
    [](int f) { return Transponiert(f) ^ 56; },
    [](int f) { return Transponiert(f) ^ 63; },
};

// The decoded position equals the original under one of the board symmetries of the index.
bool GleichBisAufSymmetrie(const BitbaseStellung_t& a, const BitbaseStellung_t& b)
{
    const int n = a.symmetrieStein < 0 ? 8 : 2;
    for (int s = 0; s < n; ++s) {
        Abbildung abb = Symmetrien[s];
        const int ep = a.epFeld < 0 ? -1 : abb(a.epFeld);
        if (Steine(a, abb) == Steine(b, Symmetrien[0]) && ep == b.epFeld && a.amZug == b.amZug)
            return true;
    }
    return false;
}

// A random placement: distinct squares, pawns on rows 1..6; sometimes an en-passant square.
void ZufallsStellung(BitbaseStellung_t& st, std::mt19937& z)
{
    std::set<int> belegt;
    for (int i = 0; i < st.anzahl; ++i) {
        int f;
        do
            f = int(z() % 64);
        while (belegt.count(f) || (st.steine[i].art == Bauer && (f < 8 || f >= 56)));
        belegt.insert(f);
        st.steine[i].art &= 7;
        st.steine[i].feld = f;
    }
    st.amZug = int(z() % 2);
    st.epFeld = -1;
    // En passant: a pawn of the side to move beside an opponent pawn that just made its double step.
    for (int i = 0; i < st.anzahl; ++i)
        for (int j = 0; j < st.anzahl; ++j) {
            const bool iw = i < st.anzahlWeiss, jw = j < st.anzahlWeiss;
            if (st.steine[i].art != Bauer || st.steine[j].art != Bauer || iw == jw || (iw ? 0 : 1) != st.amZug)
                continue;
            const int s = st.steine[i].feld, o = st.steine[j].feld;
            const int zeile = iw ? 3 : 4, d = iw ? -8 : 8;
            if ((s >> 3) != zeile || (o >> 3) != zeile || std::abs((s & 7) - (o & 7)) != 1)
                continue;
            if (!belegt.count(o + d) && !belegt.count(o + 2 * d) && z() % 2)
                st.epFeld = std::int8_t(o + d);
        }
}

TEST_F(BitbaseTest, IndexIsABijectionUpToSymmetry)
{
    std::mt19937 z(11);
    for (const char* name : {"KTK", "KDKT", "KBK", "KTKB", "KSSK", "KBBK", "KBKB", "KBBKB", "KSSSKB"}) {
        BitbaseStellung_t st;
        ASSERT_TRUE(AusName(st, name));
        const int proben = st.anzahl == 3 ? 60000 : 30000;
        for (int n = 0; n < proben; ++n) {
            ZufallsStellung(st, z);
            const std::uint64_t k = Index(st);
            ASSERT_LT(k, st.groesse) << name;
            BitbaseStellung_t d;
            AusName(d, name);
            AusIndex(d, k);
            ASSERT_LT(d.steine[0].art, Geschlagen) << name << " index " << k;
            ASSERT_TRUE(GleichBisAufSymmetrie(st, d)) << name << " index " << k;
            ASSERT_EQ(Index(d), k) << name;
        }
    }
}

TEST_F(BitbaseTest, IndexSizesAndCanonicalCount)
{
    struct Fall {
        const char* name;
        std::uint64_t groesse;
        int symmetrie;
    } faelle[] = {
        {"KTK", 20ull * 4096, -1},      {"KDKT", 20ull * 262144, -1}, {"KBK", 262144, 1},
        {"KTKB", 64ull * 262144, 3},    {"KSSK", 20ull * 262144 / 2, -1},
        {"KBBK", 64ull * 262144, 1},    {"KBBKB", 64ull * 64 * 262144 / 2, 4},
    };
    for (const Fall& f : faelle) {
        BitbaseStellung_t st;
        ASSERT_TRUE(AusName(st, f.name));
        EXPECT_EQ(st.groesse, f.groesse) << f.name;
        EXPECT_EQ(st.symmetrieStein, f.symmetrie) << f.name;
    }
    // Every legal-looking KTK position has exactly one canonical index (and each of its images).
    BitbaseStellung_t st;
    AusName(st, "KTK");
    std::set<std::uint64_t> kanonisch;
    for (std::uint64_t k = 0; k < st.groesse; ++k) {
        BitbaseStellung_t d = st;
        AusIndex(d, k);
        if (d.steine[0].art < Geschlagen && d.steine[1].art < Geschlagen && d.steine[2].feld != d.steine[0].feld &&
            d.steine[2].feld != d.steine[1].feld && Index(d) == k)
            kanonisch.insert(k);
    }
    std::set<std::uint64_t> erreicht;
    for (int a = 0; a < 64; ++a)
        for (int b = 0; b < 64; ++b)
            for (int c = 0; c < 64; ++c)
                if (a != b && b != c && a != c)
                    for (int s = 0; s < 2; ++s) {
                        st.steine[0].feld = a;
                        st.steine[1].feld = b;
                        st.steine[2].feld = c;
                        st.amZug = s;
                        erreicht.insert(Index(st));
                    }
    EXPECT_EQ(erreicht, kanonisch);
}

TEST_F(BitbaseTest, IndexMirrorsAndCapturedPieces)
{
    auto ktk = [](int k, int t, int s) {
        BitbaseStellung_t st;
        AusName(st, "KTK");
        st.steine[0].feld = k;
        st.steine[1].feld = t;
        st.steine[2].feld = s;
        return st;
    };
    // King on e5 (row 3, file 4) mirrors files only; on e4 both ways.
    EXPECT_EQ(Index(ktk(Sq("e5"), Sq("a1"), Sq("h8"))), Index(ktk(Sq("d5"), Sq("h1"), Sq("a8"))));
    EXPECT_EQ(Index(ktk(Sq("e4"), Sq("a1"), Sq("h8"))), Index(ktk(Sq("d5"), Sq("h8"), Sq("a1"))));
    // King on the diagonal: the first piece off it decides the transposition.
    EXPECT_EQ(Index(ktk(Sq("b7"), Sq("c6"), Sq("a1"))), Index(ktk(Sq("b7"), Sq("c6"), Sq("h8"))));
    EXPECT_EQ(Index(ktk(Sq("b7"), Sq("a6"), Sq("h1"))), Index(ktk(Sq("b7"), Sq("c8"), Sq("h1"))));
    EXPECT_NE(Index(ktk(Sq("b7"), Sq("a6"), Sq("h1"))), Index(ktk(Sq("b7"), Sq("a6"), Sq("h2"))));

    // Two knights off the diagonal: the order of the knights does not matter.
    BitbaseStellung_t ab, ba;
    AusName(ab, "KSSK");
    ab.steine[0].feld = Sq("b7");
    ab.steine[1].feld = Sq("a6");
    ab.steine[2].feld = Sq("h8");
    ab.steine[3].feld = Sq("d1");
    ba = ab;
    std::swap(ba.steine[1].feld, ba.steine[2].feld);
    EXPECT_EQ(Index(ab), Index(ba));

    // Pair codes of captured knights: both gone give 2016, one gone sits on the king's square.
    BitbaseStellung_t st;
    AusName(st, "KSSK");
    st.steine[0].feld = Sq("b7");
    st.steine[1] = {Springer + Geschlagen, 30};
    st.steine[2] = {Springer + Geschlagen, 40};
    st.steine[3].feld = Sq("d6");
    const std::uint64_t beide = Index(st);
    EXPECT_EQ((beide >> 6) & 2047, 2016u);
    BitbaseStellung_t d;
    AusName(d, "KSSK");
    AusIndex(d, beide);
    EXPECT_EQ(d.steine[1].art, Springer + Geschlagen);
    EXPECT_EQ(d.steine[2].art, Springer + Geschlagen);
    st.steine[2] = {Springer, Sq("f3")};
    AusName(d, "KSSK");
    AusIndex(d, Index(st));
    EXPECT_EQ(d.steine[1].art + d.steine[2].art, Springer + Springer + Geschlagen);
    EXPECT_EQ(Index(d), Index(st));

    // En passant survives the round trip; an impossible marked pawn is invalid.
    AusName(st, "KBKB");
    st.steine[0].feld = Sq("a1");
    st.steine[1].feld = Sq("e5");
    st.steine[2].feld = Sq("h8");
    st.steine[3].feld = Sq("d5");
    st.epFeld = std::int8_t(Sq("d6"));
    AusName(d, "KBKB");
    AusIndex(d, Index(st));
    EXPECT_EQ(d.epFeld, st.epFeld ^ 7) << "mirrored left-right, the pawn on the e-file";
    EXPECT_EQ(d.steine[1].feld, Sq("d5"));
    AusName(d, "KBKB");
    BitbaseStellung_t h = st;
    h.epFeld = -1;
    h.steine[1].feld = Sq("d8"); // a White pawn of the side to move on its promotion row, no pawn beside
    h.steine[3].feld = Sq("h4");
    AusIndex(d, Index(h));
    EXPECT_GE(d.steine[0].art, Geschlagen);
}

TEST_F(BitbaseTest, NamesAreChecked)
{
    BitbaseStellung_t st;
    for (const char* gut : {"KTK", "KKT", "KDTKLS", "KBBKBB", "KSSSKB"})
        EXPECT_TRUE(AusName(st, gut)) << gut;
    for (const char* schlecht : {"", "KK", "K", "KTKX", "TKK", "KTK ", "KTKK", "KTKBBBB", "KBTK", "ktk", "../KTK"})
        EXPECT_FALSE(AusName(st, schlecht)) << schlecht;
}

// ---------------------------------------------------------------- files and probe

// A KTK table from a value per index.
std::vector<std::uint8_t> KtkTabelle(const std::function<int(std::uint64_t)>& wert)
{
    std::vector<std::uint8_t> t(20 * 4096 / 4);
    for (std::uint64_t k = 0; k < 20 * 4096; ++k)
        t[k / 4] |= std::uint8_t(wert(k) << (2 * (k % 4)));
    return t;
}

std::string Lesen(const std::string& datei) { return enginetest::ScratchDir::read(datei); }

TEST_F(BitbaseTest, FileRoundTrip)
{
    test::TempOrdner ordner;
    std::mt19937 z(5);
    std::vector<int> werte(20 * 4096);
    for (std::size_t k = 0; k < werte.size(); ++k) {
        const std::size_t block = k / 4096;
        if (block < 3)
            werte[k] = 0;                          // free: a zero block
        else if (block < 5)
            werte[k] = (k % 3) ? 3 : 0;            // won or free: a 0xFF block
        else if (block == 5 || block == 9)
            werte[k] = (k % 4096 % 7 == 0) ? 3 : 1; // two identical stored blocks
        else if (block == 10)
            werte[k] = int(1 + 2 * (z() % 2));     // random: stored as it is
        else
            werte[k] = int(z() % 13 == 0 ? 3 : z() % 5 == 0 ? 0 : 1);
    }
    auto t = KtkTabelle([&](std::uint64_t k) { return werte[k]; });
    const std::string datei = ordner.Datei("KTK.abb");
    ASSERT_TRUE(BitbaseSchreiben(datei, t.data(), t.size()));
    const std::string inhalt = Lesen(datei);
    ASSERT_GT(inhalt.size(), 100u);
    auto eintrag = [&](int b) { return std::string(inhalt, std::size_t(5 * b), 5); };
    EXPECT_EQ(eintrag(0), std::string("\x00\xff\xff\xff\x00", 5));
    EXPECT_EQ(eintrag(3), std::string("\xff\xff\xff\xff\x00", 5));
    EXPECT_EQ(eintrag(5), eintrag(9));
    EXPECT_EQ(std::uint8_t(eintrag(10)[4]), 0) << "random block stored unchanged";
    EXPECT_EQ(inhalt.substr(inhalt.size() - 3), std::string(3, '\0'));
    EXPECT_FALSE(std::filesystem::exists(datei + ".tmp"));

    BitbaseCache_t c;
    c.pfad = ordner.Datei("");
    ASSERT_TRUE(c.Groesse(1 << 16));
    for (std::uint64_t k = 0; k < werte.size(); ++k) {
        const int bit = BlockBit(c, "KTK", k, false);
        ASSERT_GE(bit, 0);
        ASSERT_TRUE(werte[k] == 0 || bit == (werte[k] == 3 ? 1 : 0)) << k;
    }
}

TEST_F(BitbaseTest, SpecialIndexEntriesAndDamage)
{
    test::TempOrdner ordner;
    // Block 0 constant 0x7F, block 1 compressed (7 bytes at offset 100), block 2 damaged.
    std::string datei(100, '\0');
    for (int b = 0; b < 20; ++b)
        datei.replace(std::size_t(5 * b), 5, std::string("\x00\xff\xff\xff\x00", 5));
    datei.replace(0, 5, std::string("\x7f\xff\xff\xff\x00", 5));
    datei.replace(5, 5, std::string("\x64\x00\x00\x00\x07", 5));
    datei.replace(10, 5, std::string("\x64\x00\x00\x00\x7d", 5)); // code 125 reads 127 bytes
    datei.replace(15, 5, std::string("\x6b\x00\x00\x00\x05", 5)); // points at a cut-short block
    datei += std::string("\x00\x06\xff\x55\x06\xf9\x55", 7);
    datei += std::string("\x00\x06\xff", 3);
    std::FILE* f = std::fopen(ordner.Datei("KTK.abb").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(datei.data(), 1, datei.size(), f);
    std::fclose(f);

    BitbaseCache_t c;
    c.pfad = ordner.Datei("");
    ASSERT_TRUE(c.Groesse(1632));
    for (std::uint64_t k : {0ull, 4095ull})
        EXPECT_EQ(BlockBit(c, "KTK", k, false), (0x7f >> (k % 8)) & 1);
    EXPECT_EQ(BlockBit(c, "KTK", 4096, false), 1); // 0x55, bit 0
    EXPECT_EQ(BlockBit(c, "KTK", 4097, false), 0);
    // Only in the cache: a block there answers, one that would need loading does not.
    EXPECT_EQ(BlockBit(c, "KTK", 4096 + 8, true), 1);
    EXPECT_EQ(BlockBit(c, "KTK", 15 * 4096, true), -1);
    EXPECT_EQ(BlockBit(c, "KTK", 2 * 4096 + 2, false), 1) << "code 125 asks for 127 bytes; the short read at the end is accepted";
    EXPECT_EQ(BlockBit(c, "KTK", 3 * 4096, false), -1) << "damaged block";
    EXPECT_EQ(BlockBit(c, "KTK", 19 * 4096, false), 0);
    EXPECT_EQ(c.MaxSteine(), 6);

    // A truncated index table: unavailable.
    f = std::fopen(ordner.Datei("KDK.abb").c_str(), "wb");
    std::fwrite(datei.data(), 1, 12, f);
    std::fclose(f);
    EXPECT_EQ(BlockBit(c, "KDK", 19 * 4096, false), -1);
}

TEST_F(BitbaseTest, ProbeFindsFilesAlongThePathAndBothColours)
{
    test::TempOrdner a, b;
    // KTKB all "not won"; KBKT: every position won for its first side (Black here).
    BitbaseStellung_t st;
    AusName(st, "KTKB");
    std::vector<std::uint8_t> nichts(st.groesse / 4, 0x55), alles(st.groesse / 4, 0xff);
    ASSERT_TRUE(BitbaseSchreiben(a.Datei("KTKB.abb"), nichts.data(), nichts.size()));
    ASSERT_TRUE(BitbaseSchreiben(b.Datei("KBKT.abb"), alles.data(), alles.size()));

    BitbaseCache_t gemeinsam;
    BitbaseCache_t eigener(&gemeinsam);
    ASSERT_TRUE(gemeinsam.Groesse(1632));
    ASSERT_TRUE(eigener.Groesse(1632));
    const int artenW[] = {Koenig, Turm, 0}, artenS[] = {Koenig, Bauer, 0};
    const int felderW[] = {Sq("a1"), Sq("h1")}, felderS[] = {Sq("e8"), Sq("e5")};
    int ergebnis = 99;
    gemeinsam.pfad = a.Datei("") + ";" + b.Datei("");
    ASSERT_TRUE(eigener.Abfragen(artenW, artenS, felderW, felderS, 0, 0, false, ergebnis));
    EXPECT_EQ(ergebnis, -1);
    EXPECT_EQ(eigener.trefferZaehler.load(), 1u);
    // An empty folder entry is the current folder (which has no such file); the next one has it.
    BitbaseCache_t g3;
    BitbaseCache_t e3(&g3);
    g3.Groesse(1632);
    e3.Groesse(1632);
    g3.pfad = ";" + a.Datei("") + ";;" + b.Datei("");
    ASSERT_TRUE(e3.Abfragen(artenW, artenS, felderW, felderS, 0, 0, false, ergebnis));
    EXPECT_EQ(ergebnis, -1);

    // The first file missing: no answer, and the colour-exchanged file is not tried.
    BitbaseCache_t g2;
    BitbaseCache_t e2(&g2);
    g2.Groesse(1632);
    e2.Groesse(1632);
    g2.pfad = b.Datei("");
    EXPECT_FALSE(e2.Abfragen(artenW, artenS, felderW, felderS, 0, 0, false, ergebnis));
    EXPECT_EQ(g2.MaxSteine(), 3) << "the loader's limit falls";
    EXPECT_EQ(e2.MaxSteine(), 6);
    EXPECT_EQ(e2.trefferZaehler.load(), 0u);

    // No cache memory: no answer.
    BitbaseCache_t leer;
    leer.pfad = a.Datei("");
    EXPECT_FALSE(leer.Abfragen(artenW, artenS, felderW, felderS, 0, 0, false, ergebnis));
}

TEST_F(BitbaseTest, DumpOfASmallFile)
{
    test::TempOrdner ordner;
    // Blocks 0 and 1 alike (bytes 0x55), block 2 all won, the rest zero.
    auto t = KtkTabelle([](std::uint64_t k) {
        const std::uint64_t block = k / 4096;
        return block < 2 ? (k % 2 == 0 ? 3 : 1) : block == 2 ? 3 : 0;
    });
    ASSERT_TRUE(BitbaseSchreiben(ordner.Datei("KTK.abb"), t.data(), t.size()));
    EXPECT_EQ(Lesen(ordner.Datei("KTK.abb")).size(), 110u);
    ASSERT_TRUE(BitbaseErklaeren("KTK", ordner.Datei("")));
    std::string erwartet = "#################\n###   Index   ###\n#################\n\n"
                           "       0: 64 00 00 00 07 Position 00000064 7 Bytes\n"
                           "       1: 64 00 00 00 07 Position 00000064 7 Bytes Wiederholung\n"
                           "       2: ff ff ff ff 00 ff .. ff\n";
    for (int i = 3; i < 20; ++i) {
        char zeile[64];
        std::snprintf(zeile, sizeof zeile, "%8d: 00 ff ff ff 00 00 .. 00\n", i);
        erwartet += zeile;
    }
    erwartet += "\n##########################\n###   Block 0          ###\n##########################\n\n"
                "   0: 00       Markierung 00..0f; Wdh0=0x00, Wdh1=0xff\n"
                "   0: 06 ff 55 Wiederholung (0x55), Länge 259\n"
                " 259: 06 f9 55 Wiederholung (0x55), Länge 253\n"
                " 512: komprimiert zu 7 Bytes\n";
    EXPECT_EQ(Lesen(ordner.Datei("KTK.txt")), erwartet);
    EXPECT_FALSE(BitbaseErklaeren("KDK", ordner.Datei("")));
    EXPECT_FALSE(std::filesystem::exists(ordner.Datei("KDK.txt")));
}

std::string Erklaert(const std::vector<std::uint8_t>& block, bool& ok)
{
    char* text = nullptr;
    std::size_t laenge = 0;
    std::FILE* f = open_memstream(&text, &laenge);
    ok = BlockErklaeren(f, block.data(), block.size());
    std::fclose(f);
    std::string s(text, laenge);
    std::free(text);
    return s;
}

TEST_F(BitbaseTest, ExplainingItems)
{
    bool ok = false;
    const std::string s = Erklaert({0x01, 0x00, 0x05, 0x41, 0x42, 0x01, 0x00, 0x05, 0x77, 0x07, 0x00, 0x08, 0x03,
                                    0x01, 0x06, 0xff, 0x33, 0x02, 0xd7, 0x00},
                                   ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(s, "   0: 01       Markierung 00..0f; Wdh0=0xff, Wdh1=0x00\n"
                 "   0: 00 05    Markiertes Zeichen 0x05\n"
                 "   1: 41\n"
                 "   2: 42\n"
                 "   3: 01 00    kurze Kopie (b): 3 Zeichen ab Position 0\n"
                 "   6: 05 77    genau 3 Zeichen Wiederholung (0x77)\n"
                 "   9: 07 00    Wiederholung 1 (0x00), Länge 3\n"
                 "  12: 08       Wiederholung 0a (0xff), Länge 2\n"
                 "  14: 03 01    Wiederholung 0b (0xff), Länge 20\n"
                 "  34: 06 ff 33 Wiederholung (0x33), Länge 259\n"
                 " 293: 02 d7 00 lange Kopie: 219 Zeichen ab Position 74\n"
                 " 512: komprimiert zu 20 Bytes\n");
    // An invalid item ends the explanation; after a short copy (a) without the error line.
    EXPECT_EQ(Erklaert({0x00, 0x41, 0x01, 0x05}, ok),
              "   0: 00       Markierung 00..0f; Wdh0=0x00, Wdh1=0xff\n"
              "   0: 41\n"
              "   1: 01 05    kurze Kopie (b): 3 Zeichen ab Position -7\n"
              "   1: Fehler\n");
    EXPECT_FALSE(ok);
    EXPECT_EQ(Erklaert({0x00, 0x00, 0x10}, ok),
              "   0: 00       Markierung 00..0f; Wdh0=0x00, Wdh1=0xff\n"
              "   0: 00 10    kurze Kopie (a): 7 Zeichen ab Position -7\n");
    EXPECT_FALSE(ok);
}

} // namespace
} // namespace pelgrave

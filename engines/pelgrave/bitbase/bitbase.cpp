#include "bitbase/bitbase.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "bitbase/compression.h"
#include "bitbase/helpers.h"
#include "board/startup.h"

namespace pelgrave {

namespace {

constexpr int Zeile(int feld) { return feld >> 3; }
constexpr int Spalte(int feld) { return feld & 7; }

int ArtVonBuchstabe(char c)
{
    for (int k = 1; k <= 6; ++k)
        if (BitbaseBuchstaben[k] == c)
            return k;
    return 0;
}

bool IstWeiss(const BitbaseStellung_t& st, int slot) { return slot < st.anzahlWeiss; }

// Square of a pawn in the index: a pawn that may take en passant is moved to a row where no
// pawn can stand (promotion row towards the higher file, own back row towards the lower).
int Markiert(const BitbaseStellung_t& st, int slot, int m)
{
    const int s = st.steine[slot].feld ^ m;
    if (st.epFeld > 0) {
        const bool weiss = IstWeiss(st, slot);
        const int e = st.epFeld ^ m, d = weiss ? -8 : 8;
        if (Zeile(s) == (weiss ? 3 : 4)) {
            if (s + d + 1 == e && Spalte(s) != 7)
                return Spalte(s) + (weiss ? 0 : 56);
            if (s + d - 1 == e && Spalte(s) != 0)
                return Spalte(s) + (weiss ? 56 : 0);
        }
    }
    return s;
}

// At most six squares: insertion sort.
void Sortieren(std::int32_t* a, int n)
{
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && a[j - 1] > a[j]; --j)
            std::swap(a[j - 1], a[j]);
}

int EigeneGrundfeldA(bool weiss) { return weiss ? 56 : 0; }

// Appends the coded squares of all slots but the symmetry pawn (and, without pawns, the king,
// which the first value holds), by runs of equal letters.
std::uint64_t GruppenAnhaengen(const BitbaseStellung_t& st, std::int32_t* kodiert, std::uint64_t index)
{
    for (int i = st.symmetrieStein < 0 ? 1 : 0; i < st.anzahl;) {
        if (i == st.symmetrieStein) {
            ++i;
            continue;
        }
        int j = i + 1;
        while (j < st.anzahl && j != st.symmetrieStein && st.name[j] == st.name[i] && st.name[i] != 'K')
            ++j;
        if (j - i == 1)
            index = index * 64 + std::uint64_t(kodiert[i]);
        else
            index = PaarCode(kodiert + i, index, j - i);
        i = j;
    }
    return index;
}

} // namespace

bool IstBitbaseName(const char* name)
{
    const std::size_t n = std::strlen(name);
    if (n < 3 || n > 6 || name[0] != 'K')
        return false;
    int koenige = 0, vorher = 7;
    for (std::size_t i = 0; i < n; ++i) {
        const int art = ArtVonBuchstabe(name[i]);
        if (art == 0)
            return false;
        if (art == 6) {
            ++koenige;
            vorher = 6;
            continue;
        }
        if (art > vorher)
            return false;
        vorher = art;
    }
    return koenige == 2;
}

void Gruppieren(BitbaseStellung_t& st)
{
    int laufStart[2] = {-1, -1}, laufLaenge[2] = {0, 0}, bauernLaeufe = 0;
    int h = 0;
    std::vector<std::pair<int, int>> laeufe;
    for (int i = 0; i < st.anzahl;) {
        int j = i + 1;
        while (j < st.anzahl && st.name[j] == st.name[i] && st.name[i] != 'K')
            ++j;
        laeufe.push_back({i, j - i});
        if (st.name[i] == 'B' && bauernLaeufe < 2) {
            laufStart[bauernLaeufe] = i;
            laufLaenge[bauernLaeufe] = j - i;
            ++bauernLaeufe;
        }
        i = j;
    }
    st.symmetrieStein = -1;
    if (bauernLaeufe > 0) {
        st.symmetrieStein = laufStart[0];
        if (laufLaenge[0] % 2 == 0 && bauernLaeufe > 1 && laufLaenge[1] % 2 == 1)
            st.symmetrieStein = laufStart[1];
    }
    std::memset(st.paar, 0, sizeof st.paar);
    for (int i = 0; i <= st.anzahl - 2;) {
        if (i != st.symmetrieStein && st.name[i] == st.name[i + 1] && st.name[i] != 'K') {
            st.paar[i] = st.paar[i + 1] = 1;
            i += 2;
        } else {
            ++i;
        }
    }
    for (const auto& [start, laenge] : laeufe) {
        h += laenge / 2;
        if (st.symmetrieStein >= start && st.symmetrieStein < start + laenge && laenge % 2 == 0)
            --h;
    }
    std::uint64_t g = st.symmetrieStein < 0 ? 20 : 64;
    for (int i = 1; i < st.anzahl; ++i)
        g *= 64;
    st.groesse = g >> h;
}

bool AusName(BitbaseStellung_t& st, const char* name)
{
    if (!IstBitbaseName(name))
        return false;
    st = BitbaseStellung_t{};
    const int n = int(std::strlen(name));
    std::memcpy(st.name, name, std::size_t(n) + 1);
    int seite = -1;
    for (int i = 0; i < n; ++i) {
        const int art = ArtVonBuchstabe(name[i]);
        if (art == 6)
            ++seite;
        st.steine[i] = {art, 0};
        if (seite == 0)
            ++st.anzahlWeiss;
        else
            ++st.anzahlSchwarz;
    }
    st.anzahl = n;
    st.bereich[0] = 0;
    st.bereich[1] = st.anzahlWeiss;
    st.bereich[2] = n;
    st.amZug = 0;
    st.epFeld = -1;
    Gruppieren(st);
    return true;
}

bool AusListen(BitbaseStellung_t& st, int amZug, const int* artenWeiss, const int* artenSchwarz,
               const int* felderWeiss, const int* felderSchwarz, int ep)
{
    char name[8];
    BitbaseStein_t steine[6];
    int n = 0, weiss = 0;
    for (int seite = 0; seite < 2; ++seite) {
        const int* arten = seite == 0 ? artenWeiss : artenSchwarz;
        const int* felder = seite == 0 ? felderWeiss : felderSchwarz;
        for (int i = 0; arten[i] != 0; ++i) {
            if (n >= 6 || arten[i] < 1 || arten[i] > 6)
                return false;
            name[n] = BitbaseBuchstaben[arten[i]];
            steine[n++] = {arten[i], felder[i]};
        }
        if (seite == 0)
            weiss = n;
    }
    name[n] = 0;
    if (!IstBitbaseName(name) || name[weiss] != 'K')
        return false;
    AusName(st, name);
    std::memcpy(st.steine, steine, sizeof(BitbaseStein_t) * std::size_t(n));
    st.amZug = amZug;
    st.epFeld = std::int8_t(ep <= 0 ? -1 : ep);
    return true;
}

std::uint64_t Index(const BitbaseStellung_t& st)
{
    std::int32_t kodiert[6] = {};
    std::uint64_t index;
    if (st.symmetrieStein < 0) {
        const int k = st.steine[0].feld;
        const int m = (Spalte(k) >= 4 ? 7 : 0) + (Zeile(k) >= 4 ? 56 : 0);
        for (int i = 0; i < st.anzahl; ++i)
            kodiert[i] = (st.steine[i].art >= Geschlagen ? k : st.steine[i].feld) ^ m;
        bool diagonale = Zeile(kodiert[0]) == Spalte(kodiert[0]);
        bool tauschen = Zeile(kodiert[0]) > Spalte(kodiert[0]);
        // With the king on the diagonal the first piece off it decides. A run of like pieces is
        // taken as one: its squares (sorted) against their transposed squares (sorted), so that
        // the choice does not depend on the order of the pieces within the run.
        for (int i = 1; i < st.anzahl && diagonale;) {
            int j = i + 1;
            while (j < st.anzahl && st.name[j] == st.name[i] && st.name[i] != 'K')
                ++j;
            std::int32_t felder[6], gespiegelt[6];
            int n = 0;
            for (int s = i; s < j; ++s)
                if (st.steine[s].art < Geschlagen) {
                    felder[n] = kodiert[s];
                    gespiegelt[n++] = Spalte(kodiert[s]) * 8 + Zeile(kodiert[s]);
                }
            Sortieren(felder, n);
            Sortieren(gespiegelt, n);
            if (!std::equal(felder, felder + n, gespiegelt)) {
                diagonale = false;
                tauschen = std::lexicographical_compare(gespiegelt, gespiegelt + n, felder, felder + n);
            } else {
                tauschen = false;
            }
            i = j;
        }
        if (tauschen)
            for (int i = 0; i < st.anzahl; ++i)
                kodiert[i] = Spalte(kodiert[i]) * 8 + Zeile(kodiert[i]);
        const int r = Zeile(kodiert[0]), f = Spalte(kodiert[0]);
        index = std::uint64_t((7 - r) * r + 2 * f + st.amZug);
    } else {
        const int sym = st.symmetrieStein;
        auto symFeld = [&](int m) {
            return st.steine[sym].art >= Geschlagen ? EigeneGrundfeldA(IstWeiss(st, sym)) : Markiert(st, sym, m);
        };
        int m = 0;
        int q = symFeld(0);
        if (Spalte(q) >= 4) {
            m = 7;
            q = symFeld(7);
        }
        index = std::uint64_t(Zeile(q) * 8 + Spalte(q) * 2 + st.amZug);
        for (int i = 0; i < st.anzahl; ++i) {
            const BitbaseStein_t& s = st.steine[i];
            if (s.art == Bauer + Geschlagen)
                kodiert[i] = EigeneGrundfeldA(IstWeiss(st, i));
            else if (s.art == Bauer)
                kodiert[i] = Markiert(st, i, m);
            else if (s.art >= Geschlagen)
                kodiert[i] = st.steine[0].feld ^ m;
            else
                kodiert[i] = s.feld ^ m;
        }
    }
    return GruppenAnhaengen(st, kodiert, index);
}

void AusIndex(BitbaseStellung_t& st, std::uint64_t index)
{
    for (int i = 0; i < st.anzahl; ++i)
        st.steine[i].art &= 7;
    for (int i = st.anzahl - 1; i >= 1;) {
        if (i == st.symmetrieStein) {
            --i;
            continue;
        }
        if (st.paar[i]) {
            const unsigned w = unsigned(index & 2047);
            index >>= 11;
            if (w < 2016) {
                st.steine[i - 1].feld = Paarliste[w].a;
                st.steine[i].feld = Paarliste[w].b;
            } else {
                st.steine[i - 1].art |= Geschlagen;
                st.steine[i].art |= Geschlagen;
                st.steine[i - 1].feld = st.steine[i].feld = -1;
            }
            i -= 2;
        } else {
            st.steine[i].feld = int(index & 63);
            index >>= 6;
            --i;
        }
    }
    if (st.symmetrieStein >= 0) {
        st.steine[0].feld = int(index & 63);
        index >>= 6;
        st.amZug = int(index & 1);
        const int v = int((index >> 1) & 31);
        st.steine[st.symmetrieStein].feld = (v / 4) * 8 + v % 4;
    } else {
        const int v = int(index % 20);
        st.amZug = v % 2;
        const int t = v / 2;
        const int u = t + (t >= 4) + 2 * (t >= 7) + 3 * (t == 9);
        st.steine[0].feld = (u / 4) * 8 + u % 4;
    }
    const int koenig = st.steine[0].feld;
    for (int i = 1; i < st.anzahl; ++i)
        if (st.steine[i].feld < 0)
            st.steine[i].feld = st.steine[i].art == Bauer + Geschlagen ? EigeneGrundfeldA(IstWeiss(st, i)) : koenig;
    st.epFeld = -1;
    bool ungueltig = false;
    for (int i = 1; i < st.anzahl && !ungueltig; ++i) {
        BitbaseStein_t& s = st.steine[i];
        if (s.art >= Geschlagen)
            continue;
        const bool weiss = IstWeiss(st, i);
        if (s.art != Bauer) {
            if (s.feld == koenig)
                s.art |= Geschlagen;
            continue;
        }
        if (s.feld == EigeneGrundfeldA(weiss)) {
            s.art |= Geschlagen;
            continue;
        }
        const int zeile = Zeile(s.feld);
        if ((weiss ? 0 : 1) != st.amZug || (zeile != 0 && zeile != 7))
            continue;
        const bool umwandlungsReihe = zeile == (weiss ? 0 : 7);
        if (umwandlungsReihe && Spalte(s.feld) == 7) {
            ungueltig = true;
            break;
        }
        const int start = weiss ? 24 : 32, richtung = umwandlungsReihe ? 1 : -1, d = weiss ? -8 : 8;
        const int gegnerFeld = start + Spalte(s.feld) + richtung, ep = gegnerFeld + d;
        bool gefunden = false;
        for (int j = st.bereich[weiss ? 1 : 0] + 1; j < st.bereich[weiss ? 2 : 1]; ++j)
            if (st.steine[j].art == Bauer && st.steine[j].feld == gegnerFeld)
                gefunden = true;
        if (!gefunden || (st.epFeld != -1 && st.epFeld != ep)) {
            ungueltig = true;
            break;
        }
        s.feld = start + Spalte(s.feld);
        st.epFeld = std::int8_t(ep);
    }
    if (ungueltig)
        st.steine[0].art |= Geschlagen;
}

BitbaseCache_t::BitbaseCache_t(BitbaseCache_t* l) : lader(l ? l : this) {}

BitbaseCache_t::~BitbaseCache_t()
{
    BlockcacheLeeren(cache);
    pfad.clear();
}

int BlockBit(BitbaseCache_t& c, const char* name, std::uint64_t index, bool nurImCache)
{
    Blockcache_t& bc = c.cache;
    if (bc.anzahl == 0)
        return -1;
    const std::uint64_t byte = index / 8, schluessel = byte & ~std::uint64_t(BitbaseBlockBytes - 1);
    const unsigned bit = unsigned(index % 8);
    const std::uint32_t f = BlockcacheFach(bc, schluessel, name);
    for (BitbaseBlock_t** v = &bc.fach[f]; *v; v = &(*v)->naechster) {
        BitbaseBlock_t* b = *v;
        if (b->schluessel != schluessel || std::strcmp(b->name, name) != 0)
            continue;
        if (v != &bc.fach[f]) {
            *v = b->naechster;
            b->naechster = bc.fach[f];
            bc.fach[f] = b;
        }
        b->zeit = ++bc.uhr;
        return (b->daten[byte - schluessel] >> bit) & 1;
    }
    if (nurImCache)
        return -1;
    BitbaseBlock_t* b = BlockcacheNehmen(bc, f);
    if (!b)
        return -1;
    b->schluessel = schluessel;
    std::snprintf(b->name, sizeof b->name, "%s", name);
    b->naechster = nullptr;
    if (!c.lader->BlockLaden(*b)) {
        b->naechster = bc.freiListe;
        bc.freiListe = b;
        return -1;
    }
    b->naechster = bc.fach[f];
    bc.fach[f] = b;
    b->zeit = ++bc.uhr;
    return (b->daten[byte - schluessel] >> bit) & 1;
}

bool BitbaseCache_t::BlockLaden(BitbaseBlock_t& block)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> datei(nullptr, std::fclose);
    for (std::size_t anfang = 0;;) {
        const std::size_t ende = pfad.find(';', anfang);
        std::string ordner = pfad.substr(anfang, ende == std::string::npos ? std::string::npos : ende - anfang);
        if (ordner.empty())
            ordner = ".";
        datei.reset(std::fopen((ordner + "/" + BitbaseDateiname(block.name)).c_str(), "rb"));
        if (datei || ende == std::string::npos)
            break;
        anfang = ende + 1;
    }
    if (!datei) {
        cache.maxSteine.store(int(std::strlen(block.name)) - 1, std::memory_order_relaxed);
        return false;
    }
    std::uint8_t e[5];
    if (std::fseek(datei.get(), long(block.schluessel / BitbaseBlockBytes * 5), SEEK_SET) != 0 ||
        std::fread(e, 1, 5, datei.get()) != 5)
        return false;
    if (e[1] == 0xff && e[2] == 0xff && e[3] == 0xff) {
        std::memset(block.daten, e[0], BitbaseBlockBytes);
        return true;
    }
    const long offset = long(std::uint32_t(e[0]) | std::uint32_t(e[1]) << 8 | std::uint32_t(e[2]) << 16 |
                             std::uint32_t(e[3]) << 24);
    if (std::fseek(datei.get(), offset, SEEK_SET) != 0)
        return false;
    if (e[4] == 0)
        return std::fread(block.daten, 1, BitbaseBlockBytes, datei.get()) == std::size_t(BitbaseBlockBytes);
    const std::size_t laenge = e[4] >= 125 ? 3u * e[4] - 248 : e[4];
    std::uint8_t puffer[3 * 255];
    const std::size_t gelesen = std::fread(puffer, 1, laenge, datei.get());
    return gelesen > 0 && BlockEntpacken(puffer, gelesen, block.daten);
}

bool BitbaseCache_t::Abfragen(const int* artenWeiss, const int* artenSchwarz, const int* felderWeiss,
                              const int* felderSchwarz, int amZug, int ep, bool nurImCache, int& ergebnis)
{
    if (!HatDaten())
        return false;
    BitbaseStellung_t st;
    if (!AusListen(st, amZug, artenWeiss, artenSchwarz, felderWeiss, felderSchwarz, ep))
        return false;
    const int r = BlockBit(*this, st.name, Index(st), nurImCache);
    if (r < 0)
        return false;
    if (r > 0) {
        ergebnis = 1;
    } else {
        int gespiegeltW[7], gespiegeltS[7];
        for (int i = 0; i < 6 && artenWeiss[i]; ++i)
            gespiegeltW[i] = felderWeiss[i] ^ 56;
        for (int i = 0; i < 6 && artenSchwarz[i]; ++i)
            gespiegeltS[i] = felderSchwarz[i] ^ 56;
        if (!AusListen(st, 1 - amZug, artenSchwarz, artenWeiss, gespiegeltS, gespiegeltW, ep > 0 ? ep ^ 56 : ep))
            return false;
        const int r2 = BlockBit(*this, st.name, Index(st), nurImCache);
        if (r2 < 0)
            return false;
        ergebnis = -r2;
    }
    trefferZaehler.fetch_add(1, std::memory_order_relaxed);
    return true;
}

bool BitbaseSchreiben(const std::string& datei, std::uint8_t* tabelle, std::uint64_t bytes)
{
    const std::uint64_t stuecke = (bytes + 1023) / 1024;
    const std::uint64_t indexBytes = stuecke * 5;
    constexpr std::uint64_t OffsetGrenze = 0xffffff00u; // larger offsets would read as constant blocks
    if (indexBytes >= OffsetGrenze)
        return false;
    std::vector<std::uint8_t> index(indexBytes);
    auto vergleich = [tabelle](const BlockSchluessel_t& a, const BlockSchluessel_t& b) {
        return BlockVergleich(tabelle, a, b);
    };
    std::map<BlockSchluessel_t, std::pair<std::uint32_t, std::uint8_t>, decltype(vergleich)> gesehen(vergleich);
    std::uint64_t gespeichert = 0;
    for (std::uint64_t i = 0; i < stuecke; ++i) {
        std::uint8_t stueck[1024] = {};
        std::memcpy(stueck, tabelle + 1024 * i, std::size_t(std::min<std::uint64_t>(1024, bytes - 1024 * i)));
        BlockBits(stueck);
        std::uint8_t* e = &index[5 * i];
        bool null = true, eins = true;
        for (int j = 0; j < BitbaseBlockBytes; ++j) {
            null &= stueck[j] == 0x00;
            eins &= stueck[j] == 0xff;
        }
        if (null || eins) {
            e[0] = null ? 0x00 : 0xff;
            e[1] = e[2] = e[3] = 0xff;
            e[4] = 0;
            continue;
        }
        const int n = BlockPacken(stueck);
        const std::uint32_t laenge = std::uint32_t(n);
        const std::uint8_t code = n >= BitbaseBlockBytes ? 0 : n <= 125 ? std::uint8_t(n) : std::uint8_t(125 + (n - 125) / 3);
        std::memcpy(tabelle + gespeichert, stueck, laenge);
        const BlockSchluessel_t schluessel{std::uint32_t(gespeichert), laenge};
        std::uint32_t offset;
        std::uint8_t c;
        if (auto it = gesehen.find(schluessel); it != gesehen.end()) {
            offset = it->second.first;
            c = it->second.second;
        } else {
            if (indexBytes + gespeichert + laenge >= OffsetGrenze)
                return false;
            offset = std::uint32_t(indexBytes + gespeichert);
            c = code;
            gesehen.emplace(schluessel, std::make_pair(offset, c));
            gespeichert += laenge;
        }
        e[0] = std::uint8_t(offset);
        e[1] = std::uint8_t(offset >> 8);
        e[2] = std::uint8_t(offset >> 16);
        e[3] = std::uint8_t(offset >> 24);
        e[4] = c;
    }
    const std::string temp = datei + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f)
        return false;
    static const std::uint8_t nullen[3] = {0, 0, 0};
    bool ok = std::fwrite(index.data(), 1, index.size(), f) == index.size();
    if (ok && gespeichert > 0)
        ok = std::fwrite(tabelle, 1, std::size_t(gespeichert), f) == gespeichert && std::fwrite(nullen, 1, 3, f) == 3;
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), datei.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

} // namespace pelgrave

#include "bitbase/compression.h"

#include <cstring>
#include <memory>

#include "bitbase/bitbase.h"
#include "bitbase/helpers.h"
#include "board/startup.h"

namespace pelgrave {

namespace {

constexpr int N = BitbaseBlockBytes;

// Model update after an item: a run changes the model only through its last two bytes.
void NachItem(Nachfolger_t& m, const std::uint8_t* bytes, int laenge, bool lauf)
{
    if (lauf && laenge > 2)
        NachfolgerMerken(m, bytes + laenge - 2, 2);
    else
        NachfolgerMerken(m, bytes, laenge);
}

// The decoder; with a file it writes one line per item as it goes.
bool Dekodieren(const std::uint8_t* ein, std::size_t laenge, std::uint8_t* aus, std::FILE* f)
{
    if (laenge < 1)
        return false;
    const std::uint8_t h = ein[0], mk = h & 0xf0;
    const std::uint8_t w0 = (h & 1) ? 0xff : 0x00, w1 = std::uint8_t(~w0);
    if (f)
        std::fprintf(f, "   0: %02x       Markierung %02x..%02x; Wdh0=0x%02x, Wdh1=0x%02x\n", mk | (w0 & 1), mk,
                     mk | 0x0f, w0, w1);
    Nachfolger_t m;
    NachfolgerInit(w0, m);
    std::size_t pos = 1;
    int out = 0;
    auto fehler = [&](int o) {
        if (f)
            std::fprintf(f, "%4d: Fehler\n", o);
        return false;
    };
    while (out < N) {
        const int o = out;
        if (pos >= laenge)
            return fehler(o);
        const std::uint8_t g = ein[pos];
        if ((g & 0xf0) != mk) {
            if (f)
                std::fprintf(f, "%4d: %02x\n", o, g);
            aus[out++] = g;
            NachfolgerMerken(m, &g, 1);
            ++pos;
            continue;
        }
        const int k = g & 15;
        const std::size_t bytes = (k == 2 || k == 6) ? 3 : (k >= 8 ? 1 : 2);
        if (pos + bytes > laenge)
            return fehler(o);
        const unsigned x = bytes > 1 ? ein[pos + 1] : 0, y = bytes > 2 ? ein[pos + 2] : 0;
        pos += bytes;
        int len = 0, quelle = 0;
        bool kopie = false, lauf = false;
        std::uint8_t fuell = 0;
        switch (k) {
        case 0:
            if (x < 16) {
                const std::uint8_t b = std::uint8_t(mk | x);
                if (f)
                    std::fprintf(f, "%4d: %02x %02x    Markiertes Zeichen 0x%02x\n", o, g, x, b);
                aus[out++] = b;
                NachfolgerMerken(m, &b, 1);
                continue;
            }
            len = int(x / 16) + 6;
            quelle = out - int(x % 16) - len;
            if (f)
                std::fprintf(f, "%4d: %02x %02x    kurze Kopie (a): %d Zeichen ab Position %d\n", o, g, x, len, quelle);
            if (quelle < 0 || out + len > N)
                return false;
            kopie = true;
            break;
        case 1:
            len = int(x / 64) + 3;
            quelle = out - int(x % 64) - len;
            if (f)
                std::fprintf(f, "%4d: %02x %02x    kurze Kopie (b): %d Zeichen ab Position %d\n", o, g, x, len, quelle);
            kopie = true;
            break;
        case 2:
            len = int(x) + 4;
            quelle = out - int(y) - len;
            if (f)
                std::fprintf(f, "%4d: %02x %02x %02x lange Kopie: %d Zeichen ab Position %d\n", o, g, x, y, len, quelle);
            kopie = true;
            break;
        case 3:
            if (x >= 8) {
                const int t = 31 - __builtin_clz(x);
                if (f)
                    std::fprintf(f, "%4d: %02x %02x    letzte/vorletzte Nachfolger (0x%02x), Länge %d\n", o, g, x, x, t);
                if (out + t > N)
                    return fehler(o);
                NachfolgerKette(m, x, aus + out, t);
                out += t;
                continue;
            }
            len = int(x) + 19;
            fuell = w0;
            lauf = true;
            if (f)
                std::fprintf(f, "%4d: %02x %02x    Wiederholung 0b (0x%02x), Länge %d\n", o, g, x, w0, len);
            break;
        case 4:
            if (f)
                std::fprintf(f, "%4d: %02x %02x    letzte 4 Nachfolger\n", o, g, x);
            if (out + 4 > N)
                return fehler(o);
            NachfolgerVier(m, x, aus + out);
            out += 4;
            continue;
        case 5:
            len = 3;
            fuell = std::uint8_t(x);
            lauf = true;
            if (f)
                std::fprintf(f, "%4d: %02x %02x    genau 3 Zeichen Wiederholung (0x%02x)\n", o, g, x, x);
            break;
        case 6:
            len = int(x) + 4;
            fuell = std::uint8_t(y);
            lauf = true;
            if (f)
                std::fprintf(f, "%4d: %02x %02x %02x Wiederholung (0x%02x), Länge %d\n", o, g, x, y, y, len);
            break;
        case 7:
            len = int(x) + 3;
            fuell = w1;
            lauf = true;
            if (f)
                std::fprintf(f, "%4d: %02x %02x    Wiederholung 1 (0x%02x), Länge %d\n", o, g, x, w1, len);
            break;
        default:
            len = k - 6;
            fuell = w0;
            lauf = true;
            if (f)
                std::fprintf(f, "%4d: %02x       Wiederholung 0a (0x%02x), Länge %d\n", o, g, w0, len);
            break;
        }
        if (kopie && (quelle < 0 || out + len > N))
            return fehler(o);
        if (lauf && out + len > N)
            return fehler(o);
        if (kopie)
            std::memcpy(aus + out, aus + quelle, std::size_t(len));
        else
            std::memset(aus + out, fuell, std::size_t(len));
        NachItem(m, aus + out, len, lauf);
        out += len;
    }
    if (f)
        std::fprintf(f, "%4d: komprimiert zu %d Bytes\n", N, int(pos));
    return true;
}

} // namespace

bool BlockEntpacken(const std::uint8_t* ein, std::size_t laenge, std::uint8_t* aus)
{
    return Dekodieren(ein, laenge, aus, nullptr);
}

bool BlockErklaeren(std::FILE* f, const std::uint8_t* ein, std::size_t laenge)
{
    std::uint8_t aus[N];
    return Dekodieren(ein, laenge, aus, f);
}

int BlockPacken(std::uint8_t* ein)
{
    // Marker nibble: the least used high nibble, the lowest on ties.
    int nibbles[16] = {};
    for (int i = 0; i < N; ++i)
        ++nibbles[ein[i] >> 4];
    int mn = 0;
    for (int i = 1; i < 16; ++i)
        if (nibbles[i] < nibbles[mn])
            mn = i;
    const std::uint8_t mk = std::uint8_t(mn << 4);

    // Fill byte: which of 0x00 and 0xFF the runs favour.
    int score[2] = {}; // [0] for 0x00 as W0, [1] for 0xFF
    for (int p = 1; p < N;) {
        const std::uint8_t b = ein[p];
        int r = 1;
        while (p + r < N && ein[p + r] == b)
            ++r;
        if ((b == 0x00 || b == 0xff) && r >= 2) {
            const int eigen = b == 0xff, ander = 1 - eigen;
            if (r == 2)
                score[eigen] += 1;
            else if (r <= 9) {
                score[eigen] += 2;
                score[ander] += 1;
            }
            if (r >= 10 && r <= 26)
                score[eigen] += 1;
            if (r >= 10 && r <= 258)
                score[ander] += 1;
        }
        p += r;
    }
    const std::uint8_t w0 = score[1] > score[0] ? 0xff : 0x00, w1 = std::uint8_t(~w0);

    std::uint8_t aus[2 * N + 8];
    int o = 0;
    aus[o++] = std::uint8_t(mk | (w0 & 1));
    Nachfolger_t m;
    NachfolgerInit(w0, m);
    for (int p = 0; p < N;) {
        if (o >= N)
            return N;
        const std::uint8_t b = ein[p];
        int r = 1;
        while (p + r < N && ein[p + r] == b)
            ++r;
        int q = 0;
        unsigned maske = 0;
        if (r < 8) {
            std::uint8_t vor = m.letztes;
            while (q < 7 && p + q < N) {
                const std::uint8_t c = ein[p + q];
                if (m.zeile[vor][0] == c) {
                } else if (m.zeile[vor][1] == c) {
                    maske |= 1u << q;
                } else {
                    break;
                }
                vor = c;
                ++q;
            }
        }
        unsigned fcode = 0;
        const bool vier = r < 4 && NachfolgerViererTest(m, ein + p, N - p, fcode) == 4;

        int ls = 0, lsAbstand = 0, ll = 0, llAbstand = 0;
        bool lsArtA = false;
        if (p >= 3 && p >= r && N - p >= 3 && N - p >= r) {
            for (int s = r > 3 ? p - r : p - 3; s >= 0; --s) {
                if (ein[s] != b)
                    continue;
                int mlen = 0;
                while (s + mlen < p && p + mlen < N && ein[s + mlen] == ein[p + mlen])
                    ++mlen;
                if (mlen >= 3 && mlen > ls) {
                    const int abstand = p - mlen - s;
                    if (mlen >= 7 && mlen <= 21 && abstand <= 15) {
                        ls = mlen;
                        lsAbstand = abstand;
                        lsArtA = true;
                    } else if (mlen <= 6 && abstand <= 63) {
                        ls = mlen;
                        lsAbstand = abstand;
                        lsArtA = false;
                    }
                }
                if (mlen >= 4 && mlen > ll) {
                    const int cut = mlen > 259 ? 259 : mlen;
                    const int abstand = p - cut - s;
                    if (abstand <= 255) {
                        ll = cut;
                        llAbstand = abstand;
                    }
                }
            }
        }

        int rs = r; // the W0 rules' length
        if (b == w0 && r >= 10 && r <= 18) {
            rs = 9;
        } else if (b == w1 && r >= 260) {
            r = rs = r >= 518 ? 259 : 258;
        } else if (r >= 260) {
            r = rs = 259;
        }

        int verbraucht;
        bool lauf = false;
        if (b == w0 && rs >= 19 && rs <= 26 && rs >= ls && r > ll - 3) {
            aus[o++] = mk | 3;
            aus[o++] = std::uint8_t(rs - 19);
            verbraucht = rs;
            lauf = true;
        } else if (b == w0 && rs >= 2 && rs <= 9 && rs >= ls - 1 && r > ll - 4) {
            aus[o++] = std::uint8_t(mk | (rs + 6));
            verbraucht = rs;
            lauf = true;
        } else if (b == w1 && r >= 3 && r <= 258 && r >= ls && r > ll - 3) {
            aus[o++] = mk | 7;
            aus[o++] = std::uint8_t(r - 3);
            verbraucht = r;
            lauf = true;
        } else if (r >= 4 && r > ls && r > q && r >= ll) {
            aus[o++] = mk | 6;
            aus[o++] = std::uint8_t(r - 4);
            aus[o++] = b;
            verbraucht = r;
            lauf = true;
        } else if (q >= 3 && q > ls && q >= ll) {
            aus[o++] = mk | 3;
            aus[o++] = std::uint8_t((1u << q) | maske);
            verbraucht = q;
        } else if (vier && ls <= 3 && ll <= 4) {
            aus[o++] = mk | 4;
            aus[o++] = std::uint8_t(fcode);
            verbraucht = 4;
        } else if (r == 3 && ls <= 3 && ll < 5) {
            aus[o++] = mk | 5;
            aus[o++] = b;
            verbraucht = 3;
            lauf = true;
        } else if (ls >= 3 && ls >= ll - 1) {
            if (lsArtA) {
                aus[o++] = mk | 0;
                aus[o++] = std::uint8_t((ls - 6) * 16 + lsAbstand);
            } else {
                aus[o++] = mk | 1;
                aus[o++] = std::uint8_t((ls - 3) * 64 + lsAbstand);
            }
            verbraucht = ls;
        } else if (ll < 4 || (ll == 4 && (ein[p + 3] == w0 || ein[p + 3] == w1))) {
            if ((b & 0xf0) == mk) {
                aus[o++] = mk | 0;
                aus[o++] = b & 15;
            } else {
                aus[o++] = b;
            }
            verbraucht = 1;
        } else {
            aus[o++] = mk | 2;
            aus[o++] = std::uint8_t(ll - 4);
            aus[o++] = std::uint8_t(llAbstand);
            verbraucht = ll;
        }
        NachItem(m, ein + p, verbraucht, lauf);
        p += verbraucht;
    }
    if (o >= N)
        return N;
    std::memcpy(ein, aus, std::size_t(o));
    return o;
}

void BlockBits(std::uint8_t* tabelle)
{
    std::uint8_t muss[N], darf[N];
    int fest = 0, nullMoeglich = 0, einsMoeglich = 0;
    for (int i = 0; i < N; ++i) {
        const unsigned w = unsigned(tabelle[2 * i]) | (unsigned(tabelle[2 * i + 1]) << 8);
        std::uint8_t mu = 0, da = 0;
        for (int j = 0; j < 8; ++j) {
            const unsigned v = (w >> (2 * j)) & 3;
            if (v == 3)
                mu |= std::uint8_t(1u << j);
            if (v == 3 || v == 0)
                da |= std::uint8_t(1u << j);
        }
        muss[i] = mu;
        darf[i] = da;
        fest += mu == da;
        nullMoeglich += mu == 0;
        einsMoeglich += da == 0xff;
    }
    if (fest == N || nullMoeglich == N) {
        std::memcpy(tabelle, muss, N);
        return;
    }
    if (einsMoeglich == N) {
        std::memset(tabelle, 0xff, N);
        return;
    }

    // Run pass: spans over which one constant byte fits.
    int r[N + 2] = {};
    for (int i = 0; i < N; ++i) {
        std::uint8_t oder = 0, und = 0xff;
        int l = 0;
        while (i + l < N) {
            const std::uint8_t o2 = oder | muss[i + l], u2 = und & darf[i + l];
            if (o2 & ~u2)
                break;
            oder = o2;
            und = u2;
            ++l;
        }
        r[i] = l;
    }
    for (int i = 0; i <= N - 2;) {
        if (r[i] > 1 && r[i] >= r[i + 1] && (i == N - 2 || r[i] >= r[i + 2])) {
            std::uint8_t oder = 0, und = 0xff;
            for (int j = i; j < i + r[i]; ++j) {
                oder |= muss[j];
                und &= darf[j];
            }
            for (int j = i; j < i + r[i]; ++j) {
                muss[j] = oder;
                darf[j] = und;
            }
            i += r[i] + 1;
        } else {
            ++i;
        }
    }

    bool offen = false;
    for (int i = 0; i < N; ++i)
        offen |= muss[i] != darf[i];
    if (offen) {
        // Value pass: open bytes take the values that are already frequent.
        int zahl[256] = {};
        for (int i = 0; i < N; ++i)
            if (muss[i] == darf[i])
                ++zahl[muss[i]];
        for (int i = 0; i < N; ++i) {
            const std::uint8_t frei = muss[i] ^ darf[i];
            if (frei == 0 || (frei & (frei - 1)) != 0)
                continue;
            if (zahl[muss[i]] > zahl[darf[i]])
                darf[i] = muss[i];
            else if (zahl[darf[i]] > zahl[muss[i]])
                muss[i] = darf[i];
            else
                continue;
            ++zahl[muss[i]];
        }
        for (int i = 0; i < N; ++i) {
            if (muss[i] == darf[i])
                continue;
            const unsigned mu = muss[i], da = darf[i], frei = mu ^ da;
            unsigned bester = mu;
            auto besser = [&](unsigned v) {
                if (zahl[v] != zahl[bester])
                    return zahl[v] > zahl[bester];
                return Bitwechsel[v] < Bitwechsel[bester];
            };
            for (unsigned s = frei; s != 0; s = (s - 1) & frei)
                if (besser(mu | s))
                    bester = mu | s;
            if (zahl[bester] == 0 && Bitwechsel[mu] == Bitwechsel[da] && Bitwechsel[da] == Bitwechsel[bester]) {
                const int nullenDarf = 8 - __builtin_popcount(da), einsenMuss = __builtin_popcount(mu);
                if (nullenDarf < einsenMuss)
                    bester = da;
                else if (nullenDarf > einsenMuss)
                    bester = mu;
                else
                    bester = zahl[0xff] > zahl[0x00] ? da : mu;
            }
            muss[i] = darf[i] = std::uint8_t(bester);
            ++zahl[bester];
        }
    }
    std::memcpy(tabelle, muss, N);
}

bool BitbaseErklaeren(const std::string& name, const std::string& ordner)
{
    if (name.size() >= 1020)
        return false;
    BitbaseStellung_t st;
    if (!AusName(st, name.c_str()))
        return false;
    const std::string basis = (ordner.empty() ? std::string(".") : ordner) + "/" + name;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> ein(std::fopen((basis + ".abb").c_str(), "rb"), std::fclose);
    if (!ein)
        return false;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> aus(std::fopen((basis + ".txt").c_str(), "w"), std::fclose);
    if (!aus)
        return false;
    std::FILE* f = aus.get();
    const std::size_t eintraege = std::size_t(st.groesse / 8 / N);
    std::unique_ptr<std::uint8_t[]> index(new std::uint8_t[eintraege * 5 + 1]);
    const std::size_t gelesen = std::fread(index.get(), 1, eintraege * 5, ein.get());
    std::memset(index.get() + gelesen, 0, eintraege * 5 - gelesen);
    std::fputs("#################\n###   Index   ###\n#################\n\n", f);
    auto offset = [&](std::size_t i) {
        const std::uint8_t* e = &index[5 * i];
        return std::uint32_t(e[0]) | std::uint32_t(e[1]) << 8 | std::uint32_t(e[2]) << 16 | std::uint32_t(e[3]) << 24;
    };
    auto konstant = [&](std::size_t i) {
        const std::uint8_t* e = &index[5 * i];
        return e[1] == 0xff && e[2] == 0xff && e[3] == 0xff;
    };
    std::int64_t hoechstes = -1;
    for (std::size_t i = 0; i < eintraege; ++i) {
        const std::uint8_t* e = &index[5 * i];
        std::fprintf(f, "%8ld: %02x %02x %02x %02x %02x ", long(i), e[0], e[1], e[2], e[3], e[4]);
        if (konstant(i)) {
            if (e[0] == 0x00)
                std::fputs("00 .. 00\n", f);
            else if (e[0] == 0xff)
                std::fputs("ff .. ff\n", f);
            continue;
        }
        char groesse[32];
        if (e[4] == 0)
            std::snprintf(groesse, sizeof groesse, "%d", N);
        else if (e[4] >= 125)
            std::snprintf(groesse, sizeof groesse, "%d..%d", 3 * e[4] - 250, 3 * e[4] - 248);
        else
            std::snprintf(groesse, sizeof groesse, "%d", e[4]);
        std::fprintf(f, "Position %02x%02x%02x%02x %s Bytes", e[3], e[2], e[1], e[0], groesse);
        if (std::int64_t(offset(i)) <= hoechstes)
            std::fputs(" Wiederholung", f);
        else
            hoechstes = offset(i);
        std::fputs("\n", f);
    }
    hoechstes = -1;
    for (std::size_t i = 0; i < eintraege; ++i) {
        if (konstant(i) || std::int64_t(offset(i)) <= hoechstes)
            continue;
        hoechstes = offset(i);
        std::fprintf(f, "\n##########################\n###   Block %-8ld   ###\n##########################\n\n", long(i));
        const unsigned code = index[5 * i + 4];
        if (code == 0) {
            std::fputs("unkomprimierte Daten\n", f);
            continue;
        }
        const std::size_t laenge = code >= 125 ? 3 * code - 248 : code;
        std::uint8_t block[3 * 255];
        std::size_t n = 0;
        if (std::fseek(ein.get(), long(offset(i)), SEEK_SET) == 0)
            n = std::fread(block, 1, laenge, ein.get());
        BlockErklaeren(f, block, n);
    }
    return std::ferror(f) == 0;
}

} // namespace pelgrave

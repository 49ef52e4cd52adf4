#include "board/move_text.h"

#include <cstring>

#include "board/queries.h"

namespace pelgrave {
namespace {

char* FeldSchreiben(int feld, char* p)
{
    *p++ = char('a' + (feld & 7));
    *p++ = char('0' + FeldReihe(feld));
    return p;
}

// Square of two characters a..h (either case) and 1..8, or -1.
int FeldLesen(const char* p)
{
    char datei = char(p[0] | 0x20);
    if (datei < 'a' || datei > 'h' || p[1] < '1' || p[1] > '8')
        return -1;
    return FeldVonText(p[0], p[1]);
}

bool Beginnt(const char* text, const char* anfang) { return std::strncmp(text, anfang, std::strlen(anfang)) == 0; }

} // namespace

char* ZugAlsText(Zug_t zug, const Stellung_t& s, char* puffer)
{
    const unsigned art = ZugArt(zug), von = ZugVon(zug), nach = ZugNach(zug);
    char* p = puffer;
    if (art == NullZug) {
        std::strcpy(puffer, "0000");
        return puffer;
    }
    if (art == Rochade && s.chess960) {
        const bool kurz = (nach & 7) == 6;
        if (!s.koenigSchlaegtTurm) {
            std::strcpy(puffer, kurz ? "O-O" : "O-O-O");
            return puffer;
        }
        const int seite = nach >= 56 ? Weiss : Schwarz;
        p = FeldSchreiben(int(von), p);
        p = FeldSchreiben(kurz ? s.seite[seite].turmKurz : s.seite[seite].turmLang, p);
        *p = 0;
        return puffer;
    }
    p = FeldSchreiben(int(von), p);
    p = FeldSchreiben(int(nach), p);
    if (art >= UmwandlungSpringer && art <= UmwandlungDame)
        *p++ = "nbrq"[art - UmwandlungSpringer];
    *p = 0;
    return puffer;
}

Zug_t ZugVonText(const char* text, const Stellung_t& s)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    const int seite = int(s.amZug);
    const Seite_t& eigene = s.seite[seite];
    const int koenig = eigene.felder[Koenig][0];
    const unsigned grund = seite == Weiss ? 56 : 0;
    if (Beginnt(text, "O-O-O") || Beginnt(text, "0-0-0") || Beginnt(text, "o-o-o"))
        return ZugBauen(unsigned(koenig), grund + 2, Rochade);
    if (Beginnt(text, "O-O") || Beginnt(text, "0-0") || Beginnt(text, "o-o"))
        return ZugBauen(unsigned(koenig), grund + 6, Rochade);

    if (text[0] == 0 || text[1] == 0)
        return 0;
    int von = FeldLesen(text);
    if (von < 0 || text[2] == 0)
        return 0;
    int nach = FeldLesen(text + 2);
    if (nach < 0)
        return 0;
    const Bitbrett vonBit = FeldBit(von), nachBit = FeldBit(nach);
    if (!(eigene.bb[Alle] & vonBit))
        return 0;
    const int art = FigurenartAufFeld(eigene, vonBit);
    if (art == Bauer) {
        switch (text[4] & ~0x20) {
        case 'B': case 'L': return ZugBauen(von, nach, UmwandlungLaeufer);
        case 'D': case 'Q': return ZugBauen(von, nach, UmwandlungDame);
        case 'N': case 'S': return ZugBauen(von, nach, UmwandlungSpringer);
        case 'R': case 'T': return ZugBauen(von, nach, UmwandlungTurm);
        default: break;
        }
        const bool gegnerAufZiel = (s.seite[1 - seite].bb[Alle] & nachBit) != 0;
        return ZugBauen(von, nach, ((von ^ nach) & 7) && !gegnerAufZiel ? EnPassant : BauernZug);
    }
    if (art != Koenig)
        return ZugBauen(von, nach, unsigned(art));
    const std::uint8_t kurzRecht = std::uint8_t(RechtWeissKurz << (2 * seite));
    const std::uint8_t langRecht = std::uint8_t(RechtWeissLang << (2 * seite));
    const unsigned grundKoenig = grund + 4;
    if (unsigned(von) == grundKoenig && unsigned(nach) == grund + 6 && (s.rochade & kurzRecht))
        return ZugBauen(von, nach, Rochade);
    if (unsigned(von) == grundKoenig && unsigned(nach) == grund + 2 && (s.rochade & langRecht))
        return ZugBauen(von, nach, Rochade);
    if (von == koenig && nach == eigene.turmKurz && (s.rochade & kurzRecht))
        return ZugBauen(von, grund + 6, Rochade);
    if (von == koenig && nach == eigene.turmLang && (s.rochade & langRecht))
        return ZugBauen(von, grund + 2, Rochade);
    return ZugBauen(von, nach, KoenigZug);
}

void LeerzeichenZusammenfassen(char* text)
{
    char* schreiben = text;
    for (const char* lesen = text; *lesen; ++lesen)
        if (!(*lesen == ' ' && schreiben > text && schreiben[-1] == ' '))
            *schreiben++ = *lesen;
    *schreiben = 0;
}

} // namespace pelgrave

#include <cstdio>

#include "board/position.h"
#include "board/queries.h"
#include "moves/legal.h"
#include "moves/state.h"

namespace pelgrave {
namespace {

constexpr std::uint64_t OpposBit = 1ULL << 29; // set by UngleicheLaeuferZusatz

std::uint64_t Zobrist(int seite, int art, int feld) { return ZobristSchluessel.w[8 * seite + art][feld]; }
std::uint64_t EpSchluessel(int feld) { return ZobristSchluessel.w[8][feld]; }
std::uint64_t RechteSchluessel(int rechte) { return ZobristSchluessel.w[0][rechte & 15]; }

std::uint32_t ListenIndex(const Seite_t& seite, int art, int feld)
{
    for (int i = 0; i < seite.felder[0][art]; ++i)
        if (seite.felder[art][i] == feld)
            return std::uint32_t(i);
    return 0;
}

void ListeEntfernen(Seite_t& seite, int art, std::uint32_t index)
{
    int letzter = --seite.felder[0][art];
    seite.felder[art][index] = seite.felder[art][letzter];
    seite.felder[art][letzter] = 0; // entries behind the count stay 0, so take-backs restore every byte
    --seite.felder[0][Alle];
}

// Undoes ListeEntfernen: the entry now at `index` goes to the end, `feld` back to `index`.
void ListeZurueck(Seite_t& seite, int art, std::uint32_t index, int feld)
{
    int ende = seite.felder[0][art]++;
    seite.felder[art][ende] = seite.felder[art][index];
    seite.felder[art][index] = std::int8_t(feld);
    ++seite.felder[0][Alle];
}

void OpposNeuPruefen(const Stellung_t& s, StellungsInfo_t& nach)
{
    bool gesetzt = (nach.materialSchluessel & OpposBit) != 0;
    bool jetzt = UngleicheLaeufer(s);
    if (gesetzt && !jetzt)
        nach.materialSchluessel -= UngleicheLaeuferZusatz;
    else if (!gesetzt && jetzt)
        nach.materialSchluessel += UngleicheLaeuferZusatz;
}

// Moves the mover's piece of `art` from `von` to `nach` on its boards and list.
void FigurVersetzen(Stellung_t& s, int seite, int art, int von, int ziel, Ruecknahme_t& r, StellungsInfo_t& info)
{
    Seite_t& eigene = s.seite[seite];
    Bitbrett bits = FeldBit(von) | FeldBit(ziel);
    eigene.bb[art] ^= bits;
    eigene.bb[Alle] ^= bits;
    r.index = ListenIndex(eigene, art, von);
    eigene.felder[art][r.index] = std::int8_t(ziel);
    r.zugBits = bits;
    info.schluessel ^= Zobrist(seite, art, von) ^ Zobrist(seite, art, ziel);
}

// Removes the opponent piece on `feld`.
void Schlagen(Stellung_t& s, int gegner, int feld, Ruecknahme_t& r, StellungsInfo_t& nach)
{
    Seite_t& g = s.seite[gegner];
    const Bitbrett bit = FeldBit(feld);
    const int art = GeschlageneArt(g, bit);
    r.geschlagen = g.bb[art];
    r.geschlagenArt = std::uint32_t(art);
    nach.geschlagenArt = std::uint32_t(art);
    g.bb[art] &= ~bit;
    g.bb[Alle] &= ~bit;
    r.indexGeschlagen = ListenIndex(g, art, feld);
    ListeEntfernen(g, art, r.indexGeschlagen);
    nach.schluessel ^= Zobrist(gegner, art, feld);
    if (art == Bauer)
        nach.bauernSchluessel ^= Zobrist(gegner, art, feld);
    nach.materialSchluessel -= MaterialZuwachs[gegner][art];
    if (art == Laeufer)
        OpposNeuPruefen(s, nach);
    if (art == Turm) {
        if (g.turmKurz == feld)
            s.rochade &= std::uint8_t(~(RechtWeissKurz << (2 * gegner)));
        if (g.turmLang == feld)
            s.rochade &= std::uint8_t(~(RechtWeissLang << (2 * gegner)));
    }
}

void GeschlagenZurueck(Stellung_t& s, int gegner, int feld, const Ruecknahme_t& r)
{
    Seite_t& g = s.seite[gegner];
    g.bb[r.geschlagenArt] = r.geschlagen;
    g.bb[Alle] |= FeldBit(feld);
    ListeZurueck(g, int(r.geschlagenArt), r.indexGeschlagen, feld);
}

// Common start of every take-back: side, en passant and rights. Returns the mover.
int Grundzustand(const Ruecknahme_t& r)
{
    Stellung_t& s = *r.stellung;
    s.amZug ^= 1;
    s.epFeld = r.epAlt;
    s.rochade = r.rochadeAlt;
    return int(s.amZug);
}

void RuhigZurueck(const Ruecknahme_t& r, int seite, int art)
{
    Seite_t& eigene = r.stellung->seite[seite];
    eigene.bb[Alle] ^= r.zugBits;
    eigene.bb[art] ^= r.zugBits;
    eigene.felder[art][r.index] = std::int8_t(ZugVon(r.zug));
}

int BewegteArt(Zug_t zug) { return ZugArt(zug) == EnPassant ? Bauer : int(ZugArt(zug)); }

} // namespace

void ZuruecknehmenRuhig(const Ruecknahme_t& r)
{
    int seite = Grundzustand(r);
    RuhigZurueck(r, seite, BewegteArt(r.zug));
}

void ZuruecknehmenSchlag(const Ruecknahme_t& r)
{
    int seite = Grundzustand(r);
    RuhigZurueck(r, seite, BewegteArt(r.zug));
    GeschlagenZurueck(*r.stellung, 1 - seite, int(ZugNach(r.zug)), r);
}

void ZuruecknehmenEnPassant(const Ruecknahme_t& r)
{
    int seite = Grundzustand(r);
    RuhigZurueck(r, seite, Bauer);
    int feld = int((ZugVon(r.zug) & ~7u) | (ZugNach(r.zug) & 7u));
    GeschlagenZurueck(*r.stellung, 1 - seite, feld, r);
}

void ZuruecknehmenUmwandlung(const Ruecknahme_t& r)
{
    int seite = Grundzustand(r);
    Seite_t& eigene = r.stellung->seite[seite];
    const int neu = int(ZugArt(r.zug)) - 5;
    const int von = int(ZugVon(r.zug)), ziel = int(ZugNach(r.zug));
    eigene.bb[Alle] ^= r.zugBits;
    eigene.bb[neu] &= ~FeldBit(ziel);
    eigene.felder[neu][--eigene.felder[0][neu]] = 0;
    --eigene.felder[0][Alle]; // ListeZurueck counts the pawn in again
    eigene.bb[Bauer] |= FeldBit(von);
    ListeZurueck(eigene, Bauer, r.index, von);
    if (r.geschlagenArt)
        GeschlagenZurueck(*r.stellung, 1 - seite, ziel, r);
}

void ZuruecknehmenRochade(const Ruecknahme_t& r)
{
    int seite = Grundzustand(r);
    Seite_t& eigene = r.stellung->seite[seite];
    eigene.bb[Alle] ^= r.zugBits ^ r.geschlagen;
    eigene.bb[Koenig] ^= r.zugBits;
    eigene.bb[Turm] ^= r.geschlagen;
    eigene.felder[Koenig][0] = std::int8_t(ZugVon(r.zug));
    bool kurz = (ZugNach(r.zug) & 7) == 6;
    eigene.felder[Turm][r.indexGeschlagen] = std::int8_t(kurz ? eigene.turmKurz : eigene.turmLang);
}

void ZugZiehen(const StellungsInfo_t& jetzt, Ruecknahme_t& r, Zug_t zug, Stellung_t& s, StellungsInfo_t& nach)
{
    const int seite = int(s.amZug), gegner = 1 - seite;
    const int von = int(ZugVon(zug)), ziel = int(ZugNach(zug));
    const unsigned art = ZugArt(zug);
    Seite_t& eigene = s.seite[seite];
    r.stellung = &s;
    r.zug = zug;
    r.geschlagenArt = 0;
    r.geschlagen = 0;
    r.indexGeschlagen = 0;
    r.epAlt = s.epFeld;
    r.rochadeAlt = s.rochade;
    nach.schluessel = jetzt.schluessel ^ SeitenSchluessel;
    nach.bauernSchluessel = jetzt.bauernSchluessel;
    nach.materialSchluessel = jetzt.materialSchluessel;
    nach.geschlagenArt = 0;
    if (s.epFeld) {
        nach.schluessel ^= EpSchluessel(s.epFeld);
        s.epFeld = 0;
    }
    const bool schlag = (s.seite[gegner].bb[Alle] & FeldBit(ziel)) != 0;

    switch (art) {
    case BauernZug: {
        if (schlag)
            Schlagen(s, gegner, ziel, r, nach);
        FigurVersetzen(s, seite, Bauer, von, ziel, r, nach);
        nach.bauernSchluessel ^= Zobrist(seite, Bauer, von) ^ Zobrist(seite, Bauer, ziel);
        if (von - ziel == 16 || ziel - von == 16) {
            Bitbrett neben = ((FeldBit(ziel) << 1) & OhneDateiA) | ((FeldBit(ziel) >> 1) & OhneDateiH);
            if (neben & s.seite[gegner].bb[Bauer]) {
                s.epFeld = std::uint8_t((von + ziel) / 2);
                nach.schluessel ^= EpSchluessel(s.epFeld);
            }
        }
        r.zuruecknehmen = schlag ? ZuruecknehmenSchlag : ZuruecknehmenRuhig;
        break;
    }
    case SpringerZug: case LaeuferZug: case TurmZug: case DameZug: case KoenigZug:
        if (schlag)
            Schlagen(s, gegner, ziel, r, nach);
        FigurVersetzen(s, seite, int(art), von, ziel, r, nach);
        if (art == KoenigZug)
            s.rochade &= RochadeNachKoenigzug[seite];
        else if (art == TurmZug) {
            if (von == eigene.turmKurz)
                s.rochade &= std::uint8_t(~(RechtWeissKurz << (2 * seite)));
            if (von == eigene.turmLang)
                s.rochade &= std::uint8_t(~(RechtWeissLang << (2 * seite)));
        }
        r.zuruecknehmen = schlag ? ZuruecknehmenSchlag : ZuruecknehmenRuhig;
        break;
    case UmwandlungSpringer: case UmwandlungLaeufer: case UmwandlungTurm: case UmwandlungDame: {
        const int neu = int(art) - 5;
        if (schlag)
            Schlagen(s, gegner, ziel, r, nach);
        Bitbrett bits = FeldBit(von) | FeldBit(ziel);
        eigene.bb[Alle] ^= bits;
        eigene.bb[Bauer] &= ~FeldBit(von);
        eigene.bb[neu] |= FeldBit(ziel);
        r.zugBits = bits;
        r.index = ListenIndex(eigene, Bauer, von);
        ListeEntfernen(eigene, Bauer, r.index);
        eigene.felder[neu][eigene.felder[0][neu]++] = std::int8_t(ziel);
        ++eigene.felder[0][Alle];
        nach.schluessel ^= Zobrist(seite, Bauer, von) ^ Zobrist(seite, neu, ziel);
        nach.bauernSchluessel ^= Zobrist(seite, Bauer, von);
        nach.materialSchluessel += MaterialZuwachs[seite][neu] - MaterialZuwachs[seite][Bauer];
        OpposNeuPruefen(s, nach);
        r.zuruecknehmen = ZuruecknehmenUmwandlung;
        break;
    }
    case EnPassant: {
        FigurVersetzen(s, seite, Bauer, von, ziel, r, nach);
        nach.bauernSchluessel ^= Zobrist(seite, Bauer, von) ^ Zobrist(seite, Bauer, ziel);
        Schlagen(s, gegner, (von & ~7) | (ziel & 7), r, nach);
        r.zuruecknehmen = ZuruecknehmenEnPassant;
        break;
    }
    case Rochade: {
        const bool kurz = (ziel & 7) == 6;
        const int grund = seite == Weiss ? 56 : 0;
        const int turmVon = kurz ? eigene.turmKurz : eigene.turmLang;
        const int turmNach = grund + (kurz ? 5 : 3);
        Bitbrett koenigBits = von == ziel ? 0 : FeldBit(von) | FeldBit(ziel);
        Bitbrett turmBits = turmVon == turmNach ? 0 : FeldBit(turmVon) | FeldBit(turmNach);
        eigene.bb[Alle] ^= koenigBits ^ turmBits;
        eigene.bb[Koenig] ^= koenigBits;
        eigene.bb[Turm] ^= turmBits;
        eigene.felder[Koenig][0] = std::int8_t(ziel);
        r.index = 0;
        r.indexGeschlagen = ListenIndex(eigene, Turm, turmVon);
        eigene.felder[Turm][r.indexGeschlagen] = std::int8_t(turmNach);
        r.zugBits = koenigBits;
        r.geschlagen = turmBits;
        nach.schluessel ^= Zobrist(seite, Koenig, von) ^ Zobrist(seite, Koenig, ziel) ^
                           Zobrist(seite, Turm, turmVon) ^ Zobrist(seite, Turm, turmNach);
        s.rochade &= RochadeNachKoenigzug[seite];
        r.zuruecknehmen = ZuruecknehmenRochade;
        break;
    }
    default:
        // Not a move of the generators; make nothing (the side still changes, keeping make and take-back paired).
        r.zugBits = 0;
        r.index = ListenIndex(eigene, Koenig, von);
        r.zuruecknehmen = ZuruecknehmenRuhig;
        r.zug = ZugBauen(unsigned(eigene.felder[Koenig][0]), unsigned(eigene.felder[Koenig][0]), KoenigZug);
        break;
    }
    if (r.rochadeAlt)
        nach.schluessel ^= RechteSchluessel(r.rochadeAlt) ^ RechteSchluessel(s.rochade);
    s.amZug = std::uint32_t(gegner);
    nach.belegt = s.seite[Weiss].bb[Alle] | s.seite[Schwarz].bb[Alle];
}

namespace {

bool KoenigAngegriffen(const Stellung_t& s, int seite, Bitbrett belegt)
{
    const Seite_t& g = s.seite[1 - seite];
    const int k = s.seite[seite].felder[Koenig][0];
    return (TurmAngriffe(k, belegt) & (g.bb[Turm] | g.bb[Dame])) ||
           (LaeuferAngriffe(k, belegt) & (g.bb[Laeufer] | g.bb[Dame])) || (SpringerAngriffe[k] & g.bb[Springer]) ||
           (BauernAngriffe(seite, FeldBit(k)) & g.bb[Bauer]);
}

} // namespace

bool ZugLegalZiehen(const StellungsInfo_t& jetzt, Ruecknahme_t& r, Zug_t zug, Stellung_t& s, StellungsInfo_t& nach)
{
    ZugZiehen(jetzt, r, zug, s, nach);
    if (KoenigAngegriffen(s, 1 - int(s.amZug), nach.belegt)) {
        Zuruecknehmen(r);
        return false;
    }
    return true;
}

bool ZugMitZustand(const StellungsInfo_t& jetzt, Ruecknahme_t& r, Zug_t zug, Stellung_t& s, StellungsInfo_t& nach)
{
    ZugZiehen(jetzt, r, zug, s, nach);
    const int zieher = 1 - int(s.amZug), amZug = int(s.amZug);
    AngriffeBerechnen(amZug, s, nach.belegt, nach.angriffeGegen[zieher]);
    if (nach.angriffeGegen[zieher].angriffe & s.seite[zieher].bb[Koenig]) {
        Zuruecknehmen(r);
        return false;
    }
    FesselungenBerechnen(nach.angriffeGegen[zieher], s.seite[zieher], s.seite[amZug], nach.belegt);
    AngriffeBerechnen(zieher, s, nach.belegt, nach.angriffeGegen[amZug]);
    FesselungenBerechnen(nach.angriffeGegen[amZug], s.seite[amZug], s.seite[zieher], nach.belegt);
    return true;
}

bool ZugImSpiel(const StellungsInfo_t& jetzt, StellungsInfo_t& nach, Zug_t zug, Stellung_t& s)
{
    // Game moves come from outside: only a generated move is made.
    if (!ZugIstErzeugt(jetzt, s, zug))
        return false;
    Ruecknahme_t r;
    r.stellung = &s;
    r.epAlt = s.epFeld;
    r.rochadeAlt = s.rochade;
    if (!ZugMitZustand(jetzt, r, zug, s, nach))
        return false;
    const unsigned art = ZugArt(zug);
    const bool unumkehrbar = art == BauernZug || art == EnPassant || (art >= UmwandlungSpringer && art <= UmwandlungDame) ||
                             r.geschlagenArt != 0;
    if (unumkehrbar) {
        s.historieAnzahl = 1;
        s.historie[0] = nach.schluessel;
    } else if (s.historieAnzahl < HistorieMax) {
        s.historie[s.historieAnzahl++] = nach.schluessel;
    }
    return true;
}

void NullZugZiehen(const StellungsInfo_t& jetzt, Stellung_t& s, StellungsInfo_t& nach)
{
    nach = jetzt;
    nach.schluessel ^= SeitenSchluessel;
    s.amZug ^= 1;
    if (s.epFeld) {
        nach.schluessel ^= EpSchluessel(s.epFeld);
        s.epFeld = 0;
    }
}

void AngriffeBerechnen(int a, const Stellung_t& s, Bitbrett belegt, Angriffe_t& ziel)
{
    const Seite_t& an = s.seite[a];
    const Seite_t& d = s.seite[1 - a];
    Bitbrett links = BauernAngriffeLinks(a, an.bb[Bauer]), rechts = BauernAngriffeRechts(a, an.bb[Bauer]);
    Bitbrett angriffe = links | rechts, doppelt = links & rechts;
    auto hinzu = [&](Bitbrett b) {
        doppelt |= angriffe & b;
        angriffe |= b;
    };
    Bitbrett springer = 0, laeufer = 0, tuerme = 0;
    for (int i = 0; i < an.felder[0][Springer]; ++i) {
        Bitbrett b = SpringerAngriffe[an.felder[Springer][i]];
        springer |= b;
        hinzu(b);
    }
    for (int i = 0; i < an.felder[0][Laeufer]; ++i) {
        Bitbrett b = LaeuferAngriffe(an.felder[Laeufer][i], belegt);
        laeufer |= b;
        hinzu(b);
    }
    for (int i = 0; i < an.felder[0][Turm]; ++i) {
        Bitbrett b = TurmAngriffe(an.felder[Turm][i], belegt);
        tuerme |= b;
        hinzu(b);
    }
    for (int i = 0; i < an.felder[0][Dame]; ++i)
        hinzu(DameAngriffe(an.felder[Dame][i], belegt));
    hinzu(KoenigAngriffe[an.felder[Koenig][0]]);

    Bitbrett springerOpfer = d.bb[Turm] | d.bb[Dame];
    if (d.felder[0][Laeufer] == 2)
        springerOpfer |= d.bb[Laeufer];
    Bitbrett laeuferOpfer = springerOpfer;
    if (an.felder[0][Laeufer] == 2)
        laeuferOpfer &= ~d.bb[Laeufer];
    Bitbrett turmOpfer = d.bb[Dame];
    if (d.felder[0][Turm] < an.felder[0][Turm])
        turmOpfer |= d.bb[Turm];
    ziel.angriffe = angriffe;
    ziel.doppelt = doppelt;
    ziel.bauernAngriffe = links | rechts;
    ziel.drohungen = ((links | rechts) & (d.bb[Alle] & ~d.bb[Bauer])) | (springer & springerOpfer) |
                     (laeufer & laeuferOpfer) | (tuerme & turmOpfer);
}

void FesselungenBerechnen(Angriffe_t& a, const Seite_t& eigene, const Seite_t& gegner, Bitbrett belegt)
{
    const int k = eigene.felder[Koenig][0];
    Bitbrett sammlung = 0;
    Bitbrett erste = TurmAngriffe(k, belegt);
    Bitbrett fessler = TurmAngriffe(k, belegt & ~(erste & eigene.bb[Alle])) & ~erste & (gegner.bb[Turm] | gegner.bb[Dame]);
    erste = LaeuferAngriffe(k, belegt);
    fessler |= LaeuferAngriffe(k, belegt & ~(erste & eigene.bb[Alle])) & ~erste & (gegner.bb[Laeufer] | gegner.bb[Dame]);
    while (fessler)
        sammlung |= Zwischenfelder[k][TiefstesBitEntfernen(fessler)];
    a.gefesselt = sammlung & eigene.bb[Alle];
}

void ZustandBerechnen(const Stellung_t& s, StellungsInfo_t& info)
{
    info.belegt = s.seite[Weiss].bb[Alle] | s.seite[Schwarz].bb[Alle];
    info.schluessel = info.bauernSchluessel = info.materialSchluessel = 0;
    info.geschlagenArt = 0;
    for (int seite = 0; seite < 2; ++seite)
        for (int art = Bauer; art <= Koenig; ++art) {
            for (Bitbrett b = s.seite[seite].bb[art]; b;) {
                std::uint64_t z = Zobrist(seite, art, TiefstesBitEntfernen(b));
                info.schluessel ^= z;
                if (art == Bauer)
                    info.bauernSchluessel ^= z;
            }
            info.materialSchluessel += std::uint64_t(s.seite[seite].felder[0][art]) * MaterialZuwachs[seite][art];
        }
    if (UngleicheLaeufer(s))
        info.materialSchluessel += UngleicheLaeuferZusatz;
    info.schluessel ^= RechteSchluessel(s.rochade);
    if (s.epFeld)
        info.schluessel ^= EpSchluessel(s.epFeld);
    if (s.amZug == Schwarz)
        info.schluessel ^= SeitenSchluessel;
    for (int seite = 0; seite < 2; ++seite) {
        AngriffeBerechnen(1 - seite, s, info.belegt, info.angriffeGegen[seite]);
        FesselungenBerechnen(info.angriffeGegen[seite], s.seite[seite], s.seite[1 - seite], info.belegt);
    }
}

void GrundstellungMitZustand(Stellung_t& s, StellungsInfo_t& info)
{
    Grundstellung(s);
    s.koenigSchlaegtTurm = 0;
    ZustandBerechnen(s, info);
    s.historieAnzahl = 1;
    s.historie[0] = info.schluessel;
}

bool StellungSetzen(const char* text, StellungsInfo_t& info, Stellung_t& s)
{
    if (text == nullptr) {
        GrundstellungMitZustand(s, info);
        return true;
    }
    const char* rest = FenLesen(s, text);
    if (rest == nullptr)
        return false;
    int halbzuege = 0, zugNummer = 0;
    std::sscanf(rest, "%d %d", &halbzuege, &zugNummer);
    // No pawn on a back rank, and the side that has just moved is not in check: the move
    // generator and make-move code rely on both (a king must never be captured).
    if ((s.seite[Weiss].bb[Bauer] | s.seite[Schwarz].bb[Bauer]) & (Reihe1 | Reihe8))
        return false;
    ZustandBerechnen(s, info);
    const int gegner = 1 - int(s.amZug);
    if (s.seite[gegner].bb[Koenig] & info.angriffeGegen[gegner].angriffe)
        return false;
    if (halbzuege >= 0 && halbzuege <= 99) {
        s.historieAnzahl = halbzuege + 1;
        for (int i = 0; i < halbzuege; ++i)
            s.historie[i] = 0;
        s.historie[halbzuege] = info.schluessel;
    } else {
        s.historieAnzahl = 1;
        s.historie[0] = info.schluessel;
    }
    return true;
}

} // namespace pelgrave

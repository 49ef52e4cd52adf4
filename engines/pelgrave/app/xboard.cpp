#include "app/xboard.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/options.h"
#include "app/xboard_output.h"
#include "board/move_text.h"
#include "board/position.h"
#include "moves/legal.h"
#include "search/time_control.h"

namespace pelgrave {
namespace {

constexpr std::size_t FeldBreite = 6; // one ply of the move list

const char* Leer(const char* p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    return p;
}

std::string Aufgefuellt(const char* text)
{
    std::string s(text);
    if (s.size() < FeldBreite)
        s.resize(FeldBreite, ' ');
    return s;
}

// A clock value from a command line, held to +-2^40 ms so that no later sum or conversion overflows.
std::int64_t Uhrwert(double ms)
{
    constexpr double Grenze = double(std::int64_t{1} << 40);
    return ms != ms ? 0 : std::int64_t(std::clamp(ms, -Grenze, Grenze));
}

std::string Format(const char* format, auto... werte)
{
    char puffer[256];
    std::snprintf(puffer, sizeof puffer, format, werte...);
    return puffer;
}

} // namespace

XBoardInterface_t::XBoardInterface_t(Eingabe_t* uci, Optionen_t* optionen, XBoardAusgabe_t* ausgabe)
    : uci_(uci), optionen_(optionen), ausgabe_(ausgabe), queue_(uci, ausgabe)
{
    ausgabe_->optionen = optionen_;
    SpielZuruecksetzen();
}

XBoardInterface_t::~XBoardInterface_t() = default;

void XBoardInterface_t::Uci(const std::string& befehl) { queue_.Einreihen(befehl.c_str(), XboardUciQueue_t::UciBefehl); }
void XBoardInterface_t::Drucken(const std::string& zeile) { queue_.Einreihen(zeile.c_str(), XboardUciQueue_t::Druckzeile); }
void XBoardInterface_t::Fehler(const char* art, const char* detail)
{
    queue_.Einreihen(art, XboardUciQueue_t::Fehlerzeile, detail);
}
void XBoardInterface_t::Gedruckt(const char* zeile) { ausgabe_->Direkt(zeile); }

void XBoardInterface_t::SpielZuruecksetzen()
{
    GrundstellungMitZustand(brett_, zustand_[0]);
    index_ = 0;
    hinweisZug_ = 0;
    startText_ = "startpos";
    zugliste_.clear();
    perioden_[0] = {0, 300000.0, 0.0};
    perioden_[1] = perioden_[2] = {-1, 0.0, 0.0};
    restzeit_ = 300000;
    zugzeit_ = -1;
    tiefenGrenze_ = -1;
    force_ = false;
    werteAnzahl_ = 0;
    remisZaehler_ = 0;
    remisAngeboten_ = false;
    motorWeiss_ = false;
    verweigert_ = false;
    chess960_ = false;
}

void XBoardInterface_t::Chess960Markieren()
{
    if (chess960_)
        brett_.chess960 = 1;
}

void XBoardInterface_t::HandleLine(const char* zeile)
{
    bool warten = false;
    {
        std::lock_guard<std::mutex> lock(sperre_);
        char wort[17] = {};
        if (beendet_ || std::sscanf(zeile, "%16s", wort) != 1)
            return;
        if (protokoll_ < 2 && std::strcmp(wort, "xboard") && std::strcmp(wort, "protover")) {
            Fehler("protocol version 2 required", zeile);
            Uci("quit");
            beendet_ = true;
            warten = true;
        } else {
            warten = Befehl(wort, zeile);
        }
        if (warten)
            gueltigeSuche_ = 0;
    }
    // Outside the lock: a search that reports its move meanwhile must be able to take it.
    if (warten)
        queue_.Abwarten();
}

// True when the command ends the engine (the caller waits until the queue has carried it out).
bool XBoardInterface_t::Befehl(const char* wort, const char* zeile)
{
    auto ist = [&](const char* name) { return std::strcmp(wort, name) == 0; };
    if (ist("xboard") || ist("bk")) {
        Gedruckt("");
    } else if (ist("protover")) {
        Protover(zeile);
        return beendet_;
    } else if (ist("accepted") || ist("rejected") || ist("random") || ist("otim") || ist("rating") ||
               ist("computer")) {
    } else if (ist("new")) {
        StillStoppen();
        Uci("position startpos");
        Uci("setoption name UCI_Chess960 value false");
        Uci("setoption name Clear Hash value true");
        Uci("ucinewgame");
        SpielZuruecksetzen();
        if (analyse_)
            AnalyseStarten();
    } else if (ist("variant")) {
        chess960_ = std::strstr(zeile, "fischerandom") != nullptr;
        Uci(chess960_ ? "setoption name UCI_Chess960 value true" : "setoption name UCI_Chess960 value false");
        Chess960Markieren();
    } else if (ist("quit")) {
        Uci("setoption name NoOutput value true");
        Uci("quit");
        beendet_ = true;
        return true;
    } else if (ist("force")) {
        StillStoppen();
        force_ = true;
    } else if (ist("go")) {
        // The ponder search ends as on a missed reply: the new search is the engine's own.
        if (pondern_)
            StillStoppen();
        force_ = false;
        zeitstempel_ = JetztMs();
        DenkenStarten(nullptr);
    } else if (ist("playother")) {
        force_ = false;
    } else if (ist("level")) {
        Level(zeile);
    } else if (ist("st")) {
        zugzeit_ = Uhrwert(std::strtod(AbStelle(zeile, 2), nullptr) * 1000.0);
        tiefenGrenze_ = -1;
    } else if (ist("sd")) {
        tiefenGrenze_ = std::int32_t(ParseInt64(AbStelle(zeile, 2)));
        zugzeit_ = -1;
    } else if (ist("time")) {
        restzeit_ = Uhrwert(std::strtod(AbStelle(zeile, 4), nullptr) * 10.0);
    } else if (ist("usermove")) {
        Gegnerzug(zeile);
    } else if (ist("?")) {
        if (!(ponderErlaubt_ && pondern_))
            Uci("stop");
    } else if (ist("ping")) {
        Ping(zeile);
    } else if (ist("draw")) {
        remisAngeboten_ = true;
    } else if (ist("result")) {
        StillStoppen();
        hinweisZug_ = 0;
    } else if (ist("setboard")) {
        BrettSetzen(zeile);
    } else if (ist("hint")) {
        Hinweis();
    } else if (ist("undo")) {
        Zuruecknehmen(false);
    } else if (ist("remove")) {
        Zuruecknehmen(true);
    } else if (ist("hard")) {
        ponderErlaubt_ = true;
    } else if (ist("easy")) {
        if (pondern_)
            StillStoppen();
        ponderErlaubt_ = false;
    } else if (ist("post")) {
        ausgabe_->DenkenSetzen(true);
    } else if (ist("nopost")) {
        ausgabe_->DenkenSetzen(false);
    } else if (ist("analyze")) {
        StillStoppen();
        AnalyseStarten();
    } else if (ist("name")) {
        Uci(std::string("setoption name Opponent value ") + AbStelle(zeile, 5));
    } else if (ist("exit")) {
        if (analyse_) {
            StillStoppen();
            analyse_ = false;
            ausgabe_->AnalyseSetzen(false);
            Uci("setoption name Clear Hash value true");
        }
    } else if (ist(".")) {
        if (analyse_)
            ausgabe_->Statuszeile();
    } else if (ist("memory")) {
        std::int64_t n = ParseInt64(AbStelle(zeile, 6)) - 4;
        Uci(Format("setoption name Hash value %ld", long(n < 1 ? 1 : n)));
    } else if (ist("cores")) {
        std::int64_t n = ParseInt64(AbStelle(zeile, 5));
        Uci(Format("setoption name NumberOfProcessors value %d", int(n < 1 ? 1 : n > 1000 ? 1000 : n)));
    } else {
        Fehler("unknown command", zeile);
    }
    return false;
}

void XBoardInterface_t::Protover(const char* zeile)
{
    int version = 0;
    if (std::sscanf(zeile, "%*s %d", &version) != 1 || version < 2) {
        Fehler("protocol version 2 required", zeile);
        Uci("quit");
        beendet_ = true;
        return;
    }
    protokoll_ = version;
    Uci("debug on");
    for (const char* z : {"feature done=0", "feature myname=\"Pelgrave 2017-01-01\"", "feature ping=1",
                          "feature setboard=1", "feature playother=1", "feature usermove=1", "feature sigint=0",
                          "feature variants=\"normal,fischerandom\"", "feature colors=0", "feature ics=0",
                          "feature name=1", "feature memory=1", "feature smp=1", "feature analyze=1"})
        Drucken(z);
    std::ifstream datei("Pelgrave.ini");
    if (!datei) {
        std::error_code fehler;
        const std::filesystem::path programm = std::filesystem::read_symlink("/proc/self/exe", fehler);
        if (!fehler)
            datei.open(programm.parent_path() / "Pelgrave.ini");
    }
    if (!datei) {
        // XBoard takes a line saying "not found" for a failed start unless it is a comment
        // after debug output was announced.
        Drucken("feature debug=1");
        Drucken("# Error (file 'Pelgrave.ini' not found): protover");
        Drucken("feature done=1");
        return;
    }
    std::string zeileIni;
    while (std::getline(datei, zeileIni)) {
        while (!zeileIni.empty() && (zeileIni.back() == '\r' || zeileIni.back() == ' ' || zeileIni.back() == '\t'))
            zeileIni.pop_back();
        if (zeileIni.compare(0, 10, "setoption ") == 0)
            Uci(zeileIni);
    }
    GrundstellungMitZustand(brett_, zustand_[0]);
    index_ = 0;
    Drucken("feature done=1");
}

void XBoardInterface_t::StillStoppen()
{
    Uci("setoption name NoOutput value true");
    Uci("stop");
    Uci("setoption name NoOutput value false");
    ausgabe_->PonderTextSetzen("");
    pondern_ = false;
    eigeneSuche_ = false;
    gueltigeSuche_ = 0;
    PongNachholen(); // held back for the stopped search's move
}

void XBoardInterface_t::PositionSenden(const char* zusatz)
{
    std::string befehl = "position " + startText_;
    if (!zugliste_.empty() || zusatz)
        befehl += " moves " + zugliste_;
    if (zusatz)
        befehl += zusatz;
    Uci(befehl);
}

void XBoardInterface_t::SuchStartMelden(const char* ponderText, bool analyse)
{
    gueltigeSuche_ = ++suchZaehler_;
    if (gueltigeSuche_ == 0)
        gueltigeSuche_ = ++suchZaehler_;
    const int legale = LegaleZuege(zustand_[index_], brett_);
    queue_.Einreihen(ponderText ? ponderText : "", XboardUciQueue_t::SuchStart,
                     Format("%u %d %d", gueltigeSuche_, legale, analyse ? 1 : 0).c_str());
}

void XBoardInterface_t::DenkenStarten(const char* ponderText)
{
    if (verweigert_)
        return;
    eigeneSuche_ = ponderText == nullptr;
    PositionSenden(ponderText);
    std::string go;
    if (tiefenGrenze_ > 0) {
        go = Format("go depth %ld", long(tiefenGrenze_));
    } else if (zugzeit_ >= 0) {
        go = Format("go movetime %10.0f", double(zugzeit_));
    } else {
        int periode = 0;
        const std::int32_t bis = ZuegeBisKontrolle(ponderText != nullptr, &periode);
        const double zeit = double(restzeit_), inkrement = perioden_[periode].inkrement;
        go = Format("go wtime %16.0f btime %16.0f winc %16.0f binc %16.0f", zeit, zeit, inkrement, inkrement);
        if (bis > 0)
            go += Format(" movestogo %d", bis);
        if (ponderText)
            go += " ponder";
    }
    ausgabe_->PonderTextSetzen(ponderText ? ponderText : "");
    SuchStartMelden(ponderText, false);
    Uci(go);
}

void XBoardInterface_t::AnalyseStarten()
{
    analyse_ = true;
    if (verweigert_) {
        ausgabe_->AnalyseSetzen(true); // the mode holds; the analysis starts with a board
        return;
    }
    PositionSenden(nullptr);
    ausgabe_->AnalyseSetzen(true);
    SuchStartMelden(nullptr, true);
    Uci("go infinite");
}

bool XBoardInterface_t::Ziehen(Zug_t zug)
{
    if (!ZugImSpiel(zustand_[index_], zustand_[1 - index_], zug, brett_))
        return false;
    index_ = 1 - index_;
    return true;
}

void XBoardInterface_t::BrettNeuAufbauen()
{
    index_ = 0;
    if (startText_ == "startpos" || !StellungSetzen(startText_.c_str() + 4, zustand_[0], brett_))
        GrundstellungMitZustand(brett_, zustand_[0]);
    Chess960Markieren();
    for (std::size_t i = 0; i + FeldBreite <= zugliste_.size(); i += FeldBreite) {
        const std::string feld = zugliste_.substr(i, FeldBreite);
        if (!Ziehen(ZugVonText(feld.c_str(), brett_)))
            break;
    }
}

void XBoardInterface_t::Gegnerzug(const char* zeile)
{
    zeitstempel_ = JetztMs();
    char text[7] = {};
    std::sscanf(zeile, "%*s %6s", text);
    const std::string feld = Aufgefuellt(text);
    const Zug_t zug = verweigert_ ? 0 : ZugVonText(feld.c_str(), brett_);
    if (zug == 0 || !ZugIstLegal(zustand_[index_], brett_, zug)) {
        Drucken("Illegal move: " + feld);
        return;
    }
    zugliste_ += feld;
    Ziehen(zug);
    if (SpielEndeTesten()) {
        if (analyse_ || (ponderErlaubt_ && pondern_))
            StillStoppen();
        hinweisZug_ = 0;
        return;
    }
    if (analyse_) {
        StillStoppen();
        AnalyseStarten();
    } else if (force_) {
    } else if (ponderErlaubt_ && pondern_) {
        if (zug == hinweisZug_) {
            // From here on the search is the engine's own: "?" moves, a ping waits for its move,
            // "easy" leaves it running, and its thinking lines lose the ponder text.
            Uci("ponderhit");
            queue_.Einreihen("", XboardUciQueue_t::PonderText);
            pondern_ = false;
            eigeneSuche_ = true;
        } else {
            StillStoppen();
            DenkenStarten(nullptr);
        }
    } else {
        DenkenStarten(nullptr);
    }
}

void XBoardInterface_t::OhneZugBeendet()
{
    eigeneSuche_ = false;
    gueltigeSuche_ = 0;
    PongNachholen();
}

void XBoardInterface_t::PongNachholen()
{
    if (!pong_.empty()) {
        Drucken(pong_);
        pong_.clear();
    }
}

void XBoardInterface_t::MotorzugGespielt(Zug_t zug, Zug_t ponder)
{
    restzeit_ = restzeit_ - (JetztMs() - zeitstempel_) + Zeitgutschrift();
    if (restzeit_ < 150)
        restzeit_ = 150;
    char text[ZugTextGroesse];
    ZugAlsText(zug, brett_, text);
    if (Ziehen(zug))
        zugliste_ += Aufgefuellt(text);
    const bool ende = SpielEndeTesten();
    const bool aufgegeben = !ende && AufgebenWennVerloren();
    eigeneSuche_ = false;
    pondern_ = false;
    gueltigeSuche_ = 0;
    PongNachholen();
    hinweisZug_ = ende || aufgegeben ? 0 : ponder;
    if (ende || aufgegeben)
        return;
    if (ponderErlaubt_) {
        pondern_ = ZugArt(hinweisZug_) != 0 && tiefenGrenze_ < 0 && zugzeit_ < 0;
        if (pondern_) {
            ZugAlsText(hinweisZug_, brett_, text);
            DenkenStarten(Aufgefuellt(text).c_str());
        }
    }
}

void XBoardInterface_t::Zuruecknehmen(bool zweiHalbzuege)
{
    if (!zweiHalbzuege) {
        if (force_ || analyse_) {
            if (zugliste_.size() >= FeldBreite)
                zugliste_.resize(zugliste_.size() - FeldBreite);
            BrettNeuAufbauen();
            if (analyse_) {
                StillStoppen();
                AnalyseStarten();
            }
        }
    } else {
        // The engine's own search stops too: its move would belong to a position no longer on the board.
        if (pondern_ || eigeneSuche_ || analyse_) {
            StillStoppen();
            pondern_ = false;
            hinweisZug_ = 0;
        }
        zugliste_.resize(zugliste_.size() <= 2 * FeldBreite ? 0 : zugliste_.size() - 2 * FeldBreite);
        BrettNeuAufbauen();
        if (analyse_)
            AnalyseStarten();
    }
    werteAnzahl_ = 0;
    remisZaehler_ = 0;
    remisAngeboten_ = false;
}

void XBoardInterface_t::BrettSetzen(const char* zeile)
{
    StillStoppen();
    const char* fen = Leer(AbStelle(zeile, 8));
    index_ = 0;
    zugliste_.clear();
    verweigert_ = !StellungSetzen(fen, zustand_[0], brett_);
    if (!verweigert_) {
        startText_ = std::string("fen ") + fen;
    } else {
        GrundstellungMitZustand(brett_, zustand_[0]);
        Fehler("Illegal position", fen);
        startText_ = "startpos";
    }
    Chess960Markieren();
    hinweisZug_ = 0;
    if (analyse_)
        AnalyseStarten();
}

void XBoardInterface_t::Hinweis()
{
    if (verweigert_)
        return;
    if (analyse_) {
        const std::string hinweis = ausgabe_->Hinweis();
        if (!hinweis.empty())
            Gedruckt(("Hint: " + hinweis).c_str());
    } else if (hinweisZug_ != 0) {
        char text[ZugTextGroesse];
        Drucken(std::string("Hint: ") + ZugAlsText(hinweisZug_, brett_, text));
    }
}

void XBoardInterface_t::Ping(const char* zeile)
{
    std::string pong(zeile, std::min<std::size_t>(std::strlen(zeile), 29));
    if (pong.size() > 1)
        pong[1] = 'o';
    if (eigeneSuche_ && !analyse_ && !(ponderErlaubt_ && pondern_))
        pong_ = pong;
    else
        Drucken(pong);
}

// Time controls: up to three periods "moves base increment"; a base is minutes or minutes:seconds.
void XBoardInterface_t::Level(const char* zeile)
{
    std::int32_t zuege[3] = {-1, -1, -1};
    char basis[3][21] = {};
    double inkrement[3] = {0.0, 0.0, 0.0};
    const int felder = std::sscanf(AbStelle(zeile, 5), "%d %20s %lf %d %20s %lf %d %20s %lf", &zuege[0], basis[0],
                                   &inkrement[0], &zuege[1], basis[1], &inkrement[1], &zuege[2], basis[2],
                                   &inkrement[2]);
    if (felder < 3 || felder % 3 != 0) {
        Fehler("bad parameters", zeile);
        return;
    }
    for (int i = 0; i < 3; ++i) {
        if (i >= felder / 3) {
            perioden_[i] = {-1, 0.0, 0.0};
            continue;
        }
        long minuten = 0, sekunden = 0;
        if (std::strchr(basis[i], ':'))
            std::sscanf(basis[i], "%ld:%ld", &minuten, &sekunden);
        else
            std::sscanf(basis[i], "%ld", &minuten);
        perioden_[i] = {zuege[i], double(Uhrwert((double(minuten) * 60.0 + double(sekunden)) * 1000.0)),
                        double(Uhrwert(inkrement[i] * 1000.0))};
    }
    restzeit_ = std::int64_t(perioden_[0].basis);
    zugzeit_ = -1;
    tiefenGrenze_ = -1;
}

std::int32_t XBoardInterface_t::ZuegeBisKontrolle(bool ponder, int* periode) const
{
    std::int32_t m = std::int32_t((zugliste_.size() / FeldBreite + (ponder ? 1 : 0)) / 2);
    for (int i = 0; i < 3; ++i) {
        const Periode_t& p = perioden_[i];
        *periode = i;
        if (p.zuege == 0 || p.zuege < 0)
            return 0;
        if (i == 2 || perioden_[i + 1].zuege < 0)
            return p.zuege - m % p.zuege;
        if (m < p.zuege)
            return p.zuege - m;
        m -= p.zuege;
    }
    return 0;
}

std::int64_t XBoardInterface_t::Zeitgutschrift() const
{
    std::int32_t m = std::int32_t(zugliste_.size() / FeldBreite / 2);
    for (int i = 0; i < 3; ++i) {
        const Periode_t& p = perioden_[i];
        double gutschrift = p.inkrement;
        if (p.zuege > 0 && (i == 2 || perioden_[i + 1].zuege < 0)) {
            if (p.zuege - m % p.zuege == 1)
                gutschrift += p.basis;
        } else if (p.zuege > 0 && m < p.zuege) {
            if (p.zuege - m == 1)
                gutschrift += perioden_[i + 1].basis;
        } else if (p.zuege > 0) {
            m -= p.zuege;
            continue;
        }
        return std::int64_t(gutschrift);
    }
    return 0;
}

bool XBoardInterface_t::SpielEndeTesten()
{
    int ergebnis = 0;
    const char* text = nullptr;
    const int n = brett_.historieAnzahl;
    if (SpielEndeTest(&ergebnis, zustand_[index_], brett_)) {
        text = ergebnis == 0 ? "1/2-1/2 {Stalemate}" : ergebnis < 0 ? "0-1 {Black mates}" : "1-0 {White mates}";
    } else if (n > 100) {
        text = "1/2-1/2 {Draw by 50 move rule}";
    } else if (MaterialRemis(brett_) == 10) {
        text = "1/2-1/2 {Insufficient material}";
    } else {
        const std::uint64_t schluessel = zustand_[index_].schluessel;
        int gleich = 0;
        for (int i = 0; i < n - 1; ++i)
            gleich += brett_.historie[i] == schluessel;
        if (gleich >= 2)
            text = "1/2-1/2 {Draw by repetition}";
    }
    if (!text)
        return false;
    Gedruckt(text);
    return true;
}

void XBoardInterface_t::RemisAnbietenFaellig()
{
    const bool weiss = brett_.amZug == Weiss;
    if (weiss != motorWeiss_) {
        motorWeiss_ = weiss;
        werteAnzahl_ = 0;
        remisZaehler_ = 0;
    }
    if (LegaleZuege(zustand_[index_], brett_) > 1) {
        for (int i = 3; i > 0; --i)
            werte_[i] = werte_[i - 1];
        werte_[0] = ausgabe_->LetzterWert();
        if (werteAnzahl_ < 4)
            ++werteAnzahl_;
    }
    ++remisZaehler_;
    const std::int32_t halbzuege = std::int32_t(zugliste_.size() / FeldBreite);
    if (remisAngeboten_ && halbzuege > remisZaehler_)
        remisZaehler_ = halbzuege;
    if (remisZaehler_ <= 20 && !remisAngeboten_)
        return;
    if (werteAnzahl_ < 4)
        return;
    const int untergrenze = remisAngeboten_ ? -500000 : -1;
    remisAngeboten_ = false;
    for (int i = 0; i < 3; ++i)
        if (werte_[i] < untergrenze || werte_[i] > 1)
            return;
    remisZaehler_ = 0;
    Gedruckt("offer draw");
}

bool XBoardInterface_t::AufgebenWennVerloren()
{
    const int index = optionen_ ? optionen_->OptionFinden("Resign") : -1;
    const std::int64_t wert = index >= 0 ? optionen_->Wert(index) : 450000;
    std::int64_t grenze = -10 * wert;
    if (grenze < -20000)
        grenze = -20000;
    if (werteAnzahl_ < 4)
        return false;
    for (int i = 0; i < 4; ++i)
        if (werte_[i] > grenze)
            return false;
    if (werte_[0] > werte_[1])
        return false;
    Gedruckt("resign");
    return true;
}

} // namespace pelgrave

#include "book/pgn.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "board/position.h"
#include "board/move_text.h"
#include "moves/legal.h"
#include "moves/san.h"
#include "moves/state.h"

namespace pelgrave {
namespace {

// ASCII classes only: bytes above 127 are neither letters nor digits.
bool Ziffer(int c) { return c >= '0' && c <= '9'; }
bool Buchstabe(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool Leerraum(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool SymbolZeichen(int c) { return Ziffer(c) || Buchstabe(c) || (c > 0 && std::strchr("_+#=:-/", c) != nullptr); }

// "e2e4", "e7e8q": a move in coordinate text, as some programs write their games.
bool KoordinatenText(const std::string& t)
{
    const bool felder = t.size() >= 4 && t[0] >= 'a' && t[0] <= 'h' && t[1] >= '1' && t[1] <= '8' && t[2] >= 'a' &&
                        t[2] <= 'h' && t[3] >= '1' && t[3] <= '8';
    return felder && (t.size() == 4 || (t.size() == 5 && std::strchr("qrbn", t[4])));
}

// Leading blanks, a sign, then digits; 0 without digits.
int ZahlVonText(const std::string& text)
{
    return int(std::strtol(text.c_str(), nullptr, 10));
}

} // namespace

PgnLeser_t::PgnLeser_t(const std::string& dateiname) : dateiname_(dateiname)
{
    datei_.open(dateiname, std::ios::binary);
    if (!datei_.is_open()) {
        FehlerMelden("Cannot open file");
        return;
    }
    NaechstesZeichen();
    // A UTF-8 byte order mark at the start is no part of the text.
    if (zeichen_ == 0xef && datei_.peek() == 0xbb) {
        NaechstesZeichen();
        if (datei_.peek() == 0xbf) {
            NaechstesZeichen();
            NaechstesZeichen();
            spalte = 1;
        }
    }
}

bool PgnLeser_t::NaechstesZeichen()
{
    const int c = datei_.get();
    zeichen_ = c == std::char_traits<char>::eof() ? -1 : static_cast<unsigned char>(c);
    ++spalte;
    if (zeichen_ == '\n') {
        ++zeile;
        spalte = 0;
    }
    return Gut();
}

void PgnLeser_t::FehlerMelden(const std::string& meldung)
{
    std::cerr << "info string PGN-Parser: file " << dateiname_ << " line " << zeile << " char " << spalte << ": "
              << meldung << '\n';
    std::cerr.flush();
}

PgnToken PgnLeser_t::NaechstesToken()
{
    if (!Gut())
        return Dateiende;
    for (bool weiter = true; weiter && Gut();) {
        weiter = false;
        while (Gut() && Leerraum(zeichen_)) {
            NaechstesZeichen();
            weiter = true;
        }
        if (!Gut())
            break;
        if (zeichen_ == ';' || (zeichen_ == '%' && spalte == 1)) {
            while (NaechstesZeichen() && zeichen_ != '\r' && zeichen_ != '\n') {
            }
            weiter = true;
        } else if (zeichen_ == '{') {
            while (NaechstesZeichen() && zeichen_ != '}') {
            }
            if (Gut())
                NaechstesZeichen();
            weiter = true;
        }
    }
    if (!Gut() || zeichen_ < 0)
        return Dateiende;
    switch (zeichen_) {
    case '"':
        text_.clear();
        while (NaechstesZeichen() && zeichen_ != '"') {
            if (zeichen_ == '\\' && !NaechstesZeichen())
                break;
            text_ += char(zeichen_);
        }
        if (Gut())
            NaechstesZeichen();
        return Zeichenkette;
    case '$':
        text_.clear();
        while (NaechstesZeichen() && Ziffer(zeichen_))
            text_ += char(zeichen_);
        return Nag;
    case '(': NaechstesZeichen(); return KlammerAuf;
    case ')': NaechstesZeichen(); return KlammerZu;
    case '*': NaechstesZeichen(); return Stern;
    case '.': NaechstesZeichen(); return Punkt;
    case '[': NaechstesZeichen(); return EckigAuf;
    case ']': NaechstesZeichen(); return EckigZu;
    default: break;
    }
    text_.assign(1, char(zeichen_));
    bool nurZiffern = Ziffer(zeichen_);
    while (NaechstesZeichen() && SymbolZeichen(zeichen_)) {
        text_ += char(zeichen_);
        nurZiffern = nurZiffern && Ziffer(zeichen_);
    }
    return nurZiffern ? Zahl : Symbol;
}

bool PgnLeser_t::TagsPruefen(const PgnTags& tags)
{
    for (const char* name : {"White", "Black", "Result"})
        if (!tags.count(name)) {
            FehlerMelden(std::string("'") + name + "' missing (in game above current line)");
            return false;
        }
    return true;
}

bool PgnLeser_t::PartieLesen(std::vector<Zug_t>& zuege, PgnTags& tags)
{
    zuege.clear();
    tags.clear();
    std::string ergebnis = "*";
    Stellung_t s{};
    StellungsInfo_t info[2];
    int index = 0;
    GrundstellungMitZustand(s, info[0]);
    for (PgnToken t = NaechstesToken();; t = NaechstesToken()) {
        switch (t) {
        case Dateiende:
            return false;
        case Zahl:
        case Punkt:
        case Nag:
            break;
        case KlammerAuf:
            for (int tiefe = 1; tiefe > 0;) {
                const PgnToken innen = NaechstesToken();
                if (innen == Dateiende) {
                    FehlerMelden("unexpected end of file");
                    return false;
                }
                tiefe += innen == KlammerAuf ? 1 : innen == KlammerZu ? -1 : 0;
            }
            break;
        case KlammerZu:
            FehlerMelden("unexpected ')'");
            return false;
        case EckigZu:
            FehlerMelden("unexpected ']'");
            return false;
        case Zeichenkette:
            FehlerMelden("unexpected string " + text_);
            return false;
        case EckigAuf: {
            if (NaechstesToken() != Symbol) {
                FehlerMelden("symbol expected");
                return false;
            }
            const std::string name = text_;
            if (NaechstesToken() != Zeichenkette) {
                FehlerMelden("String erwartet");
                return false;
            }
            tags[name] = text_;
            if (name == "Result") {
                ergebnis = text_;
            } else if (name == "FEN") {
                index = 0;
                if (!StellungSetzen(text_.c_str(), info[0], s))
                    GrundstellungMitZustand(s, info[0]); // an unreadable FEN leaves the start position
            }
            if (NaechstesToken() != EckigZu) {
                FehlerMelden("']' expected");
                return false;
            }
            break;
        }
        case Stern:
            if (ergebnis != "*") {
                FehlerMelden("Game termination marker different from Result");
                return false;
            }
            return TagsPruefen(tags);
        case Symbol:
            if (text_ == "1-0" || text_ == "0-1" || text_ == "1/2-1/2") {
                if (text_ != ergebnis) {
                    FehlerMelden("Game termination marker different from Result");
                    return false;
                }
                return TagsPruefen(tags);
            } else if (text_ == "Z0" || text_ == "--") {
                // A null move: the other side moves on; the game's list gets move word 0.
                NullZugZiehen(info[index], s, info[1 - index]);
                index = 1 - index;
                zuege.push_back(0);
            } else {
                Zug_t zug = SanLesen(s, text_.c_str(), info[index]);
                if (zug == 0 && KoordinatenText(text_)) {
                    zug = ZugVonText(text_.c_str(), s);
                    if (!ZugIstLegal(info[index], s, zug))
                        zug = 0;
                }
                if (zug == 0 || !ZugImSpiel(info[index], info[1 - index], zug, s)) {
                    FehlerMelden("illegal move " + text_);
                    return false;
                }
                index = 1 - index;
                zuege.push_back(zug);
            }
            break;
        }
    }
}

bool NaechstePartie(PgnLeser_t& leser, std::vector<Zug_t>& zuege, PgnTags* tags, int* ergebnis, std::string* fen,
                    int* weissElo, int* schwarzElo)
{
    if (ergebnis)
        *ergebnis = KeinErgebnis;
    PgnTags eigene;
    PgnTags& t = tags ? *tags : eigene;
    for (;;) {
        if (!leser.PartieLesen(zuege, t))
            return false;
        const int weiss = t.count("WhiteElo") ? ZahlVonText(t["WhiteElo"]) : 0;
        const int schwarz = t.count("BlackElo") ? ZahlVonText(t["BlackElo"]) : 0;
        if (weiss < -1 || schwarz < -1)
            continue;
        if (weissElo)
            *weissElo = weiss;
        if (schwarzElo)
            *schwarzElo = schwarz;
        if (fen)
            *fen = t["FEN"];
        if (ergebnis) {
            const std::string& r = t["Result"];
            *ergebnis = r == "1-0" ? WeissGewinnt : r == "0-1" ? SchwarzGewinnt : r == "1/2-1/2" ? Remis : KeinErgebnis;
        }
        return true;
    }
}

} // namespace pelgrave

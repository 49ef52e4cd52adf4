#include "app/xboard_queue.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/uci.h"
#include "app/xboard_output.h"

namespace pelgrave {

XboardUciQueue_t::XboardUciQueue_t(Eingabe_t* uci, XBoardAusgabe_t* ausgabe) : uci_(uci), ausgabe_(ausgabe)
{
    for (int i = 0; i < PufferAnzahl; ++i) {
        puffer_[i].kapazitaet = i < 3 ? GroessterPuffer : i < 6 ? 2000 : 1000;
        puffer_[i].text = std::make_unique<char[]>(puffer_[i].kapazitaet);
    }
    thread_ = std::thread([this] { Arbeiten(); });
}

XboardUciQueue_t::~XboardUciQueue_t()
{
    {
        std::lock_guard<std::mutex> lock(sperre_);
        stop_.store(true);
    }
    pufferFrei_.notify_all();
    wecken_.set();
    if (thread_.joinable())
        thread_.join();
}

int XboardUciQueue_t::FreierPuffer(std::size_t bedarf) const
{
    if (offen_ >= HoechstensOffen)
        return -1;
    for (int i = PufferAnzahl - 1; i >= 0; --i)
        if (!puffer_[i].belegt && puffer_[i].kapazitaet >= bedarf)
            return i;
    return -1;
}

bool XboardUciQueue_t::Einreihen(const char* text, std::uint32_t art, const char* zweiterText)
{
    if (stop_.load())
        return false;
    if (!zweiterText)
        zweiterText = "";
    const std::size_t laenge1 = std::strlen(text), laenge2 = std::strlen(zweiterText);
    const std::size_t bedarf = laenge1 + 1 + laenge2 + 1;
    if (bedarf > GroessterPuffer) {
        ausgabe_->Fehler("queue item too long", std::string(text, text + 60).c_str());
        return false;
    }
    {
        std::unique_lock<std::mutex> lock(sperre_);
        int index = -1;
        pufferFrei_.wait(lock, [&] {
            index = FreierPuffer(bedarf);
            return index >= 0 || stop_.load();
        });
        if (index < 0)
            return false;
        Puffer_t& p = puffer_[index];
        p.belegt = true;
        p.art = art;
        std::memcpy(p.text.get(), text, laenge1 + 1);
        std::memcpy(p.text.get() + laenge1 + 1, zweiterText, laenge2 + 1);
        ring_[schreiben_] = index;
        schreiben_ = (schreiben_ + 1) % PufferAnzahl;
        ++offen_;
        letzterPuffer_ = index;
    }
    wecken_.set();
    return true;
}

void XboardUciQueue_t::Abwarten()
{
    std::unique_lock<std::mutex> lock(sperre_);
    allesErledigt_.wait(lock, [&] { return offen_ == 0; });
}

int XboardUciQueue_t::LetzterPuffer() const
{
    std::lock_guard<std::mutex> lock(sperre_);
    return letzterPuffer_;
}

void XboardUciQueue_t::Ausfuehren(const Puffer_t& p)
{
    const char* text = p.text.get();
    const char* zweiter = text + std::strlen(text) + 1;
    switch (p.art) {
    case UciBefehl:
        uci_->HandleLine(text);
        break;
    case Druckzeile:
        ausgabe_->Zeile(text);
        break;
    case Fehlerzeile:
        ausgabe_->Fehler(text, *zweiter ? zweiter : nullptr);
        break;
    case SuchStart: {
        unsigned nummer = 0;
        int legale = 0, analyse = 0;
        if (std::sscanf(zweiter, "%u %d %d", &nummer, &legale, &analyse) == 3)
            ausgabe_->SucheBeginnt(nummer, legale, text, analyse != 0);
        break;
    }
    case PonderText:
        ausgabe_->PonderTextSetzen(text);
        break;
    default:
        break;
    }
}

void XboardUciQueue_t::Arbeiten()
{
    for (;;) {
        wecken_.wait();
        for (;;) {
            int index;
            {
                std::lock_guard<std::mutex> lock(sperre_);
                if (lesen_ == schreiben_)
                    break;
                index = ring_[lesen_];
                lesen_ = (lesen_ + 1) % PufferAnzahl;
            }
            Ausfuehren(puffer_[index]);
            {
                std::lock_guard<std::mutex> lock(sperre_);
                puffer_[index].belegt = false;
                --offen_;
            }
            pufferFrei_.notify_all();
            allesErledigt_.notify_all();
        }
        if (stop_.load())
            break;
    }
}

} // namespace pelgrave

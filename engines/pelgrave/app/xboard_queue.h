#pragma once
// Queue of the XBoard front end: the translated UCI commands, lines and errors to print, carried
// out one after the other by a thread of its own, so the input thread never waits for a search.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/sync.h"

namespace pelgrave {

class Eingabe_t;
class XBoardAusgabe_t;

class XboardUciQueue_t {
public:
    enum Art : std::uint32_t {
        UciBefehl = 0,  // to the UCI interpreter
        Druckzeile = 1, // to the output
        Fehlerzeile = 2, // kind and detail, printed in the error form
        SuchStart = 3,  // ponder text and "number legal-moves analysis" for the output's search start
        PonderText = 4, // the output's ponder text, in queue order with the commands
    };
    static constexpr int PufferAnzahl = 64;
    // At most this many items are outstanding; with 64 the ring would look empty.
    static constexpr int HoechstensOffen = PufferAnzahl - 1;
    static constexpr std::uint32_t GroessterPuffer = 75000;

    XboardUciQueue_t(Eingabe_t* uci, XBoardAusgabe_t* ausgabe);
    XboardUciQueue_t(const XboardUciQueue_t&) = delete;
    XboardUciQueue_t& operator=(const XboardUciQueue_t&) = delete;
    // Carries out what is queued, then ends the thread.
    virtual ~XboardUciQueue_t();

    // Queues one item; waits while no large enough buffer is free. False after destruction has
    // begun, and for an item longer than the largest buffer (reported as an error line).
    bool Einreihen(const char* text, std::uint32_t art, const char* zweiterText = nullptr);
    // Waits until every queued item has been carried out.
    void Abwarten();
    // Index of the buffer that took the last item (for tests).
    int LetzterPuffer() const;

private:
    struct Puffer_t {
        std::uint32_t kapazitaet = 0;
        std::uint32_t art = 0;
        bool belegt = false;
        std::unique_ptr<char[]> text;
    };

    void Arbeiten();
    int FreierPuffer(std::size_t bedarf) const;
    void Ausfuehren(const Puffer_t& puffer);

    Eingabe_t* uci_;
    XBoardAusgabe_t* ausgabe_;
    mutable std::mutex sperre_; // busy flags, ring indexes, counts
    std::condition_variable pufferFrei_;
    std::condition_variable allesErledigt_;
    platform::Event wecken_{platform::Event::Reset::Automatic};
    Puffer_t puffer_[PufferAnzahl];
    int ring_[PufferAnzahl] = {};
    int schreiben_ = 0;
    int lesen_ = 0;
    int offen_ = 0; // queued and not yet carried out
    int letzterPuffer_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace pelgrave

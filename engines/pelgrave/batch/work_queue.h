#pragma once
// A fixed pool of job records that a producer on the calling thread fills one by one and
// hands to N worker threads through two counting semaphores. A worker does its job without
// any lock and then merges the result into the run's shared context under the result lock.
// The batch jobs (bitbase generation, book computation, EPD runner, test positions) differ
// only in the job record, the producer, the work and the merge.

#include <algorithm>
#include <array>
#include <functional>
#include <mutex>
#include <thread>

#include "search/semaphore.h"

namespace pelgrave {

template <class Auftrag, class Kontext>
class AuftragsQueue_t {
public:
    static constexpr int MaxArbeiter = 32;
    using Arbeit = std::function<void(Auftrag&, Kontext&)>;
    using Zusammenfuehren = std::function<void(Auftrag&, Kontext&)>;
    using Erzeuger = std::function<bool(Auftrag&, Kontext&)>;

    // Starts `n` workers; counts outside 1..32 are held to that range.
    AuftragsQueue_t(int n, Arbeit arbeit, Zusammenfuehren zusammen)
        : arbeiter_(std::clamp(n, 1, MaxArbeiter)), arbeit_(std::move(arbeit)), zusammen_(std::move(zusammen))
    {
        frei_ = arbeiter_;
        for (int i = 0; i < arbeiter_; ++i)
            freiStapel_[std::size_t(i)] = &auftraege_[std::size_t(i)];
        for (int i = 0; i < arbeiter_; ++i)
            threads_[std::size_t(i)] = std::thread([this] { Laufen(); });
    }

    // Ends every worker and waits for it before anything is released.
    ~AuftragsQueue_t()
    {
        for (int i = 0; i < arbeiter_; ++i)
            ring_[std::size_t(i)] = nullptr;
        semAuftrag_.Freigeben(arbeiter_);
        for (int i = 0; i < arbeiter_; ++i)
            threads_[std::size_t(i)].join();
    }

    AuftragsQueue_t(const AuftragsQueue_t&) = delete;
    AuftragsQueue_t& operator=(const AuftragsQueue_t&) = delete;

    int Arbeiter() const { return arbeiter_; }
    Auftrag& Datensatz(int i) { return auftraege_[std::size_t(i)]; }

    // Hands every job the producer fills to the workers; returns after the last one was merged.
    bool Run(Kontext& kontext, const Erzeuger& erzeuger)
    {
        kontext_ = &kontext;
        semFrei_.Freigeben(arbeiter_);
        semFrei_.Warten();
        Auftrag* a = Nehmen();
        while (erzeuger(*a, kontext)) {
            ring_[std::size_t(schreib_)] = a;
            schreib_ = (schreib_ + 1) % arbeiter_;
            semAuftrag_.Freigeben();
            semFrei_.Warten();
            a = Nehmen();
        }
        Zurueck(a);
        semFrei_.Freigeben();
        for (int i = 0; i < arbeiter_; ++i)
            semFrei_.Warten();
        return true;
    }

private:
    Auftrag* Nehmen()
    {
        std::lock_guard<std::mutex> lock(queueSperre_);
        return freiStapel_[std::size_t(--frei_)];
    }
    void Zurueck(Auftrag* a)
    {
        std::lock_guard<std::mutex> lock(queueSperre_);
        freiStapel_[std::size_t(frei_++)] = a;
    }

    void Laufen()
    {
        for (;;) {
            semAuftrag_.Warten();
            Auftrag* a;
            {
                std::lock_guard<std::mutex> lock(queueSperre_);
                a = ring_[std::size_t(lies_)];
                lies_ = (lies_ + 1) % arbeiter_;
            }
            if (!a) {
                semFrei_.Freigeben();
                return;
            }
            arbeit_(*a, *kontext_);
            {
                std::lock_guard<std::mutex> lock(ergebnisSperre_);
                zusammen_(*a, *kontext_);
            }
            Zurueck(a);
            semFrei_.Freigeben();
        }
    }

    const int arbeiter_;
    int frei_ = 0;
    int schreib_ = 0;
    int lies_ = 0;
    Kontext* kontext_ = nullptr;
    Semaphor semFrei_{0, 100};
    Semaphor semAuftrag_{0, 100};
    std::mutex queueSperre_;
    std::mutex ergebnisSperre_;
    Arbeit arbeit_;
    Zusammenfuehren zusammen_;
    std::array<Auftrag, MaxArbeiter> auftraege_{};
    std::array<Auftrag*, MaxArbeiter> ring_{};
    std::array<Auftrag*, MaxArbeiter> freiStapel_{};
    std::array<std::thread, MaxArbeiter> threads_;
};

} // namespace pelgrave

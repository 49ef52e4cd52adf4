#pragma once
// The protocol adapters: the commands both protocols share and the thread
// operations, then the UCI adapter (the XBoard adapter: winboard_adapter.h).

#include "frontend/protocol_adapter.h"
#include "tarno_support/timer.h"

namespace tarno {

class ProtocolAdapter : public IProtocolAdapter {
public:
    void SendText(const String& line) override;
    bool HandleCommand(const String& line, tarno_settings::ProtocolConfig& settings) override;
    ISearch* GetSearch() override;
    bool IsCurrLineOn() const override { return currLineOn; }
    bool IsRefutationsOn() const override { return refutationsOn; }
    void StartSearch() override;
    void StopSearch() override;
    void TerminateWorkers() override;
    void WaitForSearch() override;

    // Stops every search thread and joins them all, the main one included.
    void EndAllThreads();
    // Input that cannot be read whole stands for a position refused: nothing
    // is searched until a valid one arrives.
    virtual void RefusePosition() = 0;

    bool currLineOn = false;
    bool refutationsOn = false;
    int threadCount = 0;

protected:
    // Starts the what-if run on the search thread; input stays served meanwhile.
    void RunWhatIf(const String& text, bool hash, bool restore, int cpuCountAfter = 0);
};

class UCIAdapter : public ProtocolAdapter {
public:
    // The position held when the adapter is made counts as set last.
    UCIAdapter();
    // A free text is no UCI line of its own: it goes out as "info string".
    void SendText(const String& line) override;
    bool HandleCommand(const String& line, tarno_settings::ProtocolConfig& settings) override;
    void SendBestMove(const String& move, const String& ponder, bool offerDraw, bool resign) override;
    void SendCurrentMove(std::int64_t nodes, std::int64_t tbHits, std::int64_t time, int depth, const String& move,
                         int moveIndex, std::int64_t hashUsed, std::int64_t hashSize, const String& line) override;
    void SendMultiPv(const RootMoveList& list) override;
    void SendStatistics(const RootMoveList& list, std::int64_t nodes, std::int64_t tbHits, std::int64_t time,
                        std::int64_t hashUsed, std::int64_t hashSize) override;
    void SendPv(int score, int alpha, int beta, std::int64_t nodes, std::int64_t tbHits, std::int64_t time, int depth,
                std::int64_t hashUsed, std::int64_t hashSize, const String& pv) override;
    void SendRefutation(const String& line) override;
    void SendIdentity(const String& engineName, tarno_settings::ProtocolConfig& settings) override;
    void SendResult(int) override {}
    void RefusePosition() override;

    int multiPv = 0;
    tarno_support::Timer reportTimer;

private:
    void SetOption(const String& line, tarno_settings::ProtocolConfig& settings);
    void Position(const String& line);
    void Go(const String& line);
    // Sends the "bestmove 0000" that an open-ended go on a refused position holds.
    void SendOwedBestMove();
    // Takes back the moves the searches since the last "position" played.
    void RestorePositionSetLast();

    // The last position was refused: every go answers "bestmove 0000" until a valid one.
    bool positionRefused_ = false;
    bool bestMoveOwed_ = false;
    // The game plies of the position set last.
    int positionPlies_;
    // The root list holds lines of the position set last: a search has started
    // since the last "position", or none came yet. Another board's lines are no
    // lines of this one.
    bool rootListOfPositionSetLast_ = true;
};

// The UCI form of a score: " mate n" or " cp n".
tarno::IProtocolAdapter::String UciScore(int score);
// "%ld": the decimal number the text begins with, 0 when none.
long ParseLong(const char* text);

inline constexpr const char* kEngineName = "Tarno 1.4";
inline constexpr int kBuildNumber = 84;

} // namespace tarno

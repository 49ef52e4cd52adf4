#pragma once
// The XBoard adapter: feature lines, the XBoard commands, and what the search
// reports in XBoard form (move, thinking line, results, status, ICS lines).

#include <cstdint>
#include <mutex>
#include <optional>

#include "board/board.h"
#include "frontend/adapters.h"
#include "tarno_support/tokenizer.h"

namespace tarno {

class Search;

class WinboardAdapter : public ProtocolAdapter {
public:
    bool HandleCommand(const String& line, tarno_settings::ProtocolConfig& settings) override;
    void SendBestMove(const String& move, const String& ponder, bool offerDraw, bool resign) override;
    // Prints nothing; keeps what the "." status line shows while a search runs.
    void SendCurrentMove(std::int64_t nodes, std::int64_t tbHits, std::int64_t time, int depth, const String& move,
                         int moveIndex, std::int64_t hashUsed, std::int64_t hashSize, const String& line) override;
    void SendMultiPv(const RootMoveList&) override {}
    void SendStatistics(const RootMoveList&, std::int64_t, std::int64_t, std::int64_t, std::int64_t,
                        std::int64_t) override {}
    void SendPv(int score, int alpha, int beta, std::int64_t nodes, std::int64_t tbHits, std::int64_t time, int depth,
                std::int64_t hashUsed, std::int64_t hashSize, const String& pv) override;
    void SendRefutation(const String&) override {}
    void SendIdentity(const String& engineName, tarno_settings::ProtocolConfig& settings) override;
    void SendResult(int code) override;
    // Stops the search, then hands it the settings that arrived while it ran.
    void StopSearch() override;
    // A think with neither clock nor depth limit (no "level", "time", "sd" or
    // "st" yet, or a level without time) runs to the default depth.
    void StartSearch() override;
    void RefusePosition() override;

    int protocolVersion = 1;
    bool forceMode = false;
    bool engineWhite = false;

private:
    // The time limit in force: "level", "sd" or "st" (exclusive), kept until
    // "level" or the next "sd"/"st" (through "new", "force" and "setboard"),
    // so that neither "time" nor a cleared hash table undoes "sd"/"st".
    struct Limit {
        enum Kind { kNone, kLevel, kDepth, kMoveTime } kind = kNone;
        int movesToGo = 0;
        std::int64_t baseTime = 0;
        int increment = 0;
        int depth = 0;
        std::int64_t moveTime = 0;
    };
    // Values that the search reads: while a search runs they wait here and
    // reach it at the next stop.
    struct Pending {
        bool limit = false;
        std::optional<std::int64_t> ownTime, opponentTime;
        std::optional<bool> post;
        std::optional<int> debug, variant;
    };
    // What "." shows, recorded on the search thread as it reports.
    struct Status {
        std::int64_t elapsed = 0, nodes = 0;
        int depth = 0, moveIndex = 0, moveCount = 0;
        String move;
    };

    void MoveCommand(const String& move);
    void Level(tarno_support::Tokenizer& words);
    void SetLimit(const Limit& limit);
    // Search::ClearHash, which also sets the clock back to the level's base
    // time (and so would zero the seconds of "st"), then the limit in force
    // again: "new", "force" and "setboard" keep "st", "sd" and the level.
    void ClearHash();
    // Applies the pending values now when no search runs.
    void ApplyWhenIdle();
    void ApplyPending();
    // Stops a running think whose move must be neither played nor sent.
    void AbandonSearch();
    void SendStatus();

    // True (after telling the interface) while a refused setboard leaves no
    // position to play: no move is played or searched until "new" or a valid setboard.
    bool NoPosition(const String& command);
    // True (after telling the interface) when the game record has no room for
    // the move a search would play; an analysis plays none and runs.
    bool RecordFull(const String& command);

    Limit limit_;
    Pending pending_;
    bool positionRefused_ = false;
    std::mutex statusLock_;
    Status status_;
};

// The increment of "level" (seconds, a fraction allowed) in milliseconds.
int IncrementMilliseconds(const char* text);
// Engine score (200 per pawn, mates near 20000) in XBoard centipawns, mates as 9999 - plies.
int ScoreToCentipawns(int score);
// The result text of a game-state code, printed whichever adapter is installed.
void SendXBoardResult(int code);
// The ICS "tellall" line of a finished think (nothing unless ICS mode is on),
// an info string over UCI.
void TellAll(Search& search, int depth, int score, std::int64_t time, std::int64_t nodes, BoardMove ponderMove);

} // namespace tarno

#pragma once
// The game record: start, moves, current position and result of the game a
// search object follows.

#include <cstdint>

#include "board/game_model.h"
#include "tarno_support/growing_array.h"
#include "tarno_support/string.h"

namespace tarno {

class Board;

// Base of the record classes: a deep copy through Clone.
class Info {
public:
    virtual ~Info() = default;
    virtual Info* Clone() const = 0;
};

// How a game starts: kind 0 standard chess, 1 Chess960, 2 decide from the
// text; an empty text is the standard start position.
class NewGameInfo : public Info {
public:
    NewGameInfo() = default;
    NewGameInfo(std::int32_t kind, const char* startText) : startKind(kind), text(startText) {}
    NewGameInfo* Clone() const override { return new NewGameInfo(*this); }

    std::int32_t startKind = 0;
    tarno_support::String text;
};

// The game's header.
class GameInfo : public Info {
public:
    GameInfo* Clone() const override { return new GameInfo(*this); }

    tarno_support::String event;
    tarno_support::String site;
    tarno_support::String date{"????.??.??"};
    std::int32_t round = 0;
    tarno_support::String white{"?"};
    tarno_support::String black{"?"};
    tarno_support::String extra[8];
    std::int32_t extraNumber = 0;
};

// The clock account; values[2]/[3] are White's/Black's totals and
// values[6]/[7] their last move's time.
class ClockInfo : public Info {
public:
    ClockInfo* Clone() const override { return new ClockInfo(*this); }
    void Clear() { *this = ClockInfo(); }

    std::int64_t values[8] = {};
    std::int32_t extra = 0;
};

inline constexpr std::int32_t kResultNone = 0, kResultDraw = 1, kResultWhiteWins = 2, kResultBlackWins = 3;

class ResultInfo : public Info {
public:
    ResultInfo* Clone() const override { return new ResultInfo(*this); }

    std::int32_t kind = kResultNone;
    std::int32_t reason = 0;
};

// Search statistics of one move (carried and copied).
class StatInfo : public Info {
public:
    StatInfo();
    StatInfo* Clone() const override { return new StatInfo(*this); }

    std::int64_t total = -1;
    std::int32_t fields[14];
    std::uint8_t flag = 0;
};

inline constexpr std::int32_t kNoMoveScore = 20001;

// One half-move of the game.
class MoveInfo : public Info {
public:
    MoveInfo() = default;
    explicit MoveInfo(StdMove m) : move(m) {}
    MoveInfo* Clone() const override { return new MoveInfo(*this); }
    // The score the adjudication reads: mates as 10000 - distance.
    std::int32_t AdjudicationScore() const;

    StdMove move = 0;
    std::int64_t time = 0;
    tarno_support::String text;
    tarno_support::String comment;
    StatInfo stats;
    std::uint8_t whiteMoved = 1;
    std::uint8_t flag = 1;
    std::int32_t score = kNoMoveScore;
    std::int32_t mateDistance = 0;
    std::int64_t nodes = 0;
    std::int32_t depth = 0;
};

// Move keys of the repetition pre-check, by piece code * 64 + square.
extern const std::uint32_t RepetitionKeys[13 * 64];
extern const std::uint32_t RepetitionSideKey;

class StdGame : public Info {
public:
    StdGame();
    StdGame(const StdGame& other) = default;
    StdGame& operator=(const StdGame& other) = default;
    StdGame* Clone() const override { return new StdGame(*this); }

    void Restart();
    void NewGame(const NewGameInfo& info);
    void Reset(bool clearHeader);
    void Rewind();
    void AddMove(const MoveInfo& record);
    void ApplyRecordedMove(std::int32_t index, bool checkLegality);
    void UpdateResult();

    // What a new position text means for the game: a new start text or kind
    // starts a new game, the same start rewinds.
    void PositionSet(const char* text, std::int32_t kind);

    tarno_support::GrowingArray<MoveInfo> moveRecords{0, 50};
    GenBoard currentBoard;
    GenBoard irreversibleBoard;
    std::int32_t currentIndex = 0;
    std::int32_t recordedCount = 0;
    ClockInfo clock;
    ResultInfo result;
    NewGameInfo startInfo;
    std::uint8_t drawAdjudication = 0;
    std::uint8_t scoreAdjudication = 1;
    std::int32_t moveLimit = 300;
    std::int32_t scoreThreshold = -700;
    tarno_support::String moveText;
    GameInfo header;
    std::uint8_t flags[2] = {1, 1};

private:
    bool RepetitionDraw() const;
    std::uint32_t MoveKeyDelta(StdMove move) const;
};

// The board's position texts reach the record from now on.
void BindGameRecord(Board& board, StdGame& game);

} // namespace tarno

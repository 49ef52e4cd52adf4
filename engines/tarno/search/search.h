#pragma once
// The search object: its Board with the game being played, the game moves and
// position commands, and the clock slots.

#include <atomic>
#include <cstdint>

#include "board/board.h"
#include "board/game_record.h"
#include "tarno_support/growing_array.h"

namespace tarno {

// Game-state codes of the move operations.
inline constexpr int kGameGoesOn = 0, kBlackMated = 1, kWhiteMated = 2, kRepetition = 3;
inline constexpr int kInsufficientMaterial = 4, kStalemate = 5, kFiftyMoves = 6, kIllegalMove = 11;
inline constexpr int kNoScore = 20001;
inline constexpr int kMaxGamePlies = 999;

// The moves of the game and their scores (process-wide, with GameKeyHistory).
struct GameMoves {
    BoardMove moves[kMaxGamePlies + 1] = {};
    std::int32_t scores[kMaxGamePlies + 1] = {};
};
extern GameMoves gameMoves;

// Positions seen twice since the last irreversible move.
struct RepetitionTable {
    struct Entry {
        std::uint32_t high, low;
        std::uint8_t whiteToMove;
    };
    Entry entries[kMaxGamePlies + 1];
    std::int32_t count = 0;
    bool Contains(std::uint32_t high, std::uint32_t low, bool whiteToMove) const;
    void Add(std::uint32_t high, std::uint32_t low, bool whiteToMove);
};
extern RepetitionTable repetitionTable;

// The searchmoves list: when restricted, only these root moves are searched.
struct SearchMoves {
    bool restricted = false;
    tarno_support::GrowingArray<std::int32_t> moves{0, 50};
};
extern SearchMoves searchMoves;

class Search {
public:
    Search();
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;

    // Game moves and position commands.
    int PlayGameMove(BoardMove move, int score);
    int PlayMove(const char* text, bool announce);
    void TakeBack();
    void NewGame();
    bool SetPosition(const char* fen);
    bool SetMirroredPosition(const char* fen);
    void ClearSearchMoves(bool restrict);
    bool AddSearchMove(const char* text);

    // Clock slots.
    void SetTimeControl(int movesToGo, std::int64_t baseTime, int increment);
    void SetOwnTime(std::int64_t t);
    void SetOpponentTime(std::int64_t t);
    void SetMoveTime(std::int64_t t);
    void SetWhiteIncrement(int t);
    void SetBlackIncrement(int t);
    void SetMovesToGo(int n);
    void SetMateDepth(int n);
    void SetNodeLimit(std::int64_t n);
    void SetMaxDepth(int d);
    void SetLimitStrength(bool on);
    void SetElo(int elo);
    bool IsStrengthLimited() const;

    Board board;
    StdGame game;
    std::int32_t depthLimit = 5;
    std::int32_t iterationDepth = 0;
    std::int64_t nodeCountdown = 20000;
    std::atomic<std::int64_t> nodes{0};

private:
    int GameStateAfterMove();
};

// Coordinate move text ("e2e4", "e7e8q") or "O-O" / "O-O-O".
bool IsMoveText(const char* text);

} // namespace tarno

#pragma once
// The search object: its Board with the game being played, the game moves and
// position commands, and the clock slots.

#include <atomic>
#include <cstdint>

#include "board/board.h"
#include "board/game_record.h"
#include "search/isearch.h"
#include "search/pv_pool.h"
#include "search/root_search.h"
#include "search/search_settings.h"
#include "search/split_search.h"
#include "tarno_support/growing_array.h"

namespace tarno {

// Game-state codes of the move operations.
inline constexpr int kGameGoesOn = 0, kBlackMated = 1, kWhiteMated = 2, kRepetition = 3;
inline constexpr int kInsufficientMaterial = 4, kStalemate = 5, kFiftyMoves = 6, kIllegalMove = 11;
// The move does not fit the game record: nothing was played.
inline constexpr int kGameRecordFull = 12;
inline constexpr int kNoScore = 20001;
inline constexpr int kMaxGamePlies = 999;
// With the game record full, PlayGameMove plays no more moves.
inline bool GameRecordFull() { return gameKeyHistory.gamePlyCount >= kMaxGamePlies; }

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

// The window of the next iteration and how it widens or narrows.
struct AspirationWindow {
    std::int32_t alpha = -20000;
    std::int32_t beta = 20000;
    std::int32_t step = 0;
    std::int32_t direction = 0; // 0 inside, -1 failed low, +1 failed high
    std::int32_t widths[17] = {200000, 2048, 2048, 1024, 1024, 512, 512, 256, 256,
                               128,    128,  64,   64,   32,   32,   16,  16};
};

class Search : public ISearch {
public:
    Search();
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;

    // Game moves and position commands.
    int PlayGameMove(BoardMove move, int score) override;
    int PlayMove(const char* text, bool announce) override;
    void TakeBack() override;
    void NewGame() override;
    bool SetPosition(const char* fen) override;
    bool SetMirroredPosition(const char* fen) override;
    void ClearSearchMoves(bool restrict) override;
    bool AddSearchMove(const char* text) override;

    // Clock and strength slots.
    void SetTimeControl(int movesToGo, std::int64_t baseTime, int increment) override;
    void SetOwnTime(std::int64_t t) override;
    void SetOpponentTime(std::int64_t t) override;
    void SetMoveTime(std::int64_t t) override;
    void SetWhiteIncrement(int t) override;
    void SetBlackIncrement(int t) override;
    void SetMovesToGo(int n) override;
    void SetMateDepth(int n) override;
    void SetNodeLimit(std::int64_t n) override;
    void SetMaxDepth(int d) override;
    void SetLimitStrength(bool on) override;
    void SetElo(int elo) override;
    bool IsStrengthLimited() const override;

    // Slots whose work joins with later parts of the engine answer neutrally
    // for now: tablebases, book, think, reports, what-if, workers, learning.
    void SetTablebasePath(const char* path) override;
    void SetBookFile(const char* name) override;
    void ClearHash() override;
    int Think() override;
    void PrintBoard() override;
    void PrintGame() override;
    void PrintMoves() override;
    void PrintEvalDebug() override;
    void SaveHashTable(const char* name) override;
    void SaveHistory(const char* name) override;
    void WhatIf(const char* text, bool hash, bool restore) override;
    void SetStoreSituation(bool on) override { storeSituation = on; }
    void HelpSearch() override;
    bool IsIdle() const override { return idle.load(std::memory_order_relaxed); }
    void PrintMPSettings() override;
    void SetMpMaxCutAmount(int v) override { searchSettings.mpmaxcutamount = v; }
    void SetMpMinDistLeaf(int v) override { searchSettings.mpmindistleaf = v; }
    void SetMpMovesPlayed(int v) override { searchSettings.mpmovesplayed = v; }
    void SetMpOptimalDepth(int v) override { searchSettings.mpoptimaldepth = v; }
    void SetMpOptimalMoves(int v) override { searchSettings.mpoptimalmoves = v; }
    void PauseWorkers(bool on) override { searchSettings.workersPaused = on; }
    void SetTrace(bool on) override { searchSettings.traceEnabled = on; }
    double GetTablebaseMemory() const override;
    int GetTablebaseMen() const override;
    bool IsInfinite() const override { return searchSettings.infiniteMode.load(std::memory_order_relaxed); }
    std::int64_t GetElapsed() const override;
    std::int64_t TotalNodes() const override;
    int GetIterationDepth() const override { return iterationDepth; }
    int GetRootMoveIndex() const override { return rootMoveIndex; }
    int GetRootMoveCount() const override;
    tarno_support::String GetCurrentMoveText() const override;
    int GetMaxBookPly() const override { return searchSettings.maxBookPly; }
    int GetHashSize() const override;
    bool IsWhiteToMove() const override { return board.whiteToMove != 0; }
    int GetChecksInQuiescenceAfterNullMove() const override { return searchSettings.checksInQuiescenceAfterNullMove; }
    int GetChecksInQuiescence() const override { return searchSettings.checksInQuiescence; }
    int GetCpuCount() const override { return searchSettings.cpuCount; }
    bool AlwaysFalse() const override { return false; }
    bool UsesStandardSettings() const override;
    bool IsResignEnabled() const override { return searchSettings.resignEnabled; }
    tarno_support::String GetFen() const override { return board.GetFen(); }
    void SetOutputAdapter(IProtocolAdapter* adapter) override { searchSettings.outputAdapter = adapter; }
    void ClearStop() override { searchSettings.stopFlag.store(0, std::memory_order_relaxed); }
    void StopSearch() override { searchSettings.stopFlag.store(1, std::memory_order_relaxed); }
    void EnablePost() override { searchSettings.postEnabled = true; }
    void DisablePost() override { searchSettings.postEnabled = false; }
    void SetInfinite(bool on) override { searchSettings.infiniteMode = on; }
    void SetIcsMode(bool on) override { searchSettings.icsMode = on; }
    void SetShowPv(bool on) override { searchSettings.showPv = on; }
    void SetHashSize(int megabytes) override;
    void SetMaxBookPly(int plies) override { searchSettings.maxBookPly = plies; }
    void SetExtensionFactor(int factor) override { searchSettings.extensionFactor = factor; }
    void SetChecksInQuiescenceAfterNullMove(int v) override { searchSettings.checksInQuiescenceAfterNullMove = v; }
    void SetChecksInQuiescence(int v) override { searchSettings.checksInQuiescence = v; }
    void SetRazoring(bool on) override { searchSettings.razoringEnabled = on; }
    void SetChess960(int variant) override { chessVariant = variant; }
    void SetDebugMode(int mode) override { searchSettings.debugMode = mode; }
    void SetCpuCount(int n) override { searchSettings.cpuCount = n; }
    void SetResignEnabled(bool on) override { searchSettings.resignEnabled = on; }
    void SetResignValue(int value) override { searchSettings.resignThreshold = value; }
    void SetUciMode() override;
    void SetXBoardMode() override;
    void SetMultiPV(int n) override;
    void SetContempt(int value) override { searchSettings.contempt = value; }
    void NoOperation(int) override {}
    void SetOptimizeValue(int index, int value) override;
    void SetTablebaseCache(int megabytes) override;
    void SetTablebaseDepth(int depth) override { searchSettings.tablebaseDepth = depth; }
    void SetPositionLearnFile(const char* name) override;
    void SetPositionRecording(bool on) override;
    void SetPositionLearning(bool on) override;
    void SetBookLearnFile(const char* name) override;
    void LearnFromGame() override;
    void SetBookLearning(bool on) override;
    // The two operations a search object adds.
    // The situation file: the game, the transposition table, the history
    // counters and the piece-list order. Loading checks the whole file and
    // refuses it (error text, state kept) unless it fits; false then.
    virtual void StoreSituation(const char* name);
    virtual bool LoadSituation(const char* name);

    Board board;
    StdGame game;
    std::int32_t iterationAlpha = 0;
    std::int32_t iterationBeta = 0;
    // The iterations a think may run; kDefaultDepthLimit until a clock or depth command.
    static constexpr std::int32_t kDefaultDepthLimit = 5;
    std::int32_t depthLimit = kDefaultDepthLimit;
    bool storeSituation = false;
    std::atomic<std::int64_t> tablebaseHits{0};
    std::int32_t iterationDepth = 0;
    std::int32_t rootMoveIndex = 0;
    // The root was stopped with a mated leader whose line was held back:
    // other root moves were still unsearched, so it is only a lower bound.
    bool mateLeaderHeld = false;
    std::int64_t nodeCountdown = 20000;
    std::atomic<BoardMove> bookMove{0}; // read by the input thread on a ponder hit
    PvPool pv;
    std::atomic<std::int64_t> nodes{0};
    std::atomic<bool> idle{true};
    BoardMove ponderMove = 0;
    std::atomic<bool> ponderEnabled{false};
    std::int32_t hashMegabytes = 0;
    std::int32_t poolIndex = 0; // 0 the main search object
    RootMoveList rootMoves;
    AspirationWindow window;
    std::int64_t TotalTablebaseHits() const;
    // Readies the worker objects for a think, and hands them each iteration's window.
    void PrepareWorkers();
    void ShareIteration();
    SplitArea split; // split points of this object's thread

protected:
    // The initialisation that PonderSearch::Initialize runs.
    void InitializeSearch(int hashMegabytes);

private:
    int GameStateAfterMove();
};

// The only class that is instantiated: adds initialisation and pondering.
class PonderSearch : public Search {
public:
    void Initialize(int hashMegabytes) override;
    int GetBestMove(tarno_support::String& bestMove) override;
    bool IsPonderMove(const char* text) override;
    void PonderHit() override;
    bool IsPonderEnabled() const override { return ponderEnabled.load(std::memory_order_relaxed); }
    bool IsPondering() const override;
    void EnablePonder() override { ponderEnabled = true; }
    void DisablePonder() override { ponderEnabled = false; }
    void BeginPonder() override;
};

inline constexpr int kSearchPoolSize = 12;
// The twelve search objects (object 0 the main search), built on first use.
PonderSearch& SearchPool(int index);

// Coordinate move text ("e2e4", "e7e8q") or "O-O" / "O-O-O".
bool IsMoveText(const char* text);

} // namespace tarno

#pragma once
// The interface through which the front end drives a search object.

#include <cstdint>

#include "tarno_support/string.h"

namespace tarno {

class IProtocolAdapter;

class ISearch {
public:
    virtual ~ISearch() = default;

    virtual void Initialize(int hashMegabytes) = 0;                                      // 0
    virtual void SetTablebasePath(const char* path) = 0;                                 // 1
    virtual void SetBookFile(const char* name) = 0;                                      // 2
    virtual int GetBestMove(tarno_support::String& bestMove) = 0;                        // 3
    virtual void NewGame() = 0;                                                          // 4
    virtual void ClearHash() = 0;                                                        // 5
    virtual bool IsPonderMove(const char* text) = 0;                                     // 6
    virtual void PonderHit() = 0;                                                        // 7
    virtual int PlayMove(const char* text, bool announce) = 0;                           // 8
    virtual int PlayGameMove(std::uint32_t move, int score) = 0;                         // 9
    virtual void TakeBack() = 0;                                                         // 10
    virtual int Think() = 0;                                                             // 11
    virtual void PrintBoard() = 0;                                                       // 12
    virtual void PrintGame() = 0;                                                        // 13
    virtual void PrintMoves() = 0;                                                       // 14
    virtual void PrintEvalDebug() = 0;                                                   // 15
    virtual void SaveHashTable(const char* name) = 0;                                    // 16
    virtual void SaveHistory(const char* name) = 0;                                      // 17
    virtual void WhatIf(const char* text, bool hash, bool restore) = 0;                  // 18
    virtual void SetStoreSituation(bool on) = 0;                                         // 19
    virtual void HelpSearch() = 0;                                                       // 20
    virtual bool IsIdle() const = 0;                                                     // 21
    virtual void PrintMPSettings() = 0;                                                  // 22
    virtual void SetMpMaxCutAmount(int v) = 0;                                           // 23
    virtual void SetMpMinDistLeaf(int v) = 0;                                            // 24
    virtual void SetMpMovesPlayed(int v) = 0;                                            // 25
    virtual void SetMpOptimalDepth(int v) = 0;                                           // 26
    virtual void SetMpOptimalMoves(int v) = 0;                                           // 27
    virtual void PauseWorkers(bool on) = 0;                                              // 28
    virtual void SetTrace(bool on) = 0;                                                  // 29
    virtual double GetTablebaseMemory() const = 0;                                       // 30
    virtual int GetTablebaseMen() const = 0;                                             // 31
    virtual bool IsStrengthLimited() const = 0;                                          // 32
    virtual bool IsPonderEnabled() const = 0;                                            // 33
    virtual bool IsPondering() const = 0;                                                // 34
    virtual bool IsInfinite() const = 0;                                                 // 35
    virtual std::int64_t GetElapsed() const = 0;                                         // 36
    virtual std::int64_t TotalNodes() const = 0;                                         // 37
    virtual int GetIterationDepth() const = 0;                                           // 38
    virtual int GetRootMoveIndex() const = 0;                                            // 39
    virtual int GetRootMoveCount() const = 0;                                            // 40
    virtual tarno_support::String GetCurrentMoveText() const = 0;                        // 41
    virtual int GetMaxBookPly() const = 0;                                               // 42
    virtual int GetHashSize() const = 0;                                                 // 43
    virtual bool IsWhiteToMove() const = 0;                                              // 44
    virtual int GetChecksInQuiescenceAfterNullMove() const = 0;                          // 45
    virtual int GetChecksInQuiescence() const = 0;                                       // 46
    virtual int GetCpuCount() const = 0;                                                 // 47
    virtual bool AlwaysFalse() const = 0;                                                // 48
    virtual bool UsesStandardSettings() const = 0;                                       // 49
    virtual bool IsResignEnabled() const = 0;                                            // 50
    virtual tarno_support::String GetFen() const = 0;                                    // 51
    virtual void SetOutputAdapter(IProtocolAdapter* adapter) = 0;                        // 52
    virtual void ClearStop() = 0;                                                        // 53
    virtual void StopSearch() = 0;                                                       // 54
    virtual void EnablePonder() = 0;                                                     // 55
    virtual void DisablePonder() = 0;                                                    // 56
    virtual void BeginPonder() = 0;                                                      // 57
    virtual void EnablePost() = 0;                                                       // 58
    virtual void DisablePost() = 0;                                                      // 59
    virtual void SetInfinite(bool on) = 0;                                               // 60
    virtual void SetIcsMode(bool on) = 0;                                                // 61
    virtual void SetShowPv(bool on) = 0;                                                 // 62
    virtual void SetHashSize(int megabytes) = 0;                                         // 63
    virtual void SetMaxBookPly(int plies) = 0;                                           // 64
    virtual void SetExtensionFactor(int factor) = 0;                                     // 65
    virtual void SetChecksInQuiescenceAfterNullMove(int v) = 0;                          // 66
    virtual void SetChecksInQuiescence(int v) = 0;                                       // 67
    virtual void SetRazoring(bool on) = 0;                                               // 68
    virtual void SetChess960(int variant) = 0;                                           // 69
    virtual void SetTimeControl(int movesToGo, std::int64_t baseTime, int increment) = 0; // 70
    virtual void SetOwnTime(std::int64_t t) = 0;                                         // 71
    virtual void SetOpponentTime(std::int64_t t) = 0;                                    // 72
    virtual void SetMoveTime(std::int64_t t) = 0;                                        // 73
    virtual void SetWhiteIncrement(int t) = 0;                                           // 74
    virtual void SetBlackIncrement(int t) = 0;                                           // 75
    virtual void SetMovesToGo(int n) = 0;                                                // 76
    virtual void SetMateDepth(int n) = 0;                                                // 77
    virtual void SetNodeLimit(std::int64_t n) = 0;                                       // 78
    virtual void SetLimitStrength(bool on) = 0;                                          // 79
    virtual void SetElo(int elo) = 0;                                                    // 80
    virtual void SetMaxDepth(int depth) = 0;                                             // 81
    virtual void SetDebugMode(int mode) = 0;                                             // 82
    virtual bool SetPosition(const char* fen) = 0;                                       // 83
    virtual bool SetMirroredPosition(const char* fen) = 0;                               // 84
    virtual void SetCpuCount(int n) = 0;                                                 // 85
    virtual void SetResignEnabled(bool on) = 0;                                          // 86
    virtual void SetResignValue(int value) = 0;                                          // 87
    virtual void ClearSearchMoves(bool restrict) = 0;                                    // 88
    virtual bool AddSearchMove(const char* text) = 0;                                    // 89
    virtual void SetUciMode() = 0;                                                       // 90
    virtual void SetXBoardMode() = 0;                                                    // 91
    virtual void SetMultiPV(int n) = 0;                                                  // 92
    virtual void SetContempt(int value) = 0;                                             // 93
    virtual void NoOperation(int value) = 0;                                             // 94
    virtual void SetOptimizeValue(int index, int value) = 0;                             // 95
    virtual void SetTablebaseCache(int megabytes) = 0;                                   // 96
    virtual void SetTablebaseDepth(int depth) = 0;                                       // 97
    virtual void SetPositionLearnFile(const char* name) = 0;                             // 98
    virtual void SetPositionRecording(bool on) = 0;                                      // 99
    virtual void SetPositionLearning(bool on) = 0;                                       // 100
    virtual void SetBookLearnFile(const char* name) = 0;                                 // 101
    virtual void LearnFromGame() = 0;                                                    // 102
    virtual void SetBookLearning(bool on) = 0;                                           // 103
};

} // namespace tarno

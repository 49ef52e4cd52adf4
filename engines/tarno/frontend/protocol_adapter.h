#pragma once
// The operations through which the search reports to the current protocol,
// and through which the front end starts and stops the search threads.

#include <cstdint>

#include "tarno_support/string.h"

namespace tarno_settings {
class ProtocolConfig;
}

namespace tarno {

class ISearch;
struct RootMoveList;

class IProtocolAdapter {
public:
    using String = tarno_support::String;
    virtual ~IProtocolAdapter() = default;

    virtual void SendText(const String& line) = 0;                                            // 0
    virtual bool HandleCommand(const String& line, tarno_settings::ProtocolConfig& settings) = 0; // 1
    virtual void SendBestMove(const String& move, const String& ponder, bool offerDraw, bool resign) = 0; // 2
    virtual void SendCurrentMove(std::int64_t nodes, std::int64_t tbHits, std::int64_t time, int depth,
                                 const String& move, int moveIndex, std::int64_t hashUsed, std::int64_t hashSize,
                                 const String& line) = 0;                                     // 3
    virtual void SendMultiPv(const RootMoveList& list) = 0;                                   // 4
    virtual void SendStatistics(const RootMoveList& list, std::int64_t nodes, std::int64_t tbHits, std::int64_t time,
                                std::int64_t hashUsed, std::int64_t hashSize) = 0;            // 5
    virtual void SendPv(int score, int alpha, int beta, std::int64_t nodes, std::int64_t tbHits, std::int64_t time,
                        int depth, std::int64_t hashUsed, std::int64_t hashSize, const String& pv) = 0; // 6
    virtual void SendRefutation(const String& line) = 0;                                      // 7
    virtual void SendIdentity(const String& engineName, tarno_settings::ProtocolConfig& settings) = 0; // 8
    virtual void SendResult(int code) = 0;                                                    // 9
    virtual ISearch* GetSearch() = 0;                                                         // 10
    virtual bool IsCurrLineOn() const = 0;                                                    // 11
    virtual bool IsRefutationsOn() const = 0;                                                 // 12
    virtual void StartSearch() = 0;                                                           // 13
    virtual void StopSearch() = 0;                                                            // 14
    virtual void TerminateWorkers() = 0;                                                      // 15
    virtual void WaitForSearch() = 0;                                                         // 16
};

} // namespace tarno

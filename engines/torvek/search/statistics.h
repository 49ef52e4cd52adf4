#pragma once
// Counters of one search, cleared when a search starts and written to the log.

#include <cstdint>

namespace torvek {

struct SearchStatistics {
    std::uint32_t hashStores, hashProbes, hashHits;
    std::uint32_t evalStores, evalProbes, evalHits;
    std::uint32_t pawnStores, pawnProbes, pawnHits;
    std::uint32_t nullTriesSmall, nullTriesLarge, nullCutsSmall, nullCutsLarge;
    std::uint32_t seeCuts;
    std::uint32_t aspirationResearches;
    std::uint32_t iidSearches;
    std::uint32_t futilityCuts;
    std::uint32_t razorReductions;
    std::uint32_t deltaCuts;
    std::uint32_t quiescenceChecks, quiescenceEvasions; // never counted
    std::uint32_t checkExtensions, singleReplyExtensions, mateThreatExtensions;
    std::uint32_t recaptureExtensions, pawnPushExtensions, pawnEndingExtensions;
    std::uint32_t fullEvaluations, lazyEvaluations;
    std::uint32_t firstMoveCutoffs, cutoffs;
    std::uint32_t zeroWindowSearches, zeroWindowResearches, firstMoveFullWindow;
    // 64-bit, so a long analysis neither wraps the count nor the next poll.
    std::uint64_t nodes;
    std::uint32_t quiescenceNodes;
    std::uint64_t nextPoll;
};

extern SearchStatistics Stats;

} // namespace torvek

#pragma once
// Split points: a node whose first move has been searched hands its remaining
// moves, one at a time and under its ply's lock, to its own thread and to idle
// threads of the search pool. Values that other threads read without the lock
// are relaxed atomics; every decision they lead to is taken again under the
// lock.

#include <atomic>
#include <cstdint>

#include "board/board.h"
#include "tarno_support/sync.h"

namespace tarno {

class Search;
struct PvPool;

// The node fields an assistant takes over when it joins (fixed while the
// split lives).
struct SplitNodeFields {
    std::int32_t nodeKind = 0;
    std::int32_t beta = 0;
    std::int32_t depth = 0;
    std::int32_t extensionFlags = 0;
    std::int32_t extension = 0;
    std::int32_t staticEval = 0;
    bool latePruningAllowed = false;
    bool hashMoveSingular = false;
    BoardMove hashMove = 0;
    BoardMove excludedMove = 0;
    BoardMove killers[2] = {0, 0};
};

// One ply's split point of a search object.
struct SplitRecord {
    std::atomic<std::int32_t> workers{0}; // threads inside, owner included
    std::atomic<bool> accepting{false};   // assistants may still join
    std::atomic<bool> assistantsLeave{false};
    // The split node's shared search state; the owner's ply record keeps its
    // own copy and takes these back when the split has ended.
    std::atomic<std::int32_t> sharedIndex{0}; // the last list entry handed out
    std::atomic<std::int32_t> legalCount{0};
    std::atomic<std::int32_t> alpha{0};
    std::atomic<std::int32_t> beta{0};
    std::atomic<std::int32_t> bestScore{0};
    std::atomic<std::int32_t> nodeKind{0};
    // Read and written under the lock only.
    BoardMove bestMove = 0;
    std::int32_t movesSearched = 0;
    PlyState* node = nullptr;  // the owner's record of the split node
    std::int32_t workIndex = 0; // the split's entry in the owner's workList
    SplitNodeFields fields;
    tarno_support::CriticalSection lock;
};

// A split point a thread works in.
struct WorkEntry {
    PlyState* node = nullptr;
    SplitRecord* split = nullptr;
    std::int32_t ply = 0;
};

// The split-point area of a search object.
struct SplitArea {
    SplitArea();

    SplitRecord records[kPlyCount];
    std::atomic<std::int32_t> activeSplits{0}; // own splits still handing out moves
    // Plies at which this object owns a split, bottom first.
    std::atomic<std::int32_t> splitPlies[kPlyCount];
    std::atomic<std::int32_t> splitPlyCount{0};
    // The split points this object's thread works in, innermost last; only
    // that thread changes it, joiners read entries below a live split's
    // workIndex under that split's lock.
    WorkEntry workList[kPlyCount];
    std::int32_t workCount = 0;
    std::atomic<std::int32_t> deepestSplitPly{-1}; // ply of the innermost entry
    std::atomic<const PlyState*> workNode[kPlyCount]; // the split node served at each ply

    void PushWork(const WorkEntry& entry);
    void PopWorkTo(int count);
    void Reset();
};

// A killer move word: threads that join a split copy the owner's killers
// while the owner keeps updating them.
inline void StoreKiller(BoardMove& slot, BoardMove move)
{
    std::atomic_ref<BoardMove>(slot).store(move, std::memory_order_relaxed);
}

// Is splitting on: more than one search thread and no strength limit.
bool SplittingEnabled();

// The refusals of a split; true when the node may be split now.
bool SplitAllowed(const Search& search, const PlyState& st);

// Opens the node at the object's current ply as a split point (first the
// owner alone inside); answers the owner's workList length before its entry.
int OpenSplit(Search& search, PlyState& st);
// After the owner's share: the split no longer counts as active and leaves
// the object's split stack.
void CloseSplit(Search& search, PlyState& st);

// The choice score of the split at ply q for the assistant; 0 when it cannot
// be joined, else at least 1.
int ScoreSplitPoint(const SplitRecord& split, int q, const Search& assistant);

// The owner's PV at the ply gets the move followed by the assistant's line of
// ply + 1.
void CopyPvToOwner(PvPool& owner, int ply, BoardMove move, const PvPool& assistant);

// Searches moves of the owner's split at ply b on the thread's own board;
// workBefore is the thread's workList length before the split's entries.
void SplitPointSearch(Search& thread, int b, PlyState& node, Search& owner, const SplitNodeFields& fields,
                      int workBefore);

// The assistant, standing at standingPly, joins the owner's split at ply b;
// false when the split no longer takes it.
bool JoinSplitPoint(Search& assistant, int ownerIndex, int b, bool fromHelpLoop, int standingPly);

// The split the assistant standing at standingPly would join: the first pool
// object (in pool order) offering one, its best split there.
bool ChooseSplit(const Search& assistant, int standingPly, int& ownerIndex, int& ply);

// End of a split node: helps the threads still working for it until none
// is left, then takes the split's results back into the record.
void HelpAtSplitNode(Search& search, PlyState& st);

// Does any split point the object works in have alpha >= beta?
bool SplitAbandoned(const Search& search);

// Copies the position of the main object's board into a worker's board.
void CopyBoardState(const Board& from, Board& to);

// Runs a think on the main object with the worker objects 1 .. threads - 1
// searching on threads of their own (benchmarks and tests); cpuCount is left
// at the thread count.
int ThinkWithWorkers(Search& main, int threads);

} // namespace tarno

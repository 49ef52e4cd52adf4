#include "search/tablebase_glue.h"

#include <cstdio>
#include <memory>
#include <new>

#include "board/make_move.h"
#include "board/move_generation.h"
#include "platform/console.h"
#include "search/hash_table.h"
#include "search/search.h"
#include "search/search_settings.h"
#include "tablebase/cache.h"
#include "tablebase/catalogue.h"
#include "tablebase/probe.h"
#include "tablebase/registration.h"
#include "tablebase/signature.h"
#include "tablebase/tarno_layout.h"

namespace tarno {

namespace tb = ::tablebase_tarno;

TablebaseState tablebaseState;

namespace {

std::unique_ptr<std::uint8_t[]> cacheBuffer;

tb::TarnoPieceCounts CountsOf(const Board& b)
{
    tb::TarnoPieceCounts counts{};
    for (int type = 1; type <= 5; ++type)
        for (int colour = 0; colour < 2; ++colour)
            counts.count[type][colour] = b.pieceCount[2 * type - 1 + colour];
    return counts;
}

// The stored value of the Board's position, or kTablebaseNoValue.
int BoardValue(const Board& b)
{
    const PlyState& st = b.Current();
    if ((st.castling & 15) != 0 || b.pieceTotal > tablebaseState.maxPieces)
        return tb::kTablebaseNoValue;
    int found = tb::LookupTablebase(CountsOf(b));
    if (found == 0)
        return tb::kTablebaseNoValue;
    int table = found > 0 ? found : -found;
    bool reversed = found < 0;
    const tb::TablebaseDescriptor& d = tb::TablebaseDescriptors[table];
    const std::int32_t* whiteBase = b.pieceSquares;
    const std::int32_t* blackBase = b.pieceSquares + 16;
    if (reversed)
        std::swap(whiteBase, blackBase);
    int side = (b.whiteToMove != 0) == !reversed ? 0 : 1;
    int fileSide = (d.flags & tb::kTablebaseSymmetric) ? 0 : side;
    int files = 1;
    if (d.flags & tb::kTablebaseSplit) {
        std::uint64_t size = d.size[fileSide];
        if (d.flags & tb::kTablebaseTwoByteEntries)
            size *= 2;
        files = static_cast<int>(size >> 31) + 1;
    }
    bool registered = false;
    for (int i = 0; i < files && i < tb::kMaxTableParts; ++i)
        registered = registered || d.paths[fileSide][i] != nullptr;
    if (!registered || d.indexFunction[side] == nullptr)
        return tb::kTablebaseNoValue;
    int ep = st.epSquare == 0 ? 127 : EpSquareToTablebaseSquare(st.epSquare);
    std::uint64_t index = d.indexFunction[side](reinterpret_cast<const tb::SideInput*>(whiteBase),
                                                reinterpret_cast<const tb::SideInput*>(blackBase), ep,
                                                reversed ? 1 : 0);
    return tb::ProbeTablebase(table, side, index);
}

} // namespace

void ReleaseTablebaseCache() { cacheBuffer.reset(); }

void AllocTablebaseCache(int megabytes)
{
    tablebaseState.cacheMegabytes = megabytes;
    if (tablebaseState.maxPieces == 0)
        return;
    ReleaseTablebaseCache();
    tablebaseState.cacheBytes = static_cast<std::int64_t>(megabytes) << 20;
    std::int64_t bytes = tablebaseState.cacheBytes;
    if (bytes > 0 && bytes <= 0xffffffffLL)
        cacheBuffer.reset(new (std::nothrow) std::uint8_t[bytes]);
    if (cacheBuffer && tb::InitTablebaseCache(cacheBuffer.get(), static_cast<std::uint32_t>(bytes)) == 1) {
        std::printf("Using %.3f MB cache for TBs\n", static_cast<double>(bytes) / (1 << 20));
        platform::flushOutput();
        return;
    }
    tb::InitTablebaseCache(nullptr, 0); // switch the library's cache off before the buffer goes
    tablebaseState.maxPieces = 0;
    ReleaseTablebaseCache();
}

void InitTablebaseAccess(const char* pathList)
{
    tablebaseState.maxPieces = tb::InitTablebases(pathList == nullptr ? "" : pathList);
    if (tablebaseState.maxPieces > 0 && tablebaseState.cacheBytes == 0)
        AllocTablebaseCache(tablebaseState.cacheMegabytes);
}

int EpSquareToTablebaseSquare(int square) { return FileOf(square) + 8 * (square / 16 - 3); }

int TablebaseScoreToSearchScore(int value, int ply)
{
    if (value > 0)
        return 2 * value - ply - 45533;
    if (value < 0)
        return 2 * value + ply + 45532;
    return 0;
}

bool ProbeBoardTablebase(const Board& b, int& score)
{
    int value = BoardValue(b);
    if (value == tb::kTablebaseNoValue)
        return false;
    score = TablebaseScoreToSearchScore(value, b.ply);
    return true;
}

bool ProbeTablebaseInSearch(Search& search)
{
    if (!tablebaseState.probing || searchSettings.tablebaseDepth >= 99)
        return false;
    Board& b = search.board;
    PlyState& st = b.Current();
    int p = b.ply;
    int limit = search.iterationDepth - searchSettings.tablebaseDepth;
    if (st.nodeKind == kPvNode ? p < limit : p > limit)
        return false;
    if (p > 2) {
        const PlyState& parent = b.plies[p - 1];
        if (!MoveIsNoisy(parent.movePlayed) && parent.nodeKind != kPvNode)
            return false;
    }
    int value = BoardValue(b);
    if (value == tb::kTablebaseNoValue)
        return false;
    st.value = TablebaseScoreToSearchScore(value, p);
    search.tablebaseHits.fetch_add(1, std::memory_order_relaxed);
    if (p < kPvPlies)
        search.pv.cells[search.pv.head[p]].move = 0;
    b.CompleteKey();
    // Stored as an exact entry: the window -20000 .. 20000, no move.
    PlyState saved = st;
    st.bestScore = st.value;
    st.entryAlpha = -20000;
    st.beta = 20000;
    st.bestMove = 0;
    st.mateThreat = false;
    StoreHashEntry(search);
    st.bestScore = saved.bestScore;
    st.entryAlpha = saved.entryAlpha;
    st.beta = saved.beta;
    st.bestMove = saved.bestMove;
    st.mateThreat = saved.mateThreat;
    return true;
}

void FilterSearchMoves(Board& b)
{
    if (!searchMoves.restricted)
        return;
    PlyState& st = b.Current();
    int kept = 0;
    for (int i = 0; i < st.legalCount; ++i) {
        bool listed = false;
        for (int j = 0; j < searchMoves.moves.count && !listed; ++j)
            listed = static_cast<BoardMove>(searchMoves.moves[j]) == st.moves[i];
        if (listed) {
            st.moves[kept] = st.moves[i];
            st.moveScores[kept] = st.moveScores[i];
            ++kept;
        }
    }
    st.legalCount = kept;
    b.moveCount = kept;
}

bool PrepareRootMoves(Board& b, bool useTablebases)
{
    GenerateMoves(b);
    if (searchMoves.restricted) {
        FilterSearchMoves(b);
        if (b.Current().legalCount == 0)
            GenerateMoves(b);
    }
    PlyState& st = b.Current();
    int root = 0;
    if (!useTablebases || st.checkWeights != 0 || !ProbeBoardTablebase(b, root))
        return true;
    bool complete = true;
    for (int i = 0; i < st.legalCount; ++i) {
        BoardMove m = st.moves[i];
        DoMove(b, m);
        int score = 0;
        bool probed = ProbeBoardTablebase(b, score);
        UndoMove(b, m);
        if (probed) {
            st.moveScores[i] = -score;
        } else {
            st.moveScores[i] = root > 19488 ? 19488 : root >= 0 ? -1 : -19488;
            complete = false;
        }
    }
    SortMoves(st, 0, st.legalCount);
    auto keepAtLeast = [&](int bound) {
        int n = 0;
        while (n < st.legalCount && st.moveScores[n] >= bound)
            ++n;
        st.legalCount = n;
        b.moveCount = n;
    };
    int best = st.legalCount > 0 ? st.moveScores[0] : 0;
    if (best > 19488) {
        if (complete)
            st.legalCount = b.moveCount = 1;
        else
            keepAtLeast(19488);
        return true;
    }
    if (best < -1)
        return true;
    bool ahead = b.whiteToMove ? b.material > 0 : b.material < 0;
    if (ahead || best != 0) {
        keepAtLeast(-1);
        return false;
    }
    if (complete)
        st.legalCount = b.moveCount = 1;
    else
        keepAtLeast(-1);
    return true;
}

} // namespace tarno

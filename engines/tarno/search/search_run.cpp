#include "search/search_run.h"

#include <algorithm>

#include "board/make_move.h"
#include "board/move_generation.h"
#include "board/position_text.h"
#include "frontend/protocol_adapter.h"
#include "search/hash_table.h"
#include "search/search.h"
#include "search/search_settings.h"
#include "search/think.h"
#include "search/time_control.h"
#include "tarno_support/sync.h"

namespace tarno {

using tarno_support::String;

namespace {

bool Stopped() { return searchSettings.stopFlag.load(std::memory_order_relaxed) != 0; }

BoardMove BestRootMove(const Search& s) { return s.rootMoves.count > 0 ? s.rootMoves.moves[0].move : 0; }

} // namespace

bool IsLegalMove(Board& b, BoardMove m)
{
    if (!IsPlausibleMove(m, b))
        return false;
    GenerateMoves(b);
    const PlyState& st = b.Current();
    return std::find(st.moves, st.moves + st.legalCount, m) != st.moves + st.legalCount;
}

bool IsPlausibleMove(BoardMove move, const Board& board) { return move != 0 && HashMoveFits(board, move); }

BoardMove FindPonderMove(Search& search)
{
    BoardMove best = BestRootMove(search);
    if (best == 0)
        return 0;
    Board& b = search.board;
    b.ply = 0;
    DoMove(b, best);
    BoardMove candidate = search.rootMoves.moves[0].pv[0] == best ? search.rootMoves.moves[0].pv[1] : 0;
    if (!IsLegalMove(b, candidate)) {
        b.CompleteKey();
        candidate = ProbeRootHashMove(b.Current().fullKeyHigh, b.Current().fullKeyLow);
        if (!IsLegalMove(b, candidate))
            candidate = 0;
    }
    if (candidate == 0 || gameKeyHistory.gamePlyCount < searchSettings.maxBookPly) {
        BoardMove book = ProbeBook(search);
        if (IsLegalMove(b, book))
            candidate = book;
    }
    UndoMove(b, best);
    return candidate;
}

bool ShouldResign(int score)
{
    const SearchSettings& s = searchSettings;
    int n = gameKeyHistory.gamePlyCount;
    if (!s.resignEnabled || n < 5 || score >= -s.resignThreshold)
        return false;
    return gameMoves.scores[n - 2] < -s.resignThreshold && gameMoves.scores[n - 4] < -s.resignThreshold;
}

void SendBestMove(Search& search, BoardMove best, int score, bool resign)
{
    IProtocolAdapter* adapter = searchSettings.outputAdapter;
    if (!searchSettings.outputEnabled || adapter == nullptr)
        return;
    if (best == 0) {
        adapter->SendText(String("Error: Fatal no best move"));
        if (timeControl.protocolMode == 2)
            adapter->SendBestMove(String("0000"), String(""), false, false);
        return;
    }
    bool offerDraw = !resign && score == 0 && search.board.plies[0].halfmoveClock > 30;
    String ponder = search.ponderMove != 0 ? MoveToText(search.ponderMove) : String("");
    adapter->SendBestMove(MoveToText(best), ponder, offerDraw, resign);
}

int RunUci(Search& search)
{
    search.ponderMove = 0;
    int score = search.Think();
    while (!Stopped() && (timeControl.pondering.load(std::memory_order_relaxed) ||
                          searchSettings.infiniteMode.load(std::memory_order_relaxed))) {
        if (!HasTimeForNextIteration())
            searchSettings.stopFlag.store(1, std::memory_order_relaxed);
        tarno_support::SleepMilliseconds(1);
    }
    timeControl.pondering = false;
    search.ponderMove = FindPonderMove(search);
    BoardMove best = BestRootMove(search);
    int r = search.PlayGameMove(best, score);
    SendBestMove(search, best, score, false);
    return r;
}

int RunXBoard(Search& search)
{
    // The XBoard run without pondering; the ponder cycle comes with the XBoard commands.
    timeControl.pondering = false;
    search.ponderMove = 0;
    int score = search.Think();
    bool resign = ShouldResign(score);
    if (searchSettings.infiniteMode.load(std::memory_order_relaxed))
        return 0;
    search.ponderMove = FindPonderMove(search);
    BoardMove best = BestRootMove(search);
    int r = 0;
    if (!resign)
        r = search.PlayGameMove(best, score);
    SendBestMove(search, best, score, resign);
    if (searchSettings.outputAdapter != nullptr)
        searchSettings.outputAdapter->SendResult(r);
    return r;
}

int PonderSearch::GetBestMove(tarno_support::String& bestMove)
{
    idle = false;
    int r = timeControl.protocolMode == 1 ? RunXBoard(*this) : RunUci(*this);
    bestMove = MoveToText(rootMoves.count > 0 ? rootMoves.moves[0].move : 0);
    return r;
}

bool PonderSearch::IsPonderMove(const char* text)
{
    if (!ponderEnabled.load(std::memory_order_relaxed) || !timeControl.pondering.load(std::memory_order_relaxed))
        return false;
    BoardMove m = ParseMove(board, text);
    return m != 0 && MoveFrom(m) == MoveFrom(ponderMove) && MoveTo(m) == MoveTo(ponderMove) &&
           MovePromotion(m) == MovePromotion(ponderMove);
}

void PonderSearch::PonderHit()
{
    timeControl.pondering = false;
    if (bookMove != 0)
        searchSettings.stopFlag.store(1, std::memory_order_relaxed);
}

} // namespace tarno

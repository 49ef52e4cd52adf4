#include "search/search_run.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

#include "board/make_move.h"
#include "board/move_generation.h"
#include "board/position_text.h"
#include "frontend/protocol_adapter.h"
#include "frontend/winboard_adapter.h"
#include "platform/console.h"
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

// The ICS line of a finished think (nothing unless ICS mode is on).
void ChatStatistics(Search& search, int score)
{
    TellAll(search, search.iterationDepth, score, search.GetElapsed(), search.TotalNodes(), search.ponderMove);
}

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
    ChatStatistics(search, score);
    BoardMove best = BestRootMove(search);
    int r = search.PlayGameMove(best, score);
    if (r == kGameRecordFull) {
        std::printf("Error: Cannot handle more than 1000 moves in a Game\n");
        platform::flushOutput();
    }
    SendBestMove(search, best, score, false);
    return r;
}

namespace {

std::atomic<bool> abandoned{false};

// The texts that name the move being pondered on, kept apart from the board,
// which the search changes while the front end compares a move text.
struct PonderTexts {
    std::mutex lock;
    bool valid = false;
    std::string coordinate; // from, to and promotion letter
    std::string own;        // as the engine writes it (Chess960 castling)
    std::string castling;   // "O-O" / "O-O-O" for a castling move
};
PonderTexts ponderTexts;

void SetPonderTexts(BoardMove m)
{
    bool castles = IsCastlingMove(m);
    std::string coordinate = (castles ? SquareText(MoveFrom(m)) + SquareText(MoveTo(m)) : MoveToText(m)).Text();
    int kind = MoveKind(m);
    std::string castling;
    if (castles)
        castling = kind == kWhiteShortCastling || kind == kBlackShortCastling ? "O-O" : "O-O-O";
    std::lock_guard<std::mutex> guard(ponderTexts.lock);
    ponderTexts.valid = true;
    ponderTexts.coordinate = coordinate;
    ponderTexts.own = MoveToText(m).Text();
    ponderTexts.castling = castling;
}

void ClearPonderTexts()
{
    std::lock_guard<std::mutex> guard(ponderTexts.lock);
    ponderTexts.valid = false;
}

bool NamesPonderMove(const char* text)
{
    std::string t = text;
    if (t == "0-0")
        t = "O-O";
    if (t == "0-0-0")
        t = "O-O-O";
    if (t.size() >= 4) // files may come in capitals
        for (int i : {0, 2})
            t[i] = static_cast<char>(t[i] >= 'A' && t[i] <= 'H' ? t[i] - 'A' + 'a' : t[i]);
    std::lock_guard<std::mutex> guard(ponderTexts.lock);
    return ponderTexts.valid && !t.empty() &&
           (t == ponderTexts.coordinate || t == ponderTexts.own || t == ponderTexts.castling);
}

void SendHint(BoardMove ponder)
{
    IProtocolAdapter* adapter = searchSettings.outputAdapter;
    if (searchSettings.outputEnabled && adapter != nullptr)
        adapter->SendText(String("Hint: ") + MoveToText(ponder));
}

void SendResult(int r)
{
    if (searchSettings.outputEnabled && searchSettings.outputAdapter != nullptr)
        searchSettings.outputAdapter->SendResult(r);
}

bool Pondering() { return timeControl.pondering.load(std::memory_order_relaxed); }


} // namespace

void AbandonRunningSearch(bool on) { abandoned.store(on); }

int RunXBoard(Search& search)
{
    timeControl.pondering = false;
    search.ponderMove = 0;
    int score = search.Think();
    bool resign = ShouldResign(score);
    BoardMove best = BestRootMove(search);
    int r = 0;
    // Ponder cycle: send the move, play the expected reply and think on, while
    // the game record holds the move, the reply and the move found on it.
    while (!Pondering() && search.ponderEnabled.load(std::memory_order_relaxed) && !abandoned.load()) {
        if (gameKeyHistory.gamePlyCount + 3 > kMaxGamePlies)
            break;
        // A stop that came just before the flag is cleared has switched pondering off first.
        searchSettings.stopFlag.exchange(0);
        if (!search.ponderEnabled.load() || searchSettings.infiniteMode.load(std::memory_order_relaxed))
            break;
        search.ponderMove = FindPonderMove(search);
        if (search.ponderMove == 0)
            break;
        timeControl.pondering = true;
        ChatStatistics(search, score);
        bool ended = resign;
        if (!resign) {
            r = search.PlayGameMove(best, score);
            ended = r != kGameGoesOn;
            if (!ended && search.PlayGameMove(search.ponderMove, kNoScore) != kGameGoesOn) {
                search.TakeBack();
                ended = true;
            }
        }
        if (ended) {
            search.ponderMove = 0;
            SendBestMove(search, best, score, resign);
            SendResult(r);
            break; // pondering stays set: no second move below
        }
        SetPonderTexts(search.ponderMove);
        SendBestMove(search, best, score, false);
        SendResult(r);
        SendHint(search.ponderMove);
        score = search.Think();
        resign = ShouldResign(score);
        while (searchSettings.stopFlag.load(std::memory_order_relaxed) == 0 && Pondering()) {
            if (!HasTimeForNextIteration())
                searchSettings.stopFlag.store(1, std::memory_order_relaxed);
            tarno_support::SleepMilliseconds(1);
        }
        ClearPonderTexts();
        if (Pondering()) {
            // Another move came, or the search was stopped: back to the game position.
            search.TakeBack();
            break;
        }
        search.ponderMove = 0;
        best = BestRootMove(search);
        r = 0;
    }
    if (searchSettings.infiniteMode.load(std::memory_order_relaxed) || Pondering() || abandoned.load())
        return r;
    search.ponderMove = FindPonderMove(search);
    ChatStatistics(search, score);
    if (best == 0) {
        // No legal move: the error text alone.
        SendBestMove(search, best, score, resign);
        return 0;
    }
    if (!resign)
        r = search.PlayGameMove(best, score);
    SendBestMove(search, best, score, resign);
    SendResult(r);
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
    return text != nullptr && NamesPonderMove(text);
}

void PonderSearch::PonderHit()
{
    timeControl.pondering = false;
    if (bookMove != 0)
        searchSettings.stopFlag.store(1, std::memory_order_relaxed);
}

} // namespace tarno

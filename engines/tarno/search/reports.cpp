#include "search/reports.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "board/make_move.h"
#include "board/move_generation.h"
#include "board/position_text.h"
#include "frontend/protocol_adapter.h"
#include "search/hash_table.h"
#include "search/root_search.h"
#include "search/search.h"
#include "search/search_settings.h"
#include "search/time_control.h"

namespace tarno {

using tarno_support::String;

std::int64_t lastInfoTime = 0;

void ReportIteration(Search& search, BoardMove move, int depth, int score, std::int64_t elapsed,
                     std::int64_t nodes, int alpha, int beta)
{
    IProtocolAdapter* adapter = searchSettings.outputAdapter;
    std::int64_t own = timeControl.ownTime;
    if (adapter == nullptr || (own != 0 && own < 500) || !searchSettings.ThinkingShown())
        return;
    String text = GetRootPvText(0, search.rootMoves);
    if (text.Length() == 0)
        text = MoveToText(move);
    if (searchSettings.multiPV == 1)
        adapter->SendPv(score, alpha, beta, nodes, search.TotalTablebaseHits(), elapsed, depth,
                        hashTable.NewEntries(), hashTable.SlotCount(), text);
    else if (searchSettings.multiPV > 1)
        adapter->SendStatistics(search.rootMoves, search.TotalNodes(), search.TotalTablebaseHits(), elapsed,
                                hashTable.NewEntries(), hashTable.SlotCount());
}

void ReportCurrentMove(Search& search, BoardMove move, int index)
{
    IProtocolAdapter* adapter = searchSettings.outputAdapter;
    if (search.iterationDepth < 5 || !searchSettings.ThinkingShown() || adapter == nullptr)
        return;
    std::int64_t now = ElapsedMilliseconds();
    if (now < lastInfoTime + 1000)
        return;
    lastInfoTime = now;
    String line;
    if (adapter->IsCurrLineOn()) {
        const Board& b = search.board;
        int most = std::min(search.iterationDepth - 5, b.ply);
        for (int k = 0; k < most && b.plies[k].movePlayed != 0; ++k) {
            line += " ";
            line += MoveToText(b.plies[k].movePlayed);
        }
    }
    adapter->SendCurrentMove(search.TotalNodes(), search.TotalTablebaseHits(), now, search.iterationDepth,
                             MoveToText(move), index, hashTable.NewEntries(), hashTable.SlotCount(), line);
}

namespace {

// Is the move one of the legal moves of the board's position? The current
// ply's list is left as it was.
bool IsLegalHere(Board& b, BoardMove m)
{
    if (m == 0 || !HashMoveFits(b, m))
        return false;
    PlyState& st = b.Current();
    int savedCount = st.legalCount, savedMoves = b.moveCount;
    BoardMove moves[kMoveListSize];
    std::int32_t scores[kMoveListSize];
    std::copy(st.moves, st.moves + kMoveListSize, moves);
    std::copy(st.moveScores, st.moveScores + kMoveListSize, scores);
    GenerateMoves(b);
    bool found = std::find(st.moves, st.moves + st.legalCount, m) != st.moves + st.legalCount;
    std::copy(moves, moves + kMoveListSize, st.moves);
    std::copy(scores, scores + kMoveListSize, st.moveScores);
    st.legalCount = savedCount;
    b.moveCount = savedMoves;
    return found;
}

} // namespace

void ReportRefutation(Search& search, BoardMove move, bool force)
{
    IProtocolAdapter* adapter = searchSettings.outputAdapter;
    if (!force && (search.iterationDepth < 6 || !searchSettings.ThinkingShown() || adapter == nullptr ||
                   !adapter->IsRefutationsOn()))
        return;
    if (adapter == nullptr)
        return;
    String text = MoveToText(move);
    text += " ";
    String line = PvChainText(search, search.pv.head[1]);
    if (line.Length() == 0) {
        // A refuted move leaves no line below it (the reply cut off), only the reply.
        Board& b = search.board;
        BoardMove reply = b.plies[b.ply + 1].bestMove;
        DoMove(b, move);
        if (IsLegalHere(b, reply)) {
            line = MoveToText(reply);
            line += " ";
        }
        UndoMove(b, move);
    }
    text += line;
    adapter->SendRefutation(text);
}

String GetRootPvText(int index, const RootMoveList& list)
{
    return index >= 0 && index < list.count ? list.moves[index].pvText : String("");
}

String PvChainText(const Search& search, int cell)
{
    String text;
    for (int steps = 0; cell >= 0 && cell < kPvCells && steps < kPvCells; ++steps) {
        BoardMove m = search.pv.cells[cell].move;
        if (m == 0)
            break;
        text += MoveToText(m);
        text += " ";
        cell = search.pv.cells[cell].link;
    }
    return text;
}

String GameText(const Board& b)
{
    String text;
    for (int i = 0; i < b.ply; ++i) {
        if (i % 2 == 0) {
            text += String(static_cast<std::int32_t>(i / 2 + 1));
            text += ". ";
        }
        text += MoveToText(b.plies[i].movePlayed);
        text += " ";
    }
    return text;
}

String BestLineText(const Search& search, int most)
{
    // The first record's text, as the thinking lines showed it, cut after `most` moves.
    std::string line = GetRootPvText(0, search.rootMoves).Text();
    std::string out;
    std::size_t at = 0;
    for (int moves = 0; moves < most && at < line.size();) {
        std::size_t end = line.find(' ', at);
        if (end == std::string::npos)
            end = line.size();
        std::string word = line.substr(at, end - at);
        at = end + 1;
        if (word.empty())
            continue;
        if (word.back() != '.')
            ++moves;
        out += word + " ";
    }
    return String(out.c_str());
}

String BuildPvText(Search& search, int index, int ply, int remaining)
{
    Board& b = search.board;
    if (remaining <= 0 || b.ply + 1 >= kPlyCount)
        return String("");
    BoardMove move = 0;
    int next = -1;
    if (index >= 0 && index < kPvCells && search.pv.cells[index].move != 0 && search.pv.cells[index].link != -1) {
        move = search.pv.cells[index].move;
        next = search.pv.cells[index].link;
    } else {
        b.CompleteKey();
        move = ProbeRootHashMove(b.Current().fullKeyHigh, b.Current().fullKeyLow);
    }
    // A table move may come from another position with the same key.
    if (!IsLegalHere(b, move))
        return String("");
    if (ply > 0 && IsDrawPosition(b))
        return String("");
    String text;
    if (timeControl.protocolMode == 1 && ply % 2 == 0) {
        text += String(static_cast<std::int32_t>(ply / 2 + 1));
        text += ". ";
    }
    text += MoveToText(move);
    DoMove(b, move);
    String rest = BuildPvText(search, next, ply + 1, remaining - 1);
    UndoMove(b, move);
    text += " ";
    text += rest;
    return text;
}

} // namespace tarno

#include "frontend/winboard_adapter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/position_text.h"
#include "frontend/output.h"
#include "frontend/search_threads.h"
#include "search/reports.h"
#include "search/search.h"
#include "search/search_run.h"
#include "search/search_settings.h"
#include "search/time_control.h"
#include "tarno_support/tokenizer.h"

namespace tarno {

using tarno_support::String;
using tarno_support::Tokenizer;

namespace {

PonderSearch& MainSearch() { return SearchPool(0); }

bool SearchRuns() { return SearchThreadRecord(0).running; }

// Not empty and readable with "%ld".
bool IsNumber(const String& token)
{
    long v = 0;
    return token.Length() > 0 && std::sscanf(token.Text(), "%ld", &v) == 1;
}

String Text(const std::string& s) { return String(s.c_str()); }

// A move beyond the game record, or a search whose move would be one.
const char kRecordFullError[] = "Error (game record full):";

} // namespace

int IncrementMilliseconds(const char* text)
{
    // Seconds, possibly with a fraction ("0.1"); at most a day, never below 0.
    double seconds = 0;
    if (text == nullptr || std::sscanf(text, "%lf", &seconds) != 1 || !(seconds > 0))
        return 0;
    return static_cast<int>(std::lround(std::min(seconds, 86400.0) * 1000));
}

int ScoreToCentipawns(int s)
{
    if (s > 19488)
        return s - 10001;
    if (s < -19488)
        return s + 10001;
    return s * 100 / 200;
}

void SendXBoardResult(int code)
{
    static const char* const texts[] = {nullptr,
                                        "1-0 {White mates}\n",
                                        "0-1 {Black mates}\n",
                                        "1/2-1/2 {Draw by repetition}\n",
                                        "1/2-1/2 {Insufficient Material}\n",
                                        "1/2-1/2 {Stalemate}",
                                        "1/2-1/2 {Draw by 50 moves rule}\n"};
    if (code >= 1 && code <= 6)
        WriteStdout(String(texts[code]));
}

void TellAll(Search& search, int depth, int score, std::int64_t time, std::int64_t nodes, BoardMove ponderMove)
{
    if (!searchSettings.icsMode)
        return;
    // Over UCI the same words go out as an info string.
    auto tell = [](const String& line) {
        WriteStdout(timeControl.protocolMode == 2 ? String("info string ") + line : line);
    };
    if (depth == 0) {
        tell(String("tellall book move"));
        return;
    }
    String pv;
    if (searchSettings.showPv)
        pv = BestLineText(search, 40);
    int v = score / 2;
    int a = std::abs(v);
    std::string text = "tellall [s=";
    text += v > 0 ? "+" : v < 0 ? "-" : "";
    text += std::to_string(a / 100) + "." + (a % 100 < 10 ? "0" : "") + std::to_string(a % 100) + "] ";
    text += "[d=" + std::to_string(depth) + "] ";
    if (time != 0)
        text += "[nps=" + std::to_string(nodes / time) + "k] ";
    text += "[t=" + std::to_string(time / 1000) + "s] [pv=" + pv.Text() + "]";
    tell(Text(text));
    if (ponderMove != 0 && searchSettings.showPv)
        tell(String("tellall ponder on ") + MoveToText(ponderMove));
}

void WinboardAdapter::SendIdentity(const String& engineName, tarno_settings::ProtocolConfig&)
{
    String features("feature sigint=0 sigterm=0 usermove=1 reuse=1 setboard=1 analyze=1 ics=1 "
                    "variants=\"normal,fischerandom\" myname=\"");
    features += engineName;
    features += "\"";
    SendOutput(features);
    SendOutput(String("feature done=1"));
}

void WinboardAdapter::SendBestMove(const String& move, const String&, bool offerDraw, bool resign)
{
    if (resign) {
        SendOutput(String("resign"));
        return;
    }
    if (offerDraw)
        SendOutput(String("offer draw"));
    SendOutput(String("move ") + move);
}

void WinboardAdapter::SendResult(int code) { SendXBoardResult(code); }

void WinboardAdapter::SendPv(int score, int, int, std::int64_t nodes, std::int64_t, std::int64_t time, int depth,
                             std::int64_t, std::int64_t, const String& pv)
{
    // The numbers have bounded widths; the variation is appended whole.
    char head[128];
    std::snprintf(head, sizeof head, "%3ld %7ld %7s %13s ", static_cast<long>(depth),
                  static_cast<long>(ScoreToCentipawns(score)), std::to_string(time / 10).c_str(),
                  std::to_string(nodes).c_str());
    String line(head);
    line += pv;
    SendOutput(line);
    Search& s = MainSearch();
    std::lock_guard<std::mutex> guard(statusLock_);
    status_.elapsed = time;
    status_.nodes = nodes;
    status_.depth = depth;
    status_.moveIndex = s.rootMoveIndex;
    status_.moveCount = s.GetRootMoveCount();
    status_.move = s.GetCurrentMoveText();
}

void WinboardAdapter::SendCurrentMove(std::int64_t nodes, std::int64_t, std::int64_t time, int depth,
                                      const String& move, int moveIndex, std::int64_t, std::int64_t, const String&)
{
    int count = MainSearch().GetRootMoveCount();
    std::lock_guard<std::mutex> guard(statusLock_);
    status_ = Status{time, nodes, depth, moveIndex, count, move};
}

void WinboardAdapter::SendStatus()
{
    Status st;
    if (SearchRuns()) {
        std::lock_guard<std::mutex> guard(statusLock_);
        st = status_;
    } else {
        const PonderSearch& s = MainSearch();
        st = Status{s.GetElapsed(), s.TotalNodes(), s.GetIterationDepth(), s.GetRootMoveIndex(),
                    s.GetRootMoveCount(), s.GetCurrentMoveText()};
    }
    std::string text = "stat01: " + std::to_string(st.elapsed / 10) + " " + std::to_string(st.nodes) + " " +
                       std::to_string(st.depth) + " " + std::to_string(st.moveCount - st.moveIndex) + " " +
                       std::to_string(st.moveCount) + " " + st.move.Text();
    SendOutput(Text(text));
}

void WinboardAdapter::StopSearch()
{
    ProtocolAdapter::StopSearch();
    ApplyPending();
}

bool WinboardAdapter::NoPosition(const String& command)
{
    if (positionRefused_)
        SendOutput(String("Error (no position set up):") + command);
    return positionRefused_;
}

bool WinboardAdapter::RecordFull(const String& command)
{
    if (MainSearch().IsInfinite() || !GameRecordFull())
        return false;
    SendOutput(String(kRecordFullError) + command);
    return true;
}

void WinboardAdapter::StartSearch()
{
    if (positionRefused_)
        return;
    PonderSearch& s = MainSearch();
    if (!s.IsInfinite() && timeControl.clockMode == kNoClock && s.depthLimit >= 80)
        s.SetMaxDepth(Search::kDefaultDepthLimit);
    ProtocolAdapter::StartSearch();
}

void WinboardAdapter::RefusePosition()
{
    AbandonSearch();
    positionRefused_ = true;
}

void WinboardAdapter::AbandonSearch()
{
    AbandonRunningSearch(true);
    StopSearch();
    AbandonRunningSearch(false);
}

void WinboardAdapter::ApplyWhenIdle()
{
    if (!SearchRuns())
        ApplyPending();
}

void WinboardAdapter::ApplyPending()
{
    PonderSearch& s = MainSearch();
    const Limit& l = limit_;
    auto reassert = [&s, &l] {
        if (l.kind == Limit::kDepth)
            s.SetMaxDepth(l.depth);
        else if (l.kind == Limit::kMoveTime)
            s.SetMoveTime(l.moveTime);
    };
    if (pending_.limit) {
        if (l.kind == Limit::kLevel)
            s.SetTimeControl(l.movesToGo, l.baseTime, l.increment);
        else if (l.kind == Limit::kDepth)
            s.SetTimeControl(0, 0, 0);
        reassert();
    }
    if (pending_.ownTime) {
        s.SetOwnTime(*pending_.ownTime);
        reassert();
    }
    if (pending_.opponentTime)
        s.SetOpponentTime(*pending_.opponentTime);
    if (pending_.post)
        *pending_.post ? s.EnablePost() : s.DisablePost();
    if (pending_.debug)
        s.SetDebugMode(*pending_.debug);
    if (pending_.variant)
        s.SetChess960(*pending_.variant);
    pending_ = Pending{};
}

void WinboardAdapter::SetLimit(const Limit& limit)
{
    limit_ = limit;
    pending_.limit = true;
    ApplyWhenIdle();
}

void WinboardAdapter::ClearHash()
{
    MainSearch().ClearHash();
    // The clock went back to the level's base time; the limit in force holds on it.
    pending_.limit = limit_.kind != Limit::kNone;
    ApplyWhenIdle();
}

void WinboardAdapter::Level(Tokenizer& words)
{
    Limit l;
    l.kind = Limit::kLevel;
    l.movesToGo = static_cast<int>(ParseLong(words.NextToken().Text()));
    std::string base = words.NextToken().Text();
    long seconds = 0;
    std::size_t colon = base.find(':');
    if (colon != std::string::npos) {
        seconds = ParseLong(base.c_str() + colon + 1);
        base.erase(colon);
    }
    l.baseTime = static_cast<std::int64_t>(ParseLong(base.c_str())) * 60000 + static_cast<std::int64_t>(seconds) * 1000;
    l.increment = IncrementMilliseconds(words.RestOfLine().Text());
    SetLimit(l);
}

void WinboardAdapter::MoveCommand(const String& move)
{
    if (NoPosition(move))
        return;
    PonderSearch& s = MainSearch();
    if (!forceMode && s.IsPonderMove(move.Text())) {
        // The ponder search goes on as the real search, with the clock just received.
        if (pending_.ownTime && (limit_.kind == Limit::kLevel || limit_.kind == Limit::kNone) &&
            timeControl.clockMode == kClock) {
            bool runOut = *pending_.ownTime <= 0;
            timeControl.clockRunOut.store(runOut, std::memory_order_relaxed);
            timeControl.ownTime.store(runOut ? 1 : *pending_.ownTime, std::memory_order_relaxed);
        }
        s.PonderHit();
        return;
    }
    StopSearch();
    int r = s.PlayMove(move.Text(), true);
    if (r == kIllegalMove)
        SendOutput(String("Error (illegal move):") + move);
    else if (r == kGameRecordFull)
        SendOutput(String(kRecordFullError) + move);
    else if (!forceMode && r == kGameGoesOn && !RecordFull(move))
        StartSearch();
}

bool WinboardAdapter::HandleCommand(const String& line, tarno_settings::ProtocolConfig& settings)
{
    if (ProtocolAdapter::HandleCommand(line, settings))
        return true;
    PonderSearch& s = MainSearch();
    Tokenizer words(line);
    const String command = words.NextToken();
    auto is = [&command](const char* word) { return command == word; };
    auto number = [&words]() { return ParseLong(words.NextToken().Text()); };
    if (command.Length() == 0 || is("random") || is("computer") || is("draw") || is("accepted") ||
        is("rejected")) {
        // nothing to do
    } else if (is(".")) {
        SendStatus();
    } else if (is("protover")) {
        String v = words.NextToken();
        if (!IsNumber(v))
            SendOutput(String("Error (unknown parameter):"));
        protocolVersion = static_cast<int>(ParseLong(v.Text()));
    } else if (is("new")) {
        AbandonSearch();
        s.LearnFromGame();
        s.SetChess960(1);
        ClearHash();
        s.NewGame();
        positionRefused_ = false;
        forceMode = false;
        engineWhite = false;
        if (s.IsInfinite()) // an analysis goes on from the start board
            StartSearch();
    } else if (is("sd")) {
        Limit l;
        l.kind = Limit::kDepth;
        l.depth = static_cast<int>(number());
        SetLimit(l);
    } else if (is("st")) {
        Limit l;
        l.kind = Limit::kMoveTime;
        l.moveTime = static_cast<std::int64_t>(number()) * 1000;
        SetLimit(l);
    } else if (is("level")) {
        Level(words);
    } else if (is("time")) {
        pending_.ownTime = static_cast<std::int64_t>(number()) * 10;
        ApplyWhenIdle();
    } else if (is("otim")) {
        pending_.opponentTime = static_cast<std::int64_t>(number()) * 10;
        ApplyWhenIdle();
    } else if (is("post") || is("nopost")) {
        pending_.post = is("post");
        ApplyWhenIdle();
    } else if (is("debug")) {
        pending_.debug = static_cast<int>(number());
        ApplyWhenIdle();
    } else if (is("hard")) {
        s.EnablePonder();
    } else if (is("easy")) {
        if (s.IsPondering())
            StopSearch();
        s.DisablePonder();
    } else if (is("white") || is("black")) {
        engineWhite = is("white");
    } else if (is("go")) {
        forceMode = false;
        AbandonSearch();
        if (!NoPosition(command) && !RecordFull(command))
            StartSearch();
    } else if (is("?")) {
        StopSearch();
        s.SetInfinite(false);
    } else if (is("exit")) {
        // Ends an analysis; a think of the engine's own ends without a move.
        AbandonSearch();
        s.SetInfinite(false);
    } else if (is("usermove")) {
        MoveCommand(String(words.NextToken()));
    } else if (IsMoveText(command.Text())) {
        MoveCommand(command);
    } else if (is("undo") || is("remove")) {
        // "remove" takes back the engine's move and the interface's.
        AbandonSearch();
        s.TakeBack();
        if (is("remove"))
            s.TakeBack();
        if (s.IsInfinite())
            StartSearch();
    } else if (is("force")) {
        forceMode = true;
        AbandonSearch();
        ClearHash();
    } else if (is("setboard")) {
        AbandonSearch();
        ClearHash();
        String fen = words.RestOfLine();
        positionRefused_ = !s.SetPosition(fen.Text());
        if (!positionRefused_) {
            if (s.IsInfinite())
                StartSearch();
        } else {
            SendOutput(String("Error (illegal fen string):") + fen);
        }
    } else if (is("analyze")) {
        AbandonSearch();
        Limit l;
        l.kind = Limit::kLevel; // no clock
        SetLimit(l);
        s.SetInfinite(true);
        forceMode = false;
        if (!NoPosition(command))
            StartSearch();
    } else if (is("ping")) {
        StopSearch();
        SendOutput(String("pong ") + words.NextToken());
    } else if (is("result")) {
        AbandonSearch();
    } else if (is("variant")) {
        const String v = words.NextToken();
        static const char* const unsupported[] = {"wildcastle", "nocastle", "bughouse", "crazyhouse",
                                                  "losers",     "suicide",  "giveaway", "twokings",
                                                  "kriegspiel", "atomic",   "3check"};
        if (v == "fischerandom") {
            pending_.variant = 2;
            ApplyWhenIdle();
            WriteStdout(String("Enabling Chess960 variant"));
        } else {
            bool known = false;
            for (const char* u : unsupported)
                known = known || v == u;
            WriteStdout(String(known ? "Unsupported variant" : "Unknown variant"));
        }
    } else {
        SendOutput(String("Error (unknown command):") + command);
        return false;
    }
    return true;
}

} // namespace tarno

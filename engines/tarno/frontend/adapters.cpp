#include "frontend/adapters.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/position_text.h"
#include "frontend/output.h"
#include "frontend/search_threads.h"
#include "search/hash_table.h"
#include "search/root_search.h"
#include "search/search.h"
#include "search/search_settings.h"
#include "search/time_control.h"
#include "tarno_settings/protocol_config.h"
#include "tarno_support/tokenizer.h"

namespace tarno {

using tarno_support::String;
using tarno_support::Tokenizer;

namespace {

String Number(std::int64_t v) { return String(v); }

String Join(std::initializer_list<String> parts)
{
    String out;
    for (const String& p : parts)
        out += p;
    return out;
}

bool Is(const String& token, const char* word) { return token == word; }

// Equal but for the letter case of ASCII letters.
bool SameWord(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

// " hashfull h nps n time t nodes n tbhits h" (the first two only when they can be computed).
void AppendCounters(String& line, std::int64_t nodes, std::int64_t tbHits, std::int64_t time, std::int64_t hashUsed,
                    std::int64_t hashSize)
{
    if (hashSize > 0)
        line += Join({String(" hashfull "), Number(hashUsed * 1000 / hashSize)});
    if (time > 0)
        line += Join({String(" nps "), Number(nodes * 1000 / time)});
    line += Join({String(" time "), Number(time), String(" nodes "), Number(nodes), String(" tbhits "), Number(tbHits)});
}

// " pv" and the moves, which end an info line: interfaces read every word
// after "pv" as a move. The variation text ends in a blank.
String PvField(const String& pv)
{
    std::string moves = pv.Text();
    while (!moves.empty() && moves.back() == ' ')
        moves.pop_back();
    return Join({String(" pv "), String(moves.c_str())});
}

const char* TrueFalse(bool v) { return v ? "true" : "false"; }

// The text of the line after the first word `word` (and the blanks behind it).
std::string TextAfter(const std::string& line, const char* word)
{
    std::size_t at = 0;
    std::size_t n = std::strlen(word);
    while ((at = line.find(word, at)) != std::string::npos) {
        bool starts = at == 0 || line[at - 1] == ' ';
        bool ends = at + n == line.size() || line[at + n] == ' ';
        if (starts && ends)
            break;
        at += n;
    }
    if (at == std::string::npos)
        return "";
    at += n;
    while (at < line.size() && line[at] == ' ')
        ++at;
    return line.substr(at);
}

PonderSearch& MainSearch() { return SearchPool(0); }

} // namespace

long ParseLong(const char* text)
{
    long v = 0;
    if (text == nullptr || std::sscanf(text, "%ld", &v) != 1)
        return 0;
    return v;
}

String UciScore(int score)
{
    if (score > 19488 || score < -19488) {
        int d = 20000 - (score < 0 ? -score : score);
        int m = d % 2 == 1 ? d / 2 + 1 : -(d / 2);
        return Join({String(" mate "), Number(m)});
    }
    return Join({String(" cp "), Number(score * 100 / 200)});
}

// Common commands and thread operations.

void ProtocolAdapter::SendText(const String& line) { SendOutput(line); }

ISearch* ProtocolAdapter::GetSearch() { return SearchThreadRecord(0).search; }

bool ProtocolAdapter::HandleCommand(const String& line, tarno_settings::ProtocolConfig&)
{
    Tokenizer words(line);
    String command = words.NextToken();
    static const struct { const char* word; bool hash, restore; } whatIfs[] = {
        {"whatif", false, false}, {"whatifh", false, true}, {"hash", true, false}, {"hashh", true, true}};
    for (const auto& w : whatIfs)
        if (Is(command, w.word)) {
            RunWhatIf(words.RestOfLine(), w.hash, w.restore);
            return true;
        }
    if (Is(command, "whatifsp")) {
        StopSearch();
        searchSettings.cpuCount = 1;
        RunWhatIf(words.RestOfLine(), false, false, 2);
        return true;
    }
    if (Is(command, "ics")) {
        MainSearch().SetIcsMode(!Is(words.NextToken(), "-"));
        return true;
    }
    if (Is(command, "showpv") || Is(command, "hidepv")) {
        MainSearch().SetShowPv(Is(command, "showpv"));
        return true;
    }
    return false;
}

void ProtocolAdapter::RunWhatIf(const String& text, bool hash, bool restore, int cpuCountAfter)
{
    StopSearch();
    PonderSearch& s = MainSearch();
    // The run is a search like any other on the search thread; without a
    // clock or a depth below the largest it runs to the default depth.
    s.SetInfinite(false);
    if (timeControl.clockMode == kNoClock && s.depthLimit >= 80)
        s.SetMaxDepth(Search::kDefaultDepthLimit);
    StartSearchThreads(WhatIfRun{text.Text(), hash, restore, cpuCountAfter});
    threadCount = StartWorkerThreads();
}

void ProtocolAdapter::StartSearch()
{
    StartSearchThreads();
    threadCount = StartWorkerThreads();
}

void ProtocolAdapter::StopSearch()
{
    StopSearchThread(SearchThreadRecord(0));
    MainSearch().StopSearch();
    for (int i = 1; i < threadCount; ++i)
        StopSearchThread(SearchThreadRecord(i));
}

void ProtocolAdapter::TerminateWorkers()
{
    for (int i = 1; i < kSearchThreadCount; ++i)
        EndSearchThread(SearchThreadRecord(i));
}

void ProtocolAdapter::EndAllThreads()
{
    StopSearch();
    TerminateWorkers();
    EndSearchThread(SearchThreadRecord(0));
}

void ProtocolAdapter::WaitForSearch()
{
    SearchThreadRecord(0).done.Wait();
    for (int i = 1; i < threadCount; ++i)
        SearchThreadRecord(i).done.Wait();
}

// UCI.

UCIAdapter::UCIAdapter() : positionPlies_(gameKeyHistory.gamePlyCount) {}

void UCIAdapter::SendIdentity(const String& engineName, tarno_settings::ProtocolConfig& settings)
{
    PonderSearch& s = MainSearch();
    SendOutput(Join({String("id name "), engineName}));
    SendOutput(String("id author the Tarno developers"));
    SendOutput(String("option name UCI_ShowCurrLine type check default false"));
    SendOutput(String("option name UCI_ShowRefutations type check default false"));
    SendOutput(String("option name MultiPV type spin default 1 min 1 max 99"));
    SendOutput(Join({String("option name CPUs type spin default "), Number(settings.cpuCount.value),
                     String(" min 1 max "), Number(12)}));
    SendOutput(Join({String("option name OwnBook type check default "), String(TrueFalse(s.GetMaxBookPly() > 0))}));
    SendOutput(Join({String("option name Hash type spin default "), Number(s.GetHashSize()), String(" min "), Number(kHashMinMegabytes),
                     String(" max "), Number(kHashMaxMegabytes)}));
    SendOutput(Join({String("option name Logfile type check default "), String(TrueFalse(IsLogOpen()))}));
    SendOutput(Join({String("option name Position Learn type check default "),
                     String(TrueFalse(settings.posLearningEnabled.value))}));
    SendOutput(Join({String("option name Position Learn Filename type string default "),
                     settings.posLearningFilename.value}));
    SendOutput(Join({String("option name Book Learn type check default "),
                     String(TrueFalse(settings.bookLearningEnabled.value))}));
    SendOutput(Join({String("option name Book Learn Filename type string default "),
                     settings.bookLearningFilename.value}));
    SendOutput(Join({String("option name NalimovPath type string default "), settings.tablebasesPath.value}));
    SendOutput(Join({String("option name NalimovCache type spin min 1 max 2048 default "),
                     Number(settings.tablebasesHash.value)}));
    SendOutput(String("option name EGTB depth type combo default desktop var never var rootonly var laptop var desktop "
                      "var server var usb var allways"));
    SendOutput(String("option name UCI_Chess960 type check default false"));
    SendOutput(String("option name UCI_LimitStrength type check default false"));
    SendOutput(String("option name UCI_Elo type spin default 1300 min 1100 max 2500"));
    SendOutput(String("option name UCI_EngineAbout type string default Tarno 1.4 by the Tarno developers"));
    SendOutput(String("uciok"));
}

bool UCIAdapter::HandleCommand(const String& line, tarno_settings::ProtocolConfig& settings)
{
    if (ProtocolAdapter::HandleCommand(line, settings))
        return true;
    PonderSearch& s = MainSearch();
    Tokenizer words(line);
    String command = words.NextToken();
    String token = words.NextToken();
    if (Is(command, "debug")) {
        if (Is(token, "on"))
            s.SetDebugMode(1);
        else if (Is(token, "off"))
            s.SetDebugMode(0);
    } else if (Is(command, "position")) {
        Position(line);
    } else if (Is(command, "ucinewgame")) {
        StopSearch(); // the hash table and the game record are in use while a search runs
        s.ClearHash();
        s.LearnFromGame();
    } else if (Is(command, "go")) {
        Go(line);
    } else if (Is(command, "stop")) {
        StopSearch();
        s.SetInfinite(false);
        SendOwedBestMove();
    } else if (Is(command, "ponderhit")) {
        s.PonderHit();
        SendOwedBestMove();
    } else if (Is(command, "isready")) {
        SendOutput(String("readyok"));
    } else if (Is(command, "setoption")) {
        StopSearch(); // options may free or replace what the search uses
        SetOption(line, settings);
    } else {
        return false;
    }
    return true;
}

void UCIAdapter::Position(const String& line)
{
    PonderSearch& s = MainSearch();
    std::string text = line.Text();
    std::size_t moves = text.find("moves");
    StopSearch(); // before the game record changes under a running search
    if (moves == std::string::npos || text.size() - moves <= 10)
        s.LearnFromGame();
    SendOwedBestMove();
    RestorePositionSetLast();
    Tokenizer words(line);
    words.NextToken();
    String token = words.NextToken();
    // Without startpos or fen the moves go on from the position held, which a
    // refusal leaves refused.
    bool refused = positionRefused_;
    if (Is(token, "startpos")) {
        s.NewGame();
        refused = false;
        token = words.NextToken();
    }
    if (Is(token, "fen")) {
        String fen;
        for (token = words.NextToken(); token.Length() > 0 && !Is(token, "moves"); token = words.NextToken()) {
            fen += token;
            fen += " ";
        }
        refused = !s.SetPosition(fen.Text());
        if (refused)
            SendOutput(Join({String("info string Fatal: illegal fen sent by gui : "), fen}));
    }
    if (Is(token, "moves")) {
        // The moves after a refused one are not played: the position is refused,
        // as is a list longer than the game record holds.
        for (token = words.NextToken(); token.Length() > 0 && !refused; token = words.NextToken())
            if (GameRecordFull()) {
                SendOutput(Join({String("info string Fatal: too many moves sent by gui : the game record holds "),
                                 String(static_cast<std::int32_t>(kMaxGamePlies))}));
                refused = true;
            } else if (s.PlayMove(token.Text(), false) == kIllegalMove) {
                SendOutput(Join({String("info string Fatal: illegal move sent by gui : "), token}));
                refused = true;
            }
    } else {
        s.ClearHash();
    }
    positionRefused_ = refused;
    positionPlies_ = gameKeyHistory.gamePlyCount;
    rootListOfPositionSetLast_ = false;
}

void UCIAdapter::RestorePositionSetLast()
{
    // A search plays its move into the game record (its score is found again
    // when the interface sends the move back); the board goes back to the
    // position set last. Only between searches: the record is the search's.
    PonderSearch& s = MainSearch();
    while (gameKeyHistory.gamePlyCount > positionPlies_)
        s.TakeBack();
}

void UCIAdapter::RefusePosition()
{
    StopSearch();
    SendOwedBestMove();
    positionRefused_ = true;
}

void UCIAdapter::SendOwedBestMove()
{
    if (!bestMoveOwed_)
        return;
    bestMoveOwed_ = false;
    SendOutput(String("bestmove 0000"));
}

void UCIAdapter::Go(const String& line)
{
    PonderSearch& s = MainSearch();
    StopSearch();
    SendOwedBestMove();
    if (positionRefused_) {
        // No position to search: the answer comes at once, or for an open-ended
        // search at "stop" or "ponderhit".
        bestMoveOwed_ = true;
        Tokenizer words(line);
        bool openEnded = false;
        for (String token = words.NextToken(); token.Length() > 0; token = words.NextToken())
            openEnded = openEnded || Is(token, "infinite") || Is(token, "ponder");
        if (!openEnded)
            SendOwedBestMove();
        return;
    }
    RestorePositionSetLast();
    s.DisablePonder();
    s.SetTimeControl(0, 0, 0);
    s.SetInfinite(false);
    s.ClearSearchMoves(false);
    Tokenizer words(line);
    words.NextToken();
    String token = words.NextToken();
    // A depth holds together with a clock, a move time or a node limit,
    // whichever of them comes first on the line.
    int depth = 0;
    bool depthGiven = false, limited = false;
    while (token.Length() > 0) {
        bool white = s.IsWhiteToMove();
        auto value = [&words]() { return ParseLong(words.NextToken().Text()); };
        if (Is(token, "movetime")) {
            s.SetMoveTime(value());
            limited = true;
        } else if (Is(token, "wtime")) {
            long v = value();
            white ? s.SetOwnTime(v) : s.SetOpponentTime(v);
            limited = limited || white;
        } else if (Is(token, "btime")) {
            long v = value();
            white ? s.SetOpponentTime(v) : s.SetOwnTime(v);
            limited = limited || !white;
        } else if (Is(token, "winc")) {
            s.SetWhiteIncrement(static_cast<int>(value()));
        } else if (Is(token, "binc")) {
            s.SetBlackIncrement(static_cast<int>(value()));
        } else if (Is(token, "movestogo")) {
            s.SetMovesToGo(static_cast<int>(value()));
        } else if (Is(token, "mate")) {
            s.SetMateDepth(static_cast<int>(value()));
        } else if (Is(token, "nodes")) {
            s.SetNodeLimit(std::strtoll(words.NextToken().Text(), nullptr, 10));
            limited = true;
        } else if (Is(token, "depth")) {
            depth = static_cast<int>(value());
            depthGiven = true;
        } else if (Is(token, "infinite")) {
            s.SetTimeControl(0, 0, 0);
            s.SetMaxDepth(80);
            s.SetInfinite(true);
        } else if (Is(token, "ponder")) {
            s.EnablePonder();
            s.BeginPonder();
        } else if (Is(token, "searchmoves")) {
            s.ClearSearchMoves(true);
            for (token = words.NextToken(); token.Length() > 0 && s.AddSearchMove(token.Text());)
                token = words.NextToken();
            continue; // the refused word is examined as a parameter
        }
        token = words.NextToken();
    }
    if (depthGiven) {
        if (limited) {
            s.depthLimit = depth;
        } else {
            s.SetTimeControl(0, 0, 0);
            s.SetMaxDepth(depth);
        }
    }
    rootListOfPositionSetLast_ = true;
    StartSearch();
}

void UCIAdapter::SetOption(const String& line, tarno_settings::ProtocolConfig& settings)
{
    PonderSearch& s = MainSearch();
    Tokenizer words(line);
    words.NextToken();
    String token = words.NextToken();
    if (!Is(token, "name"))
        return;
    std::string name;
    for (token = words.NextToken(); token.Length() > 0 && !Is(token, "value"); token = words.NextToken()) {
        if (!name.empty())
            name += " ";
        name += token.Text();
    }
    long v = 0;
    String valueToken;
    std::string valueText;
    if (Is(token, "value")) {
        valueToken = words.NextToken();
        const char* word = valueToken.Text();
        v = SameWord(word, "false") ? 0 : SameWord(word, "true") ? 1 : ParseLong(word);
        valueText = TextAfter(line.Text(), "value");
    }
    String text(valueText.c_str());
    // Option names match whatever their letter case.
    auto named = [&name](const char* option) { return SameWord(name.c_str(), option); };
    if (named("Logfile")) {
        if (v == 1 && !IsLogOpen()) {
            String error;
            if (!OpenLog(settings.logFilename.value, &error))
                SendOutput(error);
        } else if (v == 0 && IsLogOpen()) {
            CloseLog();
        }
    } else if (named("Hash")) {
        // A number outside the offered range takes the nearer bound; a word that is no number changes nothing.
        long number = 0;
        if (std::sscanf(valueToken.Text(), "%ld", &number) == 1)
            s.SetHashSize(static_cast<int>(std::clamp<long>(number, kHashMinMegabytes, kHashMaxMegabytes)));
    } else if (named("Clear Hash")) {
        s.ClearHash();
    } else if (named("MultiPV")) {
        multiPv = static_cast<int>(v);
        s.SetMultiPV(static_cast<int>(v));
    } else if (named("CPUs")) {
        v = v < 1 ? 1 : v > 12 ? 12 : v;
        s.SetCpuCount(static_cast<int>(v));
    } else if (named("UCI_ShowCurrLine")) {
        currLineOn = v != 0;
    } else if (named("UCI_ShowRefutations")) {
        refutationsOn = v != 0;
    } else if (named("UCI_LimitStrength")) {
        s.SetLimitStrength(v != 0);
    } else if (named("UCI_Elo")) {
        s.SetElo(static_cast<int>(v));
    } else if (named("UCI_Chess960")) {
        s.SetChess960(v != 0 ? 3 : 1);
        SendOutput(String(v != 0 ? "Enabling Shredder-Chess960 variant" : "Disabling Shredder-Chess960 variant"));
    } else if (named("Checks in q-search after nullmove")) {
        s.SetChecksInQuiescenceAfterNullMove(static_cast<int>(v));
    } else if (named("Checks in q-search")) {
        s.SetChecksInQuiescence(static_cast<int>(v));
    } else if (named("StorePosition")) {
        s.SetStoreSituation(v != 0);
    } else if (named("optimize0") || named("optimize1") || named("optimize2")) {
        s.SetOptimizeValue(name[8] - '0', static_cast<int>(v));
    } else if (named("Position Learn")) {
        s.SetPositionRecording(v != 0);
        s.SetPositionLearning(v != 0);
    } else if (named("Position Learn Filename")) {
        s.SetPositionLearnFile(text.Text());
    } else if (named("Book Learn")) {
        s.SetBookLearning(v != 0);
    } else if (named("Book Learn Filename")) {
        s.SetBookLearnFile(text.Text());
    } else if (named("NalimovPath")) {
        if (!settings.tablebasesPath.locked && !(settings.tablebasesPath.value == text)) {
            settings.tablebasesPath.value = text;
            s.SetTablebasePath(text.Text());
            settings.tablebasesEnabled.Set(true);
        }
    } else if (named("NalimovCache")) {
        if (!settings.tablebasesHash.locked && settings.tablebasesHash.value != v) {
            settings.tablebasesHash.value = static_cast<std::int32_t>(v);
            s.SetTablebaseCache(static_cast<int>(v));
            settings.tablebasesEnabled.Set(true);
        }
    } else if (named("EGTB depth")) {
        static const struct { const char* word; int depth; } depths[] = {
            {"never", 999}, {"rootonly", 99}, {"laptop", 5}, {"desktop", 3},
            {"server", 2},  {"usb", 1},       {"allways", -99}};
        for (const auto& d : depths)
            if (Is(valueToken, d.word))
                s.SetTablebaseDepth(d.depth);
    } else if (named("OwnBook")) {
        s.SetMaxBookPly(v != 0 ? 60 : 0);
    }
}

void UCIAdapter::SendText(const String& line) { SendOutput(String("info string ") + line); }

void UCIAdapter::SendBestMove(const String& move, const String& ponder, bool, bool)
{
    String line = Join({String("bestmove "), move});
    if (ponder.Length() > 0)
        line += Join({String(" ponder "), ponder});
    SendOutput(line);
}

void UCIAdapter::SendCurrentMove(std::int64_t nodes, std::int64_t tbHits, std::int64_t time, int depth,
                                 const String& move, int moveIndex, std::int64_t hashUsed, std::int64_t hashSize,
                                 const String& line)
{
    std::int64_t t = time > 0 ? time : 1, size = hashSize > 0 ? hashSize : 1;
    SendOutput(Join({String("info nodes "), Number(nodes), String(" tbhits "), Number(tbHits), String(" time "),
                     Number(time), String(" depth "), Number(depth), String(" currmove "), move,
                     String(" currmovenumber "), Number(moveIndex + 1), String(" nps "), Number(nodes * 1000 / t),
                     String(" hashfull "), Number(hashUsed * 1000 / size)}));
    std::int64_t wall = reportTimer.ElapsedWall();
    if (wall == 0)
        wall = 1;
    SendOutput(Join({String("info cpuload "), Number(reportTimer.ElapsedCpu() * 100 / wall)}));
    if (IsCurrLineOn())
        SendOutput(Join({String("info currline "), line}));
    reportTimer.StartCpu();
    reportTimer.StartWall();
}

void UCIAdapter::SendPv(int score, int alpha, int beta, std::int64_t nodes, std::int64_t tbHits, std::int64_t time,
                        int depth, std::int64_t hashUsed, std::int64_t hashSize, const String& pv)
{
    String line = Join({String("info depth "), Number(depth), String(" score"), UciScore(score)});
    // A score at the edge of the full window (a mated board) is no bound.
    if (score <= alpha && alpha > -20000)
        line += " upperbound";
    if (score >= beta && beta < 20000)
        line += " lowerbound";
    AppendCounters(line, nodes, tbHits, time, hashUsed, hashSize);
    // The report before the first iteration has no move ("nm"): no pv field then.
    if (pv.Length() > 0 && !(pv == MoveToText(0)))
        line += PvField(pv);
    SendOutput(line);
}

void UCIAdapter::SendStatistics(const RootMoveList& list, std::int64_t nodes, std::int64_t tbHits, std::int64_t time,
                                std::int64_t hashUsed, std::int64_t hashSize)
{
    String line("info");
    AppendCounters(line, nodes, tbHits, time, hashUsed, hashSize);
    SendOutput(line);
    SendMultiPv(list);
}

void UCIAdapter::SendMultiPv(const RootMoveList& list)
{
    // After a new "position" the list is the last board's, until a search of
    // this one starts.
    if (!rootListOfPositionSetLast_)
        return;
    for (int i = 0; i < multiPv; ++i) {
        if (i >= list.count)
            break;
        const RootMove& r = list.moves[i];
        if (r.pvDepth / 4 == 0 || r.pvText.Length() == 0)
            break;
        // Only an exact result is a score: a MultiPV 1 search's other moves
        // hold only zero-window bounds, which would show as false scores and
        // mates. The lines stop at the first record without one, so each
        // keeps its rank.
        if (!HoldsExactResult(r))
            break;
        std::int64_t t = r.elapsedAtResult > 0 ? r.elapsedAtResult : 1;
        String line = Join({String("info nodes "), Number(r.nodesAtResult), String(" tbhits "),
                            Number(r.tablebaseHitsAtResult), String(" time "), Number(r.elapsedAtResult),
                            String(" nps "), Number(r.nodesAtResult * 1000 / t), String(" depth "),
                            Number(r.pvDepth / 4)});
        if (multiPv > 1)
            line += Join({String(" multipv "), Number(i + 1)});
        line += Join({String(" score"), UciScore(r.score), PvField(r.pvText)});
        SendOutput(line);
    }
}

void UCIAdapter::SendRefutation(const String& line) { SendOutput(Join({String("info refutation "), line})); }

} // namespace tarno

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "eval.h"
#include "game.h"
#include "hash.h"
#include "platform/clock.h"
#include "search.h"
#include "wbinout.h"

namespace zebb {

bool UciMode = false;
bool XboardMode = false;
bool Post = false;
bool PonderMode = false;
bool MultiAnalyze = false;
bool XboardPondering = false;
bool UciPondering = false;
bool DelayOnWeak = true;
bool ResignOn = true;
bool Resigned = false;
int GameResult = 0;
int SearchMovesCount = 0;
std::string SearchMoves[256];
std::int64_t GoNodeLimit = 0;
bool HintSearch = false;

MoveRec RootBestMove{};
int RootScore = 0;
std::string PonderMove;
std::string RootProgress = " 1 1 2";
int IterScore[kMaxPly + 2];
int CompletedDepth = 0;

int TimeMode = 1;
int MovesPerControl = 0;
std::int64_t BaseTime = 100000;
std::int64_t Increment = 0;
std::int64_t TimeLeft[2] = {100000, 100000};
int MovesToGo[2] = {0, 0};
std::int64_t TimeUsed[2] = {0, 0};
std::int64_t LastMoveTick = 0;
std::int64_t SearchStartTick = 0;
std::int64_t HardLimit = 0;
std::int64_t SoftLimit = 0;
std::int64_t AbsoluteLimit = 0;
std::int64_t LastPoll = 0;
bool FirstPollDue = false;
bool ClockGiven = true;

std::int64_t Now() { return static_cast<std::int64_t>(platform::monotonicMs()); }

namespace {

MoveRec SavedBest{};
int SavedScore = 0;
std::uint16_t SavedPv[kMaxPly][kMaxPly];
int SavedPvEnd[kMaxPly];

std::int64_t Nearest(long double v) { return static_cast<std::int64_t>(std::llround(v)); }

bool Pondering() { return XboardPondering || UciPondering; }

void SavePv() {
    SavedBest = RootBestMove;
    SavedScore = RootScore;
    std::memcpy(SavedPv, PvTable, sizeof PvTable);
    std::memcpy(SavedPvEnd, PvEnd, sizeof PvEnd);
}

void RestorePv() {
    RootBestMove = SavedBest;
    RootScore = SavedScore;
    std::memcpy(PvTable, SavedPv, sizeof PvTable);
    std::memcpy(PvEnd, SavedPvEnd, sizeof PvEnd);
}

// PV row 1 := the root move followed by the child's row.
void RootPv(const MoveRec& m) {
    PvTable[1][1] = PvCode(m);
    for (int j = 2; j <= PvEnd[2]; ++j) PvTable[1][j] = PvTable[2][j];
    PvEnd[1] = PvEnd[2] >= 2 ? PvEnd[2] : 1;
}

void Info(int depth, bool final) {
    if (UciMode) SendUciInfo(depth, final);
    else SendXboardInfo(depth, final);
}

bool RootMated() { return RootScore <= -32001; }

// A line of the root list while moves of it are still unsearched. A mated
// best-so-far only bounds the position from below there (a later move may
// escape): UCI shows it so, XBoard waits for the end of the list. A first
// move's mated fail low bounds nothing of the position and goes out nowhere.
void OpenListInfo(int depth, bool final, bool firstFailLow) {
    if (!RootMated()) Info(depth, final);
    else if (UciMode && !firstFailLow) SendUciInfo(depth, final, true);
}

std::string PvText(int limit) {
    std::string text;
    int shown = 0;
    for (int j = 1; j <= PvEnd[1] && shown < limit; ++j, ++shown) text += " " + PvCodeToText(PvTable[1][j]);
    return text;
}

bool InSearchMoves(const MoveRec& m) {
    if (SearchMovesCount == 0) return true;
    const std::string text = MoveToText(m);
    for (int i = 0; i < SearchMovesCount; ++i)
        if (SearchMoves[i] == text) return true;
    return false;
}

void Sleep1() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

std::string FirstWord(const std::string& line) {
    const std::size_t b = line.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    const std::size_t e = line.find(' ', b);
    return line.substr(b, e == std::string::npos ? std::string::npos : e - b);
}

bool HeldDuringSearch(const std::string& line) {
    const std::string w = FirstWord(line);
    return w == "time" || w == "otim" || w == "post" || w == "nopost";
}

// Lines after which the search's move is not played: they end its game, or
// ("go") start a search of the board as it then stands.
bool DropsTheSearchsMove(const std::string& line) {
    const std::string w = FirstWord(line);
    return w == "new" || w == "force" || w == "setboard" || w == "exit" || w == "quit" || w == "go";
}

// Ends the search for the line just read; behind held lines it waits its turn.
void StopForLine() {
    Stop = true;
    if (!HeldLines.empty()) {
        HeldLines.push_back(InputLine);
        InputLine.clear();
    }
}

} // namespace

std::string NodesText() {
    if (NodesHigh > 0) {
        char low[16];
        std::snprintf(low, sizeof low, "%09u", NodesLow);
        return std::to_string(NodesHigh) + low;
    }
    return std::to_string(NodesLow);
}

std::string UciScoreText(int s) {
    if (s <= -32001 && s >= -32767) return "mate " + IntToText(-1 - (s + 32765) / 2);
    if (s >= -32000 && s <= 32000) return "cp " + IntToText(s);
    if (s >= 32001 && s <= 32766) return "mate " + IntToText((32766 - s) / 2 + 1);
    return "";
}

void SendUciInfo(int depth, bool final, bool lowerBound) {
    const std::int64_t elapsed = Now() - SearchStartTick;
    std::string line = "info depth " + IntToText(depth) + " score " + UciScoreText(RootScore) +
                       (lowerBound ? " lowerbound" : "") + " time " +
                       IntToText(elapsed) + " nodes " + NodesText() + " pv";
    const int limit = final ? 18 : 2;
    int shown = 0;
    for (int j = 1; j <= PvEnd[1] && shown < limit; ++j, ++shown) line += " " + PvCodeToText(PvTable[1][j]);
    SendLine(line);
}

void SendXboardInfo(int depth, bool final) {
    if (!Post || XboardPondering) return;
    const std::int64_t cs = (Now() - SearchStartTick) / 10;
    SendLine(IntToText(depth) + " " + IntToText(RootScore) + " " + IntToText(cs) + " " + NodesText() +
             PvText(final ? 18 : 1));
}

void SendCurrMove(int depth, int number, const MoveRec& move) {
    const std::int64_t elapsed = Now() - SearchStartTick;
    if (depth < 6 || elapsed < 1000) return;
    const std::uint64_t nps = static_cast<std::uint64_t>(static_cast<double>(NodeTotal()) / elapsed * 1000.0);
    const std::uint32_t perMille = HashEntries / 1000;
    const int full = perMille == 0 ? 0 : static_cast<int>(HashWrites / perMille);
    SendLine("info depth " + IntToText(depth) + " nodes " + NodesText() + " time " + IntToText(elapsed) + " nps " +
             IntToText(static_cast<long long>(nps)) + " currmove " + MoveToText(move) + " currmovenumber " +
             IntToText(number) + " hashfull " + IntToText(full));
}

namespace {

// The limits of a search on the engine's clock counted from `origin`; the
// clock's reserve is kept from `now` on.
void SetLimits(std::int64_t origin, std::int64_t now) {
    const int side = EngineSide;
    const std::int64_t R = TimeLeft[side];
    const int n = std::max(1, MovesToGo[side] + 1);
    const std::int64_t reserve = R < 1000 ? 500 : (R < 2000 ? 800 : 1200);
    const std::int64_t latest = std::max(R + now - reserve, now + 1);
    if (TimeMode == 0) {
        const long double t = static_cast<long double>(
            Nearest((static_cast<long double>(R) / n) * (0.6L * 0.025L * n + 0.7L) / (0.3L * 0.025L * n + 0.7L)));
        HardLimit = origin + Nearest(1.8L * t);
        SoftLimit = origin + Nearest(0.5L * t);
        AbsoluteLimit = std::min(origin + static_cast<std::int64_t>(5 * t), latest);
    } else if (TimeMode == 1) {
        std::int64_t t = Nearest(0.025L * static_cast<long double>(R)) + Increment;
        t = std::min(t, Nearest(0.4L * static_cast<long double>(R)));
        HardLimit = origin + Nearest(1.6L * static_cast<long double>(t));
        SoftLimit = origin + Nearest(0.5L * static_cast<long double>(t));
        AbsoluteLimit = std::min(origin + 5 * t, latest);
    } else {
        HardLimit = SoftLimit = AbsoluteLimit = origin + BaseTime - 120;
    }
}

} // namespace

void AllotTime() {
    SearchStartTick = Now();
    SetLimits(SearchStartTick, SearchStartTick);
}

void AllotPonderHitTime() {
    const std::int64_t now = Now();
    SetLimits(SearchStartTick, now);
    // A normal search on this clock would have ended between root moves by now,
    // unless its score had just dropped; past the absolute limit it ends anyway.
    const bool dropped = IterDepth >= 2 && RootScore - IterScore[IterDepth - 1] <= -60;
    if (NodeLimitOn && EngineState != 7 && WeakLevel == 0 && now > HardLimit && !dropped) Stop = true;
}

std::string PonderReply() {
    if (RootBestMove.from == 0 || PvEnd[1] < 2 || PvTable[1][1] != PvCode(RootBestMove)) return "";
    const std::uint16_t reply = PvTable[1][2];
    MoveRec* const kept[2] = {CurrentMove[1], CurrentMove[2]};
    const int keptPly = Ply;
    const int keptMargin = GenMargin;
    const std::uint8_t keptCheck = InCheck[2];
    MoveRec best = RootBestMove;
    Ply = 1;
    MakeMove(best);
    Ply = 2;
    const int side = SideToMove;
    InCheck[2] = Attacked(KingSquare[side], XSide) ? 1 : 0;
    GenMargin = 0;
    GenerateMoves(false);
    bool legal = false;
    MoveRec* moves = LevelMoves();
    for (int i = 0; i < MoveCount[2] && !legal; ++i) {
        MoveRec& m = moves[i];
        if (PvCode(m) != reply) continue;
        MakeMove(m);
        legal = !Attacked(KingSquare[side], SideToMove);
        UnmakeMove(m);
    }
    Ply = 1;
    UnmakeMove(best);
    Ply = keptPly;
    GenMargin = keptMargin;
    InCheck[2] = keptCheck;
    CurrentMove[1] = kept[0];
    CurrentMove[2] = kept[1];
    return legal ? PvCodeToText(reply) : "";
}

std::int64_t WeakDelayEnd() {
    // Without a clock the wait stays short.
    return ClockGiven ? SoftLimit : std::min(SoftLimit, SearchStartTick + 1000);
}

void PollInput() {
    if (MoveNowAsked && NodeLimitOn) {
        MoveNowAsked = false;
        Stop = true;
        return;
    }
    const std::int64_t now = Now();
    // Input is read within a few milliseconds, from the search's first poll
    // on: an interface stepping through a game sends "stop" or a new board
    // several times a second and must see no line of a board it has left.
    // While pondering it is read at once: the engine's clock may be running
    // from the moment it is sent.
    if (!FirstPollDue && now - LastPoll < kPollGapMs && !Pondering()) {
        PollInterval += 50;
        PollCountdown = PollInterval;
        return;
    }
    FirstPollDue = false;
    LastPoll = now;
    PollCountdown = PollInterval;
    // Every line that waits is taken, up to one the search leaves to the
    // command loop.
    while (!Stop) {
        ReadLine();
        if (InputEnded && InputLine.empty()) {
            // Nothing more will come: end the search as "quit" would.
            Stop = true;
            SearchAbandoned = !UciMode;
            break;
        }
        if (InputLine.empty()) break;
        const std::string& line = InputLine;
        if (line == "draw") {
            InputLine.clear();
            if (GamePly > 900 && !UciMode) SendLine("offer draw");
        } else if (line == "ponderhit") {
            InputLine.clear();
            UciPondering = false;
            AllotPonderHitTime();
        } else if (line == "isready") {
            InputLine.clear();
            SendLine("readyok");
        } else if (line == ".") {
            InputLine.clear();
            if (EngineState == 7 && !UciMode)
                SendLine("stat01: " + IntToText((now - SearchStartTick) / 10) + " " + NodesText() + RootProgress);
        } else if (!UciMode && EngineState != 7 && HeldDuringSearch(line)) {
            // The search keeps the clock and output it started with.
            HeldLines.push_back(line);
            InputLine.clear();
        } else if (!UciMode && DropsTheSearchsMove(line)) {
            SearchAbandoned = true;
            StopForLine();
        } else if (NodeLimitOn) {
            if (line == "?") {
                Stop = true;
                InputLine.clear();
            } else {
                StopForLine();
            }
        }
        // A line the search does not act on yet stays unread.
        if (!InputLine.empty()) break;
    }
    if (NodeLimitOn && EngineState != 7 && WeakLevel == 0 && !Pondering() && now > AbsoluteLimit) Stop = true;
}

void Think() {
    // Node limit of the weak levels.
    if (WeakLevel == 0) {
        NodeLimit = 2147483646;
    } else {
        NodeLimit = Nearest(20000.0L * std::exp(-0.13L * WeakLevel));
        if (WeakLevel <= 55 && RandomBelow(static_cast<std::uint32_t>(55 - WeakLevel)) == 0) NodeLimit /= 6;
    }
    if (GoNodeLimit > 0) NodeLimit = std::min(NodeLimit, GoNodeLimit);
    Ply = 1;
    IterDepth = 1;
    IsPv[2] = true;
    const int side = SideToMove;
    const bool inCheck = Attacked(KingSquare[side], XSide);
    InCheck[1] = inCheck ? 1 : 0;
    SingleReply[2] = false;
    FullWidthQuiesce[0] = FullWidthQuiesce[1] = FullWidthQuiesce[2] = false;
    ChildDepth[2] = 10000;
    NodesLow = NodesHigh = 0;
    PollInterval = PollCountdown = 250;
    FirstPollDue = true;
    PvEnd[1] = 0;
    Stop = NodeLimitOn = NodeLimitReached = MateFound = SearchAbandoned = false;
    EvalEstimate[1] = -EvaluateNoisy();
    StaticEval[1] = static_cast<std::int16_t>(EvalEstimate[1]);
    RootProgress = " 1 1 2";
    HashWrites = 0;
    std::memset(History, 0, sizeof History);
    HistoryMax = 0;
    HistoryShift = 0;
    GenMargin = 0;
    RootBestMove = MoveRec{};
    CompletedDepth = 0;
    int lastBegun = 1;

    GenerateMoves(false);
    const int count = MoveCount[1];
    MoveRec* moves = LevelMoves();
    int list[kLevelSize + 1];
    std::uint8_t legalFlag[kLevelSize + 1] = {};
    for (int i = 1; i <= count; ++i) {
        list[i] = i;
        if (WeakLevel > 0) moves[i - 1].score += static_cast<int>(RandomBelow(600));
    }
    SortMoves(list, 1000);

    RootScore = -32766;
    int alpha = -32766, beta = 32766;
    int legal = 0;
    bool stopped = false;
    for (int i = 1; i <= count && !stopped; ++i) {
        MoveRec& m = moves[list[i] - 1];
        // Moves outside "searchmoves" are never searched, in this pass neither.
        if (!InSearchMoves(m)) continue;
        MakeMove(m);
        if (Attacked(KingSquare[side], SideToMove)) {
            legalFlag[list[i]] = 2;
            m.score = -kInfinity;
            UnmakeMove(m);
            continue;
        }
        ++legal;
        legalFlag[list[i]] = 1;
        const int v = -Search(-beta, -alpha, 0);
        if (Stop) {
            UnmakeMove(m);
            stopped = true;
            break;
        }
        m.score = v;
        if (v > alpha) {
            RootBestMove = m;
            RootScore = v;
            RootPv(m);
            NodeLimitOn = true;
            alpha = v;
        }
        UnmakeMove(m);
        if (RootScore > 32765) break;
    }
    const bool mateInOne = !stopped && RootScore > 32765;
    if (mateInOne) Info(1, true);
    if (!stopped && !mateInOne) {
        if (legal == 0) {
            RootScore = inCheck ? -32767 : 0;
            NodeLimitOn = true;
        }
        SavePv();
        for (int d = 2; d <= std::min(MaxDepth[side], 35) && legal > 0 && !stopped; ++d) {
            IterDepth = d;
            lastBegun = d;
            IterScore[d - 1] = RootScore;
            // Pondering may end (ponderhit) while the iteration runs.
            auto timed = [] { return EngineState != 7 && WeakLevel == 0 && !Pondering(); };
            if (timed() && Now() > SoftLimit) break;
            if (MultiAnalyze) SortMoves(list, 5);
            else PickBest(list, 1);
            const int prev = alpha;
            if (MateFound) {
                alpha = -32766;
                beta = 32766;
            } else {
                alpha = prev - 30;
                beta = prev + 30;
            }
            bool first = true;
            int number = 0;
            for (int i = 1; i <= count; ++i) {
                MoveRec& m = moves[list[i] - 1];
                if (legalFlag[list[i]] != 1 || !InSearchMoves(m)) continue;
                if (MultiAnalyze) {
                    alpha = -32766;
                    beta = 32766;
                }
                IsPv[2] = first || MultiAnalyze;
                ++number;
                RootProgress = " " + IntToText(d) + " " + IntToText(legal - number) + " " + IntToText(legal) + " " +
                               MoveToText(m);
                if (UciMode) SendCurrMove(d, number, m);
                MakeMove(m);
                int v = -Search(-beta, -alpha, d - 1);
                if (Stop) {
                    UnmakeMove(m);
                    stopped = true;
                    break;
                }
                m.score = v;
                if (v >= beta || (first && v <= alpha)) {
                    RootBestMove = m;
                    RootScore = v;
                    RootPv(m);
                    OpenListInfo(d, false, v <= alpha);
                }
                const bool overHard = timed() && Now() > HardLimit;
                bool restored = false;
                if (first && v <= alpha) {
                    v = -Search(-(alpha + 1), 32766, d - 1);
                    m.score = v;
                } else if (v >= beta) {
                    if (overHard) {
                        UnmakeMove(m);
                        stopped = true;
                        break;
                    }
                    if (!first) IsPv[2] = true;
                    v = -Search(-32765, -(beta - 1), d - 1);
                    m.score = v;
                    if (!first && !Stop && v <= alpha) {
                        OpenListInfo(d, false, false);
                        RestorePv();
                        restored = true;
                    }
                }
                if (Stop) {
                    UnmakeMove(m);
                    stopped = true;
                    break;
                }
                if (!restored && (v > alpha || first)) {
                    alpha = v;
                    RootBestMove = m;
                    RootScore = v;
                    RootPv(m);
                    OpenListInfo(d, true, false);
                    SavePv();
                }
                beta = alpha + 1;
                if (!MateFound && prev < 32666 && beta < prev + 20) beta = prev + 20;
                UnmakeMove(m);
                if (timed() && RootScore - IterScore[d - 1] > -60 && Now() > HardLimit) {
                    stopped = true;
                    break;
                }
                first = false;
            }
            if (stopped) break;
            // The whole list is searched: a mated score is the position's.
            if (RootMated()) Info(d, true);
            if (std::abs(RootScore) >= 32666) {
                if (MateFound && (RootScore >= 32766 - d || RootScore <= d - 32767)) break;
                MateFound = true;
            }
        }
    }
    CompletedDepth = lastBegun - 1;
    // Analysis and pondering wait for the interface's word.
    const bool wasUciPondering = UciPondering;
    if (EngineState == 7 || (Pondering() && !HintSearch)) {
        while (!Stop && !InputEnded) {
            if (wasUciPondering && !UciPondering) break;
            PollInput();
            if (!Stop) Sleep1();
        }
    } else if (WeakLevel > 0 && DelayOnWeak && (!Stop || NodeLimitReached)) {
        // The node limit ends a weak search early; the answer still waits
        // (input that ends the search ends the wait).
        Stop = false;
        const std::int64_t end = WeakDelayEnd();
        while (Now() <= end && !Stop && !InputEnded) {
            PollInput();
            Sleep1();
        }
    }
    if (ResignOn && !Resigned && !SearchAbandoned && !Pondering() && !UciMode && EngineState != 7 && WeakLevel == 0) {
        if (GamePly > 0 && RootScore > -32666 && RootScore < -800) {
            Resigned = true;
            SendLine("resign");
        } else if (GamePly == 997 || GamePly == 998) {
            if (RootScore < -200) {
                Resigned = true;
                SendLine("resign");
            } else {
                SendLine("offer draw");
            }
        }
    }
    if (LogOn) FlushLog();
}

} // namespace zebb

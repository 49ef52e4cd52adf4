#include "app/uci_handler.h"

#include <algorithm>
#include <cctype>

#include "app/console_io.h"
#include "app/exit_engine.h"
#include "app/protocol.h"
#include "app/settings.h"
#include "eval/evaluate.h"
#include "search/tablebase_access.h"
#include "search/transposition.h"

namespace torvek {

namespace {

const char* TrueFalse(bool value) { return value ? "true" : "false"; }

int Shown(std::int16_t sixteenths) { return sixteenths * 100 / 16; }

} // namespace

std::uint32_t GoValue(const std::string& word)
{
    std::size_t i = 0;
    while (i < word.size() && std::isspace(static_cast<unsigned char>(word[i]))) ++i;
    if (i < word.size() && word[i] == '-') return 0;
    if (i < word.size() && word[i] == '+') ++i;
    std::uint64_t value = 0;
    for (; i < word.size() && std::isdigit(static_cast<unsigned char>(word[i])); ++i) {
        value = value * 10 + static_cast<std::uint64_t>(word[i] - '0');
        if (value > 0xffffffffULL) return 0xffffffffu;
    }
    return static_cast<std::uint32_t>(value);
}

UciHandler::UciHandler(ProtocolController& controller) : ProtocolHandler(controller)
{
    CommonSetUp();
    LogOnly("UCI support started\n");
    LogOnly(InputIsPipe() ? "Conected with pipe\n" : "Console Mode\n");
    PrintUciIdentity();
    NewGame();
}

UciHandler::~UciHandler() { LogOnly("UCI support closed\n"); }

void UciHandler::PrintUciIdentity()
{
    const SearchState& search = GameSearch();
    Print("id name %s\n", EngineName);
    Print("id author Torvek developers\n");
    Print("option name Hash type spin default %u min 1 max 1024\n", Settings.HashMB);
    Print("option name Clear Hash type button\n");
    Print("option name OwnBook type check default %s\n", TrueFalse(Settings.OpeningsBook));
    Print("option name NalimovPath type string default %s\n", Settings.EGTBDir.c_str());
    Print("option name NalimovCache type spin default %u min 1 max 64\n", Settings.EGTBCacheMB / 1048576);
    Print("option name Ponder type check default %s\n", TrueFalse(search.ponderEnabled));
    Print("option name PlayFRC type check default %s\n", TrueFalse(GameVariant == VariantFischerRandom));
    Print("option name UseLazyEval type check default %s\n", TrueFalse(Settings.LazyEval));
    Print("option name UseNullMove type check default %s\n", TrueFalse(Settings.NullMove));
    Print("option name EvaluationHash type spin default %u min 1 max 512\n", Settings.EHashMB);
    Print("option name PawnHash type spin default %u min 1 max 64\n", Settings.PHashMB);
    Print("option name QueenValue type spin default %d min -2000 max 2000\n", Settings.QueenValue);
    Print("option name RookValue type spin default %d min -2000 max 2000\n", Settings.RookValue);
    Print("option name BishopValue type spin default %d min -2000 max 2000\n", Settings.BishopValue);
    Print("option name KnightValue type spin default %d min -2000 max 2000\n", Settings.KnightValue);
    Print("option name PawnValue type spin default %d min -2000 max 2000\n", Settings.PawnValue);
    Print("option name NullMoveMin type spin default %d min 0 max 600\n", Shown(Settings.NullMoveMin));
    Print("option name NullMoveMax type spin default %d min 0 max 600\n", Shown(Settings.NullMoveMax));
    Print("option name AspirationWindow type spin default %d min 0 max 9000\n", Settings.AspirationWindow);
    Print("option name CheckExtension type spin default %d min 0 max 500\n", Shown(Settings.CheckExtension));
    Print("option name RecaptureExtension type spin default %d min 0 max 500\n", Shown(Settings.RecapExtension));
    Print("option name OneReplyCheckExtension type spin default %d min 0 max 500\n",
          Shown(Settings.SingleRepCheckExtension));
    Print("option name MateThreatExtension type spin default %d min 0 max 500\n", Shown(Settings.MateThreatExtension));
    Print("option name PawnPushExtension type spin default %d min 0 max 500\n", Shown(Settings.PawnPushExtension));
    Print("option name BookFile type string default %s\n", Settings.OPNBookFile.c_str());
    Print("option name CreateLog type check default %s\n", TrueFalse(controller_.log.enabled()));
    Print("uciok\n");
}

void UciHandler::HandleCommand(const std::string& line)
{
    const std::vector<std::string> words = SplitWords(line);
    LogOnly("UCI Received: %s\n", line.c_str());
    if (words.empty()) return;
    const std::string& command = words[0];
    SearchState& search = GameSearch();
    if (search.mode & 1) {
        if (command == "quit") ExitEngine(0);
        // Lines that change what the search uses, or start one, wait for its
        // answer; behind a waiting "go", "stop", "ponderhit" and "isready" wait
        // for that go's search (an "isready" behind a "stop" is answered after
        // the answer the stop brings).
        const bool goWaiting = std::any_of(queued_.begin(), queued_.end(),
                                           [](const std::string& l) { return SplitWords(l)[0] == "go"; });
        const bool held = command == "setoption" || command == "position" || command == "ucinewgame" ||
                          command == "go" ||
                          (goWaiting && (command == "stop" || command == "ponderhit" || command == "isready"));
        if (held) queued_.push_back(line);
        // A new board or search ends a search with no end of its own (infinite,
        // pondering, or without depth, nodes or time). "stop" ends the running
        // search even when held for the next one: no search runs on past it.
        const bool endless = search.mode == ModeInfinite || search.mode == ModePonder ||
                             (search.maxDepth == MaxIterations && search.nodeLimit == 0 && Timing.allotted == 0);
        if (command == "stop" || ((command == "position" || command == "go") && endless)) {
            search.mode = ModeIdle;
            search.stop = true;
            LogOnly("Search stopped\n");
        } else if (!held && command == "ponderhit" && search.mode == ModePonder) {
            search.mode = ModeNormal;
            LogOnly("Search mode switched to normal\n");
        } else if (!held && command == "isready") {
            Print("readyok\n");
        }
        return;
    }
    if (command == "xboard") {
        Leave(ProtocolXBoard);
    } else if (command == "ucinewgame") {
        NewGame();
        LogOnly("New game ready\n");
    } else if (command == "genmoves") {
        GamePosition().PrintLegalMoves();
    } else if (command == "setoption") {
        ApplyUciOption(controller_, words);
    } else if (command == "position") {
        SetPosition(words);
    } else if (command == "go") {
        Go(words);
    } else if (command == "isready") {
        Print("readyok\n");
    } else if (command == "quit") {
        ExitEngine(0);
    }
}

void ApplyUciOption(ProtocolController& controller, const std::vector<std::string>& words)
{
    if (words.size() < 3 || words[1] != "name") return;
    const std::string& name = words[2];
    if (name == "Clear" && words.size() > 3 && words[3] == "Hash") {
        HashTable.Clear();
        EvalCache.Clear();
    }
    if (words.size() < 5 || words[3] != "value") return;
    const std::string& value = words[4];
    const std::int32_t number = TextToInt(value);
    const bool isTrue = value == "true";
    // An out-of-range value takes the nearest bound the option advertises.
    auto bounded = [number](int low, int high) { return std::clamp<std::int32_t>(number, low, high); };

    if (name == "Hash") {
        Settings.HashMB = static_cast<std::uint32_t>(bounded(1, MaxHashMB));
        HashTable.Allocate();
    } else if (name == "PawnHash") {
        Settings.PHashMB = static_cast<std::uint32_t>(bounded(1, MaxPHashMB));
        AllocatePawnCache();
    } else if (name == "EvaluationHash") {
        Settings.EHashMB = static_cast<std::uint32_t>(bounded(1, MaxEHashMB));
        AllocateEvalCache();
    } else if (name == "NalimovPath") {
        // Folder names keep their letters here (file names are case-sensitive).
        std::string path;
        for (std::size_t i = 4; i < words.size(); ++i) {
            if (words[i].empty()) continue;
            if (!path.empty()) path += ' ';
            path += words[i];
        }
        if (path != Settings.EGTBDir) {
            Settings.EGTBDir = path;
            InitTablebaseAccess(path, Settings.EGTBCacheMB);
        }
    } else if (name == "NalimovCache") {
        Settings.EGTBCacheMB = static_cast<std::uint32_t>(bounded(1, MaxEGTBCacheMB)) * 1048576;
        SetUpTablebaseCache(Settings.EGTBCacheMB);
    } else if (name == "OwnBook") {
        Settings.OpeningsBook = isTrue;
    } else if (name == "Ponder") {
        GameSearch().ponderEnabled = isTrue;
    } else if (name == "PlayFRC") {
        GameVariant = isTrue ? VariantFischerRandom : VariantNormal;
    } else if (name == "UseLazyEval") {
        Settings.LazyEval = isTrue;
    } else if (name == "UseNullMove") {
        Settings.NullMove = isTrue;
    } else if (name == "CreateLog") {
        if (isTrue) {
            if (!controller.log.enabled()) {
                Settings.CreateLog = true;
                controller.log.Open();
            }
        } else if (controller.log.enabled()) {
            Settings.CreateLog = false;
            controller.log.Close();
        }
    } else if (name == "QueenValue" || name == "RookValue" || name == "BishopValue" || name == "KnightValue" ||
               name == "PawnValue") {
        const std::int16_t v = static_cast<std::int16_t>(bounded(-2000, 2000));
        std::int16_t& field = name == "QueenValue"    ? Settings.QueenValue
                              : name == "RookValue"   ? Settings.RookValue
                              : name == "BishopValue" ? Settings.BishopValue
                              : name == "KnightValue" ? Settings.KnightValue
                                                      : Settings.PawnValue;
        field = v;
        ApplyPieceValues();
        GamePosition().RebuildFromBoard();
    } else if (name == "NullMoveMin" || name == "NullMoveMax") {
        (name == "NullMoveMin" ? Settings.NullMoveMin : Settings.NullMoveMax) = HundredthsToSixteenths(bounded(0, 600));
    } else if (name == "AspirationWindow") {
        Settings.AspirationWindow = static_cast<std::int16_t>(bounded(0, 9000));
    } else if (name == "CheckExtension" || name == "RecaptureExtension" || name == "OneReplyCheckExtension" ||
               name == "MateThreatExtension" || name == "PawnPushExtension") {
        std::int16_t& field = name == "CheckExtension"           ? Settings.CheckExtension
                              : name == "RecaptureExtension"     ? Settings.RecapExtension
                              : name == "OneReplyCheckExtension" ? Settings.SingleRepCheckExtension
                              : name == "MateThreatExtension"    ? Settings.MateThreatExtension
                                                                 : Settings.PawnPushExtension;
        field = HundredthsToSixteenths(bounded(0, 500));
    }
}

void UciHandler::SetPosition(const std::vector<std::string>& words)
{
    if (words.size() < 2) return;
    Position& p = GamePosition();
    const auto moves = std::find(words.begin(), words.end(), "moves");
    if (words[1] == "startpos") {
        NewGame();
    } else if (words[1] == "fen") {
        std::string fen;
        for (auto w = words.begin() + 2; w < moves; ++w) fen += *w + " ";
        if (!p.SetFen(fen)) {
            positionRefused_ = true;
            return;
        }
        p.PrintBoard();
    } else {
        return;
    }
    positionRefused_ = false;
    if (moves == words.end()) return;
    for (auto w = moves + 1; w != words.end(); ++w) {
        if (w->empty()) continue;
        const Move move = p.ParseMove(*w);
        if (move == 0) {
            Print("info string illegal move %s\n", w->c_str());
            positionRefused_ = true;
            return;
        }
        p.MakeGameMove(move);
    }
    p.PrintBoard();
}

void UciHandler::Go(const std::vector<std::string>& words)
{
    SearchState& search = GameSearch();
    Position& p = GamePosition();
    Timing.Clear();
    search.nodeLimit = 0;
    search.maxDepth = MaxIterations;
    const bool whiteToMove = p.side == WhiteSide;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (w == "infinite") {
            search.mode = ModeInfinite;
            break;
        }
        if (w == "ponder") {
            search.mode = search.ponderEnabled ? ModePonder : ModeNormal;
            continue;
        }
        static const char* const keywords[] = {"wtime", "btime", "winc", "binc", "movestogo", "depth", "nodes", "movetime"};
        if (std::find(std::begin(keywords), std::end(keywords), w) == std::end(keywords) || i + 1 >= words.size())
            continue;
        const std::uint32_t value = GoValue(words[++i]);
        const std::uint32_t centi = value / 10;
        if (w == "wtime" || w == "btime") {
            ((w == "wtime") == whiteToMove ? Timing.ownClock : Timing.opponentClock) = centi;
            Timing.uciClock = true;
        } else if (w == "winc" || w == "binc") {
            ((w == "winc") == whiteToMove ? Timing.ownIncrement : Timing.opponentIncrement) = centi;
        } else if (w == "movestogo") {
            Timing.movesToGo = value;
        } else if (w == "depth") {
            search.maxDepth = static_cast<int>(std::clamp<std::uint32_t>(value, 1, MaxIterations));
        } else if (w == "nodes") {
            search.nodeLimit = value;
        } else if (w == "movetime") {
            const bool clock = Timing.uciClock;
            const std::uint32_t own = Timing.ownClock, opponent = Timing.opponentClock;
            const std::uint32_t ownInc = Timing.ownIncrement, opponentInc = Timing.opponentIncrement;
            Timing.SetFixedTime(centi);
            Timing.uciClock = clock;
            Timing.ownClock = own;
            Timing.opponentClock = opponent;
            Timing.ownIncrement = ownInc;
            Timing.opponentIncrement = opponentInc;
        }
    }
    if (search.mode == ModeIdle) search.mode = ModeNormal;
    search.rootMoveCount = 0;
    std::fill(std::begin(search.rootMoves), std::end(search.rootMoves), 0);
    search.stopwatch.Restart();
    Move best = 0;
    // A refused position has no move: "bestmove 0000", held as a search would be.
    if (!positionRefused_) search.Think(best, p);
    // An infinite or pondering search answers only after "stop" or "ponderhit".
    while (search.mode == ModeInfinite || search.mode == ModePonder) {
        std::optional<std::string> line = ReadInputLine();
        if (!line) ExitEngine(0);
        EchoToLog(*line);
        HandleCommand(*line);
    }
    search.mode = ModeIdle;
    if (best == 0 && !positionRefused_) {
        // Stopped before a root move completed: the first legal move.
        Move list[MoveListSize];
        p.GenerateMovesForPosition(list);
        for (int i = 0; i < p.moveCount && best == 0; ++i) {
            p.MakeMove(list[i]);
            if (!p.OpponentInCheck()) best = list[i];
            p.UnmakeMove();
        }
    }
    // Nothing follows the last move: strict interfaces read a trailing blank
    // as part of the move.
    Print("\nbestmove %s", best ? p.MoveToText(best).c_str() : "0000");
    if (search.ponderEnabled && search.ponderMove != 0 && best != 0)
        Print(" ponder %s", p.MoveToText(search.ponderMove).c_str());
    Print("\n");
    // The lines held during the search are read next, in order: a "stop"
    // behind a held "go" reaches that go's search.
    PutBackInput(std::move(queued_));
    queued_.clear();
}

} // namespace torvek

#include "app/xboard_handler.h"

#include <algorithm>

#include "app/console_io.h"
#include "app/exit_engine.h"
#include "app/protocol.h"
#include "app/settings.h"
#include "app/test_tools.h"
#include "eval/evaluate.h"
#include "search/reports.h"
#include "search/transposition.h"

namespace torvek {

XBoardHandler::XBoardHandler(ProtocolController& controller) : ProtocolHandler(controller)
{
    Print("feature done=0\n");
    ReadIniFile();
    controller_.log.Open();
    CommonSetUp();
    LogOnly("WB support started\n");
    LogOnly(InputIsPipe() ? "Conected with pipe\n" : "Console Mode\n");
    NewGame();
}

XBoardHandler::~XBoardHandler() { LogOnly("WB support closed\n"); }

bool XBoardHandler::EndsSearch(const std::string& command)
{
    return command == "force" || command == "new" || command == "setboard" || command == "undo" ||
           command == "remove" || command == "result";
}

void XBoardHandler::HandleCommand(const std::string& line)
{
    const std::vector<std::string> words = SplitWords(line);
    LogOnly("WB Received: %s\n", line.c_str());
    if (words.empty()) return;
    const std::string& command = words[0];
    SearchState& search = GameSearch();
    const std::string second = words.size() > 1 ? words[1] : "";

    if (search.mode == ModeInfinite) {
        if (command == "exit") {
            search.stop = true;
        } else if (command == "quit") {
            ExitEngine(0);
        } else if (command == ".") {
            PrintAnalysisStatus(search);
        } else if (command == "ping" && words.size() > 1) {
            Print("pong %s\n", second.c_str());
        } else if (command == "usermove" || IsMoveText(command) || command == "undo" || command == "remove" ||
                   command == "setboard" || command == "new") {
            // The board the interface shows changed: carried out, then the
            // analysis goes on in the new position.
            search.stop = true;
            deferred_ = line;
        }
        return;
    }
    if (search.mode == ModePonder) {
        if (command == "quit") ExitEngine(0);
        if (command == "time" && words.size() > 1) Timing.ownClock = static_cast<std::uint32_t>(TextToInt(second));
        if (command == "otim" && words.size() > 1)
            Timing.opponentClock = static_cast<std::uint32_t>(TextToInt(second));
        if (command == "ping" && words.size() > 1) Print("pong %s\n", second.c_str());
        // "go" (Machine White or Black chosen while pondering) ends the ponder
        // search like a miss, then the side to move on the game's board is
        // played; "white" and "black" before it stay ignored here.
        if (EndsSearch(command) || command == "go") {
            search.stop = true;
            deferred_ = line;
            return;
        }
        if (command == "usermove" || IsMoveText(command)) {
            pendingMove_ = command == "usermove" && words.size() > 1 ? second : command;
            if (pendingMove_ == ponderHint_) {
                LogOnly("Search mode switched to normal\n");
                Timing.allotted = Timing.Allot();
                LogOnly("Left time: %d Thinking time: %d\n", static_cast<int>(Timing.ownClock),
                        static_cast<int>(Timing.allotted));
                search.mode = ModeNormal;
                pendingMove_.clear();
            } else {
                search.stop = true;
            }
        }
        return;
    }
    if (search.mode == ModeNormal) {
        if (command == "?") search.stop = true;
        else if (command == "quit") ExitEngine(0);
        else if (command == ".") PrintAnalysisStatus(search);
        else if (command == "ping" && words.size() > 1) Print("pong %s\n", second.c_str());
        else if (EndsSearch(command)) {
            search.stop = true;
            deferred_ = line;
        } else {
            Print("Error (Unknown command): %s\n", line.c_str());
        }
        return;
    }
    HandleIdle(line, words);
}

void XBoardHandler::UserMove(const std::string& text)
{
    Position& p = GamePosition();
    const Move move = boardRefused_ ? 0 : p.ParseMove(text);
    if (move != 0 && p.IsLegalMove(move)) p.MakeGameMove(move);
    else Print("Illegal move: %s\n", text.c_str());
}

void XBoardHandler::Level(const std::vector<std::string>& words)
{
    if (words.size() < 4) return;
    SearchState& search = GameSearch();
    search.nodeLimit = 0;
    search.maxDepth = MaxIterations;
    const auto moves = static_cast<std::uint32_t>(std::max(0, TextToInt(words[1])));
    const auto base = static_cast<std::uint32_t>(std::max(0, TextToInt(words[2])));
    const auto increment = static_cast<std::uint32_t>(std::max(0, TextToInt(words[3])));
    if (moves != 0) Timing.SetMovesPerPeriod(moves, base);
    else if (increment != 0) Timing.SetIncrement(base, increment);
    else Timing.SetSuddenDeath(base);
}

void XBoardHandler::HandleIdle(const std::string& line, const std::vector<std::string>& words)
{
    SearchState& search = GameSearch();
    Position& p = GamePosition();
    const std::string& command = words[0];
    const bool hasSecond = words.size() > 1 && !words[1].empty();
    const std::string second = hasSecond ? words[1] : "";
    if (command == "uci") {
        Leave(ProtocolUci);
    } else if (command == "clearh") {
        HashTable.Clear();
        EvalCache.Clear();
    } else if (command == "eval") {
        Print("Eval: %d\n", Evaluate(p, -32767, 32767));
    } else if (command == "tbrep") {
        ReportTablebaseScores(p);
    } else if (command == "protover") {
        if (!hasSecond) return;
        version_ = TextToInt(second);
        if (version_ == 2) {
            Print("feature ping=1 setboard=1 usermove=1 draw=0 ics=1 name=1 sigint=0 sigterm=0 myname=\"%s\"",
                  EngineName);
            Print(" variants=\"%s\"", "normal,fischerandom,nocastle");
            Print(" analyze=1 done=1\n");
        }
    } else if (command == "time") {
        if (hasSecond) Timing.ownClock = static_cast<std::uint32_t>(std::max(0, TextToInt(second)));
    } else if (command == "otim") {
        if (hasSecond) Timing.opponentClock = static_cast<std::uint32_t>(std::max(0, TextToInt(second)));
    } else if (command == "accepted" || command == "rejected" || command == "random") {
    } else if (command == "variant") {
        if (second == "nocastle") GameVariant = VariantNoCastle;
        else if (second == "fischerandom") GameVariant = VariantFischerRandom;
    } else if (command == "level") {
        Level(words);
    } else if (command == "st") {
        if (!hasSecond) return;
        search.nodeLimit = 0;
        search.maxDepth = MaxIterations;
        Timing.SetFixedTime(static_cast<std::uint32_t>(std::max(0, TextToInt(second))) * 100);
    } else if (command == "sd") {
        if (!hasSecond) return;
        search.maxDepth = std::clamp(TextToInt(second), 1, MaxIterations);
        search.nodeLimit = 0;
    } else if (command == "setboard") {
        // A set-up position goes on under the interface's time control.
        const TimeControl control = Timing;
        NewGame();
        Timing = control;
        std::string fen;
        for (std::size_t i = 1; i < words.size() && fen.size() < 4095; ++i) fen += words[i] + " ";
        boardRefused_ = !p.SetFen(fen.substr(0, 4095));
        force_ = true;
    } else if (command == "hard") {
        search.ponderEnabled = true;
    } else if (command == "easy") {
        search.ponderEnabled = false;
    } else if (command == "post") {
        search.thinkingOutput = true;
    } else if (command == "nopost") {
        search.thinkingOutput = false;
    } else if (command == "undo") {
        p.UnmakeGameMove();
    } else if (command == "remove") {
        p.UnmakeGameMove();
        p.UnmakeGameMove();
    } else if (command == "white" || command == "black") {
        // The game and its take-backs stay: interfaces send these before "go"
        // (mostly naming the side already to move).
        engineSide_ = command == "white" ? 0 : 1;
        p.side = command == "white" ? WhiteSide : BlackSide;
        p.key = p.ComputeKey(); // the key encodes the side to move
    } else if (command == "board") {
        p.PrintBoard();
    } else if (command == "go") {
        // Also after a result: the interface plays on in the game it shows
        // (Machine White or Black at a finished game).
        force_ = false;
        gameOver_ = false;
        engineSide_ = p.side;
    } else if (command == "analyze") {
        force_ = false;
        search.maxDepth = MaxIterations;
        search.mode = ModeInfinite;
    } else if (command == "result") {
        gameOver_ = true;
    } else if (command == "new") {
        gameOver_ = false;
        force_ = false;
        resignCounter_ = 0;
        search.maxDepth = MaxIterations;
        engineSide_ = 0;
        boardRefused_ = false;
        NewGame();
    } else if (command == "quit") {
        ExitEngine(0);
    } else if (command == "force") {
        force_ = true;
    } else if (command == "ping") {
        if (hasSecond) Print("pong %s\n", second.c_str());
    } else if (command == "usermove" || IsMoveText(command)) {
        if (command == "usermove" && !hasSecond) return;
        UserMove(command == "usermove" ? second : command);
    } else if (command == "perft") {
        if (hasSecond) Perft(search, p, TextToInt(second));
    } else {
        Print("Error (Unknown command): %s\n", line.c_str());
    }
}

void XBoardHandler::EndPondering(std::uint64_t ponderKey)
{
    Position& p = GamePosition();
    if (p.key != ponderKey) p.UnmakeMove();
    if (p.key != ponderKey) LogOnly("Problem with hashPonder\n");
    LogOnly("strMovDuranteBusqueda: %s\n", pendingMove_.c_str());
    if (!pendingMove_.empty()) {
        const Move move = p.ParseMove(pendingMove_);
        if (move != 0) p.MakeGameMove(move);
        else LogOnly("Illegal move (ponder): %s\n", pendingMove_.c_str());
        pendingMove_.clear();
    }
    GameSearch().mode = ModeIdle;
}

void XBoardHandler::CheckGameEnd()
{
    SearchState& search = GameSearch();
    Position& p = GamePosition();
    int inSearch = 0, inGame = 0;
    p.CountRepetitions(0, inSearch, inGame);
    if (inGame >= 3) search.gameResult = 5;
    else if (p.fifty > 100) search.gameResult = 4;
    else if (p.IsMaterialDraw()) search.gameResult = 6;
    if (search.gameResult == 0) {
        if (resignCounter_ > 5) {
            gameOver_ = true;
            Print(engineSide_ == 1 ? "0-1 {White resigns}\n" : "1-0 {Black resigns}\n");
        }
        search.mode = ModeIdle;
        return;
    }
    gameOver_ = true;
    static const char* const results[7] = {"",
                                           "1/2-1/2 {Stalemate}\n",
                                           "0-1 {Black mates}\n",
                                           "1-0 {White mates}\n",
                                           "1/2-1/2 {Fifty moves rule}\n",
                                           "1/2-1/2 {Three fold repetition}\n",
                                           "1/2-1/2 {Insufficient material}\n"};
    if (search.gameResult >= 1 && search.gameResult <= 6) Print("%s", results[search.gameResult]);
    search.mode = ModeIdle;
}

bool XBoardHandler::Run()
{
    SearchState& search = GameSearch();
    Position& p = GamePosition();
    while (!leave_) {
        const bool ownTurn = p.side == engineSide_;
        const bool ponder = !ownTurn && search.ponderEnabled && search.ponderMove != 0 && p.gamePly != 0;
        // An analysis runs also after the game's result and on a refused board
        // (there it waits without a search); playing and pondering do not.
        const bool analyse = search.mode == ModeInfinite;
        const bool play = !force_ && !gameOver_ && !boardRefused_ && (ownTurn || ponder);
        if (!analyse && !play) {
            std::optional<std::string> line = ReadInputLine();
            if (!line) ExitEngine(0);
            EchoToLog(*line);
            HandleCommand(*line);
            continue;
        }
        std::uint64_t ponderKey = 0;
        if (analyse) {
            LogOnly("Starting analysis\n");
        } else if (ownTurn || !search.ponderEnabled) {
            search.mode = ModeNormal;
        } else {
            search.mode = ModePonder;
            ponderHint_ = p.MoveToText(search.ponderMove);
            LogOnly("Starting pondering -> Hint: %s\n", ponderHint_.c_str());
            ponderKey = p.key;
        }
        const int startedAs = search.mode;
        search.rootMoveCount = 0;
        search.stopwatch.Restart();
        Move best = 0;
        if (boardRefused_) search.stop = false;
        else search.Think(best, p);
        // A ponder or analysis search that ended by itself waits for the
        // reply, the ponder hit or "exit" instead of starting over at once.
        while ((startedAs == ModePonder || startedAs == ModeInfinite) && search.mode == startedAs && !search.stop &&
               deferred_.empty()) {
            std::optional<std::string> line = ReadInputLine();
            if (!line) ExitEngine(0);
            EchoToLog(*line);
            HandleCommand(*line);
        }

        if (!deferred_.empty()) {
            // A command that ends the search: no move is played, the command is
            // then carried out as when idle. After a ponder hit the reply is
            // the game's move and stays.
            if (search.mode == ModePonder) {
                pendingMove_.clear();
                EndPondering(ponderKey);
            }
            search.mode = ModeIdle;
            const std::string line = deferred_;
            deferred_.clear();
            HandleIdle(line, SplitWords(line));
            if (startedAs == ModeInfinite) {
                force_ = false;
                search.mode = ModeInfinite;
            }
            continue;
        }
        if (startedAs == ModeInfinite) {
            // Left by "exit": back in force mode, as the interface had it
            // before the analysis, so no move is played on its own.
            force_ = true;
            search.mode = ModeIdle;
            continue;
        }
        // (A ponder hit made the search a normal one.)
        if (best == 0 && search.gameResult == 0 && search.mode == ModeNormal && search.stop) {
            // Told to move before a root move completed: the first legal move.
            Move list[MoveListSize];
            p.GenerateMovesForPosition(list);
            for (int i = 0; i < p.moveCount && best == 0; ++i) {
                p.MakeMove(list[i]);
                if (!p.OpponentInCheck()) best = list[i];
                p.UnmakeMove();
            }
        }
        if (best == 0 && search.gameResult == 0) {
            if (search.mode == ModePonder) EndPondering(ponderKey);
            else search.mode = ModeIdle;
            continue;
        }
        if (search.mode == ModePonder) {
            EndPondering(ponderKey);
            continue;
        }
        if (search.mode == ModeInfinite) {
            search.mode = ModeIdle;
            continue;
        }
        if (best != 0) {
            Print("\nmove %s\n\n", p.MoveToText(best).c_str());
            p.MakeGameMove(best);
            if (Settings.Resign && search.ShouldResign()) {
                ++resignCounter_;
                LogOnly("Increased resign counter (%d)\n", search.lastScore);
            }
        }
        CheckGameEnd();
    }
    return leave_;
}

} // namespace torvek

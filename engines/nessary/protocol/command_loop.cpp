#include "protocol/command_loop.h"

#include "board/board.h"
#include "book/opening_book.h"
#include "board/engine_state.h"
#include "board/output.h"
#include "eval/evaluate.h"
#include "game/game_record.h"
#include "game/setup.h"
#include "moves/exchange.h"
#include "moves/generate.h"
#include "moves/make_move.h"
#include "protocol/config.h"
#include "protocol/test_commands.h"
#include "protocol/uci.h"
#include "search/input_poll.h"
#include "search/root_search.h"
#include "search/time_control.h"

#include <cstdio>
#include <cstdlib>

namespace nessary {

namespace {

std::string evaluationText() { return std::to_string(EvaluatePosition(board.sideToMove, -32767, 32767)); }

ScoredMove* generateForSideToMove(ScoredMove* list) {
    return GenerateMovesForSide(board.sideToMove, list, board.inCheck, board.epSquare);
}

// Four or five characters: from and to square, and an optional promotion letter.
bool looksLikeMove(const std::string& w) {
    if (w.size() != 4 && w.size() != 5) return false;
    auto file = [](char c) { return c >= 'a' && c <= 'h'; };
    auto rank = [](char c) { return c >= '1' && c <= '8'; };
    if (!file(w[0]) || !rank(w[1]) || !file(w[2]) || !rank(w[3])) return false;
    if (w.size() == 5) {
        const std::string promotions = "qrbnQRBN";
        if (promotions.find(w[4]) == std::string::npos) return false;
    }
    return true;
}

// The side to move is set by a command: the position's derived state follows it.
void setSideToMove(int side) {
    board.sideToMove = side;
    board.inCheck = sideInCheck(side);
    board.epSquare = 0;
    SelectMoveRoutines();
}

void listMoves() {
    ScoredMove list[kMoveListSize];
    ScoredMove* end = generateForSideToMove(list);
    std::string out;
    int i = 0;
    for (ScoredMove* p = list; p != end; ++p, ++i) {
        if (i % 10 == 0) out += "\n";
        const std::string text = MoveToText(p->move);
        out += std::string(text.size() < 6 ? 6 - text.size() : 0, ' ') + text;
    }
    out += "\n";
    print(out);
}

// Every generated move (illegal ones too) goes to the book chooser, which prints the candidates.
void listBookMoves() {
    printLine("List of book moves");
    ScoredMove list[kMoveListSize];
    ScoredMove* end = generateForSideToMove(list);
    ChooseBookMoveForSide(board.sideToMove, list, end);
    printLine("end of list");
}

void listCaptures() {
    printLine("List of captures");
    engineState.captureThreshold = 0;
    ScoredMove list[kMoveListSize];
    const int side = board.sideToMove;
    ScoredMove* end = side == 0 ? GenerateCapturesWhite(list, board.epSquare) : GenerateCapturesBlack(list, board.epSquare);
    for (ScoredMove* p = list; p != end; ++p) {
        const int v = side == 0 ? StaticExchangeWhite(moveFrom(p->move), moveTo(p->move))
                                : StaticExchangeBlack(moveFrom(p->move), moveTo(p->move));
        printLine(MoveToText(p->move) + " " + std::to_string(v));
    }
    printLine("end of list");
}

void listChecksAndCaptures() {
    engineState.captureThreshold = 1000;
    ScoredMove list[kMoveListSize];
    std::string out = "\nwhite checks-caps:";
    for (ScoredMove *p = list, *end = GenerateTacticalWhite(list); p != end; ++p) out += MoveToText(p->move) + " ";
    out += "\nblack checks-caps:";
    for (ScoredMove *p = list, *end = GenerateTacticalBlack(list); p != end; ++p) out += MoveToText(p->move) + " ";
    printLine(out);
}

void analyze() {
    printLine("Start analyzing");
    printLine("Eval = " + evaluationText());
    AllotTime();
    RootSearchForSide(board.sideToMove);
}

} // namespace

void EndProgram(int status) {
    std::fflush(stdout);
    std::_Exit(status);
}

void StartUp() {
    printLine("Nessary");
    printLine("XBoard, console and UCI chess engine");
    printLine("");
    print("feature done=0\n");
    ReadConfiguration();
    ClearSearchTables();
    printLine("Reading main book...");
    engineState.mainBookBytes = LoadBook(kMainBookFile, mainBookStream);
    printLine("Reading style book...");
    engineState.styleBookBytes = LoadBook(kStyleBookFile, styleBookStream);
    print("feature myname=\"Nessary 8\"\n");
    print("feature analyze=1\n");
    print("feature done=1\n");
}

int ExecuteCommand(const std::string& w) {
    EngineState& s = engineState;
    std::string arg;
    if (w == "uci") {
        s.uciMode = 1;
        RunUciLoop();
        return 1;
    } else if (w == "book") {
        listBookMoves();
    } else if (w == "swap") {
        listCaptures();
    } else if (w == "checks") {
        listChecksAndCaptures();
    } else if (w == "bench") {
        RunBench();
    } else if (w == "new") {
        s.opponentIsComputer = 0;
        SetupStartPosition();
    } else if (w == "?") {
    } else if (w == "easy") {
        s.ponderEnabled = 0;
    } else if (w == "hard") {
        s.ponderEnabled = 1;
    } else if (w == "reset") {
        ClearSearchTables();
    } else if (w == "analyze" || w == "ana") {
        s.analyzeMode = 1;
    } else if (w == "exit") {
        s.analyzeMode = 0;
    } else if (w == "undo") {
        UndoMove();
    } else if (w == "remove") {
        // The engine's move and the interface's: the engine goes on playing its side.
        const int32_t side = s.engineSide;
        const int32_t ply = board.gamePly;
        UndoMove();
        UndoMove();
        if (board.gamePly == ply - 2) s.engineSide = side;
    } else if (w == "edit") {
        if (!EditPosition([](std::string& word) { return input.nextWord(word); })) {
            s.positionRefused = 1;
            printLine("tellusererror Illegal position");
        }
        DisplayBoard();
    } else if (w == "fritz") {
        s.fritzMode = 1;
    } else if (w == "quit") {
        return 1;
    } else if (w == "force") {
        s.engineSide = 2;
    } else if (w == "white") {
        setSideToMove(0);
        s.engineSide = 1;
    } else if (w == "black") {
        setSideToMove(1);
        s.engineSide = 0;
    } else if (w == "level") {
        const int64_t mps = input.nextInteger();
        input.nextWord(arg);
        const int64_t inc = input.nextInteger();
        s.movesPerControl = static_cast<int32_t>(mps);
        s.movesToGo = static_cast<int32_t>(mps);
        s.incrementCs = static_cast<int32_t>(inc * 100);
    } else if (w == "time") {
        s.timeLeftCs = static_cast<int32_t>(input.nextInteger());
    } else if (w == "otim") {
        input.nextWord(arg);
    } else if (w == "go") {
        // An interface that asks for a move after "result" plays on: the game goes on from its board.
        s.gameResult = 3;
        s.engineSide = board.sideToMove;
    } else if (w == "result") {
        input.nextWord(arg);
        if (arg == "1-0") s.gameResult = 0;
        else if (arg == "0-1") s.gameResult = 1;
        else if (arg == "1/2-1/2") s.gameResult = 2;
        input.restOfLine();
        if (s.bookLearn == 1) printLine("WARINING: book learning does not implemented in this version");
    } else if (w == "post") {
        s.postThinking = 1;
    } else if (w == "nopost") {
        s.postThinking = 0;
    } else if (w == "nointer") {
        s.pollInput = 0;
    } else if (w == "display") {
        DisplayBoard();
    } else if (w == "list") {
        listMoves();
    } else if (w == "setup") {
        input.nextWord(arg);
        const int64_t n = input.nextInteger();
        SetupFromFile(arg, static_cast<int>(n));
        DisplayBoard();
    } else if (w == "score") {
        printLine(evaluationText());
    } else if (w == "test") {
        input.nextWord(arg);
        RunTestSuite(arg);
    } else if (w == "printbook" || w == "import") {
        printLine("Not implemented");
    } else if (w == "convert") {
        input.nextWord(arg);
        ConvertStyleBook(arg);
    } else if (w == "xboard" || w == "random") {
    } else if (w == "computer") {
        s.opponentIsComputer = 1;
    } else if (w == "perft") {
        RunPerftCommand(input.nextInteger());
    } else if (w == "protover" || w == "accepted") {
        input.nextWord(arg);
    } else if (s.positionRefused && looksLikeMove(w)) {
        // No move is played on a board other than the one sent.
        printLine("Illegal move: " + w);
    } else if (!MakeMoveFromText(w)) {
        printLine((!looksLikeMove(w)     ? "Error (unknown command): "
                   : GameRecordFull() ? "Illegal move (game record full): "
                                      : "Illegal move: ") +
                  w);
    }
    return 0;
}

void RunCommandLoop() {
    StartUp();
    EngineState& s = engineState;
    std::string word;  // the command last executed
    for (;;) {
        // A refused board is not the one the interface has: nothing is searched on it.
        if (s.positionRefused) {
        } else if (s.analyzeMode == 1) {
            analyze();
        } else {
            if (s.engineSide == board.sideToMove && GameRecordFull()) {
                // The engine's move could not be recorded: it is not played, and the engine plays neither side.
                printLine("Error (game record full): " + word);
                s.engineSide = 2;
            } else if (s.engineSide == board.sideToMove) {
                PlayEngineMove();
            }
            // A command handed back by the search waits as much as unread input does; pondering would drop it.
            // In force mode the engine plays neither side, so a predicted reply must not be played either.
            const auto mayPonder = [&s] { return s.pendingCommand.empty() && s.engineSide != 2; };
            if (s.fritzMode == 0 && s.ponderEnabled == 1 && mayPonder() && !InputAvailable())
                while (mayPonder() && Ponder()) {
                }
        }
        if (!NextCommandWord(word)) EndProgram(0);
        if (ExecuteCommand(word)) EndProgram(0);
    }
}

} // namespace nessary

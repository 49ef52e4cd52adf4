#include <algorithm>
#include <csignal>
#include <cstdlib>

#include "game.h"
#include "hash.h"
#include "kpk.h"
#include "platform/console.h"
#include "search.h"
#include "wbinout.h"

namespace zebb {

namespace {

struct CommandEntry {
    const char* word;
    int code;
};
constexpr CommandEntry kCommands[] = {
    {"usermove", 3},  {"new", 1},       {"quit", 2},      {"force", 4},        {"edit", 6},      {"go", 5},
    {"xboard", 7},    {"random", 9},    {"sd", 10},       {"auto", 11},        {"st", 12},       {"level", 13},
    {"time", 14},     {"otim", 15},     {"ping", 16},     {"protover", 17},    {"draw", 18},     {"accepted", 19},
    {"easy", 21},     {"hard", 20},     {"post", 22},     {"nopost", 23},      {"undo", 24},     {"remove", 25},
    {"analyze", 26},  {"exit", 27},     {"white", 28},    {"black", 31},       {"loadpos", 29},  {"setboard", 30},
    {"savepos", 32},  {"computer", 33}, {"bk", 34},       {"hint", 36},        {"result", 37},   {"savepgn", 39},
    {"multianalyze", 40}, {"rating", 42}, {"uci", 43}, {"?", 35},
};

void SetSideToMove(int side) {
    ChangeSideToMove(side);
    EngineSide = 1 - side;
}

void ExitProgram() {
    Shutdown();
    std::exit(0);
}

// The game goes on, on a board with moves: there is something to search.
bool BoardPlayable() { return GameResult == 0 && PositionValid && LegalMoveCount != 0 && !BoardRefused; }

// Playing, with the engine on move: the idle step searches for its move.
bool EngineOnMove() {
    return BoardPlayable() && (EngineState == 1 || EngineState == 4) && EngineSide == SideToMove;
}

// `moveNow`: a "?" came before the search began; the first move it has is played.
void EngineMoves(bool moveNow = false) {
    const bool resignedBefore = Resigned;
    AllotTime();
    BookProbe(false, RootBestMove);
    if (RootBestMove.from == 0) {
        MoveNowAsked = moveNow;
        Think();
        MoveNowAsked = false;
        LearnFromSearch();
        // The line that ended the search ended its game: nothing is played.
        if (SearchAbandoned) return;
    }
    if (Resigned && !resignedBefore) {
        // The game is over once the engine has resigned: no move follows.
        EngineState = 6;
        return;
    }
    if (RootBestMove.from == 0) return;
    const std::string text = MoveToText(RootBestMove);
    SendLine(XboardMode ? "move " + text : "move " + MoveNumberPrefix() + text);
    PlayGameMove(RootBestMove);
}

void IdleStep() {
    if (!BoardPlayable()) {
        // Nothing to search: a game end, a position that failed its check, or
        // the stand-in for a refused board.
        ReadLineWait();
    } else if (EngineOnMove()) {
        EngineMoves();
    } else if (EngineState == 1 || EngineState == 4) {
        if (!XboardMode) SendLine("Your next?");
        if (PonderMode && WeakLevel == 0) HintOrPonder(false);
        else ReadLineWait();
    } else if (EngineState == 7) {
        SearchStartTick = Now();
        Think();
    } else {
        ReadLineWait();
    }
}

void FileCommand(const std::string& name, bool pgn) {
    if (!PlainFileName(name)) {
        SendLine("telluser Only a plain file name in the working folder can be written");
        return;
    }
    if (pgn) SavePgn(name);
    else WritePositionLine(name, 1000000, 0);
}

bool CommentsAnnounced = false;

} // namespace

void SendNotice(const std::string& text) {
    bool failure = false;
    for (const char* phrase : {"not found", "No such file", "Permission denied", "can't alloc", "unknown host"})
        if (text.find(phrase) != std::string::npos) failure = true;
    if (!failure || (!XboardMode && !InputIsPipe)) {
        SendLine(text);
        return;
    }
    if (!CommentsAnnounced) {
        SendLine("feature debug=1");
        CommentsAnnounced = true;
    }
    SendLine("# " + text);
}

void SendUserError(const std::string& text) { SendLine((UciMode ? "info string " : "tellusererror ") + text); }

int SplitCommand(const std::string& line, std::string words[5], int& count) {
    count = 0;
    for (int i = 0; i < 5; ++i) words[i].clear();
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        if (i >= line.size()) break;
        if (count == 5) break;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ') ++j;
        words[count++] = line.substr(i, j - i);
        i = j;
    }
    if (count == 1 && (words[0].size() == 4 || words[0].size() == 5) && words[0][0] >= 'a' && words[0][0] <= 'h' &&
        words[0][1] >= '1' && words[0][1] <= '8') {
        words[1] = words[0];
        words[0] = "usermove";
        count = 2;
    }
    for (const CommandEntry& e : kCommands)
        if (words[0] == e.word) return e.code;
    SendLine("Error (unknown command): " + line);
    return 8;
}

std::string MoveNumberPrefix() {
    return IntToText(GamePly / 2 + 1) + (GamePly % 2 == 0 ? ". " : ". ... ");
}

void SendFeatures() {
    SendLine("feature done=0");
    if (!KpkBuilt) BuildKpk();
    for (const char* f : {"feature ping=1", "feature setboard=1", "feature playother=0", "feature san=0",
                          "feature usermove=0", "feature time=1", "feature draw=1", "feature reuse=1",
                          "feature analyze=1"})
        SendLine(f);
    std::string name = "Zebb 8.02";
    if (WeakLevel != 0) name += " weak=" + IntToText(WeakLevel);
    else if (HashSizeMb == 0) name += " hashsize=0";
    SendLine("feature myname=\"" + name + "\"");
    SendLine("feature variants=\"normal\"");
    for (const char* f : {"feature colors=1", "feature ics=0", "feature name=0", "feature pause=0", "feature done=1"})
        SendLine(f);
}

void ZebbMain() {
    platform::ignoreBrokenPipe();
    // XBoard interrupts a thinking or pondering engine when a move arrives; the
    // input poll sees that move anyway.
    std::signal(SIGINT, SIG_IGN);
    WBinoutStart(nullptr, stdout, !platform::stdinIsTerminal());
    KpkBuilt = false;
    ResetKernel();
    SendLine("Zebb 8.02 (July 2006)");
    SearchStartTick = LastMoveTick = Now();
    ReadSettings();
    InitEngineState();
    LoadLearning();
    LoadBook();
    NewGame();
    std::string words[5];
    int count = 0;
    while (true) {
        if (InputLine.empty() && !HeldLines.empty()) {
            InputLine = HeldLines.front();
            HeldLines.pop_front();
        }
        ReadLine();
        if (InputLine.empty() && InputEnded) ExitProgram();
        // A "." that comes between two searches of an analysis is the next
        // search's to answer.
        if (InputLine == "." && EngineState == 7 && BoardPlayable()) {
            IdleStep();
            continue;
        }
        int code = 0;
        if (!InputLine.empty()) code = SplitCommand(InputLine.substr(0, 255), words, count);
        InputLine.clear();
        const std::string& w2 = words[1];
        switch (code) {
        case 0: IdleStep(); break;
        case 1: {
            // An analysis goes on from the start board.
            const bool analysing = EngineState == 7;
            NewGame();
            if (analysing) EngineState = 7;
            break;
        }
        case 2: ExitProgram(); break;
        case 3: {
            const MoveRec m = FindLegalMove(w2);
            if (m.from != 0 && EngineState != 5 && !BoardRefused && GameResult == 0 && PlayGameMove(m)) {
                if (EngineState == 2) EngineState = 1;
            } else {
                SendLine("Illegal move");
            }
            break;
        }
        case 4: EngineState = 0; break;
        case 5:
        case 11:
            EngineState = code == 5 ? 1 : 4;
            EngineSide = SideToMove;
            LastMoveTick = Now();
            // A game that ended on the board is not played on: the answer is its result again.
            if (GameResult != 0) CheckGameEnd();
            break;
        case 6: EditMode(); break;
        case 7: XboardMode = true; break;
        case 10: MaxDepth[0] = MaxDepth[1] = static_cast<int>(std::min<std::int64_t>(LeadingNumber(w2), 35)); break;
        case 12:
            TimeMode = 2;
            BaseTime = static_cast<std::int64_t>(ParseIntInRange(w2, 1, 32000, 32000)) * 1000;
            Increment = 0;
            break;
        case 13:
            MovesPerControl = static_cast<int>(LeadingNumber(w2));
            BaseTime = ParseLevelTime(words[2]);
            Increment = LeadingNumber(words[3]) * 1000;
            TimeMode = MovesPerControl == 0 ? 1 : 0;
            TimeLeft[0] = TimeLeft[1] = BaseTime;
            MovesToGo[0] = MovesToGo[1] = MovesPerControl;
            break;
        case 14: TimeLeft[EngineSide] = LeadingNumber(w2) * 10; break;
        case 15: TimeLeft[1 - EngineSide] = LeadingNumber(w2) * 10; break;
        case 16: SendLine("pong " + w2); break;
        case 17: SendFeatures(); break;
        case 18:
            if (GamePly > 900 || DrawishMaterial()) SendLine("offer draw");
            break;
        case 20: PonderMode = true; break;
        case 21: PonderMode = false; break;
        case 22: Post = true; break;
        case 23: Post = false; break;
        case 24:
            if (GamePly > 0) TakeBackGameMove();
            break;
        case 25:
            for (int i = 0; i < 2; ++i)
                if (GamePly > 0) TakeBackGameMove();
            break;
        case 26:
        case 40:
            EngineState = 7;
            Post = true;
            MultiAnalyze = code == 40;
            break;
        case 27:
            EngineState = 0;
            MultiAnalyze = false;
            break;
        case 28: SetSideToMove(kWhite); break;
        case 31: SetSideToMove(kBlack); break;
        case 29: LoadPosition(w2, words[2]); break;
        case 30: SetBoardFromFen(w2 + " " + words[2] + " " + words[3] + " " + words[4]); break;
        case 32: FileCommand(w2, false); break;
        case 34: {
            MoveRec none{};
            if (!BoardRefused) BookProbe(true, none);
            break;
        }
        case 35:
            // "?" with the engine on move, read before its search began.
            if (EngineOnMove()) EngineMoves(true);
            else SendLine("Error (unknown command): ?");
            break;
        case 36:
            if (PositionValid && LegalMoveCount > 0 && !BoardRefused) HintOrPonder(true);
            break;
        case 39: FileCommand(w2, true); break;
        case 43:
            UciMode = true;
            UciLoop();
            ExitProgram();
            break;
        default: break;
        }
    }
}

} // namespace zebb

#include <algorithm>

#include "game.h"
#include "hash.h"
#include "kpk.h"
#include "search.h"
#include "wbinout.h"

namespace zebb {

int UciElo = 0;

namespace {

std::string LastPositionCommand;
// The last "position" was refused: every "go" answers "bestmove 0000" until a good one.
bool PositionRefused = false;

// Refuses the position of a "position" command.
void RefusePosition(const std::string& reason) {
    SendUserError(reason);
    PositionRefused = true;
}

// A search of a refused position: nothing to search. An infinite or ponder
// search holds its answer like a real one until a line ends it ("isready" is
// answered, "ponderhit" ends a ponder search); that line stays for the loop.
void HoldRefusedSearch() {
    if (EngineState != 7 && !UciPondering) return;
    while (true) {
        if (InputLine.empty()) ReadLineWait();
        if (InputLine.empty()) {
            if (InputEnded) return;
            continue;
        }
        if (InputLine == "isready") {
            InputLine.clear();
            SendLine("readyok");
        } else if (InputLine == "ponderhit" && EngineState != 7) {
            InputLine.clear();
            return;
        } else if (InputLine == "ponderhit") {
            InputLine.clear();
        } else {
            return;
        }
    }
}

constexpr const char* kOptionLines[] = {
    "option name Ponder type check default false",
    "option name Hash type spin default 2 min 2 max 1023",
    "option name UCI_Elo type spin default 700 min 700 max 2000",
    "option name UCI_LimitStrength type check default false",
    "option name DelayOnWeakLevels type check default true",
    "option name OwnBook type check default true",
    "option name Clear Hash type button",
    "option name Learning type check default true",
    "option name UCI_Chess960 type check default false",
};

int WeakLevelForElo(int elo) { return (2100 - elo) / 28; }

} // namespace

std::string NextWord(const std::string& text, std::size_t& position) {
    while (position < text.size() && (text[position] == ' ' || text[position] == '=')) ++position;
    const std::size_t start = position;
    while (position < text.size() && text[position] != ' ' && text[position] != '=') ++position;
    std::string word = text.substr(start, position - start);
    if (word.size() > 255) word.resize(255);
    return word;
}

void UciSetOption(const std::string& command) {
    std::size_t p = 0;
    NextWord(command, p);
    NextWord(command, p);
    const std::string name = NextWord(command, p);
    if (name == "Clear") {
        HashAgeStep10();
        return;
    }
    if (name == "Ponder") return;
    NextWord(command, p);
    const std::string value = NextWord(command, p);
    if (name == "UCI_Chess960") {
        // Castling is then written and read as the king taking its own rook.
        UciChess960 = value == "true";
    } else if (name == "Hash") {
        int n = ParseIntInRange(value, 2, 1023, -1);
        if (n != -1) {
            HashFree();
            HashSizeMb = n;
            HashInit(HashSizeMb);
        }
    } else if (name == "OwnBook") {
        OwnBook = value == "true";
    } else if (name == "Learning") {
        LearningOn = value == "true";
    } else if (name == "DelayOnWeakLevels") {
        DelayOnWeak = value == "true";
    } else if (name == "UCI_LimitStrength") {
        WeakLevel = value == "true" ? WeakLevelForElo(UciElo) : 0;
    } else if (name == "UCI_Elo") {
        UciElo = ParseIntInRange(value, 700, 2000, 700);
        if (WeakLevel != 0) WeakLevel = WeakLevelForElo(UciElo);
    }
}

void UciPosition(const std::string& command) {
    if (LastPositionCommand.size() >= 5) {
        const std::string stem = LastPositionCommand.substr(0, LastPositionCommand.size() - 5);
        if (command.find(stem) == std::string::npos)
            for (bool& f : LearnFlags) f = false;
    }
    LastPositionCommand = command.substr(0, 255);
    PositionRefused = false;
    std::size_t p = 0;
    NextWord(command, p);
    std::string w = NextWord(command, p);
    if (w == "startpos") {
        NewGame();
        w = NextWord(command, p);
    } else if (w == "fen") {
        std::string fen;
        for (w = NextWord(command, p); !w.empty() && w != "moves"; w = NextWord(command, p))
            fen += (fen.empty() ? "" : " ") + w;
        SetBoardFromFen(fen);
        // The refusal has been named (SetBoardFromFen); the moves belong to no position.
        if (EngineState == 5) {
            PositionRefused = true;
            return;
        }
    } else {
        RefusePosition("illegal position");
        return;
    }
    if (w == "moves") {
        // A word that is no legal move refuses the whole position.
        for (w = NextWord(command, p); !w.empty(); w = NextWord(command, p)) {
            const MoveRec m = FindLegalMove(w);
            if (m.from == 0) {
                RefusePosition("illegal move " + w);
                return;
            }
            if (!PlayGameMove(m)) {
                RefusePosition("too many moves at " + w);
                return;
            }
        }
    }
}

void UciGo(const std::string& command) {
    LastMoveTick = Now();
    SearchMovesCount = 0;
    UciPondering = false;
    TimeLeft[0] = TimeLeft[1] = 100000000;
    BaseTime = 100000000;
    Increment = 0;
    MovesPerControl = 0;
    TimeMode = 1;
    MaxDepth[0] = MaxDepth[1] = 35;
    NodeLimit = 2147483646;
    GoNodeLimit = 0;
    EngineState = 1;
    EngineSide = SideToMove;
    ClockGiven = false;
    std::size_t p = 0;
    NextWord(command, p);
    std::string w = NextWord(command, p);
    auto value = [&]() { return LeadingNumber(NextWord(command, p)); };
    while (!w.empty()) {
        std::string next;
        if (w == "searchmoves") {
            for (next = NextWord(command, p); !next.empty(); next = NextWord(command, p)) {
                if (FindLegalMove(next).from == 0) break;
                if (SearchMovesCount < 256) SearchMoves[SearchMovesCount++] = next;
            }
            w = next;
            continue;
        }
        if (w == "ponder") UciPondering = true;
        else if (w == "wtime" || w == "btime") {
            const int side = w == "wtime" ? kWhite : kBlack;
            TimeLeft[side] = value();
            if (side == EngineSide) ClockGiven = true;
        }
        else if (w == "winc" || w == "binc") Increment = value();
        else if (w == "movestogo") {
            MovesPerControl = static_cast<int>(value());
            TimeMode = 0;
            MovesToGo[0] = MovesToGo[1] = MovesPerControl;
        } else if (w == "depth") {
            const std::int64_t d = value();
            MaxDepth[0] = MaxDepth[1] = static_cast<int>(std::min<std::int64_t>(d, 35));
        } else if (w == "nodes") {
            GoNodeLimit = std::max<std::int64_t>(1, value());
        } else if (w == "mate") {
            NextWord(command, p);
        } else if (w == "movetime") {
            BaseTime = value();
            TimeMode = 2;
            Increment = 0;
            ClockGiven = true;
        } else if (w == "infinite") {
            EngineState = 7;
        }
        w = NextWord(command, p);
    }
    InputLine.clear();
    PonderMove.clear();
    if (PositionRefused) {
        HoldRefusedSearch();
        SendLine("bestmove 0000");
        return;
    }
    bool searched = true;
    if (EngineState == 7) {
        SearchStartTick = Now();
        Think();
    } else {
        AllotTime();
        BookProbe(false, RootBestMove);
        searched = RootBestMove.from == 0;
        if (searched) {
            Think();
            LearnFromSearch();
        }
    }
    // A book move comes without a variation.
    if (searched) PonderMove = PonderReply();
    std::string line = "bestmove " + MoveToText(RootBestMove);
    if (!PonderMove.empty() && RootBestMove.from != 0) line += " ponder " + PonderMove;
    SendLine(line);
}

void UciLoop() {
    SendLine("id name Zebb 8.02");
    SendLine("id author Ansel Brook");
    for (const char* line : kOptionLines) SendLine(line);
    SendLine("uciok");
    if (!BookLoaded) SendLine("info string Opening book (zebb802.bok) not found!");
    WeakLevel = 0;
    DelayOnWeak = true;
    UciElo = 0;
    OwnBook = true;
    LearningOn = true;
    ResignOn = false;
    while (true) {
        ReadLine();
        if (InputLine.empty()) ReadLineWait();
        if (InputLine.empty()) {
            if (InputEnded) return;
            continue;
        }
        const std::string line = InputLine;
        std::size_t p = 0;
        const std::string word = NextWord(line, p);
        if (word == "quit") return;
        if (word == "isready") {
            if (!KpkBuilt) BuildKpk();
            SendLine("readyok");
        } else if (word == "setoption") {
            UciSetOption(line.substr(0, 255));
        } else if (word == "position") {
            UciPosition(line);
        } else if (word == "go") {
            UciGo(line.substr(0, 255));
            continue;
        }
        InputLine.clear();
    }
}

} // namespace zebb

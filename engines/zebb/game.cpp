#include "game.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "hash.h"
#include "kpk.h"
#include "platform/console.h"
#include "search.h"
#include "wbinout.h"

namespace zebb {

MoveRec GameMoves[kMaxGamePly + kMaxPly + 1];
MoveRec LegalMoves[kLevelSize];
int LegalMoveCount = 0;
bool PositionValid = false;

std::int64_t LeadingNumber(const std::string& word) {
    std::size_t i = 0;
    while (i < word.size() && word[i] == ' ') ++i;
    bool negative = false;
    if (i < word.size() && (word[i] == '-' || word[i] == '+')) negative = word[i++] == '-';
    std::int64_t v = 0;
    for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) {
        v = v * 10 + (word[i] - '0');
        if (v > INT_MAX) v = INT_MAX;
    }
    return negative ? -v : v;
}

void InitEngineState() {
    XboardMode = UciMode = BookLoaded = PonderMode = Post = false;
    EngineState = 0;
    std::memset(MoveStack, 0, sizeof MoveStack);
    BaseTime = 100000;
    Increment = 0;
    MovesPerControl = 0;
    TimeMode = 1;
    MoveStart[1] = 0;
    BestMoveHint[1][0] = BestMoveHint[1][1] = 0;
    std::memset(Killer1[1], 0, 2);
    std::memset(Killer2[1], 0, 2);
    std::memset(Killer3[1], 0, 2);
    TreePly = 0;
    KpkBuilt = false;
}

namespace {

// Side to move and en-passant file of the game record's start position.
int StartSide = kWhite;
int StartEp = 0;

// The side the record has to move, and the en-passant file it gives.
int NaturalSide() { return GamePly == 0 ? StartSide : 1 - SideOf(GameMoves[GamePly].piece); }
int NaturalEp() {
    if (GamePly == 0) return StartEp;
    const MoveRec& m = GameMoves[GamePly];
    const int advance = RankOf(m.to) - RankOf(m.from);
    return PieceType[m.piece] == Pawn && KindOf(m) == KindNormal && (advance == 2 || advance == -2) ? FileOf(m.to) : 0;
}

} // namespace

void ChangeSideToMove(int side) {
    if (side == SideToMove) return;
    SideToMove = side;
    XSide = 1 - side;
    HashKey ^= SideKey;
    // An en-passant capture belongs only to the side the record has to move.
    EpFile = side == NaturalSide() ? NaturalEp() : 0;
    ListLegalMoves();
}

void StartGame() {
    StartSide = SideToMove;
    StartEp = EpFile;
    TreePly = 0;
    CountMaterial();
    ComputeHashKey();
    HashHistory[1] = HashKey;
    FiftyHistory[0] = 0;
    if (UciMode) {
        HashAgeStep1();
    } else {
        HashAgeStep10();
        for (bool& f : LearnFlags) f = false;
    }
    Resigned = false;
    BookGameStarted();
    TimeUsed[0] = TimeUsed[1] = 0;
    TimeLeft[0] = TimeLeft[1] = BaseTime;
    MovesToGo[0] = MovesToGo[1] = MovesPerControl;
    SearchStartTick = LastMoveTick = Now();
    GamePly = 0;
    PonderMode = XboardPondering = false;
    CheckGameEnd();
}

MoveRec FindLegalMove(const std::string& text) {
    for (int i = 0; i < LegalMoveCount; ++i)
        if (MoveToText(LegalMoves[i]) == text) return LegalMoves[i];
    return MoveRec{};
}

bool PlayGameMove(const MoveRec& move) {
    if (move.from == 0 || GamePly >= kMaxGamePly) return false;
    if (!UciMode) HashAgeStep1();
    MoveRec m = move;
    MoveRec* const keep = CurrentMove[Ply];
    TreePly = 0;
    MakeMove(m);
    CurrentMove[Ply] = keep;
    // The tree step of MakeMove becomes a game step.
    TreePly = 0;
    GamePly += 1;
    if (PieceType[m.piece] == Pawn && KindOf(m) == KindNormal) {
        const int advance = RankOf(m.to) - RankOf(m.from);
        if (advance == 2 || advance == -2) EpFile = FileOf(m.to);
    }
    GameMoves[GamePly] = m;
    CheckGameEnd();
    if (!UciMode) UpdateClocks();
    if (EngineState == 4) EngineSide = 1 - EngineSide;
    return true;
}

void TakeBackGameMove() {
    if (GamePly <= 0) return;
    MoveRec& m = GameMoves[GamePly];
    GamePly -= 1;
    TreePly = 1;
    // The sides as the move left them ("white"/"black" may have changed them since).
    XSide = SideOf(m.piece);
    SideToMove = 1 - XSide;
    UnmakeMove(m);
    TreePly = 0;
    HashAgeBack();
    CheckGameEnd();
}

void UpdateClocks() {
    const int mover = XSide;
    const std::int64_t now = Now();
    const std::int64_t elapsed = now - LastMoveTick;
    LastMoveTick = now;
    if (mover == EngineSide) TimeUsed[mover] += elapsed;
    if (EngineState == 0 && TimeMode == 0) MovesToGo[mover] -= 1;
    if (EngineState == 1 || EngineState == 4) {
        if (TimeMode == 0) {
            TimeLeft[mover] -= elapsed;
            MovesToGo[mover] -= 1;
            if (MovesToGo[mover] <= 0) {
                MovesToGo[mover] = MovesPerControl;
                TimeLeft[mover] += BaseTime;
            }
        } else if (TimeMode == 1) {
            TimeLeft[mover] = TimeLeft[mover] - elapsed + Increment;
        } else {
            TimeLeft[mover] = BaseTime;
        }
    }
}

std::int64_t ParseLevelTime(const std::string& text) {
    const std::size_t colon = text.find(':');
    const std::int64_t minutes = LeadingNumber(text.substr(0, colon));
    std::int64_t seconds = 0;
    if (colon != std::string::npos) {
        const std::string rest = text.substr(colon + 1);
        const std::size_t second = rest.find(':');
        seconds = LeadingNumber(rest.substr(0, second));
        if (second != std::string::npos) seconds += LeadingNumber(rest.substr(second + 1));
    }
    return (minutes * 60 + seconds) * 1000;
}

void HintOrPonder(bool hint) {
    const int side = SideToMove;
    const int depth = MaxDepth[side];
    if (hint) MaxDepth[side] = 1;
    XboardPondering = true;
    HintSearch = hint;
    Think();
    HintSearch = false;
    XboardPondering = false;
    if (hint) {
        MaxDepth[side] = depth;
        if (RootBestMove.from != 0) SendLine("Hint: " + MoveToText(RootBestMove));
    }
}

void Shutdown() {
    if (LogOn && LogFile != nullptr) {
        std::fclose(LogFile);
        LogFile = nullptr;
        LogOn = false;
    }
    HashFree();
    FreeKpk();
    // Blank lines scroll a console; an interface's pipe gets none after the session's last line.
    if (OutputFile == stdout && platform::stdoutIsTerminal()) {
        for (int i = 0; i < 26; ++i) std::fputc('\n', OutputFile);
    }
    std::fflush(OutputFile);
}

bool OnlySameColourBishops() {
    int colours = 0;
    for (int sq = 11; sq <= 88; ++sq) {
        if (!OnBoard[sq]) continue;
        const int code = Board[sq];
        if (code == 0 || PieceType[code] == King) continue;
        if (PieceType[code] != Bishop) return false;
        colours |= 1 << ((FileOf(sq) + RankOf(sq)) & 1);
    }
    return colours != 3;
}

bool DrawishMaterial() {
    if (PawnMaterial[0] != 0 || PawnMaterial[1] != 0) return false;
    const int w = PieceMaterial[0], b = PieceMaterial[1];
    if (w > 600 || b > 600 || w + b <= 300) return false;
    if (w == b) return true;
    for (int side = 0; side < 2; ++side) {
        if (PieceMaterial[side] <= 300) continue;
        for (int i = 1; i <= PieceCount[side][Bishop]; ++i)
            if (BishopList[side][i]) return false;
        for (int i = 1; i <= PieceCount[side][Rook]; ++i)
            if (RookList[side][i]) return false;
    }
    return true;
}

bool ListLegalMoves() {
    Ply = 1;
    // A position that fails the check has no legal moves to offer: nothing
    // is taken or searched on the list of an earlier position.
    PositionValid = ValidatePosition() == 0;
    LegalMoveCount = 0;
    if (!PositionValid) return false;
    InCheck[1] = Attacked(KingSquare[SideToMove], XSide) ? 1 : 0;
    FullWidthQuiesce[1] = false;
    GenMargin = 0;
    GenerateMoves(false);
    MoveRec* moves = LevelMoves();
    const int count = MoveCount[1];
    const int mover = SideToMove;
    for (int i = 0; i < count; ++i) {
        MoveRec& m = moves[i];
        MakeMove(m);
        if (!Attacked(KingSquare[mover], SideToMove)) LegalMoves[LegalMoveCount++] = m;
        UnmakeMove(m);
    }
    return true;
}

void CheckGameEnd() {
    if (!ListLegalMoves()) return;
    const bool inCheck = InCheck[1] != 0;
    GameResult = 0;
    if (LegalMoveCount == 0) GameResult = inCheck ? (SideToMove == kBlack ? 1 : 2) : 3;
    else if (GamePly >= kMaxGamePly) GameResult = 7;
    else if (RepetitionCount() >= 2) GameResult = 5;
    else if (PawnMaterial[0] == 0 && PawnMaterial[1] == 0 && PieceMaterial[0] + PieceMaterial[1] <= 300) GameResult = 6;
    else if (OnlySameColourBishops()) GameResult = 6;
    else if (FiftyHistory[GamePly] >= 100) GameResult = 4;
    // A draw offer is XBoard's; UCI has none.
    if (GameResult == 0 && !UciMode && DrawishMaterial() && (FiftyHistory[GamePly] == 5 || FiftyHistory[GamePly] == 6))
        SendLine("offer draw");
    if (GameResult == 0) return;
    if (!XboardMode && !UciMode) {
        std::fprintf(OutputFile, "time1=%lld time2=%lld sum=%lld\n", static_cast<long long>(TimeUsed[0]),
                     static_cast<long long>(TimeUsed[1]), static_cast<long long>(TimeUsed[0] + TimeUsed[1]));
        std::fflush(OutputFile);
    }
    static const char* const kTexts[8] = {"",
                                          "1-0 {White mates}",
                                          "0-1 {Black mates}",
                                          "1/2-1/2 {Stalemate}",
                                          "1/2-1/2 {Draw by the 50 move rule}",
                                          "1/2-1/2 {Draw by repetition}",
                                          "1/2-1/2 {Draw by insufficient material}",
                                          "1/2-1/2 {Draw by too many moves}"};
    SendLine(UciMode ? std::string("info string ") + kTexts[GameResult] : kTexts[GameResult]);
    if (GameResult <= 3 || GameResult == 7) EngineState = 6;
    else if (UciMode) GameResult = 0;
}

bool PlainFileName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

void WritePositionLine(const std::string& fileName, int score, int depth) {
    std::string line = BoardToEpd().substr(0, 100);
    if (score != 1000000) {
        line = (line + " ce " + IntToText(score) + ";").substr(0, 100);
        if (depth > 0) line = (line + " De " + IntToText(depth) + ";").substr(0, 100);
    } else {
        line = (line + " " + IntToText(FiftyHistory[GamePly + TreePly]) + " " + IntToText(GamePly / 2 + 1)).substr(0, 100);
    }
    std::FILE* f = std::fopen(fileName.c_str(), "a");
    if (f == nullptr) return;
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
}

void SavePgn(const std::string& fileName) {
    std::FILE* f = std::fopen(fileName.c_str(), "a");
    if (f == nullptr) return;
    std::fputs("\n", f);
    if (!StandardStart) {
        std::fprintf(f, "[FEN \"%s\"]\n", StartFen.c_str());
        std::fputs("[SetUp \"1\"]\n", f);
    }
    if ((GamePly - SideToMove + 1) % 2 == 0) std::fputs("1. ... ", f);
    for (int i = 1; i <= GamePly; ++i) {
        const std::string text = MoveToText(GameMoves[i]);
        if ((GamePly - SideToMove + i) % 2 != 0) std::fprintf(f, "%d. %s", i / 2 + 1, text.c_str());
        else std::fprintf(f, " %s\n", text.c_str());
    }
    std::fputs(" *\n\n", f);
    std::fclose(f);
}

} // namespace zebb

namespace zebb {

void ResetEngineState() {
    UciMode = XboardMode = Post = PonderMode = MultiAnalyze = XboardPondering = UciPondering = false;
    DelayOnWeak = ResignOn = true;
    Resigned = false;
    GameResult = 0;
    SearchMovesCount = 0;
    GoNodeLimit = 0;
    NodeLimit = 2147483646;
    ClockGiven = true;
    TimeMode = 1;
    MovesPerControl = 0;
    BaseTime = 100000;
    Increment = 0;
    TimeLeft[0] = TimeLeft[1] = 100000;
    MovesToGo[0] = MovesToGo[1] = 0;
    TimeUsed[0] = TimeUsed[1] = 0;
    LastPoll = 0;
    FirstPollDue = false;
    Stop = NodeLimitOn = MateFound = SearchAbandoned = false;
    for (bool& f : LearnFlags) f = false;
    OwnBook = LearningOn = true;
    BookLoaded = false;
    BookEntries = 0;
    BookGameStarted();
    LegalMoveCount = 0;
    NullMovesTried = 0;
    HashWrites = 0;
    RootBestMove = MoveRec{};
    RootScore = 0;
    PonderMove.clear();
}

} // namespace zebb

#include "search/search.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "board/make_move.h"
#include "board/move_generation.h"
#include "board/placement.h"
#include "board/position_text.h"
#include "frontend/winboard_adapter.h"
#include "search/strength_limit.h"
#include "search/time_control.h"

namespace tarno {

GameMoves gameMoves;
RepetitionTable repetitionTable;
SearchMoves searchMoves;

namespace {

const char kStartFen[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char kBareKings[] = "4k3/8/8/8/8/8/8/4K3 w - - 0 1";

} // namespace

bool RepetitionTable::Contains(std::uint32_t high, std::uint32_t low, bool whiteToMove) const
{
    for (int i = 0; i < count; ++i)
        if (entries[i].high == high && entries[i].low == low && (entries[i].whiteToMove != 0) == whiteToMove)
            return true;
    return false;
}

void RepetitionTable::Add(std::uint32_t high, std::uint32_t low, bool whiteToMove)
{
    if (Contains(high, low, whiteToMove) || count > kMaxGamePlies)
        return;
    entries[count++] = {high, low, static_cast<std::uint8_t>(whiteToMove ? 1 : 0)};
}

bool IsMoveText(const char* t)
{
    if (t == nullptr)
        return false;
    if (std::strcmp(t, "O-O") == 0 || std::strcmp(t, "O-O-O") == 0)
        return true;
    std::size_t n = std::strlen(t);
    if (n != 4 && n != 5)
        return false;
    if (t[0] < 'a' || t[0] > 'h' || t[2] < 'a' || t[2] > 'h' || t[1] < '1' || t[1] > '8' || t[3] < '1' || t[3] > '8')
        return false;
    return n == 4 || std::strchr("PNBRQKpnbrqk", t[4]) != nullptr;
}

int Search::GameStateAfterMove()
{
    int code = kGameGoesOn;
    GenerateMoves(board);
    if (board.Current().legalCount == 0) {
        bool inCheck = board.Current().checkWeights != 0;
        code = inCheck ? (board.whiteToMove ? kWhiteMated : kBlackMated) : kStalemate;
    }
    if (NoMateCanArise(board))
        code = kInsufficientMaterial;
    return code;
}

int Search::PlayGameMove(BoardMove move, int score)
{
    GameKeyHistory& history = gameKeyHistory;
    // The caller tells the interface: over XBoard the move is refused, over
    // UCI the engine's own move is sent unrecorded.
    if (history.gamePlyCount >= kMaxGamePlies)
        return kGameRecordFull;
    int code = kGameGoesOn;
    if (move != 0) {
        PlyState& st = board.plies[0];
        if (st.halfmoveClock == 0)
            repetitionTable.count = 0;
        int n = history.gamePlyCount;
        history.high[n] = st.hashHigh;
        history.low[n] = st.hashLow;
        gameMoves.moves[n] = move;
        gameMoves.scores[n] = score;
        history.gamePlyCount = n + 1;
        st.halfmoveClock += 1;
        st.epSquare = 0;
        st.captured = 0;
        MakeMove(board, move);
        MoveInfo record(BoardMoveToStdMove(move));
        record.score = score;
        game.AddMove(record);
        history.high[n + 1] = st.hashHigh;
        history.low[n + 1] = st.hashLow;
        bool white = board.whiteToMove != 0;
        if (repetitionTable.Contains(st.hashHigh, st.hashLow, white))
            code = kRepetition;
        if (st.halfmoveClock >= 2) {
            for (int back = 2; back <= st.halfmoveClock && n + 1 - back >= 0; back += 2) {
                if (history.high[n + 1 - back] == st.hashHigh && history.low[n + 1 - back] == st.hashLow) {
                    repetitionTable.Add(st.hashHigh, st.hashLow, white);
                    break;
                }
            }
        }
        // The position text's clock counts while nothing has reset the clock since.
        int clock = st.halfmoveClock + (st.halfmoveClock == history.gamePlyCount ? startHalfmoveClock : 0);
        if (clock >= 100)
            code = kFiftyMoves;
    }
    int state = GameStateAfterMove();
    return state != kGameGoesOn ? state : code;
}

int Search::PlayMove(const char* text, bool announce)
{
    BoardMove m = ParseMove(board, text);
    GenerateMoves(board);
    const PlyState& st = board.Current();
    bool legal = false;
    for (int i = 0; i < st.legalCount && !legal; ++i)
        legal = m != 0 && st.moves[i] == m;
    if (!legal)
        return kIllegalMove;
    int n = gameKeyHistory.gamePlyCount;
    int score = kNoScore;
    if (gameMoves.moves[n] == m && gameKeyHistory.high[n] == st.hashHigh && gameKeyHistory.low[n] == st.hashLow)
        score = gameMoves.scores[n];
    int code = PlayGameMove(m, score);
    if (announce)
        SendXBoardResult(code);
    return code;
}

void Search::TakeBack()
{
    int n = gameKeyHistory.gamePlyCount - 1;
    if (n < 0)
        return;
    std::vector<BoardMove> moves(gameMoves.moves, gameMoves.moves + n);
    std::vector<std::int32_t> scores(gameMoves.scores, gameMoves.scores + n);
    tarno_support::String text = board.text;
    board.SetPosition(text.Text());
    for (int i = 0; i < n; ++i)
        PlayGameMove(moves[i], scores[i]);
}

void Search::NewGame()
{
    chessVariant = 1;
    board.SetPosition(kStartFen);
}

bool Search::SetPosition(const char* fen)
{
    if (board.SetPosition(fen))
        return true;
    board.SetPosition(kBareKings);
    return false;
}

bool Search::SetMirroredPosition(const char* fen)
{
    // Read the whole text first; the Board changes only when it was well formed.
    if (fen == nullptr)
        return false;
    GenPosition p;
    p.whiteKingFile = p.blackKingFile = 4;
    p.whiteLongRookFile = p.blackLongRookFile = 0;
    p.whiteShortRookFile = p.blackShortRookFile = 7;
    static const char kLetters[] = ".PpNnBbRrQqKk";
    const char* c = fen;
    int square = 0; // from a1 upward: the text's first rank lands on rank 1
    while (square < 64) {
        if (*c >= '1' && *c <= '8') {
            if (square % 8 + (*c - '0') > 8)
                return false;
            square += *c - '0';
        } else if (*c == '/') {
            if (square % 8 != 0 || square == 0 || c[-1] == '/')
                return false;
        } else {
            const char* at = *c ? std::strchr(kLetters + 1, *c) : nullptr;
            if (at == nullptr)
                return false;
            int code = static_cast<int>(at - kLetters);
            code = IsWhiteCode(code) ? code + 1 : code - 1; // the other colour
            p.squares[square] = code;
            if (code == kWhiteKing) p.whiteKingSquare = square;
            if (code == kBlackKing) p.blackKingSquare = square;
            ++square;
        }
        ++c;
    }
    if (square != 64 || *c != ' ')
        return false;
    ++c;
    if (*c != 'w' && *c != 'b')
        return false;
    p.whiteToMove = *c == 'b' ? 1 : 0;
    ++c;
    if (*c++ != ' ')
        return false;
    const struct { char letter; int bit; } rights[4] = {{'K', 4}, {'Q', 8}, {'k', 1}, {'q', 2}};
    for (const auto& r : rights)
        if (*c == r.letter) {
            p.castling |= r.bit;
            ++c;
        }
    if (p.castling == 0 && *c == '-')
        ++c;
    struct Home { int bit, king, rook, kingSquare, rookSquare; } homes[4] = {
        {1, kWhiteKing, kWhiteRook, 4, 7}, {2, kWhiteKing, kWhiteRook, 4, 0},
        {4, kBlackKing, kBlackRook, 60, 63}, {8, kBlackKing, kBlackRook, 60, 56}};
    for (const Home& h : homes)
        if (p.squares[h.kingSquare] != h.king || p.squares[h.rookSquare] != h.rook)
            p.castling &= ~h.bit;
    if (*c++ != ' ')
        return false;
    if (*c == '-') {
        ++c;
    } else if (*c >= 'a' && *c <= 'h' && c[1] == (p.whiteToMove ? '6' : '3')) {
        int file = *c - 'a';
        p.epPawn = (p.whiteToMove ? 4 : 3) * 8 + file;
        c += 2;
    } else {
        return false;
    }
    int clock = 0, number = 1;
    auto number_at = [&c](int& value, int most) {
        while (*c == ' ')
            ++c;
        if (*c < '0' || *c > '9')
            return true; // optional
        value = 0;
        while (*c >= '0' && *c <= '9') {
            if (value <= most)
                value = value * 10 + (*c - '0');
            ++c;
        }
        return value <= most;
    };
    if (!number_at(clock, 100) || !number_at(number, 10000))
        return false;
    if (number == 0)
        number = 1;
    p.halfmoveClock = clock;
    p.ply = 2 * (number - 1) + (p.whiteToMove ? 0 : 1);
    p.valid = 1;
    PlacePosition(board, p);
    board.placementFlag = 1;
    board.text = fen;
    repetitionTable.count = 0;
    return true;
}

void Search::ClearSearchMoves(bool restrict)
{
    searchMoves.restricted = restrict;
    searchMoves.moves.count = 0;
}

bool Search::AddSearchMove(const char* text)
{
    if (!IsMoveText(text))
        return false;
    BoardMove m = ParseMove(board, text);
    if (m == 0)
        return false;
    searchMoves.moves.SetAt(searchMoves.moves.count, static_cast<std::int32_t>(m));
    return true;
}

namespace {

// A clock that has run out (0 or below) counts as no time left, never as no clock.
std::int64_t ClockValue(std::int64_t t) { return t <= 0 ? 1 : t; }

} // namespace

void Search::SetTimeControl(int movesToGo, std::int64_t baseTime, int increment)
{
    timeControl.movesToGo = movesToGo;
    timeControl.baseTime = baseTime;
    timeControl.clockMode = baseTime != 0 ? kClock : kNoClock;
    timeControl.whiteIncrement = timeControl.blackIncrement = increment;
    timeControl.clockRunOut = false;
    depthLimit = 255;
}

void Search::SetOwnTime(std::int64_t t)
{
    timeControl.ownTime = ClockValue(t);
    timeControl.clockRunOut = t <= 0;
    timeControl.clockMode = kClock;
    depthLimit = 255;
}

void Search::SetOpponentTime(std::int64_t t) { timeControl.opponentTime = t; }

void Search::SetMoveTime(std::int64_t t)
{
    timeControl.ownTime = ClockValue(t);
    timeControl.clockRunOut = false;
    timeControl.clockMode = kFixedMoveTime;
    depthLimit = 255;
}

void Search::SetWhiteIncrement(int t) { timeControl.whiteIncrement = t; }
void Search::SetBlackIncrement(int t) { timeControl.blackIncrement = t; }
void Search::SetMovesToGo(int n) { timeControl.movesToGo = n; }
void Search::SetMateDepth(int n) { timeControl.mateLimit = n; }

void Search::SetNodeLimit(std::int64_t n)
{
    timeControl.nodeLimit = n;
    timeControl.clockMode = kNodeLimit;
}

void Search::SetMaxDepth(int d)
{
    depthLimit = d;
    timeControl.clockMode = kNoClock;
}

void Search::SetLimitStrength(bool on) { StrengthLimit.limited = on; }
void Search::SetElo(int elo) { StrengthLimit.SetElo(elo); }
bool Search::IsStrengthLimited() const { return StrengthLimit.limited; }

} // namespace tarno

#include "board/game_record.h"

#include <algorithm>

#include "board/board.h"
#include "board/position_text.h"

namespace tarno {

namespace {

const char kStandardStart[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

bool SamePosition(const GenPosition& a, const GenPosition& b)
{
    return a.whiteToMove == b.whiteToMove && a.castling == b.castling && a.epPawn == b.epPawn &&
           std::equal(std::begin(a.squares), std::end(a.squares), std::begin(b.squares));
}

bool InCheck(const GenPosition& p)
{
    int king = p.whiteToMove ? p.whiteKingSquare : p.blackKingSquare;
    return king >= 0 && SquareAttackedIn(p, king % 8, king / 8, p.whiteToMove != 0);
}

// Makes a recorded move on a position (no legality test).
void MakeStdMove(GenPosition& p, StdMove m)
{
    int from = StdOrigin(m), to = StdDestination(m);
    MakeGenMove(p, from % 8, from / 8, to % 8, to / 8, StdPromotion(m), StdIsCastling(m));
}

} // namespace

StatInfo::StatInfo()
{
    for (int i = 0; i < 14; ++i)
        fields[i] = i < 7 ? -1 : 0;
}

std::int32_t MoveInfo::AdjudicationScore() const
{
    if (mateDistance > 0)
        return 10000 - mateDistance;
    if (mateDistance < 0)
        return -10000 - mateDistance;
    return score;
}

StdGame::StdGame() { Restart(); }

void StdGame::Restart()
{
    bool clearHeader = recordedCount > 0;
    recordedCount = 0;
    clock.Clear();
    startInfo = NewGameInfo();
    Reset(clearHeader);
}

void StdGame::NewGame(const NewGameInfo& info)
{
    bool clearHeader = recordedCount > 0;
    recordedCount = 0;
    clock.Clear();
    startInfo.startKind = info.startKind;
    startInfo.text = info.text;
    Reset(clearHeader);
}

void StdGame::Reset(bool clearHeader)
{
    moveText = "";
    currentIndex = 0;
    clock.values[6] = 0;
    clock.values[7] = 0;
    result = ResultInfo();
    if (clearHeader)
        header = GameInfo();
    const char* text = startInfo.text.IsEmpty() ? kStandardStart : startInfo.text.Text();
    GenPosition& p = currentBoard.position;
    if (startInfo.startKind == 0) {
        ParseFen(text, p);
    } else {
        ParseFenChess960(text, p);
        if (startInfo.startKind == 2) {
            auto standard = [](int file, int expected) { return file == -1 || file == expected; };
            bool isStandard = standard(p.whiteLongRookFile, 0) && standard(p.whiteShortRookFile, 7) &&
                              standard(p.blackLongRookFile, 0) && standard(p.blackShortRookFile, 7);
            startInfo.startKind = isStandard ? 0 : 1;
        }
    }
    currentBoard.moves.count = 0;
    irreversibleBoard = currentBoard;
    UpdateResult();
}

void StdGame::Rewind()
{
    const GenPosition& p = currentBoard.position;
    if (p.ply > p.firstPly)
        Reset(false);
}

void StdGame::PositionSet(const char* text, std::int32_t kind)
{
    if (!(startInfo.text == text) || startInfo.startKind != kind)
        NewGame(NewGameInfo(kind, text));
    else
        Rewind();
}

void StdGame::AddMove(const MoveInfo& record)
{
    std::int32_t index = currentIndex;
    moveRecords.SetAt(index, record);
    moveRecords[index].whiteMoved = currentBoard.position.whiteToMove;
    if (index >= recordedCount)
        recordedCount = index + 1;
    result = ResultInfo();
    ApplyRecordedMove(index, true);
}

void StdGame::ApplyRecordedMove(std::int32_t index, bool checkLegality)
{
    if (index < 0 || index >= recordedCount)
        return;
    const MoveInfo& record = moveRecords[index];
    GenPosition& p = currentBoard.position;
    bool white = p.whiteToMove != 0;
    StdMove m = record.move;
    int from = StdOrigin(m), to = StdDestination(m);
    if (checkLegality && (m == 0 || !IsLegalGenMove(p, from % 8, from / 8, to % 8, to / 8, StdPiece(m),
                                                    StdPromotion(m), StdIsCastling(m)))) {
        result.kind = white ? kResultBlackWins : kResultWhiteWins;
        result.reason = 11;
        return;
    }
    clock.values[white ? 6 : 7] = record.time;
    clock.values[white ? 2 : 3] += record.time;
    MakeStdMove(p, m);
    if (p.halfmoveClock == 0)
        irreversibleBoard = currentBoard;
    currentIndex = index + 1;
    if (index == recordedCount - 1)
        UpdateResult();
}

std::uint32_t StdGame::MoveKeyDelta(StdMove m) const
{
    const GenPosition& p = currentBoard.position;
    auto key = [](int code, int square) { return RepetitionKeys[code * 64 + square]; };
    int from = StdOrigin(m), to = StdDestination(m), piece = StdPiece(m);
    int placed = StdPromotion(m) != 0 ? StdPromotion(m) : piece;
    std::uint32_t delta = RepetitionSideKey ^ key(piece, from) ^ key(placed, to);
    if (StdCaptured(m) != 0)
        delta ^= key(StdCaptured(m), to);
    if (StdIsCastling(m)) {
        bool white = piece == kWhiteKing;
        int rank = white ? 0 : 7;
        bool kingSide = to % 8 == 6;
        int rookFile = white ? (kingSide ? p.whiteShortRookFile : p.whiteLongRookFile)
                             : (kingSide ? p.blackShortRookFile : p.blackLongRookFile);
        int rook = white ? kWhiteRook : kBlackRook;
        if (rookFile >= 0)
            delta ^= key(rook, rank * 8 + rookFile) ^ key(rook, rank * 8 + (kingSide ? 5 : 3));
    }
    if ((piece == kWhitePawn || piece == kBlackPawn) && from % 8 != to % 8 && StdCaptured(m) == 0)
        delta ^= key(piece == kWhitePawn ? kBlackPawn : kWhitePawn, (from / 8) * 8 + to % 8);
    return delta;
}

bool StdGame::RepetitionDraw() const
{
    const GenPosition& current = currentBoard.position;
    int clockMoves = current.halfmoveClock;
    std::uint32_t accumulator = 0;
    int count = 1;
    bool likely = false;
    for (int i = currentIndex - 1; i >= 0 && i >= currentIndex - clockMoves; --i) {
        accumulator ^= MoveKeyDelta(moveRecords[i].move);
        if (accumulator == 0 && ++count >= 3) {
            likely = true;
            break;
        }
    }
    if (!likely)
        return false;
    int start = std::max(currentIndex - clockMoves, 0);
    GenPosition p = irreversibleBoard.position;
    count = 1;
    for (int i = start; i < currentIndex; ++i) {
        if (SamePosition(p, current) && ++count >= 3)
            return true;
        MakeStdMove(p, moveRecords[i].move);
    }
    return false;
}

void StdGame::UpdateResult()
{
    GenPosition& p = currentBoard.position;
    bool white = p.whiteToMove != 0;
    if (!HasLegalGenMove(currentBoard, white)) {
        if (InCheck(p)) {
            result.kind = white ? kResultBlackWins : kResultWhiteWins;
            result.reason = white ? 2 : 1;
        } else {
            result.kind = kResultDraw;
            result.reason = 5;
        }
        return;
    }
    if (p.halfmoveClock >= 100) {
        result.kind = kResultDraw;
        result.reason = 6;
        return;
    }
    int minors[2] = {0, 0};
    bool heavy = false;
    for (int code : p.squares) {
        if (code == kWhitePawn || code == kBlackPawn || (code >= kWhiteRook && code <= kBlackQueen))
            heavy = true;
        else if (code >= kWhiteKnight && code <= kBlackBishop)
            ++minors[(code & 1) ? 0 : 1];
    }
    if (!heavy && minors[0] <= 1 && minors[1] <= 1) {
        result.kind = kResultDraw;
        result.reason = 4;
        return;
    }
    if (p.halfmoveClock >= 6 && RepetitionDraw()) {
        result.kind = kResultDraw;
        result.reason = 3;
        return;
    }
    if (drawAdjudication && p.ply / 2 > moveLimit) {
        result.kind = kResultDraw;
        result.reason = 10;
    }
    if (scoreAdjudication && currentIndex >= 6) {
        bool hopeless = true;
        for (int pair = 0; pair < 3 && hopeless; ++pair) {
            const MoveInfo& later = moveRecords[currentIndex - 1 - 2 * pair];
            const MoveInfo& earlier = moveRecords[currentIndex - 2 - 2 * pair];
            if (later.AdjudicationScore() > scoreThreshold || earlier.AdjudicationScore() < -scoreThreshold)
                hopeless = false;
        }
        if (hopeless) {
            result.kind = white ? kResultWhiteWins : kResultBlackWins;
            result.reason = 10;
        }
    }
}

void BindGameRecord(Board& board, StdGame& game) { board.gameRecord = &game; }

} // namespace tarno

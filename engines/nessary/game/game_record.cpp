#include "game/game_record.h"

#include "board/engine_state.h"
#include "board/output.h"
#include "game/setup.h"
#include "moves/generate.h"
#include "moves/make_move.h"

#include <cctype>
#include <cstring>

namespace nessary {

GameRecord game;

namespace {

inline int codeAt(int sq) { return board.squares[sq].code; }

std::string squareText(int sq) {
    return {static_cast<char>('a' + fileOf(sq) - 1), static_cast<char>('0' + rankOf(sq))};
}

void recordKeyAfterMove() {
    positionHistory[board.gamePly + 1].keyLow = static_cast<uint32_t>(board.fullKey);
    positionHistory[board.gamePly + 1].keyHigh = static_cast<uint32_t>(board.fullKey >> 32);
}

void copyBoardTo(int8_t* slot) {
    for (int i = 0; i < kSquares; ++i) slot[i] = static_cast<int8_t>(board.squares[i].code);
}

int sideCode(int side, int kind) { return kind + 8 * side; }

std::string sanOf(Move m, const ScoredMove* begin, const ScoredMove* end) {
    const int from = moveFrom(m), to = moveTo(m);
    if (m & kCastlingFlag) return fileOf(to) == 7 ? "O-O" : "O-O-O";
    const int code = codeAt(from);
    std::string text;
    if ((code & 7) != WPawn) {
        text += kPieceLetters[code & 7];
        for (const ScoredMove* o = begin; o != end; ++o) {
            const int oFrom = moveFrom(o->move);
            if (moveTo(o->move) == to && oFrom != from && codeAt(oFrom) == code) {
                text += fileOf(oFrom) == fileOf(from) ? static_cast<char>('0' + rankOf(from))
                                                      : static_cast<char>('a' + fileOf(from) - 1);
                break;
            }
        }
        if (isCapture(m)) text += 'x';
        text += squareText(to);
    } else {
        if (isCapture(m)) {
            text += static_cast<char>('a' + fileOf(from) - 1);
            text += 'x';
        }
        text += squareText(to);
        if (m & kPromotionFlag) {
            text += '=';
            text += kPieceLetters[movePromotion(m) & 7];
        }
    }
    return text;
}

} // namespace

std::string MoveToText(Move m) {
    const int from = moveFrom(m), to = moveTo(m);
    if (from == 0 || to == 0 || !isInner(from) || !isInner(to)) return "####";
    std::string text = squareText(from) + squareText(to);
    // Upper case for both colours, as the move reader expects.
    if (m & kPromotionFlag) text += kPieceLetters[movePromotion(m) & 7];
    return text;
}

void StoreUndoRecord() {
    UndoRecord& u = game.undoRecords[board.gamePly];
    u.epSquare = board.epSquare;
    for (int i = 0; i < 4; ++i) u.castling[i] = board.castling[i];
    u.lastMove = game.lastMove;
    u.secondLastMove = game.secondLastMove;
}

void ResetGameRecord() {
    game.repetitionCount = 0;
    game.lastMove = game.secondLastMove = 0;
    board.gamePly = 0;
}

int MakeMoveFromText(const std::string& input) {
    if (engineState.gameResult != 3) return 0;
    if (GameRecordFull()) return 0;
    SelectMoveRoutines();
    std::string text = input;
    if (text.size() >= 5 && text[4] == '=') text.erase(4, 1);
    if (text.size() >= 5) text[4] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[4])));

    ScoredMove list[kMoveListSize];
    const int side = board.sideToMove;
    ScoredMove* end = GenerateMovesForSide(side, list, board.inCheck, board.epSquare);
    Move move = 0;
    for (ScoredMove* p = list; p != end; ++p)
        if (MoveToText(p->move) == text) {
            move = p->move;
            break;
        }
    if (!move) return 0;

    StoreUndoRecord();
    if (!MakeForSide(side, board.inCheck, 0, move)) return 0;
    recordKeyAfterMove();
    const int ended = RecordMadeMove(move);
    if (ended && !engineState.uciMode && engineState.quietMode == 1) {
        UndoMove();
        engineState.gameResult = 3;
        engineState.engineSide = 1 - board.sideToMove;
        return 0;
    }
    return 1;
}

void StoreKeyAfterMove() { recordKeyAfterMove(); }

int RecordMadeMove(Move move) {
    const int side = board.sideToMove;
    if (board.openingFlag == 1) board.openingFlag = IsOpeningPhase();
    game.gameMoves[board.gamePly] = move;
    game.secondLastMove = game.lastMove;
    game.lastMove = move;
    ++board.gamePly;
    RecordPosition(move);
    board.epSquare = (move & kDoubleStepFlag) ? moveFrom(move) + (side == 0 ? -10 : 10) : 0;
    board.sideToMove = 1 - side;
    return CheckGameEnd();
}

void UndoMove() {
    if (board.gamePly == 0) {
        printLine("Error undo: no moves");
        return;
    }
    --board.gamePly;
    const Move move = game.gameMoves[board.gamePly];
    // The man on the to-square tells who made the move: "white"/"black" may have changed the side to move since.
    const int mover = codeAt(moveTo(move)) < 6 ? 0 : 1;
    mover == 0 ? UnmakeMoveWhite(move) : UnmakeMoveBlack(move);
    board.inCheck = sideInCheck(mover);
    const UndoRecord& u = game.undoRecords[board.gamePly];
    board.epSquare = u.epSquare;
    for (int i = 0; i < 4; ++i) board.castling[i] = u.castling[i];
    game.lastMove = u.lastMove;
    game.secondLastMove = u.secondLastMove;
    board.sideToMove = mover;
    if (game.repetitionCount > 0) --game.repetitionCount;
    engineState.engineSide = 2;
    SelectMoveRoutines();
}

void RecordPosition(Move move) {
    const bool pawnMove = (codeAt(moveTo(move)) & 7) == WPawn;
    if (isCapture(move) || pawnMove || (move & kPromotionFlag)) {
        copyBoardTo(game.repetitionList[0]);
        game.repetitionCount = 1;
    } else if (game.repetitionCount < kRepetitionSlots) {
        copyBoardTo(game.repetitionList[game.repetitionCount]);
        ++game.repetitionCount;
    }
}

int CheckGameEnd() {
    const int side = board.sideToMove;
    board.inCheck = sideInCheck(side);
    // A result text is XBoard's: over UCI the interface judges the game itself.
    const bool quiet = engineState.quietMode == 1 || engineState.uciMode;
    ScoredMove list[kMoveListSize];
    ScoredMove* end = GenerateMovesForSide(side, list, board.inCheck, board.epSquare);
    bool anyLegal = false;
    for (ScoredMove* p = list; p != end; ++p) {
        if (MakeForSide(side, board.inCheck, 0, p->move)) {
            UnmakeForSide(side, p->move);
            anyLegal = true;
            break;
        }
    }
    if (!anyLegal) {
        engineState.engineSide = 2;
        if (!quiet)
            printLine(!board.inCheck ? "1/2-1/2 {Stalemate}" : side == 1 ? "1-0 {White mates}" : "0-1 {Black mates}");
        return 1;
    }
    const int count = game.repetitionCount;
    if (count > 100) {
        engineState.engineSide = 2;
        if (!quiet) printLine("1/2-1/2 {Draw by 50 moves rule}");
        return 1;
    }
    if (count >= 3) {
        const int8_t* now = game.repetitionList[count - 1];
        int matches = 0;
        for (int i = count - 3; i >= 0; i -= 2)
            if (std::memcmp(now, game.repetitionList[i], kSquares) == 0) ++matches;
        if (matches >= 2) {
            engineState.engineSide = 2;
            if (!quiet) printLine("1/2-1/2 {Draw by threefold repetition}");
            return 1;
        }
    }
    if (board.pieceList[WPawn][0] == 0 && board.pieceList[BPawn][0] == 0 &&
        board.whiteUnits + board.blackUnits < 5) {
        engineState.engineSide = 2;
        if (!quiet) printLine("1/2-1/2 {Draw by insufficient material}");
        return 1;
    }
    return 0;
}

Move ParseSanMove(const std::string& input, int legalFirst) {
    std::string text = input;
    if (!text.empty() && text.back() == '+') text.pop_back();
    if (!text.empty() && text.back() == '#') text.pop_back();
    const int side = board.sideToMove;
    for (int legal = legalFirst; legal >= 0; --legal) {
        ScoredMove list[kMoveListSize];
        ScoredMove* end = GenerateMovesForSide(side, list, board.inCheck, board.epSquare);
        if (legal) {
            ScoredMove* kept = list;
            for (ScoredMove* p = list; p != end; ++p) {
                if (MakeForSide(side, board.inCheck, 0, p->move)) {
                    UnmakeForSide(side, p->move);
                    *kept++ = *p;
                }
            }
            end = kept;
        }
        for (ScoredMove* p = list; p != end; ++p) {
            const std::string san = sanOf(p->move, list, end);
            if (san == text) return p->move;
            if ((codeAt(moveFrom(p->move)) & 7) == WPawn && moveTo(p->move) == board.epSquare &&
                board.epSquare != 0 && san + "ep" == text)
                return p->move;
        }
    }
    printLine("Error recognizing move - " + input);
    DisplayBoard();
    return 0;
}

int ReadEpdMoveToken(const std::string& text, size_t& pos) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '#' || text[pos] == '+'))
        ++pos;
    if (pos >= text.size() || text[pos] == ';') return 0;
    const size_t start = pos;
    while (pos < text.size() &&
           (std::isalnum(static_cast<unsigned char>(text[pos])) || text[pos] == '-' || text[pos] == '='))
        ++pos;
    if (pos == start || game.expectedCount >= kMaxExpectedMoves) return 0;
    game.expectedMoves[game.expectedCount].text = text.substr(start, std::min<size_t>(pos - start, kEpdTokenLength));
    game.expectedMoves[game.expectedCount].move = 0;
    ++game.expectedCount;
    return 1;
}

int IsBestMove(Move move) {
    for (int i = 0; i < game.expectedCount; ++i) {
        const Move e = game.expectedMoves[i].move;
        if (e && moveFrom(e) == moveFrom(move) && moveTo(e) == moveTo(move)) return 1;
    }
    return 0;
}

bool EditPosition(const WordSource& nextWord) {
    engineState.engineSide = 2;
    Placement placement = CurrentPlacement();
    int colour = 0;
    std::string word;
    while (nextWord(word) && word != ".") {
        if (word == "c") {
            colour = 1 - colour;
            continue;
        }
        if (word == "#") {
            for (int& code : placement.codes) code = Empty;
            continue;
        }
        // Any other letter (the "x" some interfaces send to empty a square) is ignored.
        if (word.size() < 3) continue;
        const char* letter = std::strchr("PNBRQK", word[0]);
        if (!letter || word[0] == '\0' || word[1] < 'a' || word[1] > 'h' || word[2] < '1' || word[2] > '8') continue;
        // A man placed on an occupied square replaces the one there.
        placement.codes[('8' - word[2]) * 8 + (word[1] - 'a')] = sideCode(colour, static_cast<int>(letter - "PNBRQK"));
    }
    // Castling rights follow from kings and rooks on their home squares.
    return SetupPlacement(placement, board.sideToMove, "KQkq", "-");
}

} // namespace nessary

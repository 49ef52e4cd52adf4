#include "game/setup.h"

#include "board/board.h"
#include "board/engine_state.h"
#include "board/output.h"
#include "game/game_record.h"
#include "moves/make_move.h"
#include "search/hash_table.h"
#include "search/history.h"
#include "search/search.h"

#include <cstring>
#include <fstream>

namespace nessary {

namespace {

// Eight ranks of eight squares, piece letters and digits only.
bool parsePlacement(const std::string& text, size_t& pos, Placement& out) {
    int rank = 0, file = 0;
    while (pos < text.size() && text[pos] != ' ' && text[pos] != '\t') {
        const char c = text[pos++];
        if (c == '/') {
            if (file != 8 || rank >= 7) return false;
            ++rank;
            file = 0;
        } else if (c >= '1' && c <= '8') {
            int n = c - '0';
            if (file + n > 8) return false;
            for (int i = 0; i < n; ++i) out.codes[rank * 8 + file++] = Empty;
        } else {
            const char* p = std::strchr(kPieceLetters, c);
            if (!p || c == '.' || c == '?' || c == '\0' || file >= 8) return false;
            out.codes[rank * 8 + file++] = static_cast<int>(p - kPieceLetters);
        }
    }
    return rank == 7 && file == 8;
}

std::string nextField(const std::string& text, size_t& pos) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    const size_t start = pos;
    while (pos < text.size() && text[pos] != ' ' && text[pos] != '\t') ++pos;
    return text.substr(start, pos - start);
}

inline int codeAt(int sq) { return board.squares[sq].code; }

} // namespace

void ClearSearchTables() {
    ClearHistoryTables();
    ClearHashTable();
    for (auto& row : PvTable) row[0] = 0;
    engineState.previousScore = 0;
    engineState.bookMisses = 0;
}

void SetupStartPosition() {
    if (!engineState.fritzMode) ClearSearchTables();
    SetupStartBoard();
}

void SetupStartBoard() {
    board.whiteCastled = board.blackCastled = 0;
    game.repetitionCount = 0;
    SetupFromFen(kStartFen);
    ComputePositionKeys();
    engineState.engineSide = 1;
}

Placement CurrentPlacement() {
    Placement p;
    for (int i = 0; i < 64; ++i) p.codes[i] = codeAt(squareOf(i % 8 + 1, 8 - i / 8));
    return p;
}

namespace {

bool placementAcceptable(const Placement& p) {
    int counts[14] = {};
    for (int i = 0; i < 64; ++i) {
        const int code = p.codes[i];
        if (code == Empty) continue;
        ++counts[code];
        const int rank = 8 - i / 8;
        if ((code == WPawn || code == BPawn) && (rank == 1 || rank == 8)) return false;
    }
    if (counts[WKing] != 1 || counts[BKing] != 1) return false;
    for (int code = 0; code < 14; ++code)
        if (code != WKing && code != BKing && counts[code] > kMaxMen) return false;
    return true;
}

} // namespace

bool SetupFromFen(const std::string& text) {
    if (engineState.testMode) {
        printLine("Setup from string");
        printLine(text);
    }
    size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    Placement placement;
    if (!parsePlacement(text, pos, placement)) return false;
    const std::string sideField = nextField(text, pos);
    if (sideField != "w" && sideField != "W" && sideField != "b" && sideField != "B") return false;
    const std::string castlingField = nextField(text, pos);
    const size_t afterCastling = pos;
    const std::string epField = nextField(text, pos);
    const int side = (sideField == "w" || sideField == "W") ? 0 : 1;
    if (!SetupPlacement(placement, side, castlingField, epField)) return false;

    game.expectedCount = 0;
    const size_t bm = text.find("bm", afterCastling);
    if (bm != std::string::npos) {
        size_t p = bm + 2;
        while (ReadEpdMoveToken(text, p)) {
            ExpectedMove& e = game.expectedMoves[game.expectedCount - 1];
            e.move = ParseSanMove(e.text, 1);
        }
        CheckGameEnd();
    }
    return true;
}

bool SetupPlacement(const Placement& placement, int side, const std::string& castlingField, const std::string& epField) {
    if (!placementAcceptable(placement)) return false;
    const Board saved = board;
    for (int i = 0; i < 14; ++i) board.pieceList[i][0] = 0;
    board.materialBalance = board.whiteUnits = board.blackUnits = board.menCount = 0;
    for (int i = 0; i < 64; ++i) {
        const int sq = squareOf(i % 8 + 1, 8 - i / 8);
        const int code = placement.codes[i];
        board.squares[sq] = {0, code};
        if (code == Empty) continue;
        if (code == WKing || code == BKing) {
            board.pieceList[code][0] = sq;
            continue;
        }
        const int n = ++board.pieceList[code][0];
        board.pieceList[code][n] = sq;
        board.squares[sq].listIndex = n;
        const bool white = code < 6;
        board.materialBalance += white ? kPieceValue[code] : -kPieceValue[code];
        if ((code & 7) != WPawn) (white ? board.whiteUnits : board.blackUnits) += kPhaseUnits[code];
        ++board.menCount;
    }
    board.sideToMove = side;
    // The side not to move standing in check cannot be a position of a game.
    if (board.sideToMove == 0 ? IsBlackKingAttacked() : IsWhiteKingAttacked()) {
        board = saved;
        return false;
    }

    ResetGameRecord();
    board.inCheck = 0;
    board.whiteCastled = board.blackCastled = 0;
    engineState.engineSide = 2;
    engineState.resignScores[0] = engineState.resignScores[1] = engineState.resignScores[2] = 0;
    ComputePositionKeys();
    storeHistoryKey(0, board.fullKey, 1);
    board.openingFlag = IsOpeningPhase();

    for (int& c : board.castling) c = 1;
    for (char c : castlingField) {
        // A right counts only with king and rook on their home squares.
        if (c == 'K' && codeAt(95) == WKing && codeAt(98) == WRook) board.castling[WhiteKingSide] = 0;
        if (c == 'Q' && codeAt(95) == WKing && codeAt(91) == WRook) board.castling[WhiteQueenSide] = 0;
        if (c == 'k' && codeAt(25) == BKing && codeAt(28) == BRook) board.castling[BlackKingSide] = 0;
        if (c == 'q' && codeAt(25) == BKing && codeAt(21) == BRook) board.castling[BlackQueenSide] = 0;
    }
    board.openingFlag = IsOpeningPhase();

    board.epSquare = 0;
    if (epField.size() >= 2 && epField[0] >= 'a' && epField[0] <= 'h' && epField[1] >= '1' && epField[1] <= '8') {
        const int sq = epField[0] - 10 * epField[1] + 484;
        // Kept only when the pawn that just made the double step stands in front of it
        // and the square it came from is empty.
        const bool whiteToMove = board.sideToMove == 0;
        const int pawnSq = whiteToMove ? sq + 10 : sq - 10;
        const int originSq = whiteToMove ? sq - 10 : sq + 10;
        if (rankOf(sq) == (whiteToMove ? 6 : 3) && codeAt(sq) == Empty && codeAt(originSq) == Empty &&
            codeAt(pawnSq) == (whiteToMove ? BPawn : WPawn))
            board.epSquare = sq;
    }
    board.inCheck = sideInCheck(board.sideToMove);
    engineState.gameResult = 3;
    SelectMoveRoutines();
    engineState.positionRefused = 0;
    return true;
}

bool SetupFromFile(const std::string& fileName, int lineNumber) {
    std::ifstream in(fileName);
    std::string line;
    bool ok = static_cast<bool>(in) && lineNumber >= 1;
    for (int i = 1; ok && i <= lineNumber; ++i)
        if (!std::getline(in, line)) ok = false;
    if (!ok) {
        printLine("Error file reading");
        return false;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return SetupFromFen(line);
}

void InitBoardTables() {
    static bool keysDrawn = false;
    if (!keysDrawn) {
        InitRandomKeys();
        keysDrawn = true;
    }
    InitBorder();
    SetupStartPosition();
    BuildGeometryTables();
}

} // namespace nessary

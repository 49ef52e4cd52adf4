#include "board/board.h"

#include "board/engine_state.h"
#include "board/output.h"

#include <cstdlib>

namespace nessary {

EngineState engineState;
Board board;
PositionRecord positionHistory[kHistorySize];
uint64_t zobristKeys[14][128];
uint64_t sideKey;
int32_t lineStep[128][128];
int32_t attackStep[14][128][128];
int32_t sliderByStep[2][23];

namespace {

constexpr uint32_t kSeedWords[55] = {
    0x4ABEA221u, 0x23148989u, 0x609DFE03u, 0xDEB12800u, 0x6C442CB6u, 0xC7E4F8C4u,
    0xF8FBA7E4u, 0x3CDB9EEAu, 0xF9520068u, 0xE116868Bu, 0xA2023CBDu, 0xA37B51B9u,
    0x524F3905u, 0x6CA3B276u, 0x5104E85Au, 0x9FD533B3u, 0x50AB4B56u, 0x80FE62C5u,
    0xA6BCEDC7u, 0x332C7C88u, 0x20BD47DAu, 0xE0BB7C4Fu, 0x434A346Du, 0x60416D7Fu,
    0xE0E10A5Eu, 0xD064E22Fu, 0x07DF3AF2u, 0x89EA30E4u, 0xCC6C522Bu, 0x4E37087Cu,
    0x9F51F27Bu, 0xCEE481EAu, 0x3C59A1F1u, 0x651EA4DAu, 0x8FC01AC6u, 0xA31B717Cu,
    0x9797D3A2u, 0xC4AC1880u, 0x42C28A7Du, 0x64327351u, 0xD9E9C06Du, 0x46524825u,
    0x62A51616u, 0xC53F2B3Au, 0x94B9C33Eu, 0x2447E8ABu, 0x2A1A245Eu, 0x7D7B3B98u,
    0x4536912Fu, 0x6CF9881Au, 0x99F932DAu, 0xAF93E7F0u, 0x1E7F46ABu, 0x3EDDB4A0u,
    0x14554798u,
};

struct LaggedFibonacci {
    uint32_t words[55];
    int j = 23, k = 54;
    bool seeded = false;
};
LaggedFibonacci generator;

int sign(int v) { return (v > 0) - (v < 0); }

template <int C> void addPiece(int code, int square) {
    board.squares[square].code = code;
    int n = ++board.pieceList[code][0];
    board.pieceList[code][n] = square;
    board.squares[square].listIndex = n;
    if (C == 0) {
        ToggleKeyWhitePiece(code, square);
        board.materialBalance += kPieceValue[code];
        if (code != WPawn) board.whiteUnits += kPhaseUnits[code];
    } else {
        ToggleKeyBlackPiece(code, square);
        board.materialBalance -= kPieceValue[code];
        if (code != BPawn) board.blackUnits += kPhaseUnits[code];
    }
    ++board.menCount;
}

template <int C> void removePiece(int code, int square) {
    int32_t* list = board.pieceList[code];
    int slot = board.squares[square].listIndex;
    int last = list[list[0]];
    list[slot] = last;
    board.squares[last].listIndex = slot;
    --list[0];
    if (C == 0) {
        ToggleKeyWhitePiece(code, square);
        board.materialBalance -= kPieceValue[code];
        if (code != WPawn) board.whiteUnits -= kPhaseUnits[code];
    } else {
        ToggleKeyBlackPiece(code, square);
        board.materialBalance += kPieceValue[code];
        if (code != BPawn) board.blackUnits -= kPhaseUnits[code];
    }
    --board.menCount;
}

} // namespace

uint32_t NextRandom32() {
    LaggedFibonacci& g = generator;
    if (!g.seeded) {
        for (int i = 0; i < 55; ++i) g.words[i] = kSeedWords[i];
        g.seeded = true;
    }
    uint32_t sum = g.words[g.k] + g.words[g.j];
    g.words[g.k] = sum;
    if (--g.j < 0) g.j = 54;
    if (--g.k < 0) g.k = 54;
    return sum;
}

uint64_t NextRandom64() {
    uint64_t low = NextRandom32();
    uint64_t high = NextRandom32();
    return low | high << 32;
}

void InitRandomKeys() {
    for (int code = 0; code < 14; ++code) {
        for (int sq = 0; sq < kSquares; ++sq) zobristKeys[code][sq] = NextRandom64();
        for (int sq = kSquares; sq < 128; ++sq) zobristKeys[code][sq] = 0;
    }
    sideKey = NextRandom64();
}

void InitBorder() {
    for (auto& s : board.squares) s = {0, Border};
}

void BuildGeometryTables() {
    for (auto& row : lineStep) for (auto& v : row) v = 0;
    for (auto& a : attackStep) for (auto& row : a) for (auto& v : row) v = 0;
    for (int a = 0; a < kSquares; ++a) {
        if (!isInner(a)) continue;
        for (int b = 0; b < kSquares; ++b) {
            if (!isInner(b) || a == b) continue;
            int ra = rankOf(a), rb = rankOf(b), fa = fileOf(a), fb = fileOf(b);
            int step = 0;
            if (ra == rb) step = fa > fb ? 1 : -1;
            else if (fa == fb) step = ra > rb ? -10 : 10;
            else if (rb - ra == fb - fa) step = 9 * sign(rb - ra);
            else if (rb - ra == fa - fb) step = 11 * sign(rb - ra);
            lineStep[a][b] = step;
        }
    }
    // attackStep[code][from][target]: for sliders the step from target towards from.
    for (int from = 0; from < kSquares; ++from) {
        if (!isInner(from)) continue;
        for (int to = 0; to < kSquares; ++to) {
            if (!isInner(to) || to == from) continue;
            int step = lineStep[from][to];
            bool diagonal = step == 9 || step == -9 || step == 11 || step == -11;
            bool straight = step == 1 || step == -1 || step == 10 || step == -10;
            for (int c = 0; c < 2; ++c) {
                int base = 8 * c;
                if (diagonal) {
                    attackStep[base + WBishop][from][to] = step;
                    attackStep[base + WQueen][from][to] = step;
                }
                if (straight) {
                    attackStep[base + WRook][from][to] = step;
                    attackStep[base + WQueen][from][to] = step;
                }
                int d = to - from;
                if (d == 8 || d == -8 || d == 12 || d == -12 || d == 19 || d == -19 || d == 21 || d == -21)
                    attackStep[base + WKnight][from][to] = 1;
            }
            if (to == from - 9 || to == from - 11) attackStep[WPawn][from][to] = 1;
            if (to == from + 9 || to == from + 11) attackStep[BPawn][from][to] = 1;
        }
    }
    for (int c = 0; c < 2; ++c) {
        for (auto& v : sliderByStep[c]) v = 0;
        for (int s : {9, -9, 11, -11}) sliderByStep[c][s + 11] = 8 * c + WBishop;
        for (int s : {1, -1, 10, -10}) sliderByStep[c][s + 11] = 8 * c + WRook;
    }
}

void ComputePositionKeys() {
    board.fullKey = zobristKeys[WKing][board.pieceList[WKing][0]] ^
                    zobristKeys[BKing][board.pieceList[BKing][0]];
    board.pawnKey = 0;
    for (int kind = WPawn; kind <= WQueen; ++kind) {
        for (int code : {kind, kind + 8}) {
            for (int i = 1; i <= board.pieceList[code][0]; ++i) {
                uint64_t key = zobristKeys[code][board.pieceList[code][i]];
                board.fullKey ^= key;
                if (kind == WPawn) board.pawnKey ^= key;
            }
        }
    }
}

uint64_t ToggleKeyWhitePiece(int code, int square) {
    uint64_t key = zobristKeys[code][square];
    board.fullKey ^= key;
    if (code == WPawn) board.pawnKey ^= key;
    return key;
}

uint64_t ToggleKeyBlackPiece(int code, int square) {
    uint64_t key = zobristKeys[code][square];
    board.fullKey ^= key;
    if (code == BPawn) board.pawnKey ^= key;
    return key;
}

void AddWhitePiece(int code, int square) { addPiece<0>(code, square); }
void AddBlackPiece(int code, int square) { addPiece<1>(code, square); }
void RemoveWhitePiece(int code, int square) { removePiece<0>(code, square); }
void RemoveBlackPiece(int code, int square) { removePiece<1>(code, square); }

int IsOpeningPhase() {
    if (board.whiteUnits + board.blackUnits <= 10) return 0;
    for (int c : board.castling)
        if (c == 0) return 1;
    const auto at = [](int sq) { return board.squares[sq].code; };
    if (at(92) == WKnight || at(97) == WKnight || at(93) == WBishop || at(96) == WBishop) return 1;
    if (at(22) == BKnight || at(27) == BKnight || at(23) == BBishop || at(26) == BBishop) return 1;
    return 0;
}

void DisplayBoard() {
    std::string text;
    for (int rank = 8; rank >= 1; --rank) {
        text += "\t\t";
        for (int file = 1; file <= 8; ++file) {
            int sq = squareOf(file, rank);
            const SquareEntry& e = board.squares[sq];
            int code = e.code;
            bool listed = true;
            if (code == WKing || code == BKing) listed = board.pieceList[code][0] == sq;
            else if (code != Empty && code >= 0 && code < 14)
                listed = e.listIndex >= 1 && e.listIndex < kListSlots && board.pieceList[code][e.listIndex] == sq;
            if (!listed) text += '+';
            text += (code >= 0 && code < 14) ? kPieceLetters[code] : '?';
            text += ' ';
        }
        text += '\n';
    }
    print(text);
}

} // namespace nessary

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <fstream>

#include "hash.h"
#include "wbinout.h"
#include "game.h"
#include "wbthink.h"

namespace zebb {

namespace {

int PieceFromLetter(char c) {
    switch (c) {
    case 'P': return WPawn;
    case 'N': return WKnight;
    case 'B': return WBishop;
    case 'R': return WRook;
    case 'Q': return WQueen;
    case 'K': return WKing;
    case 'p': return BPawn;
    case 'n': return BKnight;
    case 'b': return BBishop;
    case 'r': return BRook;
    case 'q': return BQueen;
    case 'k': return BKing;
    default: return 0;
    }
}

void StandardCastleSquares() {
    Chess960 = Chess960FromPosition = false;
    CastleRookSquare[0] = 11;
    CastleRookSquare[1] = 81;
    CastleRookSquare[2] = 18;
    CastleRookSquare[3] = 88;
}

// "K"/"Q"/"k"/"q": the outermost rook of that wing, the first met walking in
// from the corner (a file letter names an inner one). A right without its king
// on the back rank or a rook on that side is dropped.
void CastleFromCorner(int side, bool queenSide) {
    const int b = side == kWhite ? 1 : 8;
    const int king = MakeCode(side, King);
    const int rook = MakeCode(side, Rook);
    const int corner = (queenSide ? 10 : 80) + b;
    const int kingSquare = KingSquare[side];
    if (kingSquare == 0 || RankOf(kingSquare) != b || Board[kingSquare] != king) return;
    const int step = queenSide ? 10 : -10;
    int found = 0;
    for (int sq = corner; found == 0 && OnBoard[sq] && (queenSide ? sq < kingSquare : sq > kingSquare); sq += step)
        if (Board[sq] == rook) found = sq;
    if (found == 0) return;
    if (queenSide) QueenSideLost[side] = 0;
    else KingSideLost[side] = 0;
    if (found == corner && kingSquare == 50 + b) return;
    Chess960 = Chess960FromPosition = true;
    CastleRookSquare[2 * side + (queenSide ? 0 : 1)] = found;
}

// A file letter: the rook on that file of the back rank; dropped without it or
// without the king on the back rank.
void CastleFromFile(int side, int file) {
    const int b = side == kWhite ? 1 : 8;
    const int square = 10 * file + b;
    const int kingSquare = KingSquare[side];
    if (kingSquare == 0 || RankOf(kingSquare) != b || Board[kingSquare] != MakeCode(side, King)) return;
    if (Board[square] != MakeCode(side, Rook)) return;
    Chess960 = true;
    if (square < kingSquare) {
        CastleRookSquare[2 * side] = square;
        QueenSideLost[side] = 0;
    } else {
        CastleRookSquare[2 * side + 1] = square;
        KingSideLost[side] = 0;
    }
}

// The en-passant file counts only behind an enemy pawn that can have just made
// its double step: the pawn in front of the square, the square and the one
// behind it empty.
bool EpPlausible(int file) {
    const bool whiteToMove = SideToMove == kWhite;
    const int pawnRank = whiteToMove ? 5 : 4;
    const int dir = whiteToMove ? 1 : -1;
    return Board[10 * file + pawnRank] == (whiteToMove ? BPawn : WPawn) && Board[10 * file + pawnRank + dir] == 0 &&
           Board[10 * file + pawnRank + 2 * dir] == 0;
}

} // namespace

int ParseFen(const std::string& input) {
    std::string text = input.substr(0, 120);
    text.resize(120, ' ');
    for (int i = 0; i < 100; ++i) Board[i] = 0;
    KingSquare[0] = KingSquare[1] = 0;
    std::size_t pos = 0;
    int rank = 8, file = 1;
    auto advance = [&](int n) {
        file += n;
        while (file > 8 && rank > 0) {
            file -= 8;
            --rank;
        }
    };
    while (rank > 0) {
        if (pos >= text.size()) return 1;
        const char c = text[pos++];
        if (const int code = PieceFromLetter(c)) {
            Board[10 * file + rank] = code;
            if (PieceType[code] == King) KingSquare[SideOf(code)] = 10 * file + rank;
            advance(1);
        } else if (c >= '1' && c <= '8') {
            if (file + (c - '0') > 9) return 1;
            advance(c - '0');
        } else if (c == '/') {
            if (file != 1) return 1;
        } else {
            return 1;
        }
    }
    if (text[pos++] != ' ') return 1;
    const char sideChar = text[pos++];
    if (sideChar == 'w') SideToMove = kWhite;
    else if (sideChar == 'b') SideToMove = kBlack;
    else return 1;
    if (text[pos++] != ' ') return 1;
    XSide = 1 - SideToMove;
    StandardCastleSquares();
    QueenSideLost[0] = QueenSideLost[1] = KingSideLost[0] = KingSideLost[1] = 1;
    while (pos < text.size() && text[pos] != ' ') {
        const char c = text[pos++];
        if (c == 'K') CastleFromCorner(kWhite, false);
        else if (c == 'Q') CastleFromCorner(kWhite, true);
        else if (c == 'k') CastleFromCorner(kBlack, false);
        else if (c == 'q') CastleFromCorner(kBlack, true);
        else if (c >= 'A' && c <= 'H') CastleFromFile(kWhite, c - 'A' + 1);
        else if (c >= 'a' && c <= 'h') CastleFromFile(kBlack, c - 'a' + 1);
        else if (c != '-') {
            return 1;
        }
    }
    ++pos;
    const char ep = pos < text.size() ? text[pos] : ' ';
    if (ep == '-') {
        EpFile = 0;
    } else if (ep >= 'a' && ep <= 'h' && pos + 1 < text.size()) {
        const char r = text[pos + 1];
        if (!((r == '3' && SideToMove == kBlack) || (r == '6' && SideToMove == kWhite))) return 1;
        EpFile = EpPlausible(ep - 'a' + 1) ? ep - 'a' + 1 : 0;
    } else {
        return 1;
    }
    return 0;
}

int BuildPieceLists() {
    ClearPieceLists();
    int kings[2] = {0, 0};
    int pawns[2] = {0, 0};
    constexpr int kLimit[7] = {0, 8, 10, 10, 10, 9, 1};
    for (int sq = 0; sq < 100; ++sq) {
        if (!OnBoard[sq]) continue;
        const int code = Board[sq];
        if (code == 0) continue;
        if (code < 0 || code > 12) return 1;
        const int side = SideOf(code);
        const int type = PieceType[code];
        if (type == King) {
            if (++kings[side] > 1) return 1;
            KingSquare[side] = sq;
        } else if (type == Pawn) {
            // A pawn on the first or last rank cannot stand there.
            if (RankOf(sq) == 1 || RankOf(sq) == 8) return 1;
            if (++pawns[side] > kLimit[Pawn]) return 1;
            PawnList[side][pawns[side]] = sq;
        } else {
            if (PieceCount[side][type] + 1 > kLimit[type]) return 1;
            ListOf(side, type)[++PieceCount[side][type]] = sq;
        }
    }
    if (kings[0] != 1 || kings[1] != 1) return 1;
    for (int side = 0; side < 2; ++side) {
        if (PieceCount[side][Rook] == 1) PieceCount[side][Rook] = 2;
        int* rooks = RookList[side];
        for (int which = 0; which < 2; ++which) {
            const int target = which + 1;
            const int square = CastleRookSquare[2 * side + which];
            for (int i = 1; i <= PieceCount[side][Rook]; ++i)
                if (i != target && rooks[i] == square && Board[square] == MakeCode(side, Rook)) {
                    std::swap(rooks[i], rooks[target]);
                    break;
                }
        }
        const int startRank = side == kWhite ? 2 : 7;
        for (int i = 1; i <= 8; ++i) {
            const int sq = PawnList[side][i];
            if (sq != 0 && RankOf(sq) == startRank && FileOf(sq) != i) {
                std::swap(PawnList[side][i], PawnList[side][FileOf(sq)]);
                i = 0;
            }
        }
    }
    if (EpFile != 0) {
        const int square = 10 * EpFile + 4 + XSide;
        for (int i = 1; i <= 8; ++i)
            if (PawnList[XSide][i] == square) {
                std::swap(PawnList[XSide][i], PawnList[XSide][EpFile]);
                break;
            }
    }
    CountMaterial();
    return ValidatePosition() != 0 ? 1 : 0;
}

namespace {

int FindError() {
    for (int i = 0; i < 100; ++i) {
        const int v = Board[i];
        if (OnBoard[i] ? (v < 0 || v > 12) : v != 0) {
            std::fprintf(OutputFile, "d[%d]=%d\n", i, v);
            std::fflush(OutputFile);
            return 1;
        }
    }
    for (int side = 0; side < 2; ++side) {
        auto holds = [&](int sq, int type) { return sq >= 11 && sq <= 88 && OnBoard[sq] && Board[sq] == MakeCode(side, type); };
        if (KingSquare[side] != 0 && !holds(KingSquare[side], King)) return 21;
        for (int i = 1; i <= 8; ++i)
            if (PawnList[side][i] != 0 && !holds(PawnList[side][i], Pawn)) return 22;
        constexpr int kMax[7] = {0, 0, 10, 10, 10, 9, 0};
        for (int type = Knight; type <= Queen; ++type) {
            const int code = 21 + type;
            const int n = PieceCount[side][type];
            if (n < 0 || n > kMax[type]) return code;
            for (int i = 1; i <= n; ++i) {
                const int sq = ListOf(side, type)[i];
                if (sq != 0 && !holds(sq, type)) return code;
            }
        }
    }
    int listed = 0, occupied = 0;
    for (int side = 0; side < 2; ++side) {
        if (KingSquare[side]) ++listed;
        for (int i = 1; i <= 8; ++i) listed += PawnList[side][i] != 0;
        for (int type = Knight; type <= Queen; ++type)
            for (int i = 1; i <= PieceCount[side][type]; ++i) listed += ListOf(side, type)[i] != 0;
    }
    for (int sq = 11; sq <= 88; ++sq) occupied += OnBoard[sq] && Board[sq] != 0;
    if (listed != occupied) return 31;
    if ((SideToMove != 0 && SideToMove != 1) || SideToMove + XSide != 1 || KingSquare[0] == 0 || KingSquare[1] == 0)
        return 32;
    if (Attacked(KingSquare[XSide], SideToMove)) return 35;
    for (int f = 1; f <= 8; ++f) {
        if (Board[10 * f + 2] == WPawn && PawnList[kWhite][f] != 10 * f + 2) return 41;
    }
    for (int f = 1; f <= 8; ++f) {
        if (Board[10 * f + 7] == BPawn && PawnList[kBlack][f] != 10 * f + 7) return 42;
    }
    auto rookOk = [&](int side, int which) {
        const int square = Chess960 ? CastleRookSquare[2 * side + which]
                                    : (which == 0 ? 10 : 80) + (side == kWhite ? 1 : 8);
        return Board[square] == MakeCode(side, Rook) && RookList[side][which + 1] == square;
    };
    if (!QueenSideLost[kWhite] && !rookOk(kWhite, 0)) return 431;
    if (!KingSideLost[kWhite] && !rookOk(kWhite, 1)) return 432;
    if (!QueenSideLost[kBlack] && !rookOk(kBlack, 0)) return 433;
    if (!KingSideLost[kBlack] && !rookOk(kBlack, 1)) return 434;
    if (!Chess960) {
        if ((!QueenSideLost[kWhite] || !KingSideLost[kWhite]) && KingSquare[kWhite] != 51) return 44;
        if ((!QueenSideLost[kBlack] || !KingSideLost[kBlack]) && KingSquare[kBlack] != 58) return 44;
    }
    return 0;
}

} // namespace

int ValidatePosition() {
    const int code = FindError();
    if (code == 0) return 0;
    if (LogOn) {
        LogLine("         !!");
        for (int f = 1; f <= 8; ++f) {
            std::string line;
            char cell[16];
            for (int r = 1; r <= 8; ++r) {
                std::snprintf(cell, sizeof cell, "%3d", Board[10 * f + r]);
                line += cell;
            }
            LogLine(line);
        }
        LogLine("t=" + IntToText(GamePly) + " coh=" + IntToText(SideToMove) + " acoh=" + IntToText(XSide) +
                " errcode=" + IntToText(code) + " n=" + IntToText(Ply));
        FlushLog();
    }
    EngineState = 5;
    return code;
}

namespace {

// The initial position in place of a refused board, held until NewGame or a
// board that is taken.
void RefuseBoard() {
    SendUserError("illegal position");
    NewGame();
    EngineState = 5;
    BoardRefused = true;
}

} // namespace

int EditSquare(const std::string& line) {
    if (line.size() != 3) return 0;
    const char f = line[1];
    const char r = line[2];
    int file = 0;
    if (f >= 'a' && f <= 'h') file = f - 'a' + 1;
    else if (f >= 'A' && f <= 'H') file = f - 'A' + 1;
    if (file == 0 || r < '1' || r > '8') return 0;
    return 10 * file + (r - '0');
}

void EditMode() {
    const int before = EngineState;
    EngineState = 3;
    int colour = kWhite;
    while (true) {
        InputLine.clear();
        ReadLineWait();
        if (InputEnded) break;
        const std::string line = InputLine;
        if (line == ".") break;
        if (line.empty()) continue;
        const char c = line[0];
        if (c == 'c') {
            colour = 1 - colour;
        } else if (c == '#') {
            for (int i = 0; i < 100; ++i) Board[i] = 0;
        } else if (c == 'x') {
            if (const int sq = EditSquare(line)) Board[sq] = 0;
        } else if (const int code = PieceFromLetter(c)) {
            if (const int sq = EditSquare(line)) Board[sq] = MakeCode(colour, PieceType[code]);
        }
    }
    InputLine.clear();
    StandardCastleSquares();
    auto stands = [](int sq, int code) { return Board[sq] == code; };
    const bool wk = stands(51, WKing), bk = stands(58, BKing);
    QueenSideLost[kWhite] = !(wk && stands(11, WRook));
    KingSideLost[kWhite] = !(wk && stands(81, WRook));
    QueenSideLost[kBlack] = !(bk && stands(18, BRook));
    KingSideLost[kBlack] = !(bk && stands(88, BRook));
    EpFile = 0;
    const int error = BuildPieceLists();
    StandardStart = false;
    StartFen = BoardToEpd().substr(0, 100);
    if (error == 0) {
        EngineState = before == 7 ? 7 : 0;
        BoardRefused = false;
        StartGame();
    } else {
        // Refused as a set-up is: a playable board in its place, nothing accepted on it.
        RefuseBoard();
    }
}

void NewGame() {
    EngineState = 2;
    BoardRefused = false;
    if (ParseFen(InitialFen) != 0 || BuildPieceLists() != 0) std::exit(1);
    EngineSide = kBlack;
    StandardStart = true;
    StartFen.clear();
    MaxDepth[0] = MaxDepth[1] = 35;
    StartGame();
}

void SetBoardFromFen(const std::string& text) {
    int error = ParseFen(text);
    if (error == 0) error = BuildPieceLists();
    StandardStart = false;
    StartFen = BoardToEpd().substr(0, 100);
    if (error == 0) {
        if (EngineState != 7) EngineState = 0;
        BoardRefused = false;
        StartGame();
    } else {
        RefuseBoard();
    }
}

void LoadPosition(const std::string& fileName, const std::string& lineText) {
    std::ifstream file(fileName);
    if (!file) {
        SendNotice("File " + fileName + " not found");
        return;
    }
    const int n = ParseIntInRange(lineText, 1, 10000, 1);
    std::string line;
    for (int i = 1; i <= n; ++i) {
        if (!std::getline(file, line)) {
            SendLine(fileName + " is too short!");
            return;
        }
    }
    if (line.size() > 255) line.resize(255);
    SetBoardFromFen(line);
}

} // namespace zebb

#include "board/position_text.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "board/game_model.h"
#include "board/game_record.h"
#include "board/placement.h"

namespace tarno {

namespace {

const char kPieceLetters[] = ".PpNnBbRrQqKk";

int CodeOfLetter(char c)
{
    const char* at = c != '.' && c != 0 ? std::strchr(kPieceLetters, c) : nullptr;
    return at ? static_cast<int>(at - kPieceLetters) : 0;
}

// Reads digits into value (capped so that it never overflows); false without a digit.
bool ReadNumber(const char*& c, int& value)
{
    if (*c < '0' || *c > '9')
        return false;
    value = 0;
    while (*c >= '0' && *c <= '9') {
        if (value < 100000)
            value = value * 10 + (*c - '0');
        ++c;
    }
    return true;
}

// Moves past one separating blank; true when the text ends there (a trailing
// blank counts as the end).
bool AtEndAfterBlank(const char*& c)
{
    if (*c == ' ')
        ++c;
    return *c == 0;
}

bool ParseFenFields(const char* text, GenPosition& p)
{
    p = GenPosition();
    const char* c = text;
    for (int rank = 7; rank >= 0; --rank) {
        int file = 0;
        while (file < 8) {
            if (*c >= '1' && *c <= '8') {
                file += *c - '0';
                if (file > 8)
                    return false;
                ++c;
                continue;
            }
            int code = CodeOfLetter(*c);
            if (code == 0)
                return false;
            p.squares[rank * 8 + file] = code;
            if (code == kWhiteKing)
                p.whiteKingSquare = rank * 8 + file;
            if (code == kBlackKing)
                p.blackKingSquare = rank * 8 + file;
            ++file;
            ++c;
        }
        if (rank > 0) {
            if (*c != '/')
                return false;
            ++c;
        }
    }
    if (*c != ' ' && *c != 0)
        return false;
    if (AtEndAfterBlank(c)) {
        p.castling = 15;
        p.valid = 1;
        return true;
    }
    if (*c != 'w' && *c != 'b')
        return false;
    p.whiteToMove = *c == 'b' ? 0 : 1;
    p.ply = p.whiteToMove ? 0 : 1;
    ++c;
    if (*c != ' ' && *c != 0)
        return false;
    if (!AtEndAfterBlank(c)) {
        int whiteKingFile = p.whiteKingSquare >= 0 ? p.whiteKingSquare % 8 : 4;
        int blackKingFile = p.blackKingSquare >= 0 ? p.blackKingSquare % 8 : 4;
        for (;;) {
            if (*c >= 'A' && *c <= 'H') {
                int file = *c - 'A';
                if (file < whiteKingFile) {
                    p.castling |= 2;
                    p.whiteLongRookFile = file;
                } else {
                    p.castling |= 1;
                    p.whiteShortRookFile = file;
                }
                ++c;
            } else if (*c >= 'a' && *c <= 'h') {
                int file = *c - 'a';
                if (file < blackKingFile) {
                    p.castling |= 8;
                    p.blackLongRookFile = file;
                } else {
                    p.castling |= 4;
                    p.blackShortRookFile = file;
                }
                ++c;
            } else {
                break;
            }
        }
        struct Letter { char letter; int bit; char first; std::int32_t* file; } letters[4] = {
            {'K', 1, 'A', &p.whiteShortRookFile}, {'Q', 2, 'A', &p.whiteLongRookFile},
            {'k', 4, 'a', &p.blackShortRookFile}, {'q', 8, 'a', &p.blackLongRookFile}};
        for (const Letter& l : letters) {
            if (*c != l.letter)
                continue;
            p.castling |= l.bit;
            ++c;
            if (*c >= l.first && *c <= l.first + 7)
                *l.file = *c++ - l.first;
        }
        if (*c == '-' && p.castling == 0)
            ++c;
        if (*c != ' ' && *c != 0)
            return false;
        if (!AtEndAfterBlank(c)) {
            if (*c == '-') {
                ++c;
            } else if (*c >= 'a' && *c <= 'h') {
                int file = *c - 'a';
                ++c;
                // The field counts only behind the enemy pawn that has just made its
                // double step, with the square passed over and the one behind it empty;
                // otherwise it is dropped.
                if (*c != (p.whiteToMove ? '6' : '3'))
                    return false;
                int pawnRank = p.whiteToMove ? 4 : 3, step = p.whiteToMove ? 1 : -1;
                if (p.squares[pawnRank * 8 + file] == (p.whiteToMove ? kBlackPawn : kWhitePawn) &&
                    p.squares[(pawnRank + step) * 8 + file] == 0 && p.squares[(pawnRank + 2 * step) * 8 + file] == 0)
                    p.epPawn = pawnRank * 8 + file;
                ++c;
            } else {
                return false;
            }
            if (*c != ' ' && *c != 0)
                return false;
            if (!AtEndAfterBlank(c)) {
                if (!ReadNumber(c, p.halfmoveClock) || p.halfmoveClock > 100)
                    return false;
                if (!AtEndAfterBlank(c)) {
                    int number = 0;
                    if (!ReadNumber(c, number) || number > 5000)
                        return false;
                    if (number < 1)
                        number = 1;
                    p.ply = 2 * number - 2 + (p.whiteToMove ? 0 : 1);
                }
            }
        }
    }
    p.valid = 1;
    return true;
}

// Drops every right whose king or rook is not on its back-rank square.
void DropUnplayableRights(GenPosition& p)
{
    struct Right { int bit, king, kingFile, rook, rookFile, rank; } rights[4] = {
        {1, kWhiteKing, p.whiteKingFile, kWhiteRook, p.whiteShortRookFile, 0},
        {2, kWhiteKing, p.whiteKingFile, kWhiteRook, p.whiteLongRookFile, 0},
        {4, kBlackKing, p.blackKingFile, kBlackRook, p.blackShortRookFile, 7},
        {8, kBlackKing, p.blackKingFile, kBlackRook, p.blackLongRookFile, 7}};
    for (const Right& r : rights) {
        if (r.kingFile < 0 || r.rookFile < 0 || p.At(r.kingFile, r.rank) != r.king ||
            p.At(r.rookFile, r.rank) != r.rook)
            p.castling &= ~r.bit;
    }
}

} // namespace

bool ParseFen(const char* text, GenPosition& p)
{
    if (text == nullptr || !ParseFenFields(text, p)) {
        p = GenPosition();
        return false;
    }
    p.firstPly = p.ply;
    p.whiteKingFile = p.blackKingFile = 4;
    p.whiteLongRookFile = p.blackLongRookFile = 0;
    p.whiteShortRookFile = p.blackShortRookFile = 7;
    DropUnplayableRights(p);
    return true;
}

bool ParseFenChess960(const char* text, GenPosition& p)
{
    if (text == nullptr || !ParseFenFields(text, p)) {
        p = GenPosition();
        return false;
    }
    p.firstPly = p.ply;
    for (int file = 0; file < 8; ++file) {
        if (p.squares[file] == kWhiteKing && p.whiteKingFile < 0)
            p.whiteKingFile = file;
        if (p.squares[56 + file] == kBlackKing && p.blackKingFile < 0)
            p.blackKingFile = file;
    }
    struct Side { int king, rook, rank; std::int32_t *longFile, *shortFile; } sides[2] = {
        {p.whiteKingFile, kWhiteRook, 0, &p.whiteLongRookFile, &p.whiteShortRookFile},
        {p.blackKingFile, kBlackRook, 7, &p.blackLongRookFile, &p.blackShortRookFile}};
    for (const Side& s : sides) {
        if (s.king < 0)
            continue;
        if (*s.longFile < 0)
            for (int f = 0; f < s.king; ++f)
                if (p.At(f, s.rank) == s.rook) {
                    *s.longFile = f;
                    break;
                }
        if (*s.shortFile < 0)
            for (int f = 7; f > s.king; --f)
                if (p.At(f, s.rank) == s.rook) {
                    *s.shortFile = f;
                    break;
                }
    }
    DropUnplayableRights(p);
    return true;
}

bool ValidatePosition(const GenPosition& p)
{
    int counts[13] = {};
    for (int s = 0; s < 64; ++s) {
        int code = p.squares[s];
        if (code < 0 || code > 12)
            return false;
        ++counts[code];
        if ((code == kWhitePawn || code == kBlackPawn) && (s < 8 || s >= 56))
            return false;
    }
    if (counts[kWhiteKing] != 1 || counts[kBlackKing] != 1)
        return false;
    for (int colour = 0; colour < 2; ++colour) {
        auto extra = [&](int code, int allowed) { return counts[code] > allowed ? counts[code] - allowed : 0; };
        int sum = counts[kWhitePawn + colour] + extra(kWhiteKnight + colour, 2) + extra(kWhiteBishop + colour, 2) +
                  extra(kWhiteRook + colour, 2) + extra(kWhiteQueen + colour, 1);
        if (sum > 8)
            return false;
    }
    bool whiteMoves = p.whiteToMove != 0;
    int otherKing = whiteMoves ? p.blackKingSquare : p.whiteKingSquare;
    if (otherKing < 0 || SquareAttackedIn(p, otherKing % 8, otherKing / 8, !whiteMoves))
        return false;
    if (p.epPawn >= 0 && p.At(p.epPawn) != (whiteMoves ? kBlackPawn : kWhitePawn))
        return false;
    return p.halfmoveClock <= 100 && p.ply <= 10000;
}

bool Board::SetPosition(const char* text)
{
    if (text == nullptr)
        return false;
    if (gameRecord != nullptr)
        gameRecord->PositionSet(text, chessVariant != 1 ? 1 : 0);
    GenPosition p;
    bool parsed = chessVariant == 1 ? ParseFen(text, p)
                : chessVariant == 2 || chessVariant == 3 ? ParseFenChess960(text, p)
                : false;
    if (!parsed || !ValidatePosition(p))
        return false;
    PlacePosition(*this, p);
    this->text = text;
    return true;
}

tarno_support::String Board::GetFen() const
{
    std::string fen;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            int code = codes[MakeSquare(file, rank)];
            if (code == kEmpty) {
                ++empty;
                continue;
            }
            if (empty)
                fen += static_cast<char>('0' + empty);
            empty = 0;
            fen += kPieceLetters[code];
        }
        if (empty)
            fen += static_cast<char>('0' + empty);
        if (rank > 0)
            fen += '/';
    }
    const PlyState& st = Current();
    fen += whiteToMove ? " w " : " b ";
    if ((st.castling & 15) == 0)
        fen += '-';
    for (int bit = 0; bit < 4; ++bit)
        if (st.castling & (1 << bit))
            fen += "KQkq"[bit];
    fen += ' ';
    fen += st.epSquare != 0 ? SquareText(st.epSquare).Text() : "-";
    // The position text's clock and move number go on from where the text left them.
    int sinceSet = gameKeyHistory.gamePlyCount + ply;
    int clock = st.halfmoveClock + (st.halfmoveClock == sinceSet ? startHalfmoveClock : 0);
    fen += ' ' + std::to_string(clock) + ' ' + std::to_string((startPly + sinceSet) / 2 + 1);
    return tarno_support::String(fen.c_str());
}

int ParseSquare(const char* t)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return 16 * lower(t[1]) + lower(t[0]) - 833;
}

BoardMove ParseMove(const Board& b, const char* text)
{
    if (text == nullptr)
        return 0;
    bool white = b.whiteToMove != 0;
    int home = white ? castlingSetup.whiteKingHome : castlingSetup.blackKingHome;
    if (std::strcmp(text, "0-0-0") == 0 || std::strcmp(text, "O-O-O") == 0)
        return MakeBoardMove(home, white ? kSquareC1 : kSquareC8, white ? kWhiteLongCastling : kBlackLongCastling);
    if (std::strcmp(text, "0-0") == 0 || std::strcmp(text, "O-O") == 0)
        return MakeBoardMove(home, white ? kSquareG1 : kSquareG8, white ? kWhiteShortCastling : kBlackShortCastling);
    if (std::strlen(text) < 4)
        return 0;
    for (int i = 0; i < 4; i += 2) {
        char file = text[i] >= 'A' && text[i] <= 'H' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (file < 'a' || file > 'h' || text[i + 1] < '1' || text[i + 1] > '8')
            return 0;
    }
    int from = ParseSquare(text), to = ParseSquare(text + 2);
    int promotion = 0;
    int mover = b.codes[from];
    if (text[4] >= 'a' && text[4] <= 'z' && (mover == kWhitePawn || mover == kBlackPawn)) {
        int black = CodeOfLetter(text[4]);
        if (black != 0 && black % 2 == 0)
            promotion = mover == kWhitePawn ? black - 1 : black;
    }
    return BuildMove(b, from, to, promotion);
}

BoardMove BuildMove(const Board& b, int from, int to, int promotion)
{
    const CastlingSetup& c = castlingSetup;
    int kind = b.codes[from];
    int captured = b.codes[to];
    if (kind == kWhiteKing || kind == kBlackKing) {
        bool white = kind == kWhiteKing;
        int home = white ? c.whiteKingHome : c.blackKingHome;
        if (from == home) {
            int g = white ? kSquareG1 : kSquareG8, cSquare = white ? kSquareC1 : kSquareC8;
            int shortRook = white ? c.whiteShortRookHome : c.blackShortRookHome;
            int longRook = white ? c.whiteLongRookHome : c.blackLongRookHome;
            int ownRook = white ? kWhiteRook : kBlackRook;
            if (std::abs(from - to) != 1 && to == g) {
                kind = white ? kWhiteShortCastling : kBlackShortCastling;
            } else if (std::abs(from - to) != 1 && to == cSquare) {
                kind = white ? kWhiteLongCastling : kBlackLongCastling;
            } else if (b.codes[to] == ownRook && to == shortRook) {
                kind = white ? kWhiteShortCastling : kBlackShortCastling;
                to = g;
                captured = 0;
            } else if (b.codes[to] == ownRook && to == longRook) {
                kind = white ? kWhiteLongCastling : kBlackLongCastling;
                to = cSquare;
                captured = 0;
            }
            if (kind != b.codes[from])
                captured = 0; // castling takes nothing, not even a rook on g1 or c1
        }
    }
    if (promotion != 0 && kind == kWhitePawn)
        kind = kWhitePromotion;
    if (promotion != 0 && kind == kBlackPawn)
        kind = kBlackPromotion;
    int ep = b.Current().epSquare;
    if (kind == kWhitePawn) {
        if (to == ep && FileOf(to) != FileOf(from) && b.codes[to] == kEmpty)
            kind = kWhiteEnPassant;
        else if (from <= 71 && to >= 96)
            kind = kWhiteDoubleStep;
    } else if (kind == kBlackPawn) {
        if (to == ep && FileOf(to) != FileOf(from) && b.codes[to] == kEmpty)
            kind = kBlackEnPassant;
        else if (from > 143 && to <= 119)
            kind = kBlackDoubleStep;
    }
    if (captured != 0 || promotion != 0 || kind == kWhiteEnPassant || kind == kBlackEnPassant)
        return MakeBoardMove(from, to, kind, captured, promotion, true);
    return MakeBoardMove(from, to, kind);
}

tarno_support::String SquareText(int square)
{
    char text[3] = {static_cast<char>('a' + FileOf(square)), static_cast<char>('1' + RankOf(square)), 0};
    return tarno_support::String(text);
}

tarno_support::String MoveToText(BoardMove move)
{
    if (move == 0)
        return tarno_support::String("nm");
    if (move <= 4)
        return tarno_support::String(static_cast<std::int32_t>(move));
    int from = MoveFrom(move), to = MoveTo(move), kind = MoveKind(move);
    if (IsCastlingMove(move)) {
        bool kingSide = kind == kWhiteShortCastling || kind == kBlackShortCastling;
        bool white = kind == kWhiteShortCastling || kind == kWhiteLongCastling;
        const CastlingSetup& c = castlingSetup;
        int rook = white ? (kingSide ? c.whiteShortRookHome : c.whiteLongRookHome)
                         : (kingSide ? c.blackShortRookHome : c.blackLongRookHome);
        if (chessVariant == 3)
            return SquareText(from) + SquareText(rook);
        if (chessVariant == 2)
            return tarno_support::String(kingSide ? "O-O" : "O-O-O");
        if (std::abs(to - from) <= 1) {
            int rookTarget = white ? (kingSide ? kSquareF1 : kSquareD1) : (kingSide ? kSquareF8 : kSquareD8);
            return SquareText(rook) + SquareText(rookTarget);
        }
        return SquareText(from) + SquareText(to);
    }
    tarno_support::String text = SquareText(from) + SquareText(to);
    int promotion = MovePromotion(move);
    if (promotion != 0) {
        char letter = promotion <= 4 ? 'n' : promotion <= 6 ? 'b' : promotion <= 8 ? 'r' : 'q';
        text += tarno_support::String(letter);
    }
    return text;
}

} // namespace tarno

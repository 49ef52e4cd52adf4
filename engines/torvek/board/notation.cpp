// Move text, SAN, the FEN reader, the board diagram and the principal
// variation as text.
#include <cctype>
#include <string>

#include "app/console_io.h"
#include "app/protocol.h"
#include "board/position.h"

namespace torvek {

namespace {

std::string SquareText(int s)
{
    return {static_cast<char>('a' + FileOf(s)), static_cast<char>('0' + 8 - RowOf(s))};
}

bool IsPawn(int code) { return code == WhitePawn || code == BlackPawn; }

} // namespace

std::string Position::MoveToText(Move move) const
{
    const int kind = MoveCastling(move);
    if (GameVariant == VariantFischerRandom && kind != 0) return kind == 1 ? "O-O" : "O-O-O";
    std::string text = SquareText(MoveFrom(move)) + SquareText(MoveTo(move));
    switch (MovePromotion(move)) {
    case 0: break;
    case WhiteKnight:
    case BlackKnight: text += 'n'; break;
    case WhiteBishop:
    case BlackBishop: text += 'b'; break;
    case WhiteRook:
    case BlackRook: text += 'r'; break;
    default: text += 'q'; break;
    }
    return text;
}

std::string Position::MoveToSan(Move move)
{
    if (move == 0) return "xxxx";
    const int from = MoveFrom(move), to = MoveTo(move);
    const int code = board[from];
    std::string text;
    if (IsPawn(code)) {
        const bool capture = board[to] != Empty || MoveIsEnPassant(move);
        if (capture) text = std::string(1, static_cast<char>('a' + FileOf(from))) + "x";
        text += SquareText(to);
        if (MovePromotion(move)) text += std::string("=") + PieceLetters[MovePromotion(move)];
    } else if (MoveCastling(move) != 0) {
        text = MoveCastling(move) == 1 ? "O-O" : "O-O-O";
    } else {
        Move list[MoveListSize];
        GenerateMovesForPosition(list);
        const int count = moveCount;
        std::string tellApart;
        for (int i = 0; i < count; ++i) {
            const Move other = list[i];
            if (MoveTo(other) != to || MoveFrom(other) == from || board[MoveFrom(other)] != code) continue;
            MakeMove(other);
            const bool legal = !OpponentInCheck();
            UnmakeMove();
            if (!legal) continue;
            if (FileOf(MoveFrom(other)) == FileOf(from)) tellApart = std::string(1, static_cast<char>('0' + 8 - RowOf(from)));
            else tellApart = std::string(1, static_cast<char>('a' + FileOf(from)));
            break;
        }
        text = std::string(1, PieceLetters[code]) + tellApart;
        if (board[to] != Empty) text += 'x';
        text += SquareText(to);
    }
    MakeMove(move);
    if (OpponentInCheck()) {
        UnmakeMove();
        return "xxxx";
    }
    if (InCheck()) {
        Move replies[MoveListSize];
        GenerateEvasions(replies);
        int last = 0;
        text += CountLegalMoves(replies, moveCount, last) > 0 ? "+" : "#";
    }
    UnmakeMove();
    return text;
}

bool IsMoveText(const std::string& text)
{
    if (GameVariant == VariantFischerRandom && (text == "O-O" || text == "O-O-O")) return true;
    auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
    auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    if (text.size() != 4 && text.size() != 5) return false;
    if (!letter(text[0]) || !digit(text[1]) || !letter(text[2]) || !digit(text[3])) return false;
    return text.size() == 4 || letter(text[4]);
}

Move Position::ParseMove(const std::string& text)
{
    if (!IsMoveText(text)) return 0;
    Move list[MoveListSize];
    GenerateMovesForPosition(list);
    const int count = moveCount;
    Move result = 0;
    for (int i = 0; i < count; ++i) {
        if (MoveToText(list[i]) != text) continue;
        MakeMove(list[i]);
        if (!OpponentInCheck()) result = list[i];
        UnmakeMove();
    }
    return result;
}

void Position::PrintLegalMoves()
{
    Move list[MoveListSize];
    GenerateMovesForPosition(list);
    const int count = moveCount;
    std::string text;
    for (int i = 0; i < count; ++i) {
        MakeMove(list[i]);
        const bool legal = !OpponentInCheck();
        UnmakeMove();
        if (legal) text += MoveToText(list[i]) + " ";
    }
    WriteOutput(text + "\n");
}

bool Position::SetFen(const std::string& fen)
{
    NewGameBoard();
    for (int& s : board) s = Empty;
    undoCount = 0;
    gamePly = 0;
    initialKing[0] = initialKing[1] = -1;
    for (int& r : castleRook) r = -1;

    bool error = false;
    auto fail = [&](const std::string& message) {
        WriteOutput((CurrentProtocol == ProtocolUci ? "info string FEN error: " : "FEN error: ") + message + "\n");
        error = true;
    };
    std::size_t at = 0;
    auto skipSpaces = [&] {
        while (at < fen.size() && fen[at] == ' ') ++at;
    };

    // Board field.
    skipSpaces();
    static const std::string letters = "PpNnKkRrQqBb";
    int s = 0;
    int kings[2] = {0, 0};
    bool overrun = false, unknown = false;
    // The shape of the field: 8 ranks of 8 squares each.
    const std::size_t fieldStart = at;
    int ranks = 1, file = 0;
    bool misshapen = false;
    for (; at < fen.size() && fen[at] != ' ' && fen[at] != '\n'; ++at) {
        const char c = fen[at];
        if (c == '/') {
            misshapen = misshapen || file != 8;
            ++ranks;
            file = 0;
            continue;
        }
        if (c >= '0' && c <= '9') {
            s += c - '0';
            file += c - '0';
            if (s > 64) overrun = true;
        } else if (std::size_t i = letters.find(c); i != std::string::npos) {
            ++file;
            if (s >= 64) {
                overrun = true;
                continue;
            }
            board[s] = static_cast<int>(i) + 1;
            if (c == 'K' || c == 'k') {
                initialKing[c == 'K' ? 0 : 1] = s;
                ++kings[c == 'K' ? 0 : 1];
            }
            ++s;
        } else {
            unknown = true;
        }
    }
    misshapen = misshapen || ranks != 8 || file != 8;
    if (overrun) fail("the board field runs past square h1");
    if (unknown) fail("the board field has a character that is no piece");
    // The shape is named only where nothing else is; an empty field is left
    // to the king checks.
    if (misshapen && !overrun && !unknown && at > fieldStart) fail("the board field is not 8 ranks of 8 squares");

    // Side to move.
    skipSpaces();
    side = WhiteSide;
    if (at < fen.size() && (fen[at] == 'w' || fen[at] == 'b')) {
        side = fen[at] == 'w' ? WhiteSide : BlackSide;
        gamePly = fen[at] == 'w' ? 0 : 1;
        ++at;
    } else if (!fen.empty()) {
        fail("the side to move is neither w nor b");
    }

    // Castling rights: read once the rooks are known.
    skipSpaces();
    const std::size_t castlingStart = at;
    while (at < fen.size() && fen[at] != ' ') ++at;
    const std::string castlingField = fen.substr(castlingStart, at - castlingStart);

    // En-passant square.
    skipSpaces();
    enPassant = NoSquare;
    if (at < fen.size() && fen[at] == '-') {
        ++at;
    } else if (at + 1 < fen.size()) {
        const char file = fen[at], rank = fen[at + 1];
        if (file >= 'a' && file <= 'h' && rank >= '1' && rank <= '8') enPassant = (file - 'a') + 8 * (8 - (rank - '0'));
        at += 2;
    }

    // Half-move clock and move number; either may be absent.
    auto readNumber = [&](long& value) {
        skipSpaces();
        std::size_t i = at;
        if (i < fen.size() && (fen[i] == '+' || fen[i] == '-')) ++i;
        if (i >= fen.size() || !std::isdigit(static_cast<unsigned char>(fen[i]))) return false;
        value = 0;
        const bool negative = fen[at] == '-';
        for (; i < fen.size() && std::isdigit(static_cast<unsigned char>(fen[i])); ++i)
            if (value < 100000) value = value * 10 + (fen[i] - '0');
        if (negative) value = -value;
        at = i;
        return true;
    };
    fifty = 0;
    long number = 0;
    if (readNumber(number)) {
        fifty = number >= 0 && number <= 100 ? static_cast<int>(number) : 0;
        if (readNumber(number)) {
            if (number >= 1 && number < 1024) gamePly = side == WhiteSide ? 2 * static_cast<int>(number) - 2
                                                                         : 2 * static_cast<int>(number) - 1;
            else gamePly = side == WhiteSide ? 0 : 1;
        }
    }

    // Checks.
    if (kings[0] == 0) fail("There isn't white king");
    if (kings[1] == 0) fail("There isn't black king");
    if (kings[0] > 1) fail("There is more than one white king");
    if (kings[1] > 1) fail("There is more than one black king");
    RebuildFromBoard();
    for (int colour = 0; colour < 2; ++colour) {
        const int pawn = colour == 0 ? WhitePawn : BlackPawn;
        for (int q = 0; q < 64; ++q)
            if (board[q] == pawn && (RowOf(q) == 0 || RowOf(q) == 7))
                fail(std::string(colour == 0 ? "There is a white pawn at rank " : "There is a black pawn at rank ") +
                     (RowOf(q) == 0 ? "8" : "1"));
    }
    for (int colour = 0; colour < 2; ++colour) {
        const int men = pawnCount[colour] + pieceCount[colour] - (kings[colour] > 0 ? kings[colour] : 0);
        if (men > 15) fail("total pieces and pawns per side must be < 16");
    }

    // The en-passant square needs the pushed pawn in front of it, the square
    // it left empty, and an enemy pawn beside it; otherwise there is none.
    if (enPassant != NoSquare) {
        const bool whiteToMove = side == WhiteSide;
        const int pushed = whiteToMove ? enPassant + 8 : enPassant - 8;
        const int left = whiteToMove ? enPassant - 8 : enPassant + 8;
        const int row = whiteToMove ? 2 : 5;
        const int pushedPawn = whiteToMove ? BlackPawn : WhitePawn;
        const int capturer = whiteToMove ? WhitePawn : BlackPawn;
        bool valid = RowOf(enPassant) == row && board[enPassant] == Empty && board[left] == Empty &&
                     board[pushed] == pushedPawn;
        if (valid) {
            const bool left = FileOf(pushed) > 0 && board[pushed - 1] == capturer;
            const bool right = FileOf(pushed) < 7 && board[pushed + 1] == capturer;
            valid = left || right;
        }
        if (!valid) enPassant = NoSquare;
    }

    // Castling rooks and the rights that name them. Normal castling moves the
    // corner rooks of a king on e1/e8, named by K, Q, k, q. Fischer random
    // castles with a rook of the king's row: K and Q (k and q) name the
    // outermost one on that wing, a file letter A-H (a-h) the one on that
    // file, on whichever wing it stands.
    int requested = 0;
    for (int colour = 0; colour < 2; ++colour) {
        const int king = initialKing[colour];
        const int row = colour == 0 ? 7 : 0;
        const int rook = colour == 0 ? WhiteRook : BlackRook;
        const int rights[2] = {colour == 0 ? WhiteLongRight : BlackLongRight,
                               colour == 0 ? WhiteShortRight : BlackShortRight};
        if (king < 0 || RowOf(king) != row) continue;
        const bool chess960 = GameVariant == VariantFischerRandom;
        if (chess960) {
            for (int f = 0; f < 8; ++f) {
                if (board[8 * row + f] != rook) continue;
                if (f > FileOf(king)) castleRook[2 * colour + 1] = 8 * row + f;
                else if (castleRook[2 * colour] < 0) castleRook[2 * colour] = 8 * row + f;
            }
        } else if (FileOf(king) == 4) {
            if (board[8 * row] == rook) castleRook[2 * colour] = 8 * row;
            if (board[8 * row + 7] == rook) castleRook[2 * colour + 1] = 8 * row + 7;
        }
        for (const char c : castlingField) {
            if ((std::isupper(static_cast<unsigned char>(c)) != 0) != (colour == 0)) continue;
            const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (letter == 'K' || letter == 'Q') {
                requested |= rights[letter == 'K' ? 1 : 0];
            } else if (chess960 && letter >= 'A' && letter <= 'H') {
                const int square = 8 * row + (letter - 'A');
                if (board[square] != rook) continue;
                const int wing = FileOf(square) > FileOf(king) ? 1 : 0;
                castleRook[2 * colour + wing] = square;
                requested |= rights[wing];
            }
        }
    }
    // A right without its king and rook is dropped; the rest of the FEN stands.
    castling = 0;
    if (GameVariant != VariantNoCastle) {
        const struct {
            int bit, field;
        } rights[] = {{WhiteShortRight, 1}, {BlackShortRight, 3}, {WhiteLongRight, 0}, {BlackLongRight, 2}};
        for (const auto& r : rights)
            if ((requested & r.bit) && castleRook[r.field] >= 0) castling |= r.bit;
    }

    // The side that has just moved may not be in check.
    if (!error && OpponentInCheck()) fail("the side not to move is in check");

    if (error) {
        NewGameBoard();
    } else {
        key = ComputeKey();
        pawnKey = ComputePawnKey();
        bookOff = 70;
    }
    undo[0].key = key;
    SetupCastling(castleRook[0], initialKing[0], castleRook[1], castleRook[2], initialKing[1], castleRook[3]);
    return !error;
}

void Position::PrintBoard() const
{
    static const char* separator = "   +---+---+---+---+---+---+---+---+";
    // File letters, "#" on the files of castling men: black shows its king's
    // file when it has a right; white its king's file and each rook's file
    // whose right it has.
    auto marksLine = [&](int colour) {
        const int shortRight = colour == 0 ? WhiteShortRight : BlackShortRight;
        const int longRight = colour == 0 ? WhiteLongRight : BlackLongRight;
        bool mark[8] = {};
        auto markFile = [&](int square) {
            if (square >= 0) mark[FileOf(square)] = true;
        };
        if (colour == 1) {
            if (castling & (shortRight | longRight)) markFile(initialKing[1]);
        } else {
            if (castling & (shortRight | longRight)) markFile(initialKing[0]);
            if (castling & shortRight) markFile(castleRook[1]);
            if (castling & longRight) markFile(castleRook[0]);
        }
        std::string text;
        for (int f = 0; f < 8; ++f) {
            text += mark[f] ? '#' : static_cast<char>('a' + f);
            text += "   ";
        }
        return text;
    };
    // Black's signs above the board.
    std::string top = marksLine(1);
    Print("\n     %s", top.c_str());
    Print("\n%s\n", separator);
    for (int row = 0; row < 8; ++row) {
        Print(" %d |", 8 - row);
        for (int f = 0; f < 8; ++f) {
            const int code = board[8 * row + f];
            if (code != Empty && IsWhitePiece(code)) Print(" %c |", PieceLetters[code]);
            else if (code != Empty) Print("=%c=|", PieceLetters[code]);
            else if ((row + f) % 2 == 1) Print(" . |");
            else Print("   |");
        }
        Print(" %d", 8 - row);
        if ((row == 1 && side == BlackSide) || (row == 6 && side == WhiteSide)) Print("   #");
        Print("\n%s\n", separator);
    }
    std::string bottom = marksLine(0);
    Print("     %s\n\n", bottom.c_str());
}

std::string Position::FormatPv(int mode)
{
    std::string text;
    const int length = pvLength[1];
    int made = 0;
    for (int i = 1; i < length; ++i) {
        const Move move = pv[1][i];
        if (mode == 1) {
            text += MoveToText(move) + " ";
            continue;
        }
        const int number = gamePly / 2 + 1;
        if (side == WhiteSide) text += std::to_string(number) + ". ";
        else if (i == 1) text += std::to_string(number) + ". ... ";
        text += MoveToSan(move) + " ";
        MakeMove(move);
        ++made;
    }
    for (; made > 0; --made) UnmakeMove();
    return text;
}

} // namespace torvek

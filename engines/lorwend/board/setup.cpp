// Setting a position up from FEN text and from a list of coordinate moves.
#include <bit>

#include "board/make_move.h"
#include "board/movegen.h"
#include "board/tables.h"
#include "io/char_reader.h"

namespace lorwend {

namespace {

int PieceFromLetter(int c) {
    switch (c) {
    case 'K': return WhiteKing;
    case 'Q': return WhiteQueen;
    case 'R': return WhiteRook;
    case 'B': return WhiteBishop;
    case 'N': return WhiteKnight;
    case 'P': return WhitePawn;
    case 'k': return BlackKing;
    case 'q': return BlackQueen;
    case 'r': return BlackRook;
    case 'b': return BlackBishop;
    case 'n': return BlackKnight;
    case 'p': return BlackPawn;
    default: return -1;
    }
}

bool IsBlank(int c) { return c == ' ' || c == '\t'; }

// A counter of the FEN, read only from the FEN's own line.
void ReadCounter(CharReader& in, std::int32_t& value) {
    int c = in.skipBlanks();
    if (c == '\n' || c == EndOfInput) return;
    in.readSigned(value);
}

// The square behind the pawn that has just made its double step: counts only
// with that pawn in front of it, the square and the one it left empty, and
// the side to move the one to take it.
bool EnPassantPossible(const PositionRecord& s, int file, int digit) {
    const bool white = WhiteToMove(s);
    if (digit != (white ? '6' : '3')) return false;
    const int square = (white ? 40 : 16) + file;
    const int pawn = white ? square - 8 : square + 8, left = white ? square + 8 : square - 8;
    const Bitboard occupied = s.pieces[WhiteMen] | s.pieces[BlackMen];
    return (s.pieces[white ? BlackPawn : WhitePawn] & Tables.squareMask[pawn]) != 0 &&
           (occupied & (Tables.squareMask[square] | Tables.squareMask[left])) == 0;
}

// A castling right counts only with its king and rook on their home squares.
void DropCastlingWithoutMen(PositionRecord& s) {
    const struct {
        std::uint32_t flag;
        int king, kingSquare, rook, rookSquare;
    } rights[] = {
        {FlagWhiteKingSide, WhiteKing, 4, WhiteRook, 7},
        {FlagWhiteQueenSide, WhiteKing, 4, WhiteRook, 0},
        {FlagBlackKingSide, BlackKing, 60, BlackRook, 63},
        {FlagBlackQueenSide, BlackKing, 60, BlackRook, 56},
    };
    for (const auto& r : rights)
        if (!(s.pieces[r.king] & Tables.squareMask[r.kingSquare]) || !(s.pieces[r.rook] & Tables.squareMask[r.rookSquare]))
            s.flags &= ~r.flag;
}

} // namespace

namespace {

// The FEN fields into `s`; `last` is the last character read.
int ReadFenFields(CharReader& in, PositionRecord& s, int& last) {
    auto next = [&] { return last = in.get(); };
    for (Bitboard& b : s.pieces) b = 0;
    s.key = 0;
    s.flags = 0;
    s.historyCount = s.halfMoveClock = s.whiteCount = s.blackCount = 0;
    s.material = 0;

    // Board field, from a8 down to h1: 8 ranks of 8 squares.
    int rankStart = 56, square = 56;
    for (;;) {
        int c = next();
        if (IsBlank(c)) {
            if (rankStart == 56) continue;
            if (rankStart != 0 || square != 8) return 0;  // a rank or squares short
            break;
        }
        if (c == '/') {
            if (rankStart == 0) return 0;  // a ninth rank
            if (square != rankStart + 8) return 0;  // a short rank
            rankStart -= 8;
            square = rankStart;
        } else if (c >= '1' && c <= '8') {
            square += c - '0';
            if (square > rankStart + 8) return 0;
        } else if (int piece = PieceFromLetter(c); piece >= 0) {
            if (square >= rankStart + 8) return 0;
            s.pieces[piece] |= Tables.squareMask[square++];
        } else {
            return 0;
        }
    }
    for (int off : {0, BlackOffset})
        for (int code = WhiteKing + off; code < WhiteMen + off; ++code) s.pieces[WhiteMen + off] |= s.pieces[code];
    // Generation and evaluation need exactly one king per side, and no pawn on a
    // back rank (its push would leave the board).
    if (std::popcount(s.pieces[WhiteKing]) != 1 || std::popcount(s.pieces[BlackKing]) != 1) return 0;
    if ((s.pieces[WhitePawn] | s.pieces[BlackPawn]) & 0xff000000000000ffULL) return 0;

    int c = next();
    if (c == 'w') s.flags = FlagWhiteToMove;
    else if (c != 'b') return 0;
    const int mover = WhiteToMove(s) ? 0 : BlackOffset, other = BlackOffset - mover;
    // The side not to move in check could have its king taken.
    if (IsSquareAttacked(LowestSquare(s.pieces[WhiteKing + other]), mover, s)) return 0;
    if (IsSquareAttacked(LowestSquare(s.pieces[WhiteKing + mover]), other, s)) s.flags |= FlagInCheck;

    if (!IsBlank(next())) return 0;

    for (c = next(); !IsBlank(c); c = next()) {
        switch (c) {
        case '-': break;
        case 'K': s.flags |= FlagWhiteKingSide; break;
        case 'Q': s.flags |= FlagWhiteQueenSide; break;
        case 'k': s.flags |= FlagBlackKingSide; break;
        case 'q': s.flags |= FlagBlackQueenSide; break;
        default: return 0;
        }
    }

    c = next();
    if (c >= 'a' && c <= 'h') {
        int digit = next();
        if (digit != '3' && digit != '6') return 0;
        if (EnPassantPossible(s, c - 'a', digit)) s.flags |= static_cast<std::uint32_t>(c - 'a' + 1);
    } else if (c != '-') {
        return 0;
    }
    DropCastlingWithoutMen(s);

    std::int32_t halfMoves = 0, fullMoves = 0;
    ReadCounter(in, halfMoves);
    ReadCounter(in, fullMoves);
    s.halfMoveClock = static_cast<std::uint16_t>(halfMoves);

    s.key = ComputeKey(s);
    s.material = ComputeMaterial(s);
    s.whiteCount = static_cast<std::uint16_t>(std::popcount(s.pieces[WhiteMen]));
    s.blackCount = static_cast<std::uint16_t>(std::popcount(s.pieces[BlackMen]));
    return 1;
}

} // namespace

int ParseFen(CharReader& in, PositionRecord& p) {
    static thread_local PositionRecord scratch;
    int last = EndOfInput;
    if (ReadFenFields(in, scratch, last)) {
        p = scratch;
        return 1;
    }
    // A line end that ends a faulty FEN stays for the command loop.
    if (last == '\n') in.unget('\n');
    return 0;
}

int ParseMoveList(CharReader& in, PositionRecord& p) {
    int slots[3] = {0, 0, 0};  // from, to, promotion code
    int parts = 0;
    for (;;) {
        int c = in.get();
        if (c >= 'A' && c <= 'H') c += 'a' - 'A';
        if (c >= 'a' && c <= 'h') {
            if (parts <= 1) {
                slots[parts] = c - 'a';
            } else if (parts == 2 && c == 'b') {
                slots[2] = WhiteBishop + (WhiteToMove(p) ? 0 : BlackOffset);
                parts = 3;
            } else {
                return 0;
            }
        } else if (c >= '1' && c <= '8') {
            if (parts > 1) return 0;
            slots[parts++] += (c - '1') * 8;
        } else if (c == 'n' || c == 'N' || c == 'q' || c == 'Q' || c == 'r' || c == 'R') {
            if (parts != 2) return 0;
            int piece = (c == 'n' || c == 'N') ? WhiteKnight : (c == 'q' || c == 'Q') ? WhiteQueen : WhiteRook;
            slots[2] = piece + (WhiteToMove(p) ? 0 : BlackOffset);
            parts = 3;
        } else if (c == ' ' || c == '\t' || c == ',' || c == '\n') {
            if (parts >= 2) {
                const MoveWord wanted = static_cast<MoveWord>(slots[0]) | static_cast<MoveWord>(slots[1]) << 8 |
                                        static_cast<MoveWord>(parts == 3 ? slots[2] : 0) << 24;
                MoveWord list[MoveListSize];
                int count = GenerateLegalMoves(p, list);
                int found = -1;
                for (int i = 0; i < count && found < 0; ++i)
                    if ((list[i] & 0x0f00ffffu) == wanted) found = i;
                if (found < 0) {
                    if (c == '\n') in.unget('\n');  // the line end stays for the command loop
                    return 0;
                }
                MakeMove(p, list[found], 1);
                if (c == '\n') return 1;
                parts = 0;
                slots[0] = slots[1] = slots[2] = 0;
            } else if (c == '\n') {
                if (parts == 0) return 1;
                in.unget('\n');
                return 0;
            }
        } else {
            return 0;
        }
    }
}

} // namespace lorwend

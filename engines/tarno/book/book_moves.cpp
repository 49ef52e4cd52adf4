#include "book/book_moves.h"

#include <cstdlib>

namespace tarno {

namespace {

bool IsPawn(int code) { return code == kWhitePawn || code == kBlackPawn; }
bool IsKing(int code) { return code == kWhiteKing || code == kBlackKing; }
bool IsRook(int code) { return code == kWhiteRook || code == kBlackRook; }
bool IsOwn(int code, bool white) { return code >= 1 && code <= 12 && IsWhiteCode(code) == white; }

// Promotion piece of the rank bits of a promotion code: 4..7 White, 0..3 Black.
constexpr int kPromotionPiece[8] = {kBlackQueen, kBlackRook, kBlackBishop, kBlackKnight,
                                    kWhiteKnight, kWhiteBishop, kWhiteRook, kWhiteQueen};

// Square the pawn of this colour moves to when it takes en passant, -1 none.
int EnPassantTarget(const GenPosition& p, bool white)
{
    if (p.epPawn < 0 || p.epPawn > 63)
        return -1;
    int rank = p.epPawn / 8;
    if (white)
        return rank == 4 ? p.epPawn + 8 : -1;
    return rank == 3 ? p.epPawn - 8 : -1;
}

StdMove CastlingMove(const GenPosition& p, int piece, int origin, int destination)
{
    int content = p.At(destination);
    int captured = content == piece ? 0 : content; // the king itself already on the target
    return EncodeCastlingStdMove(piece, origin, destination) + (static_cast<StdMove>(captured) << 20);
}

StdMove DecodePawn(const GenPosition& p, int piece, int origin, int destination, int promotion)
{
    bool white = piece == kWhitePawn;
    int toRank = destination / 8, toFile = destination % 8;
    int fromRank = origin / 8, fromFile = origin % 8;
    int behind = white ? toRank - 1 : toRank + 1;
    int content = p.At(destination);
    bool legalShape;
    if (content != kEmpty || destination == EnPassantTarget(p, white)) {
        legalShape = fromRank == behind && std::abs(fromFile - toFile) == 1;
    } else {
        int fourth = white ? 3 : 4;
        int twoBack = white ? toRank - 2 : toRank + 2;
        legalShape = fromRank == behind ||
                     (toRank == fourth && fromRank == twoBack && p.At(fromFile, behind) == kEmpty);
    }
    if (!legalShape)
        return 0;
    return EncodeStdMove(content, piece, promotion, origin, destination);
}

} // namespace

StdMove DecodeBookMove(const GenPosition& p, int code)
{
    int destination = code & 63;
    int index = (code >> 6) & 15;
    bool promotionBit = (code & 1024) != 0;
    int promotion = 0;
    if (promotionBit) {
        int value = (destination >> 3) & 7;
        promotion = kPromotionPiece[value];
        destination = (value >= 4 ? 56 : 0) + (destination & 7);
    }

    int origin;
    if (index < 8) {
        origin = destination + kBookDirection[index];
    } else {
        int step = kBookDirection[index];
        origin = destination - step;
        while (origin >= 0 && origin < 64 && p.squares[origin] == kEmpty)
            origin -= step;
    }
    if (origin < 0 || origin > 63 || p.squares[origin] == kEmpty)
        return 0;
    int piece = p.squares[origin];
    if (piece < 1 || piece > 12)
        return 0;
    bool white = IsWhiteCode(piece);
    int lastRank = white ? 7 : 0;

    if (promotionBit) {
        bool pawnColour = IsPawn(piece) && (promotion & 1) == (piece & 1);
        if (!pawnColour || destination / 8 != lastRank)
            return 0;
    }
    if (IsPawn(piece)) {
        if (promotion == 0 && destination / 8 == lastRank)
            promotion = white ? kWhiteQueen : kBlackQueen;
        return DecodePawn(p, piece, origin, destination, promotion);
    }

    int homeRank = white ? 0 : 7;
    int fromFile = origin % 8, toFile = destination % 8;
    bool homeToHome = origin / 8 == homeRank && destination / 8 == homeRank;
    if (IsRook(piece) && homeToHome) {
        int kingFile = white ? p.whiteKingFile : p.blackKingFile;
        int shortFile = white ? p.whiteShortRookFile : p.blackShortRookFile;
        int longFile = white ? p.whiteLongRookFile : p.blackLongRookFile;
        int shortRight = white ? 1 : 4, longRight = white ? 2 : 8;
        int king = white ? kWhiteKing : kBlackKing;
        if (kingFile >= 0 && fromFile == shortFile && toFile == 5 && (p.castling & shortRight) != 0 &&
            std::abs(kingFile - 6) <= 1)
            return CastlingMove(p, king, homeRank * 8 + kingFile, homeRank * 8 + 6);
        if (kingFile >= 0 && fromFile == longFile && toFile == 3 && (p.castling & longRight) != 0 &&
            std::abs(kingFile - 2) <= 1)
            return CastlingMove(p, king, homeRank * 8 + kingFile, homeRank * 8 + 2);
    }
    if (IsKing(piece) && homeToHome) {
        if ((toFile == 6 || toFile == 2) && std::abs(toFile - fromFile) > 1)
            return CastlingMove(p, piece, origin, destination);
        if (IsOwn(p.At(destination), white))
            return CastlingMove(p, piece, origin, homeRank * 8 + (toFile > fromFile ? 6 : 2));
    }
    return EncodeStdMove(p.At(destination), piece, 0, origin, destination);
}

int EncodeBookMove(StdMove move)
{
    int origin = StdOrigin(move), destination = StdDestination(move), piece = StdPiece(move);
    int index = -1;
    if (piece == kWhiteKnight || piece == kBlackKnight) {
        for (int i = 0; i < 8; ++i)
            if (origin == destination + kBookDirection[i])
                index = i;
    } else {
        int df = destination % 8 - origin % 8, dr = destination / 8 - origin / 8;
        int step = (df > 0) - (df < 0) + 8 * ((dr > 0) - (dr < 0));
        for (int i = 8; i < 16; ++i)
            if (kBookDirection[i] == step)
                index = i;
    }
    if (index < 0)
        return 0;
    int code = destination + 64 * index;
    int promotion = StdPromotion(move);
    if (promotion == 0)
        return code;
    switch (promotion) {
    case kWhiteQueen: case kBlackQueen: return code + 1024;
    case kWhiteRook: return code + 1016;
    case kBlackRook: return code + 1032;
    case kWhiteBishop: return code + 1008;
    case kBlackBishop: return code + 1040;
    case kWhiteKnight: return code + 1000;
    case kBlackKnight: return code + 1048;
    default: return code + 1024;
    }
}

BoardMove BookMoveToSearchMove(StdMove move, const GenPosition& p)
{
    if (move == 0)
        return 0;
    auto boardSquare = [](int s) { return 48 + 16 * (s / 8) + s % 8; };
    int origin = StdOrigin(move), destination = StdDestination(move);
    int from = boardSquare(origin), to = boardSquare(destination);
    int piece = StdPiece(move), captured = StdCaptured(move), promotion = StdPromotion(move);
    int kind = piece;

    if (IsKing(piece)) {
        bool white = piece == kWhiteKing;
        int kingFile = white ? p.whiteKingFile : p.blackKingFile;
        int g = white ? kSquareG1 : kSquareG8, c = white ? kSquareC1 : kSquareC8;
        int shortKind = white ? kWhiteShortCastling : kBlackShortCastling;
        int longKind = white ? kWhiteLongCastling : kBlackLongCastling;
        if (origin % 8 == kingFile && std::abs(from - to) != 1) {
            if (to == g)
                kind = shortKind;
            else if (to == c)
                kind = longKind;
        }
        if (captured == (white ? kWhiteRook : kBlackRook)) {
            int shortFile = white ? p.whiteShortRookFile : p.blackShortRookFile;
            int longFile = white ? p.whiteLongRookFile : p.blackLongRookFile;
            if (destination % 8 == shortFile) {
                to = g;
                kind = shortKind;
                captured = 0;
            } else if (destination % 8 == longFile) {
                to = c;
                kind = longKind;
                captured = 0;
            }
        }
        if (kind != piece)
            captured = 0; // castling takes nothing
    } else if (IsPawn(piece)) {
        bool white = piece == kWhitePawn;
        if (promotion != 0) {
            kind = white ? kWhitePromotion : kBlackPromotion;
        } else if (destination == EnPassantTarget(p, white) && origin % 8 != destination % 8) {
            kind = white ? kWhiteEnPassant : kBlackEnPassant;
        } else if (white && from <= 71 && to >= 96) {
            kind = kWhiteDoubleStep;
        } else if (!white && from >= 144 && to < 120) {
            kind = kBlackDoubleStep;
        }
    }
    if (captured != 0 || promotion != 0 || kind == kWhiteEnPassant || kind == kBlackEnPassant)
        return MakeBoardMove(from, to, kind, captured, promotion, true);
    return MakeBoardMove(from, to, kind);
}

GenPosition BookPositionFromBoard(const Board& b)
{
    GenPosition p;
    p.valid = 1;
    p.whiteToMove = b.whiteToMove ? 1 : 0;
    for (int rank = 0; rank < 8; ++rank)
        for (int file = 0; file < 8; ++file) {
            int code = b.codes[MakeSquare(file, rank)];
            p.squares[rank * 8 + file] = code >= 1 && code <= 12 ? code : kEmpty;
        }
    auto toSquare64 = [](int s) { return IsOnBoard(s) ? RankOf(s) * 8 + FileOf(s) : -1; };
    p.whiteKingSquare = b.pieceCount[kWhiteKing] > 0 ? toSquare64(b.WhiteKingSquare()) : -1;
    p.blackKingSquare = b.pieceCount[kBlackKing] > 0 ? toSquare64(b.BlackKingSquare()) : -1;
    const PlyState& st = b.Current();
    p.castling = st.castling & 15;
    p.halfmoveClock = st.halfmoveClock;
    p.ply = startPly + b.ply;
    p.firstPly = startPly;

    // Homes of 0 were not given by the position text.
    auto homeFile = [](int square) { return square == 0 ? -1 : FileOf(square); };
    const CastlingSetup& c = castlingSetup;
    p.whiteKingFile = homeFile(c.whiteKingHome);
    p.blackKingFile = homeFile(c.blackKingHome);
    p.whiteLongRookFile = homeFile(c.whiteLongRookHome);
    p.whiteShortRookFile = homeFile(c.whiteShortRookHome);
    p.blackLongRookFile = homeFile(c.blackLongRookHome);
    p.blackShortRookFile = homeFile(c.blackShortRookHome);

    // The board keeps the square passed over; the game model the pawn itself,
    // and only when a pawn of the side to move can take it.
    if (st.epSquare != 0 && IsOnBoard(st.epSquare)) {
        int passed = toSquare64(st.epSquare);
        int pawnSquare = p.whiteToMove ? passed - 8 : passed + 8;
        int enemy = p.whiteToMove ? kBlackPawn : kWhitePawn;
        int taker = p.whiteToMove ? kWhitePawn : kBlackPawn;
        int file = pawnSquare % 8;
        if (pawnSquare >= 0 && pawnSquare < 64 && p.squares[pawnSquare] == enemy &&
            ((file > 0 && p.squares[pawnSquare - 1] == taker) || (file < 7 && p.squares[pawnSquare + 1] == taker)))
            p.epPawn = pawnSquare;
    }
    return p;
}

} // namespace tarno

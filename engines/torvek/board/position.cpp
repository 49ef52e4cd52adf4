#include "board/position.h"

#include <cstring>

#include "eval/piece_values.h"

namespace torvek {

int GameVariant = VariantNormal;
ZobristKeys Keys;

namespace {

std::uint64_t RotateLeft(std::uint64_t x, int n) { return (x << n) | (x >> (64 - n)); }
std::uint64_t RotateRight(std::uint64_t x, int n) { return (x >> n) | (x << (64 - n)); }

int Previous(int i) { return i == 0 ? 26 : i - 1; }

// Rook squares of normal castling, by castling index (white short, white
// long, black short, black long): from, to.
constexpr int NormalRookFrom[4] = {63, 56, 7, 0};
constexpr int NormalRookTo[4] = {61, 59, 5, 3};
constexpr int KingTarget[4] = {62, 58, 6, 2};
constexpr int NormalKingFrom[2] = {60, 4};

// Castling rook square field of Position::castleRook by castling index.
constexpr int RookField[4] = {1, 0, 3, 2};

} // namespace

void KeyRandom::Seed(std::uint64_t seed)
{
    word_[0] = seed;
    for (int i = 0; i < 26; ++i) word_[i + 1] = RotateLeft(word_[i], 5) + 97;
    j_ = 0;
    k_ = 10;
    m_ = 21;
}

std::uint64_t KeyRandom::Next()
{
    std::uint64_t r = RotateLeft(word_[j_], 5) + RotateLeft(word_[k_], 3) + RotateRight(word_[m_], 11);
    word_[j_] = r;
    j_ = Previous(j_);
    k_ = Previous(k_);
    m_ = Previous(m_);
    return r;
}

void InitKeys()
{
    KeyRandom random;
    random.Seed(9);
    for (std::uint64_t& k : Keys.pieceSquare[0]) k = 0;
    for (int code = 1; code <= 12; ++code)
        for (int s = 0; s < 64; ++s) Keys.pieceSquare[code][s] = random.Next();
    for (int s = 0; s < 64; ++s) Keys.enPassant[s] = random.Next();
    Keys.enPassant[64] = 0;
    for (std::uint64_t& k : Keys.castling) k = random.Next();
}

Position::Position()
{
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    NewGameBoard();
}

void Position::SetStartPosition()
{
    static const int backRow[8] = {BlackRook, BlackKnight, BlackBishop, BlackQueen,
                                   BlackKing, BlackBishop, BlackKnight, BlackRook};
    for (int f = 0; f < 8; ++f) {
        board[f] = backRow[f];
        board[8 + f] = BlackPawn;
        for (int r = 2; r < 6; ++r) board[8 * r + f] = Empty;
        board[48 + f] = WhitePawn;
        board[56 + f] = backRow[f] - 1;
    }
    side = WhiteSide;
    fifty = 0;
    enPassant = NoSquare;
    kingSquare[0] = initialKing[0] = 60;
    kingSquare[1] = initialKing[1] = 4;
    castleRook[0] = 56;
    castleRook[1] = 63;
    castleRook[2] = 0;
    castleRook[3] = 7;
    pawnCount[0] = pawnCount[1] = 8;
    pieceCount[0] = pieceCount[1] = 8;
    phaseMaterial[0] = phaseMaterial[1] = 31;
    SetupCastling(56, 60, 63, 0, 4, 7);
}

void Position::NewGameBoard()
{
    for (int& s : board) s = Empty;
    SetStartPosition();
    RebuildFromBoard();
    std::memset(static_cast<void*>(undo), 0, sizeof(undo));
    undoCount = 0;
    gamePly = 0;
    castled[0] = castled[1] = 0;
    bookOff = 0;
    castling = GameVariant == VariantNoCastle ? 0 : AllCastlingRights;
    key = ComputeKey();
    pawnKey = ComputePawnKey();
}

void Position::RebuildFromBoard()
{
    material[0] = material[1] = 0;
    pawnCount[0] = pawnCount[1] = 0;
    pieceCount[0] = pieceCount[1] = 0;
    phaseMaterial[0] = phaseMaterial[1] = 0;
    for (int s = 0; s < 64; ++s) {
        int code = board[s];
        if (code == Empty) continue;
        if (code == WhiteKing || code == BlackKing) {
            kingSquare[ColourOfPiece(code)] = s;
        } else {
            material[SideOfPiece(code)] += PieceValue[code];
            phaseMaterial[SideOfPiece(code)] += PhaseWeight[code];
        }
        if (code == WhitePawn || code == BlackPawn) ++pawnCount[ColourOfPiece(code)];
        else ++pieceCount[ColourOfPiece(code)];
    }
    occupied[0] = occupied[1] = 0;
    for (Bitboard& b : pieces) b = 0;
    for (int s = 0; s < 64; ++s) {
        int code = board[s];
        pieces[code] |= SquareMask[s];
        if (code != Empty) occupied[ColourOfPiece(code)] |= SquareMask[s];
    }
    pieces[Empty] = 0;
    Bitboard occ = Occupancy();
    rot90 = RotateBoard90(occ);
    a1h8 = RotateBoardA1H8(occ);
    a8h1 = RotateBoardA8H1(occ);
}

std::uint64_t Position::ComputeKey() const
{
    std::uint64_t k = 0;
    for (int s = 0; s < 64; ++s)
        if (board[s] != Empty) k ^= Keys.pieceSquare[board[s]][s];
    k ^= Keys.enPassant[enPassant];
    k ^= Keys.castling[(castling >> 4) & 15];
    return side == BlackSide ? ~k : k;
}

std::uint64_t Position::ComputePawnKey() const
{
    std::uint64_t k = 0;
    for (int s = 0; s < 64; ++s)
        if (board[s] == WhitePawn || board[s] == BlackPawn) k ^= Keys.pieceSquare[board[s]][s];
    return k;
}

void Position::SaveUndo(Move move)
{
    UndoRecord& u = undo[undoCount];
    u.move = move;
    u.enPassant = enPassant;
    u.castling = castling;
    u.fifty = fifty;
    u.key = key;
    u.pawnKey = pawnKey;
    u.rot90 = rot90;
    u.a8h1 = a8h1;
    u.a1h8 = a1h8;
    ++undoCount;
    ++gamePly;
}

void Position::MakeMove(Move move)
{
    const int from = MoveFrom(move), to = MoveTo(move);
    const int captured = MoveCaptured(move), promotion = MovePromotion(move);
    const bool enPassantCapture = MoveIsEnPassant(move);
    const int kind = MoveCastling(move);
    const int us = ColourOfSide(side), them = us ^ 1;
    const int oppSide = side ^ 1;

    SaveUndo(move);
    key = ~key;

    if (kind == 0) {
        rot90 = (rot90 & ClearMask90[from]) | SetMask90[to];
        a1h8 = (a1h8 & ClearMaskA1H8[from]) | SetMaskA1H8[to];
        a8h1 = (a8h1 & ClearMaskA8H1[from]) | SetMaskA8H1[to];
    }

    const int mover = board[from];
    fifty = (mover == WhitePawn || mover == BlackPawn || board[to] != Empty) ? 0 : fifty + 1;

    const int newCastling = castling & Castling.rightsMask[from] & Castling.rightsMask[to];
    if (newCastling != castling) {
        key ^= Keys.castling[(castling >> 4) & 15] ^ Keys.castling[(newCastling >> 4) & 15];
        castling = newCastling;
    }

    key ^= Keys.enPassant[enPassant];
    enPassant = NoSquare;

    if (kind == 0) {
        if (enPassantCapture) {
            const int capturedSquare = side == WhiteSide ? to + 8 : to - 8;
            occupied[them] &= ClearMask[capturedSquare];
            pieces[captured] &= ClearMask[capturedSquare];
            rot90 &= ClearMask90[capturedSquare];
            a1h8 &= ClearMaskA1H8[capturedSquare];
            a8h1 &= ClearMaskA8H1[capturedSquare];
        } else if (board[to] != Empty) {
            const int victim = board[to];
            material[oppSide] -= PieceValue[victim];
            phaseMaterial[oppSide] -= PhaseWeight[victim];
            if (victim == WhitePawn || victim == BlackPawn) {
                --pawnCount[them];
                pawnKey ^= Keys.pieceSquare[victim][to];
            } else {
                --pieceCount[them];
            }
            key ^= Keys.pieceSquare[victim][to];
        }
    }

    const Bitboard fromTo = SquareMask[from] | SquareMask[to];
    switch (mover) {
    case WhiteKing:
    case BlackKing: {
        kingSquare[us] = to;
        const bool frcCastling = kind != 0 && GameVariant == VariantFischerRandom;
        if (!frcCastling) {
            board[to] = mover;
            board[from] = Empty;
            key ^= Keys.pieceSquare[mover][from] ^ Keys.pieceSquare[mover][to];
        }
        if (captured != 0) {
            occupied[them] ^= SquareMask[to];
            pieces[captured] ^= SquareMask[to];
        }
        side ^= 1;
        if (kind == 0) {
            occupied[us] ^= fromTo;
            break;
        }
        const int index = CastlingIndex(us, kind);
        const int rook = mover == WhiteKing ? WhiteRook : BlackRook;
        castled[us] = kind;
        if (!frcCastling) {
            const int rookFrom = NormalRookFrom[index], rookTo = NormalRookTo[index];
            key ^= Keys.pieceSquare[rook][rookFrom] ^ Keys.pieceSquare[rook][rookTo];
            board[rookFrom] = Empty;
            board[rookTo] = rook;
            pieces[rook] ^= SquareMask[rookFrom] | SquareMask[rookTo];
        } else {
            const int rookFrom = castleRook[RookField[index]], rookTo = NormalRookTo[index];
            const int kingFrom = initialKing[us], kingTo = KingTarget[index];
            board[rookFrom] = Empty;
            board[kingFrom] = Empty;
            board[rookTo] = rook;
            board[kingTo] = mover;
            key ^= Keys.pieceSquare[rook][rookFrom] ^ Keys.pieceSquare[rook][rookTo] ^
                   Keys.pieceSquare[mover][kingFrom] ^ Keys.pieceSquare[mover][kingTo];
            if (rookFrom != rookTo) pieces[rook] ^= SquareMask[rookFrom] | SquareMask[rookTo];
        }
        occupied[us] ^= Castling.occupancy[index];
        rot90 ^= Castling.occupancy90[index];
        a1h8 ^= Castling.occupancyA1H8[index];
        a8h1 ^= Castling.occupancyA8H1[index];
        break;
    }
    case WhitePawn:
    case BlackPawn: {
        occupied[us] ^= fromTo;
        if (promotion != 0) {
            board[to] = promotion;
            board[from] = Empty;
            material[side] += PieceValue[promotion] - PieceValue[mover];
            phaseMaterial[side] += PhaseWeight[promotion] - PhaseWeight[mover];
            ++pieceCount[us];
            --pawnCount[us];
            key ^= Keys.pieceSquare[mover][from] ^ Keys.pieceSquare[promotion][to];
            pawnKey ^= Keys.pieceSquare[mover][from];
            pieces[mover] ^= SquareMask[from];
            if (captured != 0) {
                occupied[them] ^= SquareMask[to];
                pieces[captured] ^= SquareMask[to];
            }
            pieces[promotion] |= SquareMask[to];
        } else if (enPassantCapture) {
            const int capturedSquare = side == WhiteSide ? to + 8 : to - 8;
            const std::uint64_t change = Keys.pieceSquare[mover][from] ^
                                         Keys.pieceSquare[captured][capturedSquare] ^
                                         Keys.pieceSquare[mover][to];
            key ^= change;
            pawnKey ^= change;
            material[oppSide] -= PieceValue[captured];
            phaseMaterial[oppSide] -= PhaseWeight[captured];
            --pawnCount[them];
            board[capturedSquare] = Empty;
            board[from] = Empty;
            board[to] = mover;
            pieces[mover] ^= fromTo;
        } else {
            const bool doublePush = side == WhiteSide ? to == from - 16 : to == from + 16;
            if (doublePush) {
                const int enemyPawn = side == WhiteSide ? BlackPawn : WhitePawn;
                const bool left = FileOf(to) > 0 && board[to - 1] == enemyPawn;
                const bool right = FileOf(to) < 7 && board[to + 1] == enemyPawn;
                if (left || right) {
                    enPassant = (from + to) / 2;
                    key ^= Keys.enPassant[enPassant];
                }
            }
            const std::uint64_t change = Keys.pieceSquare[mover][from] ^ Keys.pieceSquare[mover][to];
            key ^= change;
            pawnKey ^= change;
            board[to] = mover;
            board[from] = Empty;
            pieces[mover] ^= fromTo;
            if (captured != 0) {
                occupied[them] ^= SquareMask[to];
                pieces[captured] ^= SquareMask[to];
            }
        }
        side ^= 1;
        break;
    }
    default:
        occupied[us] ^= fromTo;
        pieces[mover] ^= fromTo;
        if (captured != 0) {
            occupied[them] ^= SquareMask[to];
            pieces[captured] ^= SquareMask[to];
        }
        key ^= Keys.pieceSquare[mover][from] ^ Keys.pieceSquare[mover][to];
        board[to] = mover;
        board[from] = Empty;
        side ^= 1;
        break;
    }
}

void Position::UnmakeCastling(Move move, int colour)
{
    const int index = CastlingIndex(colour, MoveCastling(move));
    const int king = MovePiece(move);
    const int rook = king == WhiteKing ? WhiteRook : BlackRook;
    int rookFrom, kingFrom;
    if (GameVariant == VariantFischerRandom) {
        rookFrom = castleRook[RookField[index]];
        kingFrom = initialKing[colour];
    } else {
        rookFrom = NormalRookFrom[index];
        kingFrom = NormalKingFrom[colour];
    }
    const int rookTo = NormalRookTo[index], kingTo = KingTarget[index];
    board[kingTo] = Empty;
    board[rookTo] = Empty;
    board[rookFrom] = rook;
    board[kingFrom] = king;
    kingSquare[colour] = kingFrom;
    castled[colour] = 0;
    if (rookFrom != rookTo) pieces[rook] ^= SquareMask[rookFrom] | SquareMask[rookTo];
    occupied[colour] ^= Castling.occupancy[index];
}

void Position::KeepRoomForSearch()
{
    if (undoCount < UndoCapacity - MaxSearchPly - 2) return;
    const int dropped = undoCount - KeptGameRecords;
    std::memmove(static_cast<void*>(undo), static_cast<const void*>(undo + dropped),
                 sizeof(UndoRecord) * KeptGameRecords);
    undoCount = KeptGameRecords;
}

void Position::MakeGameMove(Move move)
{
    KeepRoomForSearch();
    MakeMove(move);
}

void Position::UnmakeGameMove()
{
    if (undoCount == 0) return;
    side = SideOfPiece(MovePiece(undo[undoCount - 1].move)) ^ 1;
    UnmakeMove();
}

void Position::UnmakeMove()
{
    if (undoCount == 0) return;
    --undoCount;
    --gamePly;
    const UndoRecord& u = undo[undoCount];
    const Move move = u.move;
    enPassant = u.enPassant;
    castling = u.castling;
    fifty = u.fifty;
    key = u.key;
    pawnKey = u.pawnKey;
    rot90 = u.rot90;
    a8h1 = u.a8h1;
    a1h8 = u.a1h8;
    side ^= 1;

    const int us = ColourOfSide(side), them = us ^ 1;
    const int oppSide = side ^ 1;
    if (MoveCastling(move) != 0) {
        UnmakeCastling(move, us);
        return;
    }
    const int from = MoveFrom(move), to = MoveTo(move);
    const int mover = MovePiece(move), captured = MoveCaptured(move);
    const int promotion = MovePromotion(move);
    const Bitboard fromTo = SquareMask[from] | SquareMask[to];
    occupied[us] ^= fromTo;
    board[from] = mover;
    if (MoveIsEnPassant(move)) {
        const int capturedSquare = side == WhiteSide ? to + 8 : to - 8;
        board[to] = Empty;
        board[capturedSquare] = captured;
        pieces[mover] ^= fromTo;
        pieces[captured] ^= SquareMask[capturedSquare];
        occupied[them] ^= SquareMask[capturedSquare];
        material[oppSide] += PieceValue[captured];
        phaseMaterial[oppSide] += PhaseWeight[captured];
        ++pawnCount[them];
        return;
    }
    board[to] = captured;
    if (promotion != 0) {
        pieces[promotion] ^= SquareMask[to];
        pieces[mover] ^= SquareMask[from];
        material[side] -= PieceValue[promotion] - PieceValue[mover];
        phaseMaterial[side] -= PhaseWeight[promotion] - PhaseWeight[mover];
        --pieceCount[us];
        ++pawnCount[us];
    } else if (mover == WhiteKing || mover == BlackKing) {
        kingSquare[us] = from;
    } else {
        pieces[mover] ^= fromTo;
    }
    if (captured != 0) {
        pieces[captured] ^= SquareMask[to];
        occupied[them] ^= SquareMask[to];
        material[oppSide] += PieceValue[captured];
        phaseMaterial[oppSide] += PhaseWeight[captured];
        if (captured == WhitePawn || captured == BlackPawn) ++pawnCount[them];
        else ++pieceCount[them];
    }
}

void Position::MakeNullMove()
{
    // The whole record is written (not only the en-passant square), so the
    // repetition walk never compares a key left over from another line.
    SaveUndo(0);
    ++fifty;
    side ^= 1;
    key ^= NullMoveKey;
    pawnKey ^= NullMoveKey;
    enPassant = NoSquare;
}

void Position::UnmakeNullMove()
{
    if (undoCount == 0) return;
    --undoCount;
    --gamePly;
    enPassant = undo[undoCount].enPassant;
    --fifty;
    key ^= NullMoveKey;
    pawnKey ^= NullMoveKey;
    side ^= 1;
}

bool Position::OpponentInCheck()
{
    side ^= 1;
    bool attacked = InCheck();
    side ^= 1;
    return attacked;
}

void Position::CountRepetitions(int searchPly, int& inSearch, int& inGame) const
{
    inSearch = searchPly > 0 ? 1 : 0;
    inGame = searchPly == 0 ? 1 : 0;
    const int n = undoCount;
    const int oldest = n - fifty;
    int p = n - 2;
    for (; p >= 0 && p > n - searchPly + 1 && p >= oldest; p -= 2)
        if (undo[p].key == key) ++inSearch;
    for (; p >= 0 && p >= oldest; p -= 2)
        if (undo[p].key == key) ++inGame;
}

bool Position::IsMaterialDraw() const
{
    const int men = TotalMen();
    if (men == 2) return true;
    if (men != 3) return false;
    Bitboard minors = pieces[WhiteKnight] | pieces[BlackKnight] | pieces[WhiteBishop] | pieces[BlackBishop];
    return minors != 0 && (minors & (minors - 1)) == 0;
}

} // namespace torvek

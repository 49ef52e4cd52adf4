#pragma once
// The board object: mailbox, piece and rotated occupancy bitboards, material,
// keys, castling set-up, undo stack and the search's per-ply move memory.

#include <cstdint>
#include <string>

#include "board/tables.h"

namespace torvek {

// Piece codes: odd white, even black; the other colour's piece is code +/- 1.
enum PieceCode : int {
    Empty = 0,
    WhitePawn = 1, BlackPawn = 2,
    WhiteKnight = 3, BlackKnight = 4,
    WhiteKing = 5, BlackKing = 6,
    WhiteRook = 7, BlackRook = 8,
    WhiteQueen = 9, BlackQueen = 10,
    WhiteBishop = 11, BlackBishop = 12,
};

// Letter of each code for the board print and move text.
inline constexpr char PieceLetters[] = "XPPNNKKRRQQBBX";

// Side to move: 1 white, 0 black. Pairs indexed by side keep white at [1];
// pairs indexed by colour keep white at [0].
inline constexpr int WhiteSide = 1;
inline constexpr int BlackSide = 0;
inline int ColourOfSide(int side) { return side == WhiteSide ? 0 : 1; }
inline bool IsWhitePiece(int code) { return code & 1; }
inline int SideOfPiece(int code) { return code & 1; }
inline int ColourOfPiece(int code) { return (code & 1) ^ 1; }

// Move word: from bits 0-5, to 6-11, piece 12-15, captured 16-19, promotion
// 20-23, en passant 24, double push 25, castling kind 26-27 (1 short, 2 long).
using Move = std::int32_t;
inline int MoveFrom(Move m) { return m & 63; }
inline int MoveTo(Move m) { return (m >> 6) & 63; }
inline int MovePiece(Move m) { return (m >> 12) & 15; }
inline int MoveCaptured(Move m) { return (m >> 16) & 15; }
inline int MovePromotion(Move m) { return (m >> 20) & 15; }
inline bool MoveIsEnPassant(Move m) { return (m >> 24) & 1; }
inline bool MoveIsDoublePush(Move m) { return (m >> 25) & 1; }
inline int MoveCastling(Move m) { return (m >> 26) & 3; }
inline constexpr Move EnPassantFlag = 1 << 24;
inline constexpr Move DoublePushFlag = 1 << 25;
inline Move MakeMoveWord(int from, int to, int piece, int captured = 0, int promotion = 0, Move flags = 0)
{
    return from | (to << 6) | (piece << 12) | (captured << 16) | (promotion << 20) | flags;
}
inline Move CastlingMove(int from, int to, int king, int kind)
{
    return from | (to << 6) | (king << 12) | (kind << 26);
}

// Castling word bits.
inline constexpr int WhiteShortRight = 16, WhiteLongRight = 32;
inline constexpr int BlackShortRight = 64, BlackLongRight = 128;
inline constexpr int AllCastlingRights = 240;

inline constexpr int NoSquare = 64;
inline constexpr int MaxSearchPly = 128;
inline constexpr int UndoCapacity = 1024;
// Game records kept when a long game makes room for the search: far more than
// the repetition scan needs (the fifty-move window) and than take-backs use.
inline constexpr int KeptGameRecords = 512;
// Room for any position the FEN reader admits (up to 15 queens a side).
inline constexpr int MoveListSize = 512;

// Game variant: 0 normal, 1 fischerandom, 2 nocastle.
enum Variant : int { VariantNormal = 0, VariantFischerRandom = 1, VariantNoCastle = 2 };
extern int GameVariant;

struct UndoRecord {
    Move move;
    std::int32_t enPassant;
    std::int32_t castling;
    std::int32_t fifty;
    std::uint64_t key;
    std::uint64_t pawnKey;
    Bitboard rot90;
    Bitboard a8h1;
    Bitboard a1h8;
};

// Zobrist keys, fixed from run to run (book files depend on them).
struct ZobristKeys {
    std::uint64_t pieceSquare[13][64];
    std::uint64_t enPassant[65];
    std::uint64_t castling[16];
};
extern ZobristKeys Keys;

// The generator the keys are drawn from.
class KeyRandom {
public:
    void Seed(std::uint64_t seed);
    std::uint64_t Next();

private:
    std::uint64_t word_[27];
    int j_ = 0, k_ = 0, m_ = 0;
};

// Fills the Zobrist tables (seed 9); runs once at start-up.
void InitKeys();

// Key XOR of a null move (it keeps the old en-passant key).
inline constexpr std::uint64_t NullMoveKey = 0xfedefedefedefedeULL;

class Position {
public:
    int side;
    int board[64];
    int enPassant;
    int castling;
    int fifty;
    int material[2];      // by side
    int pawnCount[2];     // by colour
    int pieceCount[2];    // by colour, kings included
    int phaseMaterial[2]; // by side
    int initialKing[2];   // by colour, -1 when absent
    int castleRook[4];    // white long, white short, black long, black short; -1 when absent
    // Records written since the set-up (0 after a new game or a FEN); the
    // undo stack is indexed by it.
    int undoCount;
    // Game ply: 0 in the start position, from the move number of a FEN.
    int gamePly;
    int kingSquare[2];    // by colour
    int moveCount;
    int history[14][64];
    std::uint8_t inCheck[MaxSearchPly];
    Move pv[MaxSearchPly][MaxSearchPly];
    int pvLength[MaxSearchPly];
    std::uint64_t key;
    std::uint64_t pawnKey;
    Bitboard pieces[14];
    Bitboard rot90;
    Bitboard a1h8;
    Bitboard a8h1;
    Bitboard occupied[2]; // by colour
    UndoRecord undo[UndoCapacity];
    Move killer1[MaxSearchPly];
    Move killer2[MaxSearchPly];
    // By colour: 0 not castled since the set-up, 1 short, 2 long (king safety).
    int castled[2];
    // The book is asked only while this is below 60: 0 after a new game, 70
    // after a FEN set-up or once the book would repeat a position.
    int bookOff;

    Position();

    // Board part of a new game: start position, rebuild, empty undo stack,
    // castling word 240 (0 in the nocastle variant), keys.
    void NewGameBoard();
    void SetStartPosition();
    void RebuildFromBoard();
    std::uint64_t ComputeKey() const;
    std::uint64_t ComputePawnKey() const;

    void MakeMove(const Move* list, int index) { MakeMove(list[index]); }
    void MakeMove(Move move);
    void UnmakeMove();
    void MakeNullMove();
    void UnmakeNullMove();
    // A move of the game (protocol, ponder move, own move): when the undo
    // stack would leave the search too little room, the oldest records are
    // dropped first (they can no longer be taken back), so a game of any
    // length goes on.
    void MakeGameMove(Move move);
    void KeepRoomForSearch();
    // Takes back the last move of the game (nothing when none is left). The
    // side to move may have been set since ("white", "black"): the move is
    // taken back from the side it left to move, so the mover is to move again.
    void UnmakeGameMove();

    bool IsLegalMove(Move move);
    int CountLegalMoves(const Move* list, int count, int& lastIndex);
    bool OpponentInCheck();
    void CountRepetitions(int searchPly, int& inSearch, int& inGame) const;
    bool IsMaterialDraw() const;
    int TotalMen() const { return pawnCount[0] + pawnCount[1] + pieceCount[0] + pieceCount[1]; }

    Bitboard Occupancy() const { return occupied[0] | occupied[1]; }
    Bitboard RookAttacks(int s) const
    {
        Bitboard occ = Occupancy();
        return RankAttacks[s][(occ >> (8 * RowOf(s) + 1)) & 63] |
               FileAttacks[s][(rot90 >> (8 * FileOf(s) + 1)) & 63];
    }
    Bitboard BishopAttacks(int s) const
    {
        return DiagAttacksA8H1[s][(a8h1 >> DiagShiftA8H1[s]) & DiagMaskA8H1[s]] |
               DiagAttacksA1H8[s][(a1h8 >> DiagShiftA1H8[s]) & DiagMaskA1H8[s]];
    }
    Bitboard QueenAttacks(int s) const { return RookAttacks(s) | BishopAttacks(s); }
    int RookMobility(int s) const
    {
        return RankMobility[s][(Occupancy() >> (8 * RowOf(s) + 1)) & 63] +
               FileMobility[s][(rot90 >> (8 * FileOf(s) + 1)) & 63];
    }

    // Attack tests and exchange (attacks.cpp).
    bool IsSquareAttacked(int s, int byWhite) const;
    Bitboard AttackersOf(int s) const;
    bool InCheck() const;
    bool IsPinned(int s) const;
    int StaticExchange(int capturerIsBlack, int to, int from, int promotion) const;

    // Move generation (generate.cpp).
    void GenerateCaptures(Move* list);
    void GenerateQuietMoves(Move* list);
    void GenerateEvasions(Move* list);
    void GenerateAllMoves(Move* list)
    {
        GenerateCaptures(list);
        GenerateQuietMoves(list);
    }
    // Evasions when in check, else captures and quiet moves.
    void GenerateMovesForPosition(Move* list);
    // A move taken from the hash table can be played here.
    bool IsValidHashMove(Move move) const;

    // Move text, SAN and FEN (notation.cpp).
    std::string MoveToText(Move move) const;
    // SAN, or "xxxx" for move 0 or a move leaving the own king attacked.
    std::string MoveToSan(Move move);
    // The legal move with exactly this coordinate text, or 0.
    Move ParseMove(const std::string& text);
    void PrintLegalMoves();
    // Sets up a FEN position; any fault prints its "FEN error: " line and
    // leaves the start position (false).
    bool SetFen(const std::string& fen);
    void PrintBoard() const;
    // The principal variation of row 1: mode 1 coordinate texts, mode 0 SAN
    // with move numbers.
    std::string FormatPv(int mode);

    // Search move memory.
    void UpdatePv(int ply, Move move);
    void StoreKiller(Move move, int ply);
    void UpdateHistory(Move move, int bonus);

private:
    void SaveUndo(Move move);
    void UnmakeCastling(Move move, int colour);
};

// The shape of a move text: letter digit letter digit, an optional letter;
// in Fischer random also "O-O" and "O-O-O".
bool IsMoveText(const std::string& text);

// Takes the best-scored remaining move (first of equal scores) and marks it
// taken; move 0 when none is left.
void PickBestMove(Move& move, int& index, const Move* moves, int* scores, int count);

// Adds the slider standing behind `square` as seen from `target`.
Bitboard AddXrayAttacker(const Position& position, Bitboard attackers, int square, int target);

} // namespace torvek

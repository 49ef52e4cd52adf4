#pragma once
// The position record, piece codes, move words, hash keys and move text.

#include <array>
#include <cstdint>

namespace lorwend {

class CharReader;

using Bitboard = std::uint64_t;
using MoveWord = std::uint32_t;

// Piece codes, also the index of the bitboards. A code above 6 is black.
enum PieceCode : int {
    WhiteKing = 0, WhiteQueen, WhiteRook, WhiteBishop, WhiteKnight, WhitePawn, WhiteMen,
    BlackKing = 7, BlackQueen, BlackRook, BlackBishop, BlackKnight, BlackPawn, BlackMen,
    PieceCodeCount = 14
};
inline constexpr int BlackOffset = 7;

inline constexpr std::array<std::int32_t, PieceCodeCount> PieceValue = {
    0, 900, 500, 320, 310, 100, 0, 0, -900, -500, -320, -310, -100, 0};

// Flag bits.
inline constexpr std::uint32_t FlagEnPassantFile = 0x0f;  // file + 1, 0 when none
inline constexpr std::uint32_t FlagWhiteKingSide = 0x10;
inline constexpr std::uint32_t FlagWhiteQueenSide = 0x20;
inline constexpr std::uint32_t FlagBlackKingSide = 0x40;
inline constexpr std::uint32_t FlagBlackQueenSide = 0x80;
inline constexpr std::uint32_t FlagCastling = 0xf0;
inline constexpr std::uint32_t FlagWhiteToMove = 0x100;
inline constexpr std::uint32_t FlagInCheck = 0x200;

inline constexpr int KeyHistorySize = 1024;

struct PositionRecord {
    std::uint64_t keyHistory[KeyHistorySize];  // keys before each move since the set-up, oldest first
    Bitboard pieces[PieceCodeCount];
    std::uint64_t key;
    std::uint32_t flags;
    std::uint16_t historyCount;
    std::uint16_t halfMoveClock;
    std::uint16_t whiteCount;
    std::uint16_t blackCount;
    std::int32_t material;  // white minus black, centipawns
};

// Move word fields.
inline constexpr MoveWord MoveGivesCheck = 1u << 28;
inline constexpr MoveWord MoveCastling = 1u << 29;
inline constexpr MoveWord MoveEnPassant = 1u << 30;

constexpr int MoveFrom(MoveWord m) { return m & 0xff; }
constexpr int MoveTo(MoveWord m) { return (m >> 8) & 0xff; }
constexpr int MovePiece(MoveWord m) { return (m >> 16) & 0xf; }
constexpr int MoveCaptured(MoveWord m) { return (m >> 20) & 0xf; }
constexpr int MovePromotion(MoveWord m) { return (m >> 24) & 0xf; }

inline bool WhiteToMove(const PositionRecord& p) { return (p.flags & FlagWhiteToMove) != 0; }
inline bool InCheck(const PositionRecord& p) { return (p.flags & FlagInCheck) != 0; }

// Hash keys: one per piece code and square (rows 6 and 13 unused) and the key
// mixed in when white is to move; fixed values from a seeded generator.
struct ZobristTable {
    std::uint64_t pieces[PieceCodeCount][64];
    std::uint64_t side;
};

namespace detail {
constexpr std::uint64_t SplitMix(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
constexpr ZobristTable BuildZobrist() {
    ZobristTable t{};
    std::uint64_t state = 0x4c6f7277656e64ull;
    for (auto& row : t.pieces)
        for (auto& key : row) key = SplitMix(state);
    t.side = SplitMix(state);
    return t;
}
} // namespace detail

inline constexpr ZobristTable Zobrist = detail::BuildZobrist();
inline constexpr const std::uint64_t (&ZobristKeys)[PieceCodeCount][64] = Zobrist.pieces;
inline constexpr std::uint64_t SideKey = Zobrist.side;

// The key of the position computed from its men and side to move.
std::uint64_t ComputeKey(const PositionRecord& p);
// The material sum over all men.
std::int32_t ComputeMaterial(const PositionRecord& p);

void SetStartPosition(PositionRecord& p);

// Reads one FEN text (the word "fen" has just been read). Fills `p` only when
// the text is sound; returns 1 on success, 0 on failure.
int ParseFen(CharReader& in, PositionRecord& p);

// Reads coordinate moves up to the line end (the word "moves" has just been
// read) and plays each one. Returns 1 on success, 0 on failure: the moves
// before the faulty one stay played, the characters after it stay unread.
int ParseMoveList(CharReader& in, PositionRecord& p);

// Seven characters: from, to, promotion letter or blank, a blank and NUL
// ("e2e4  ", "e7e8q ").
void MoveToText(MoveWord move, char text[7]);

} // namespace lorwend

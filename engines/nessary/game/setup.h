#pragma once
// Setting the board up as a whole: start position, FEN/EPD text, a line of a file.

#include <string>

namespace nessary {

inline constexpr char kStartFen[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

void SetupStartPosition();
// The start position alone, the search tables left as they are.
void SetupStartBoard();
void ClearSearchTables();
// A board as placed: piece codes (or Empty) of a8..h8, a7..h7, ..., a1..h1.
struct Placement {
    int codes[64];
};

// The men of the board as it stands.
Placement CurrentPlacement();
// Sets a board up with `side` to move; castling letters (KQkq) and an en-passant
// square as in FEN, each kept only where the board allows it. False, and the
// position unchanged, when the board cannot be played: a side without one king,
// a pawn on the first or last rank, more men of a code than its list holds, or
// the side not to move in check. Every set-up of a whole board passes here.
bool SetupPlacement(const Placement& placement, int side, const std::string& castling, const std::string& epSquare);
// False (and the position unchanged) when the text is no playable position.
bool SetupFromFen(const std::string& text);
bool SetupFromFile(const std::string& fileName, int lineNumber);

// One-time start-up tables (border, keys, geometry) and the start position.
void InitBoardTables();

} // namespace nessary

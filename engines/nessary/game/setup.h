#pragma once
// Setting the board up as a whole: start position, FEN/EPD text, a line of a file.

#include <string>

namespace nessary {

inline constexpr char kStartFen[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

void SetupStartPosition();
// The start position alone, the search tables left as they are.
void SetupStartBoard();
void ClearSearchTables();
// False (and the position unchanged) when the text is no playable position.
bool SetupFromFen(const std::string& text);
bool SetupFromFile(const std::string& fileName, int lineNumber);

// One-time start-up tables (border, keys, geometry) and the start position.
void InitBoardTables();

} // namespace nessary

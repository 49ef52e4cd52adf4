#pragma once
// Small helpers of the Lorwend tests.

#include <string>

#include "board/position.h"
#include "io/char_reader.h"

namespace lorwend::test {

inline const char* const StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Parses `fen` as the word after "fen" (a leading blank is supplied); fails the
// calling test when the text is refused.
inline bool ParseFenText(const std::string& fen, PositionRecord& p) {
    StringReader reader(" " + fen + "\n");
    return ParseFen(reader, p) == 1;
}

// A position record from a FEN known to be sound.
PositionRecord& FromFen(const std::string& fen);

// Plays a move list such as "e2e4 e7e5" on `p`; true when every move was played.
inline bool PlayMoves(PositionRecord& p, const std::string& moves) {
    StringReader reader(" " + moves + "\n");
    return ParseMoveList(reader, p) == 1;
}

} // namespace lorwend::test

// Endings known by material: bitbase-backed scores for the pawn endings with
// one piece or none, rook against knight, rook and pawn against rook, and the
// formula for queen against rook.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "board.h"
#include "ending_index.h"

namespace oskal {

// White material + black material x 65536.
inline std::uint32_t MaterialSignature(const TBoard& board) {
  return static_cast<std::uint32_t>(board.whiteMaterial) +
         static_cast<std::uint32_t>(board.blackMaterial) * 65536u;
}

// One of the signatures ProbeEnding can score.
bool IsKnownEnding(std::uint32_t signature);

// Score of a known ending from White's view. When notJudged comes back set,
// the caller ignores the score and searches on.
int ProbeEnding(const TBoard& board, bool blackToMove, bool& notJudged);

// ---- Tables -----------------------------------------------------------------

enum class EndingLoadStatus { kOk, kPackedTableBroken, kDataFileMissing };

// Inflates the six compiled-in tables and the large table from kEndingDataFile
// in `folder` (the program's folder at start-up). On failure no table is kept
// and `message` holds the text to show: the inflate error for a compiled-in
// table, `Cannot find the file "Oskal.dat"` for the data file.
EndingLoadStatus LoadEndingTables(const std::string& folder, std::string& message);
bool EndingTablesLoaded();
// Drops every table (tests).
void UnloadEndingTables();

// The folder of the running program (from /proc/self/exe), without a
// trailing slash; empty when it cannot be read.
std::string ProgramFolder();

// The inflated bytes of a table; nullptr when the tables are not loaded.
const std::uint8_t* TableData(EndingTable table);

// Bit `index` of a loaded table; false for a negative index or when the
// tables are not loaded.
bool TableBit(EndingTable table, std::int32_t index);

// Inflates one zlib stream into exactly outSize bytes: false (with the zlib
// error in `error`) when it is corrupt, ends early, runs longer, or is
// followed by more bytes.
bool InflateExactly(const unsigned char* in, std::size_t inSize, unsigned char* out, std::size_t outSize,
                    std::string& error);

// ---- Scores (64-square arrays of piece codes, a1 = 0) ---------------------

// Edge table by 64-index square (also the evaluation's pawnless-ending edge).
extern const std::int32_t kKn[64];

// White's view; enPassant is a board square or kNoEnPassant.
int KpkpScore(const std::uint8_t* squares, bool blackToMove, int enPassant);
// Rook side to move; from the rook side's view.
int KrknScore(const std::uint8_t* squares);
// White's view; 0 unless the queen side is to move.
int KqkrScore(const std::uint8_t* squares, bool blackToMove);
// Pawn side to move; from the pawn side's view.
int KrpkrScore(const std::uint8_t* squares);

}  // namespace oskal

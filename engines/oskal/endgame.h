// Endings known by material: bitbase-backed scores for the pawn endings with
// one piece or none, rook against knight, rook and pawn against rook, and the
// formula for queen against rook.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "board.h"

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

enum EndingTable : int { kTableKpk, kTableKpak, kTableKrkp, kTableKqkp, kTableKpkp, kTableKrkn, kTableKrpkr, kTableCount };

// Inflated size of each table in bytes.
constexpr std::size_t kTableBytes[kTableCount] = {24576, 57344, 786432, 33024, 589824, 327680, 3145728};
// File stem of each table's packed stream (the generator's output names).
extern const char* const kTableNames[kTableCount];

const char* const kEndingDataFile = "Oskal.dat";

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

// Bit `index` of a loaded table; false when the tables are not loaded.
bool TableBit(EndingTable table, std::int32_t index);

// ---- Indices (64-index squares a1 = 0 .. h8 = 63, already normalised) -------
// Each returns -1 when the position has no entry; KrpkrIndex also -2 when the
// defending king stands on rank 1 or 2.

int ClassP24(int square);
int ClassK32(int square);
int ClassQ2(int square);
int ClassT10(int square);
int ClassR16(int square);
int ClassN8(int offset);

// Stronger side's king s, pawn p, weaker king w; weakToMove picks the half.
std::int32_t KpkIndex(int s, int p, int w, bool weakToMove);
std::int32_t KpakIndex(int s, int p, int bishop, int w);
std::int32_t KrkpIndex(int s, int rook, int w, int p);
std::int32_t KqkpIndex(int s, int queen, int w, int p);
// Side to move's king k1 and pawn p1 (White, moving up), other king k2 and pawn p2.
std::int32_t KpkpIndex(int k1, int p1, int k2, int p2);
std::int32_t KrknIndex(int s, int rook, int w, int knight);
// Own king k, own rook r, pawn p (White, moving up), defending rook e and king d.
std::int32_t KrpkrIndex(int k, int r, int p, int e, int d);

// The krkn frame: every square transformed so that w lies in a1-d1-d4.
void KrknTransform(int& s, int& rook, int& w, int& knight);

// ---- Scores (64-square arrays of piece codes, a1 = 0) ---------------------

// White's view; enPassant is a board square or kNoEnPassant.
int KpkpScore(const std::uint8_t* squares, bool blackToMove, int enPassant);
// Rook side to move; from the rook side's view.
int KrknScore(const std::uint8_t* squares);
// White's view; 0 unless the queen side is to move.
int KqkrScore(const std::uint8_t* squares, bool blackToMove);
// Pawn side to move; from the pawn side's view.
int KrpkrScore(const std::uint8_t* squares);

}  // namespace oskal

#pragma once
// King and pawn against king: hand-written rules decide whether the pawn side wins.

namespace tarno {

// A square as (file, rank), both 0..7, ranks from White's side.
struct KpkSquare {
    int f, r;
};

// 0 for a draw, else 2000 + 97 * (king rank + pawn rank) in the pawn side's
// frame. Squares in the board's 16-column numbering.
int KingPawnKingBonus(bool whiteToMove, bool pawnSideIsBlack, int attackingKing, int defendingKing, int pawn);

// The win tests for a White pawn (K attacking king, D defending king, P pawn).
bool PawnSideToMoveWins(KpkSquare K, KpkSquare D, KpkSquare P);
bool DefenderToMoveWins(KpkSquare K, KpkSquare D, KpkSquare P);

// Helpers of the two tests (files already normalised).
bool RaceWithMove(KpkSquare A, KpkSquare B, KpkSquare T);
bool RaceAfterReply(KpkSquare A, KpkSquare B, KpkSquare T);
bool KingBelowDefender(KpkSquare K, KpkSquare D);
bool QuickWinPawnSideToMove(KpkSquare K, KpkSquare D, KpkSquare P);
bool QuickWinDefenderToMove(KpkSquare K, KpkSquare D, KpkSquare P);
bool QuickDrawPawnSideToMove(KpkSquare K, KpkSquare D, KpkSquare P);
bool QuickDrawDefenderToMove(KpkSquare K, KpkSquare D, KpkSquare P);
bool SeventhRankPawnSideToMove(KpkSquare K, KpkSquare D, KpkSquare P);
bool SeventhRankDefenderToMove(KpkSquare K, KpkSquare D, KpkSquare P);
bool SixthRankPawnSideToMove(KpkSquare K, KpkSquare D, KpkSquare P);
bool SixthRankDefenderToMove(KpkSquare K, KpkSquare D, KpkSquare P);

} // namespace tarno

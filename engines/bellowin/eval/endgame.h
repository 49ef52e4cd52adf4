// Special endgame evaluators and the king-and-pawn bitbase.
#pragma once
#include <cstdint>

#include "board/board.h"
#include "eval/records.h"

namespace bellowin {

// Fills the middle-game and endgame scores from White's view.
using EndgameEvaluator = void (*)(const PositionKeys& keys, const Board& board, const MaterialRecord& material,
                                  int& middle, int& end);

void buildEndgameTable();
// Index into the evaluator list (0 for none).
int findEndgameEvaluator(std::uint64_t materialKey);
EndgameEvaluator endgameEvaluator(int index);

// Win bit for the pawn side (pawn side's king, pawn, other king in 64-square numbering,
// as if White had the pawn and its king on files a-d); `pawnSideToMove` is s.
bool kpkWin(int king, int pawn, int otherKing, bool pawnSideToMove);
constexpr int kKpkBytes = 24576;

void evaluateKpkWhite(const PositionKeys&, const Board&, const MaterialRecord&, int&, int&);
void evaluateKpkBlack(const PositionKeys&, const Board&, const MaterialRecord&, int&, int&);
void evaluateKbbkWhite(const PositionKeys&, const Board&, const MaterialRecord&, int&, int&);
void evaluateKbbkBlack(const PositionKeys&, const Board&, const MaterialRecord&, int&, int&);
void evaluateKbnkWhite(const PositionKeys&, const Board&, const MaterialRecord&, int&, int&);
void evaluateKbnkBlack(const PositionKeys&, const Board&, const MaterialRecord&, int&, int&);
void evaluateKnnkWhite(const PositionKeys&, const Board&, const MaterialRecord&, int&, int&);
void evaluateKnnkBlack(const PositionKeys&, const Board&, const MaterialRecord&, int&, int&);

}  // namespace bellowin

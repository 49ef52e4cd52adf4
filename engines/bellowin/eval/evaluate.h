// Static evaluation: piece-square tables, pawn structure, passed pawns, activity and king safety.
#pragma once
#include "board/board.h"
#include "eval/records.h"

namespace bellowin {

struct EngineSettings;

constexpr int kPieceValue[7] = {0, 10000, 100, 325, 325, 500, 975};  // by type

struct EvalOutput {
    int middle;  // White's view
    int end;
    int score;   // side to move's view
};

void buildEvaluationTables(const EngineSettings& settings);
void buildKingAttackTables();
int evaluate(const Board& board);
int evaluateKeys(const PositionKeys& keys, const Board& board, EvalOutput* output = nullptr);
MaterialRecord materialRecord(const PositionKeys& keys, const Board& board);
MaterialRecord buildMaterialRecord(const Board& board);
PawnRecord evaluatePawnStructure(const Board& board);

// Terms of the general evaluator, added to `middle`/`end` from White's view (also
// used by the king-and-pawn evaluator for its won positions).
void addGeneralTerms(const PositionKeys& keys, const Board& board, const MaterialRecord& material, int& middle,
                     int& end);

// Scale factors (weight x 256 / 100).
struct EvalScales {
    int activity, safety, structure, passed;
};
const EvalScales& evalScales();

}  // namespace bellowin

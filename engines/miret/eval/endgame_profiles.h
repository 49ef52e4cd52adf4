#pragma once
// Profiles for endings: recognisers of drawn and won material and scaled evaluations.
#include "eval/evaluator.h"

namespace miret {

class OppositeBishopsProfile final : public EndgameProfile {
 public:
  explicit OppositeBishopsProfile(Evaluator* owner) : EndgameProfile(owner) { id = 5, scale = 30; }
  void pieceActivity(Side& side, int& drawFlag) override;
};

class RookPawnVsRookProfile final : public EndgameProfile {
 public:
  explicit RookPawnVsRookProfile(Evaluator* owner) : EndgameProfile(owner) { id = 3; }
  void evaluate(Side& side, int& drawFlag) override;
};

class KrkProfile final : public EndgameProfile {
 public:
  explicit KrkProfile(Evaluator* owner) : EndgameProfile(owner) { id = 10; }
  void evaluate(Side& side, int& drawFlag) override;
};

class PawnEndingProfile final : public EvalProfile {
 public:
  explicit PawnEndingProfile(Evaluator* owner) : EvalProfile(owner) { id = 2; }
  // Runs in the base order; its own passed-pawn, piece and king terms replace the base ones.
  void passedPawns(Side& side) override;
  void kingSafety(Side& side) override;
  void pieceActivity(Side& side, int& drawFlag) override;
};

class KbnkProfile final : public EvalProfile {
 public:
  explicit KbnkProfile(Evaluator* owner) : EvalProfile(owner) { id = 4; }
  void evaluate(Side& side, int& drawFlag) override;
  void pieceActivity(Side& side, int& drawFlag) override;
};

class WrongBishopProfile final : public EvalProfile {
 public:
  explicit WrongBishopProfile(Evaluator* owner) : EvalProfile(owner) { id = 9; }
  void evaluate(Side& side, int& drawFlag) override;
};

class KpkProfile final : public EvalProfile {
 public:
  explicit KpkProfile(Evaluator* owner) : EvalProfile(owner) { id = 11; }
  void evaluate(Side& side, int& drawFlag) override;
  void pieceActivity(Side& side, int& drawFlag) override;
};

// The enemy king cannot catch the pawn on q of side x (who is or is not to move).
bool outsideSquareOfPawn(const Side& x, int q);

}  // namespace miret

#pragma once
// The evaluator: a score from the side to move's view through the profile that the
// material table picks for the material on the board.
#include <cstdint>
#include <memory>
#include <ostream>

#include "eval/material_table.h"
#include "eval/pawn_hash_table.h"

namespace miret {

class Evaluator;
class Side;

class EvalProfile {
 public:
  explicit EvalProfile(Evaluator* owner) : evaluator(owner) {}
  virtual ~EvalProfile() = default;

  // Runs the terms into both sides' accumulators; may set drawFlag to 3.
  virtual void evaluate(Side& side, int& drawFlag);
  virtual void evaluatePawns(Side& side);
  virtual void pawnStructure(Side& side);
  virtual void passedPawns(Side& side);
  virtual void kingSafety(Side& side);
  virtual void threats(Side& side);
  virtual void pieceActivity(Side& side, int& drawFlag);
  virtual int extraTerm(Side&) { return 0; }

  Evaluator* evaluator;
  int32_t id = 0;
  int32_t scale = 100;

 protected:
  void kingShelter(Side& side);
  void kingProximity(Side& side);

 public:
  // Mobility area: not own pawns or king, not attacked by enemy pawns.
  static uint64_t mobilityArea(const Side& side);
};

// The lighter endgame evaluation: king proximity in place of king safety.
class EndgameProfile : public EvalProfile {
 public:
  explicit EndgameProfile(Evaluator* owner) : EvalProfile(owner) { id = 1; }
  void kingSafety(Side& side) override { kingProximity(side); }
};

class ScaledEndgameProfileA final : public EndgameProfile {
 public:
  explicit ScaledEndgameProfileA(Evaluator* owner) : EndgameProfile(owner) { id = 6, scale = 75; }
};
class ScaledEndgameProfileB final : public EndgameProfile {
 public:
  explicit ScaledEndgameProfileB(Evaluator* owner) : EndgameProfile(owner) { id = 7, scale = 75; }
};
class ScaledEndgameProfileC final : public EndgameProfile {
 public:
  explicit ScaledEndgameProfileC(Evaluator* owner) : EndgameProfile(owner) { id = 8, scale = 85; }
};

class Evaluator {
 public:
  static constexpr int ProfileCount = 12;

  Evaluator();
  ~Evaluator();
  // Creates the profiles and the pawn hash table, builds and checks the material table.
  void initialise();
  int32_t evaluate(Side& sideToMove);
  static int32_t phase(const Side& side);
  void clearPawnHash() { pawnHash->clear(); }
  void printStatistics(std::ostream& out) const;

  std::unique_ptr<PawnHashTable> pawnHash;
  std::unique_ptr<EvalProfile> profiles[ProfileCount];
  MaterialTable material;
  uint32_t evaluationCount = 0;
};

// The king-danger curve value for check threats plus danger, the index clamped to 0..49.
int kingDangerPenalty(int threatAndDanger);

// Piece counts of a side for the material table.
MaterialCounts materialCounts(const Side& side);

}  // namespace miret

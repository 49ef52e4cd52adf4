#include "eval/evaluator.h"

#include <iomanip>
#include <iostream>

#include "board/position.h"
#include "eval/endgame_profiles.h"

namespace miret {

MaterialCounts materialCounts(const Side& side) {
  return MaterialCounts{side.pieces[Pawn]->count, side.pieces[Knight]->count, side.pieces[Bishop]->count,
                        side.pieces[Rook]->count, side.pieces[Queen]->count};
}

Evaluator::Evaluator() = default;
Evaluator::~Evaluator() = default;

void Evaluator::initialise() {
  profiles[0] = std::make_unique<EvalProfile>(this);
  profiles[1] = std::make_unique<EndgameProfile>(this);
  profiles[2] = std::make_unique<PawnEndingProfile>(this);
  profiles[3] = std::make_unique<RookPawnVsRookProfile>(this);
  profiles[4] = std::make_unique<KbnkProfile>(this);
  profiles[5] = std::make_unique<OppositeBishopsProfile>(this);
  profiles[6] = std::make_unique<ScaledEndgameProfileA>(this);
  profiles[7] = std::make_unique<ScaledEndgameProfileB>(this);
  profiles[8] = std::make_unique<ScaledEndgameProfileC>(this);
  profiles[9] = std::make_unique<WrongBishopProfile>(this);
  profiles[10] = std::make_unique<KrkProfile>(this);
  profiles[11] = std::make_unique<KpkProfile>(this);
  pawnHash = std::make_unique<PawnHashTable>();
  material.build();
  material.verify(std::cout);
}

int32_t Evaluator::phase(const Side& side) { return gamePhase(materialCounts(side), materialCounts(*side.opponent)); }

namespace {

bool inTableRange(const MaterialCounts& c) {
  return c.pawns <= 8 && c.knights <= 2 && c.bishops <= 2 && c.rooks <= 2 && c.queens <= 1;
}

bool allOnOneWing(Bitboard pawns) { return !(pawns & FilesEToH) || !(pawns & FilesAToD); }

}  // namespace

int32_t Evaluator::evaluate(Side& s) {
  ++evaluationCount;
  Side& o = *s.opponent;
  MaterialCounts cs = materialCounts(s), co = materialCounts(o);
  int32_t value, phaseValue;
  EvalProfile* profile;
  if (inTableRange(cs) && inTableRange(co)) {
    int f = 0;
    if (cs.bishops == 1 && co.bishops == 1) {
      bool light = contains(LightSquares, lowestSquare(s.pieces[Bishop]->squares));
      bool otherLight = contains(LightSquares, lowestSquare(o.pieces[Bishop]->squares));
      f = light != otherLight;
    }
    const MaterialEntry& e = material[MaterialTable::index(cs, co, f)];
    if (e.value == DrawCode) return 0;
    value = e.value;
    phaseValue = e.phase;
    profile = profiles[e.profile].get();
  } else {
    value = s.material - o.material;
    phaseValue = phase(s);
    profile = profiles[0].get();
  }
  s.toMove = 1;
  o.toMove = 0;
  s.scoreMg = s.scoreEg = o.scoreMg = o.scoreEg = 0;
  int drawFlag = 0;
  profile->evaluate(s, drawFlag);
  if (drawFlag == 3) return 0;
  int32_t t = ((s.scoreMg - o.scoreMg) * (256 - phaseValue) + (s.scoreEg - o.scoreEg) * phaseValue) / 256;
  if (value > CodeBase) return t / (value - (CodeBase + 1));
  int64_t r = int64_t(value + t) * profile->scale;
  if (profile->id == 1) {
    int npmS = s.material - 1000 * cs.pawns, npmO = o.material - 1000 * co.pawns;
    Bitboard pawns = s.pieces[Pawn]->squares | o.pieces[Pawn]->squares;
    if (npmS == npmO && npmS <= 5000 && cs.pawns && co.pawns && std::abs(cs.pawns - co.pawns) <= 1 &&
        !s.passedPawnSet && !o.passedPawnSet && allOnOneWing(pawns))
      return int32_t(r / 300);
  }
  return int32_t(r / 100);
}

void Evaluator::printStatistics(std::ostream& out) const {
  out << "# EVALUATION" << std::endl;
  out << "#  evaluations   " << std::setw(9) << evaluationCount << std::endl;
  pawnHash->printStatistics(out);
}

}  // namespace miret

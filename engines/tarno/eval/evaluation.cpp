#include "eval/evaluation.h"

#include <algorithm>

#include "eval/lookup_tables.h"
#include "eval/material_table.h"
#include "eval/pawn_structure.h"

namespace tarno {

void BeginEvaluation(Board& b)
{
    EvalState& e = b.eval;
    const PlyState& st = b.Current();
    e.whiteKingSquare = b.WhiteKingSquare();
    e.blackKingSquare = b.BlackKingSquare();
    e.futilityAllowed = true;
    int whiteClass = MaterialClass(st.materialSignature, true), blackClass = MaterialClass(st.materialSignature, false);
    e.whiteAttackDivisor = KingAttackDivisorTable[whiteClass];
    e.blackAttackDivisor = KingAttackDivisorTable[blackClass];
    e.whitePieceMaterial = PieceMaterialTable[whiteClass];
    e.blackPieceMaterial = PieceMaterialTable[blackClass];
    e.whitePawnCount = b.pieceCount[kWhitePawn];
    e.blackPawnCount = b.pieceCount[kBlackPawn];
    auto cap = [&b](int code, int most) { return std::min(b.pieceCount[code], most); };
    MaterialCounts c{cap(kWhiteQueen, 2), cap(kBlackQueen, 2), cap(kWhiteRook, 3), cap(kBlackRook, 3),
                     cap(kWhiteBishop, 3), cap(kBlackBishop, 3), cap(kWhiteKnight, 3), cap(kBlackKnight, 3),
                     cap(kWhitePawn, 8), cap(kBlackPawn, 8)};
    e.material = MaterialTable[MaterialIndex(c)];
    e.openingWeight = e.material.phase;
    e.endgameWeight = 64 - e.material.phase;
    LoadPawnEntry(b);
}

} // namespace tarno

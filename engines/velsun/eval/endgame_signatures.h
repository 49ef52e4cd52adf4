#pragma once
// Material signatures of the known endings (strong side, weak side).

namespace velsun {

enum class SignatureEvaluator { None, BishopKnight, KnightPawn, PawnKpk, RookPawn };

// Letters: P pawn, N knight, L bishop on a light square, D bishop on a dark
// square, R rook, Q queen; an empty side is a bare king.
struct SignatureRow {
    const char* strong;
    const char* weak;
    int score;  // millipawns for the strong side
    double scale;
    SignatureEvaluator evaluator;
};

constexpr int SignatureRowCount = 126;
extern const SignatureRow signatureRows[SignatureRowCount];

} // namespace velsun

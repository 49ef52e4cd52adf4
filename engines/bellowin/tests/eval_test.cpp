#include <random>
#include <string>

#include "fixture.h"
#include "moves/movegen.h"

namespace bellowin {
namespace {

class Evaluation : public test::EngineTables {};


EvalOutput outputOf(const Board& b) {
    EvalOutput out{};
    evaluateKeys(computeKeys(b), b, &out);
    return out;
}

// The same position with colours exchanged and the board turned over.
Board mirrored(const Board& b) {
    Board m;
    clear(m);
    auto flip = [](int sq) { return makeSquare(fileOf(sq), 7 - rankOf(sq)); };
    for (int colour = 1; colour >= 0; --colour) {
        const PieceNode* head = colourHead(b, colour);
        for (const PieceNode* n = head->nextColour; n != head; n = n->nextColour)
            addPiece(m, b.squares[n->square] ^ 8, flip(n->square));
    }
    m.side = b.side ^ 1;
    m.epSquare = b.epSquare < 0 ? -1 : flip(b.epSquare);
    m.halfmoveClock = b.halfmoveClock;
    m.castling = ((b.castling & 5) << 1) | ((b.castling & 10) >> 1);
    m.shortRookFile = b.shortRookFile;
    m.longRookFile = b.longRookFile;
    m.kingFile = b.kingFile;
    return m;
}

TEST_F(Evaluation, StartAndMaterialCases) {
    const Board start = test::boardOf("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(evaluate(start), 16);
    const Board black = test::boardOf("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
    EXPECT_EQ(evaluate(black), 16);
    EXPECT_EQ(evaluate(test::boardOf("8/8/4k3/8/8/2N5/8/4K3 w - - 0 1")), 0);
    EXPECT_NE(evaluate(test::boardOf("8/8/4k3/8/8/2P5/8/4K3 w - - 0 1")), 0);
    // Rooks on an open (e) and a half-open (d) file, with equal mobility.
    EXPECT_EQ(evaluate(test::boardOf("k7/3pn3/8/8/8/8/8/3R3K w - - 0 1")),
              evaluate(test::boardOf("k7/3pn3/8/8/8/8/8/4R2K w - - 0 1")));
}

TEST_F(Evaluation, PieceWeightsScaleTheMaterialPart) {
    const Board b = test::boardOf("r1bqk2r/pp3ppp/2n5/8/8/5N2/PP3PPP/R2QKB1R w KQkq - 0 1");
    const PositionKeys normal = computeKeys(b);
    EngineSettings doubled;
    for (std::int32_t* w : {&doubled.pawnMid, &doubled.pawnEnd, &doubled.bishopMid, &doubled.bishopEnd,
                            &doubled.knightMid, &doubled.knightEnd, &doubled.rookMid, &doubled.rookEnd,
                            &doubled.queenMid, &doubled.queenEnd})
        *w = 200;
    buildEvaluationTables(doubled);
    const PositionKeys heavy = computeKeys(b);
    // The doubled weights add the material balance once more in both phases.
    int material = 0;
    for (int colour = 0; colour < 2; ++colour)
        for (int type = kPawn; type <= kQueen; ++type)
            material += (colour == kWhite ? 1 : -1) * b.counts[colour * 8 + type] * kPieceValue[type];
    EXPECT_EQ(heavy.middlegame - normal.middlegame, material);
    EXPECT_EQ(heavy.endgame - normal.endgame, material);
    const Board up = test::boardOf("4k3/8/8/8/8/8/8/Q3K3 w - - 0 1");
    EngineSettings plain;
    buildEvaluationTables(plain);
    const int one = computeKeys(up).endgame;
    buildEvaluationTables(doubled);
    EXPECT_EQ(computeKeys(up).endgame - one, 975);
}

TEST_F(Evaluation, PassedPawnWeightAndTrappedBishop) {
    const Board b = test::boardOf("8/5k2/8/1P6/8/8/4K3/r6R w - - 0 1");
    EngineSettings s;
    s.passedPawns = 0;
    buildEvaluationTables(s);
    const int none = outputOf(b).end;
    s.passedPawns = 100;
    buildEvaluationTables(s);
    const int full = outputOf(b).end - none;
    s.passedPawns = 25;
    buildEvaluationTables(s);
    const int quarter = outputOf(b).end - none;
    EXPECT_GT(full, 0);
    EXPECT_EQ(quarter, full * 64 / 256);

    // Bishop a7 shut in by b6: mobility -2 (x4) and -100, plus the tempo.
    const Board trapped = test::boardOf("7k/B7/1p6/8/8/8/8/7K w - - 0 1");
    s = EngineSettings{};
    s.pieceActivity = 0;
    buildEvaluationTables(s);
    const EvalOutput without = outputOf(trapped);
    buildEvaluationTables(EngineSettings{});
    const EvalOutput with = outputOf(trapped);
    EXPECT_EQ(with.middle - without.middle, -108 + 16);
    EXPECT_EQ(with.end - without.end, -108 + 8);
}

TEST_F(Evaluation, MirroredPositionsScoreTheSame) {
    std::mt19937 random(7);
    const char* starts[] = {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                            "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"};
    int checked = 0;
    for (const char* fen : starts)
        for (int game = 0; game < 20; ++game) {
            Board b = test::boardOf(fen);
            PositionKeys keys = computeKeys(b);
            for (int ply = 0; ply < 80; ++ply) {
                const Board m = mirrored(b);
                ASSERT_EQ(evaluate(b), evaluate(m)) << "game " << game << " ply " << ply;
                ++checked;
                Move list[kMaxMoves];
                const int n = static_cast<int>(generateLegal(b, list) - list);
                if (n == 0) break;
                UndoRecord undo{b.epSquare, b.halfmoveClock, b.castling, kEmpty, nullptr, nullptr};
                makeMove(keys, b, list[random() % n], undo);
            }
        }
    EXPECT_GT(checked, 1000);
}

}  // namespace
}  // namespace bellowin

// Material classes, pawn structure, the KPK bitbase and the evaluation.
#include "fixture.h"

namespace cavore::test {
namespace {

class Eval : public EngineTest {};

int sq(const char* name) { return parseSquare(name); }

MaterialEntry material(const std::string& fen)
{
    SetupFEN(board, fen);
    MaterialEntry e;
    classifyMaterial(board, e);
    return e;
}

TEST_F(Eval, MaterialClasses)
{
    MaterialEntry e = material("4k3/8/8/8/8/8/r7/R3K3 w - - 0 1");
    EXPECT_EQ(e.endingClass, 25);
    EXPECT_EQ(e.whiteFlags & 1, 1);
    EXPECT_EQ(e.blackFlags & 1, 1);
    EXPECT_EQ(e.materialMid, 0);
    e = material("4k3/8/8/8/8/8/8/1NN1K3 w - - 0 1");
    EXPECT_EQ(e.endingClass, 0);
    EXPECT_EQ(e.whiteFlags & 1, 1);
    EXPECT_EQ(e.materialEnd, 65);
    EXPECT_EQ(material(startFen).phase, 0);
    EXPECT_EQ(material("4k3/8/8/8/8/8/8/4K3 w - - 0 1").phase, 256);
    EXPECT_EQ(material("4k3/8/8/8/8/P7/8/2BBK3 w - - 0 1").endingClass, 12);
    EXPECT_TRUE(material("4kb2/7p/8/8/8/8/PP6/2B1K3 w - - 0 1").drawFlags & 2);
    EXPECT_FALSE(material("4kb2/8/8/8/8/8/PPP5/2B1K3 w - - 0 1").drawFlags & 2);
    EXPECT_EQ(pst[typeIndex[WN] * 64 + 56].mid, -135);
    EXPECT_EQ(pst[typeIndex[BN] * 64 + 0].mid, 135);
}

PawnEntry pawns(const std::string& fen)
{
    SetupFEN(board, fen);
    PawnEntry e;
    evaluatePawns(e, board);
    return e;
}

TEST_F(Eval, PawnStructure)
{
    PawnEntry e = pawns("4k3/8/8/8/8/P7/P7/4K3 w - - 0 1");
    EXPECT_EQ(e.onSecondRank[0], 1);
    EXPECT_EQ(e.passedFiles[0], 1);
    EXPECT_EQ(e.pawnMid, -10 - 10 - 20);
    EXPECT_EQ(e.pawnEnd, -20 - 20 - 20);
    e = pawns("4k3/8/8/4P3/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(e.passedFiles[0], 1 << 4);
    EXPECT_EQ(e.loneFileSquare[0], (8 << 4) | 8);
    // c2 may step up beside d4 (d4 a candidate, e6 isolated and open)...
    e = pawns("4k3/8/4p3/8/3P4/8/2P5/4K3 w - - 0 1");
    EXPECT_EQ(e.pawnMid, 10 + 20);
    EXPECT_EQ(e.pawnEnd, 20 + 20);
    // ...but not with a black pawn on b5: c2 backward and open (-16/-10), d4 passed.
    e = pawns("4k3/8/8/1p6/3P4/8/2P5/4K3 w - - 0 1");
    EXPECT_EQ(e.pawnMid, -16 + 20);
    EXPECT_EQ(e.pawnEnd, -10 + 20);
    EXPECT_EQ(e.passedFiles[0], 1 << 3);
    e = pawns("4k3/8/8/4p3/4P3/8/8/4K3 w - - 0 1");
    EXPECT_EQ(e.passedFiles[0], 0);
    EXPECT_EQ(e.pawnMid, 0);
    SetupFEN(board, "4k3/8/8/4p3/4P3/8/8/Q3K3 w - - 0 1");
    const std::uint64_t k1 = board.pawnKey;
    SetupFEN(board, "4k3/8/8/4p3/4P3/8/8/4K2R w - - 0 1");
    EXPECT_EQ(k1, board.pawnKey);
}

int kpk(const char* fen)
{
    SetupFEN(board, fen);
    return evaluate(board, -30000, 30000);
}

TEST_F(Eval, KpkBitbase)
{
    int s = sq("e6"), p = sq("e5"), w = sq("e8"), t;
    kpkNormalise(White, Black, s, p, w, t);
    EXPECT_EQ(s, sq("d6"));
    EXPECT_EQ(p, sq("d5"));
    EXPECT_EQ(w, sq("d8"));
    EXPECT_EQ(t, 1);
    EXPECT_EQ(kpk("4k3/8/4K3/4P3/8/8/8/8 b - - 0 1"), -(903 + 5));
    EXPECT_EQ(kpk("4k3/8/4K3/4P3/8/8/8/8 w - - 0 1"), 903 + 5);
    EXPECT_EQ(kpk("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"), 905);
    EXPECT_EQ(kpk("4k3/8/8/8/8/8/4P3/4K3 b - - 0 1"), 0);
    EXPECT_EQ(kpk("k7/8/K7/P7/8/8/8/8 w - - 0 1"), 0);
    EXPECT_EQ(kpk("k7/8/K7/P7/8/8/8/8 b - - 0 1"), 0);
    // Every position agrees with its colour-flipped image.
    int checked = 0;
    for (int wk = 0; wk < 64; wk += 3)
        for (int pawn = 8; pawn < 56; pawn += 5)
            for (int bk = 0; bk < 64; bk += 2) {
                if (wk == pawn || bk == pawn || wk == bk || dist(toSquare256[wk], toSquare256[bk]) <= 1) continue;
                int a[3] = {toSquare256[wk], toSquare256[pawn], toSquare256[bk]}, ta;
                int b[3] = {toSquare256[wk] ^ 0xF0, toSquare256[pawn] ^ 0xF0, toSquare256[bk] ^ 0xF0}, tb;
                for (int side = 0; side < 2; ++side) {
                    int x[3] = {a[0], a[1], a[2]}, y[3] = {b[0], b[1], b[2]};
                    kpkNormalise(White, side, x[0], x[1], x[2], ta);
                    kpkNormalise(Black, side ^ 1, y[0], y[1], y[2], tb);
                    int r1, r2;
                    kpkProbe(x, ta, r1);
                    kpkProbe(y, tb, r2);
                    EXPECT_EQ(r1, r2);
                    ++checked;
                }
            }
    EXPECT_GT(checked, 1000);
}

TEST_F(Eval, EndingsAndTerms)
{
    EXPECT_EQ(kpk("4k3/8/8/8/8/8/8/2B1K3 w - - 0 1"), 0);
    SetupFEN(board, "k7/8/1K6/8/8/8/8/3BN3 w - - 0 1");    // bishop d1 light, a8 light corner
    const int knight = dist(sq("a8"), sq("e1")) / 2;
    EXPECT_EQ(evaluate(board, -30000, 30000), 10 * 50 - knight - 2 + 100);
    EXPECT_TRUE(isDrawnMaterial(setup("4k3/8/8/8/8/8/8/1N2K3 w - - 0 1")));
    EXPECT_TRUE(isDrawnMaterial(setup("4k3/2b5/8/8/8/8/8/2B1K3 w - - 0 1")));
    EXPECT_FALSE(isDrawnMaterial(setup("4k3/2b5/8/8/8/8/P7/2B1K3 w - - 0 1")));
    tree.drawScore[White] = -15;
    tree.drawScoreEnd[White] = -1;
    // Both unable to win: the contempt blend.
    // Both unable to win: the recogniser answers with the end-game draw score.
    EXPECT_EQ(evaluate(setup("4k3/8/8/8/8/8/r7/R3K3 w - - 0 1"), -30000, 30000), -1);
    // Lost castling rights cost a king on e1 50 in the middle game.
    const std::string a = "r1bqkbnr/pppppppp/2n5/8/8/2N5/PPPPPPPP/R1BQKBNR w KQkq - 0 1";
    const std::string b = "r1bqkbnr/pppppppp/2n5/8/8/2N5/PPPPPPPP/R1BQKBNR w kq - 0 1";
    board.lazyEval = false;
    const int with = evaluate(setup(a), -30000, 30000), without = evaluate(setup(b), -30000, 30000);
    EXPECT_EQ(with - without, 50);
}

TEST_F(Eval, PieceAgainstPawnAndRookEndings)
{
    // Queen against a rook pawn on its seventh with the queen's king far away: drawn.
    EXPECT_EQ(evaluate(setup("7K/8/8/8/8/8/pk6/4Q3 w - - 0 1"), -30000, 30000), 0);
    EXPECT_GT(evaluate(setup("8/8/8/8/8/3K4/pk6/4Q3 w - - 0 1"), -30000, 30000), 300);
    // Rook against a pawn that its king escorts, the rook's king out of reach: drawn.
    EXPECT_EQ(evaluate(setup("7K/8/8/8/2k5/2p5/8/R7 w - - 0 1"), -30000, 30000), 0);
    EXPECT_GT(evaluate(setup("8/8/8/8/2k5/2p5/3K4/R7 w - - 0 1"), -30000, 30000), 200);
    // Rook and pawn against rook with the defending king on the queening square.
    EXPECT_EQ(evaluate(setup("3k4/8/8/3P4/8/8/r7/3RK3 w - - 0 1"), -30000, 30000), 0);
    // The same ending with the pawn's king beside a seventh-rank pawn scores as won.
    EXPECT_GE(evaluate(setup("1r6/3PK3/8/8/8/7k/8/3R4 w - - 0 1"), -30000, 30000), 100);
}

TEST_F(Eval, LazyExitOnlyWithManyPieces)
{
    board.lazyEvalLimit = 0;
    // Far outside a tiny window, many pieces: the quick score comes back.
    Board& b = setup("r1bqkb1r/pppppppp/8/8/8/2N5/PPPPPPPP/R1BQKBNR w KQkq - 0 1");
    const int lazy = evaluate(b, 5000, 5001);
    b.lazyEval = false;
    const int full = evaluate(b, 5000, 5001);
    EXPECT_NE(lazy, full);
    b.lazyEval = true;
    Board& few = setup("4k3/pp6/8/8/8/8/PP6/2B1K1N1 w - - 0 1");
    const int a = evaluate(few, 5000, 5001);
    few.lazyEval = false;
    EXPECT_EQ(a, evaluate(few, 5000, 5001));
}

TEST_F(Eval, MirrorScoresAlike)
{
    board.lazyEval = false;
    const char* const fens[] = {
        "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
        "r2q1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 w - - 0 10",
        "8/5pk1/6p1/8/3P4/2K5/5PP1/8 w - - 0 40",
        "4r1k1/1p3ppp/p7/3R4/8/1P4P1/P4P1P/6K1 b - - 0 30",
    };
    for (const char* fen : fens) {
        const int v = evaluate(setup(fen), -30000, 30000);
        const int m = evaluate(setup(mirrorRanksText(fen)), -30000, 30000);
        EXPECT_EQ(v, m) << fen;
    }
}

} // namespace
} // namespace cavore::test

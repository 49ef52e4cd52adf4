// The piece stage: each rule on a small fixture, colour symmetry of the whole
// evaluation, and random positions from random games.
#include <cstring>

#include "eval/eval_bits.h"
#include "eval/eval_tables.h"
#include "eval/evaluate.h"
#include "eval/material.h"
#include "eval/pawns.h"
#include "eval/pieces.h"
#include "eval_fixtures.h"

namespace velsun {
namespace {

using Pair = std::pair<int, int>;
Pair halvesOf(ScorePair p) { return {mgOf(p), egOf(p)}; }

class PieceStage : public BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        if (!threadBlocks[0].evalCacheTable) {
            requestedThreads = 1;
            resizeThreadPool();
        }
        drawValue[White] = drawValue[Black] = 0;
        contemptPair[White] = contemptPair[Black] = 0;
        clearTables();
        buildEndgameTable();
        initEvaluation();
    }
    void TearDown() override
    {
        clearTables();
        BoardTest::TearDown();
        initEvaluation();
    }
    static void clearTables()
    {
        std::memset(static_cast<void*>(threadBlocks[0].evalCacheTable.get()), 0, (evalCacheMask + 1) * sizeof(EvalCacheEntry));
        std::memset(static_cast<void*>(threadBlocks[0].pawnHashTable.get()), 0, (pawnHashMask + 1) * sizeof(PawnEntry));
        std::memset(static_cast<void*>(threadBlocks[0].materialHashTable.get()), 0, (materialHashMask + 1) * sizeof(MaterialEntry));
    }
    static PieceTerms terms(const Position& pos)
    {
        PawnEntry entry;
        computePawnEntry(pos, entry);
        PieceTerms t;
        computePieceTerms(pos, entry, t);
        return t;
    }
    static PieceTerms terms(const std::string& fen) { return terms(root(fen)); }
    static Position root(const std::string& fen)
    {
        Position pos = fromFen(fen);
        pos.psq = sumPieceSquare(pos);
        pos.phase = static_cast<std::int16_t>(sumPhase(pos));
        return pos;
    }
};

struct TermCase {
    const char* fen;
    PieceTerm term;
    Pair white, black;
};

TEST_F(PieceStage, PieceTerms)
{
    const TermCase cases[] = {
        // A knight pinned to its king: mobility entry for 0 squares, proximity (d = 1) kept.
        {"k3r3/8/8/8/8/8/4N3/4K3 w - -", KnightMobilityTerm, {-417, -509}, {0, 0}},
        {"k3r3/8/8/8/8/8/4N3/4K3 w - -", KnightProximityTerm, {40, 16}, {0, 0}},
        {"k2r4/8/8/8/8/8/4N3/4K3 w - -", KnightProximityTerm, {40, 16}, {0, 0}},
        // Bishops and their own pawns: (s - 2) x (-17, -27) + (o - 2) x (29, 11), twice the first with the pair.
        {"4k3/8/8/8/8/8/8/2B1K3 w - -", BishopPawnsTerm, {-24, 32}, {0, 0}},
        {"4k3/8/8/8/8/8/8/2B1KB2 w - -", BishopPawnsTerm, {20, 172}, {0, 0}},
        {"2b1k3/8/8/8/8/8/8/2B1KB2 w - -", BishopPawnsTerm, {20 - 34, 172 - 54}, {-24, 32}},
        // An enemy knight three ranks ahead on the bishop's file, in the enemy's half.
        {"4k3/8/3n4/8/8/3B4/8/4K3 w - -", BishopKnightTerm, {20, 19}, {0, 0}},
        {"4k3/8/8/8/3n4/8/8/3BK3 w - -", BishopKnightTerm, {0, 0}, {0, 0}},
        // Rooks: the seventh only with the enemy king on the eighth; open, half-open, defended, closed files.
        {"4k3/R7/8/8/8/8/8/4K3 w - -", RookZoneFileTerm, {64 + 185, 163 + 157}, {0, 0}},
        {"8/R7/3k4/8/8/8/8/4K3 w - -", RookZoneFileTerm, {185, 157}, {0, 0}},
        {"4k3/8/3p4/8/8/8/8/3RK3 w - -", RookZoneFileTerm, {112, 94}, {0, 0}},
        {"4k3/2p5/3p4/8/8/8/8/3RK3 w - -", RookZoneFileTerm, {20, 44}, {0, 0}},
        {"4k3/8/3p4/8/8/8/3P4/3RK3 w - -", RookZoneFileTerm, {0, 0}, {0, 0}},
        // A rook shut in by its own king.
        {"4k3/8/8/8/8/8/8/6KR w - -", TrappedRookTerm, {-282, -101}, {0, 0}},
        {"4k3/8/8/8/8/8/7R/5K2 w - -", TrappedRookTerm, {-282, -101}, {0, 0}},
        {"4k3/8/8/8/8/8/8/4K2R w - -", TrappedRookTerm, {0, 0}, {0, 0}},
        {"6kr/8/8/8/8/8/8/4K3 w - -", TrappedRookTerm, {0, 0}, {-282, -101}},
    };
    for (const TermCase& c : cases) {
        const PieceTerms t = terms(c.fen);
        EXPECT_EQ(halvesOf(t.term[White][c.term]), c.white) << c.fen << " term " << c.term;
        EXPECT_EQ(halvesOf(t.term[Black][c.term]), c.black) << c.fen << " term " << c.term;
    }
    // Without the pin the knight's steps count.
    EXPECT_NE(halvesOf(terms("k2r4/8/8/8/8/8/4N3/4K3 w - -").term[White][KnightMobilityTerm]), Pair(-417, -509));
}

TEST_F(PieceStage, KingDanger)
{
    // The queen's distant check through e6 counts 10; each contact square 1, or 10 when a knight covers it too.
    EXPECT_EQ(terms("6k1/8/5Q2/8/8/8/8/4K3 w - -").queenChecks[White], 10 + 4);
    EXPECT_EQ(terms("6k1/8/5Q2/4N3/8/8/8/4K3 w - -").queenChecks[White], 10 + 10 + 3);
    EXPECT_EQ(terms("6k1/8/4NQ2/4N3/8/8/8/4K3 w - -").queenChecks[White], 25);  // 10 + 31, capped

    // Without a queen the danger falls by 3; a queen reaching the enemy king's zone adds 1.
    const PieceTerms t = terms("4k3/8/8/8/8/8/8/3QK3 w - -");
    EXPECT_EQ(t.dangerAfterQueens[White] - t.dangerBeforeQueens[White], 1);
    EXPECT_EQ(t.dangerAfterQueens[Black] - t.dangerBeforeQueens[Black], -3);
    for (int c = 0; c < 2; ++c) {
        EXPECT_GE(t.danger[c], 0);
        EXPECT_EQ(t.term[c][KingDangerTerm], kingDanger[t.danger[c]]);
    }
}

TEST_F(PieceStage, PassedPawns)
{
    const TermCase cases[] = {
        // Outside pawn endings the second and third ranks get the base value only.
        {"4k3/8/8/8/8/P7/8/R3K3 w - -", PasserTerm, {0, 68}, {0, 0}},
        {"4k3/8/8/8/8/8/P7/R3K3 w - -", PasserTerm, {0, 34}, {0, 0}},
        {"4k3/8/8/8/8/P7/8/R3K3 w - -", PawnEndingTerm, {0, 0}, {0, 0}},
        // One queen each and nothing else: the queen-ending base; with a knight more the usual one.
        {"4k3/8/8/q7/P7/8/8/Q6K w - -", PasserTerm, {92, 215}, {0, 0}},
        {"4k3/8/8/q7/P7/8/8/QN5K w - -", PasserTerm, {98, 170}, {0, 0}},
        // Fifth rank (r = 3): free path (10, 60) x 6 and no own man on it (1, 3) x 6.
        {"4k3/8/8/P7/8/8/5K2/8 w - -", PasserTerm, {294 + 60 + 6, 340 + 360 + 18}, {0, 0}},
        // An own rook behind adds (62, 274).
        {"4k3/8/8/P7/8/8/5K2/R7 w - -", PasserTerm, {294 + 60 + 6 + 62, 340 + 360 + 18 + 274}, {0, 0}},
        // An enemy rook behind: (62, 274) to the enemy, and the whole path counts as contested.
        {"4k3/8/8/P7/8/8/5K2/r7 w - -", PasserTerm, {294 + 6, 340 + 18}, {62, 274}},
        // The whole path defended and nothing contested: (13, 67) x 6.
        {"4k3/1Q6/8/P7/8/8/5K2/8 w - -", PasserTerm, {294 + 78 + 6, 340 + 402 + 18}, {0, 0}},
        // Pawn ending: (0, 40 x 2) and the pawn-ending king terms of row 3 at distances 4 and 4.
        {"8/8/8/4k3/P7/8/8/4K3 w - -", PasserTerm, {98 + 20 + 2, 170 + 120 + 6}, {0, 0}},
        {"8/8/8/4k3/P7/8/8/4K3 w - -", PawnEndingTerm, {0, 80 + static_cast<int>(0.5 - 12 * 1.3 * 6) + static_cast<int>(0.5 + 15 * 1.3 * 6)}, {0, 0}},
    };
    for (const TermCase& c : cases) {
        const PieceTerms t = terms(c.fen);
        EXPECT_EQ(halvesOf(t.term[White][c.term]), c.white) << c.fen << " term " << c.term;
        EXPECT_EQ(halvesOf(t.term[Black][c.term]), c.black) << c.fen << " term " << c.term;
    }
}

TEST_F(PieceStage, ThreatsOutpostsAndFurtherTerms)
{
    const TermCase cases[] = {
        // A knight attacked by a safe pawn; by an attacked, undefended one only the (262, 236) term.
        {"4k3/8/8/3n4/4P3/8/8/4K3 w - -", PawnThreatTerm, {528, 417}, {0, 0}},
        {"4k3/8/8/3n1p2/4P3/8/8/4K3 w - -", PawnThreatTerm, {262, 236}, {0, 0}},
        // Men attacked by minors and rooks, hanging men, a queen attacked by a rook even when defended.
        {"r6k/8/8/8/4B3/8/8/4K3 w - -", PieceThreatTerm, {270 + 180, 401 + 105}, {0, 0}},
        {"4k3/8/8/n7/8/8/8/R3K3 w - -", PieceThreatTerm, {150 + 180, 232 + 105}, {0, 0}},
        {"4k3/8/1p6/q7/8/8/8/R6K w - -", PieceThreatTerm, {131, 180}, {180, 105}},  // the a1 rook hangs
        // Safe pushes that would attack a man: e4-e5 hits d6; from e2 only the double step is safe.
        {"4k3/8/3n4/8/4P3/8/8/4K3 w - -", SafePushTerm, {116, 71}, {0, 0}},
        {"4k3/8/8/3n4/8/8/4P3/4K3 w - -", SafePushTerm, {116, 71}, {0, 0}},
        {"4k3/8/8/3n4/8/4p3/4P3/4K3 w - -", SafePushTerm, {0, 0}, {0, 0}},
        // Wing-centre squares: the knight on f3 covers d4 and e5.
        {"4k3/8/8/8/8/5N2/8/4K3 w - -", WingCentreTerm, {40, 0}, {0, 0}},
        // Further terms: a knight diagonally behind its pawn and out of pawn reach; a bishop in front of its king;
        // blocked pawns.
        {"4k3/8/8/8/4P3/3N4/8/4K3 w - -", FurtherTerm, {32 + 35, 8 + 27}, {0, 0}},
        {"4k3/8/8/8/8/8/4B3/4K3 w - -", FurtherTerm, {73 + 35, 27}, {0, 0}},
        {"4k3/8/8/8/4p3/4P3/8/4K3 w - -", FurtherTerm, {-43, -167}, {-43, -167}},
        // A pawn-defended knight on d5 out of reach of black pawns; more without black minors of its colour.
        {"4k3/8/8/3N4/4P3/8/8/4K3 w - -", OutpostTerm, {62 + 156, 70 + 74}, {0, 0}},
        {"4k3/8/8/3N4/4P3/8/8/2b1K3 w - -", OutpostTerm, {62 + 156, 70 + 74}, {0, 0}},
        {"4k3/5b2/8/3N4/4P3/8/8/4K3 w - -", OutpostTerm, {62, 70}, {0, 0}},
        {"n3k3/8/8/3N4/4P3/8/8/4K3 w - -", OutpostTerm, {62, 70}, {0, 0}},
        {"4k3/4p3/8/3N4/4P3/8/8/4K3 w - -", OutpostTerm, {0, 0}, {0, 0}},
        // A bishop in the corner behind its own man.
        {"4k3/8/8/8/8/8/6P1/4K2B w - -", CornerBishopTerm, {-63, -96}, {0, 0}},
        {"4k3/8/8/8/8/8/8/4K2B w - -", CornerBishopTerm, {0, 0}, {0, 0}},
        {"b3k3/1p6/8/8/8/8/8/4K3 w - -", CornerBishopTerm, {0, 0}, {-63, -96}},
        // Undefended pawns.
        {"4k3/8/8/8/8/8/P6P/4K3 w - -", UndefendedPawnTerm, {-30, -60}, {0, 0}},
        {"4k3/8/8/8/8/1P6/P7/4K3 w - -", UndefendedPawnTerm, {-15, -30}, {0, 0}},
    };
    for (const TermCase& c : cases) {
        const PieceTerms t = terms(c.fen);
        EXPECT_EQ(halvesOf(t.term[White][c.term]), c.white) << c.fen << " term " << c.term;
        EXPECT_EQ(halvesOf(t.term[Black][c.term]), c.black) << c.fen << " term " << c.term;
    }
}

// Fixtures for the symmetry checks: middle games, endings, castling rights, a
// rook on e7 and a knight on f7 (the two left-right asymmetric grid entries,
// which the top-to-bottom flip mirrors like every other entry).
const char* const Fixtures[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R1BQ1RK1 w - -",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -",
    "2r3k1/4Rp2/5Np1/p2p3p/P2P3P/6P1/5PK1/8 b - -",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    "6k1/5p2/4p1p1/p2pP2p/P2P3P/2P3P1/6K1/8 b - -",
    "4q1k1/5ppp/8/3P4/8/8/5PPP/3Q2K1 w - -",
    "8/8/4k3/8/2P5/8/5K2/8 b - -",
    "r1b1k2r/ppq2ppp/2n1pn2/2bp4/3P4/2PBPN2/PP1N1PPP/R1BQK2R w KQkq -",
};

TEST_F(PieceStage, ColourFlipNegates)
{
    for (const char* fen : Fixtures) {
        const std::string flipped = flipFen(fen);
        const PieceTerms a = terms(fen), b = terms(flipped);
        for (int i = 0; i < PieceTermCount; ++i) {
            EXPECT_EQ(a.term[White][i], b.term[Black][i]) << fen << " term " << i;
            EXPECT_EQ(a.term[Black][i], b.term[White][i]) << fen << " term " << i;
        }
        EXPECT_EQ(pairSubtract(b.total(White), b.total(Black)), pairNegate(pairSubtract(a.total(White), a.total(Black)))) << fen;
        // The whole evaluation, from the side to move, is the same for both: contempt is 0, the window is
        // full (no lazy exit); tempo goes to the side to move in both.
        Position p = root(fen), q = root(flipped);
        EXPECT_EQ(evaluate(p, -35000, 35000), evaluate(q, -35000, 35000)) << fen;
    }
}

TEST_F(PieceStage, RandomGames)
{
    // Positions from random games: the evaluation of each equals that of its colour flip, and the danger index
    // stays inside the table (the address and undefined-behaviour build checks every table read).
    int positions = 0;
    for (const char* start : {"", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
                              "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R1BQ1RK1 w - -"}) {
        for (const Position& game : randomPlayouts(start, 20, 80, 11)) {
            Position pos = game;
            pos.psq = sumPieceSquare(pos);
            pos.phase = static_cast<std::int16_t>(sumPhase(pos));
            const PieceTerms t = terms(pos);
            for (int c = 0; c < 2; ++c) {
                ASSERT_GE(t.danger[c], 0);
                ASSERT_LE(t.danger[c], 255);
            }
            const std::string fen = writeFen(pos);
            Position flipped = root(flipFen(fen));
            flipped.rule50 = pos.rule50;
            ASSERT_EQ(evaluate(pos, -35000, 35000), evaluate(flipped, -35000, 35000)) << fen;
            ++positions;
        }
    }
    EXPECT_GT(positions, 3000);
}

} // namespace
} // namespace velsun

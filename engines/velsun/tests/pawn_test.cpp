// The pawn stage: each rule on a small fixture, the entry's facts, the table
// and colour symmetry.
#include <cstring>

#include "eval/eval_bits.h"
#include "eval/eval_tables.h"
#include "eval/evaluate.h"
#include "eval/pawns.h"
#include "eval_fixtures.h"

namespace velsun {
namespace {

using Pair = std::pair<int, int>;
Pair halvesOf(ScorePair p) { return {mgOf(p), egOf(p)}; }

class PawnStage : public BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        if (!threadBlocks[0].pawnHashTable) {
            requestedThreads = 1;
            resizeThreadPool();
        }
        clearPawnTable();
        drawValue[White] = drawValue[Black] = 0;
        initEvaluation();
    }
    void TearDown() override
    {
        drawValue[White] = drawValue[Black] = 0;
        clearPawnTable();
        BoardTest::TearDown();
        initEvaluation();
    }
    static void clearPawnTable()
    {
        std::memset(static_cast<void*>(threadBlocks[0].pawnHashTable.get()), 0, (pawnHashMask + 1) * sizeof(PawnEntry));
    }
    static PawnTerms terms(const std::string& fen, PawnEntry* out = nullptr)
    {
        PawnEntry entry;
        PawnTerms t;
        computePawnEntry(fromFen(fen), entry, &t);
        if (out)
            *out = entry;
        return t;
    }
    static std::vector<int> passers(const PawnEntry& e, int colour)
    {
        std::vector<int> out;
        for (int i = 0; i < 8 && e.passedSquares[colour][i]; ++i)
            out.push_back(e.passedSquares[colour][i]);
        return out;
    }
};

struct TermCase {
    const char* fen;
    PawnTerm term;
    Pair white, black;
};

void expectTerms(const TermCase* cases, size_t n, PawnTerms (*run)(const std::string&, PawnEntry*))
{
    for (size_t i = 0; i < n; ++i) {
        const TermCase& c = cases[i];
        const PawnTerms t = run(c.fen, nullptr);
        EXPECT_EQ(halvesOf(t.term[White][c.term]), c.white) << c.fen << " term " << c.term;
        EXPECT_EQ(halvesOf(t.term[Black][c.term]), c.black) << c.fen << " term " << c.term;
    }
}

TEST_F(PawnStage, StartPosition)
{
    PawnEntry e;
    terms("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", &e);
    EXPECT_TRUE(passers(e, White).empty());
    EXPECT_TRUE(passers(e, Black).empty());
    EXPECT_EQ(e.fileSpan[White], 8);
    EXPECT_EQ(e.fileSpan[Black], 8);
    EXPECT_EQ(e.shelterIndex[White], e.shelterIndex[Black]);
    EXPECT_EQ(e.pawnScore, 0u);
    EXPECT_EQ(e.locked, 1);  // no file counts as open either way
}

TEST_F(PawnStage, StructureTerms)
{
    const TermCase cases[] = {
        // Levers: e5 attacked from d6 for White; e4 from d3 and e3 from d2 for Black.
        {"4k3/8/3p4/4P3/8/8/8/4K3 w - -", LeverTerm, {89, 78}, {0, 0}},
        {"4k3/8/8/8/4p3/3P4/8/4K3 w - -", LeverTerm, {0, 0}, {89, 78}},
        {"4k3/8/8/8/8/4p3/3P4/4K3 w - -", LeverTerm, {0, 0}, {89, 78}},
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - -", LeverTerm, {0, 0}, {0, 0}},
        // Two isolated pawns on the half-open d-file.
        {"4k3/8/8/8/3P4/3P4/8/4K3 w - -", DoubledTerm, {-42 - 36, -65 - 50}, {0, 0}},
        {"4k3/8/8/8/3P4/3P4/8/4K3 w - -", IsolatedTerm, {2 * -121 - 24, 2 * -136 - 47}, {0, 0}},
        // The front pawn defended: no undefended-front cost, not isolated.
        {"4k3/8/8/8/3P4/2PP4/8/4K3 w - -", DoubledTerm, {-42, -65}, {0, 0}},
        // Isolated on closed and half-open files, edge and inside.
        {"4k3/p7/8/8/P7/8/8/4K3 w - -", IsolatedTerm, {-31, -26}, {-31, -26}},
        {"4k3/8/8/8/P7/8/8/4K3 w - -", IsolatedTerm, {-75, -87}, {0, 0}},
        {"4k3/3p4/8/8/3P4/8/8/4K3 w - -", IsolatedTerm, {-34, -40}, {-34, -40}},
        {"4k3/p7/8/8/P7/P7/8/4K3 w - -", IsolatedTerm, {2 * -31 - 10, 2 * -26 - 5}, {-31, -26}},
        // Defended pawns and pawns side by side.
        {"4k3/8/8/8/8/2P5/1P6/4K3 w - -", SupportTerm, {48, 25}, {0, 0}},
        {"4k3/8/8/8/8/8/3PP3/4K3 w - -", SupportTerm, {44, 44}, {0, 0}},
        // Edge duo on a half-open file in our half, twice unless an enemy pawn is two ranks ahead beside it.
        {"4k3/8/8/8/8/8/PP6/4K3 w - -", EdgeDuoTerm, {-2, -50}, {0, 0}},
        {"4k3/8/8/8/1p6/8/PP6/4K3 w - -", EdgeDuoTerm, {-1, -25}, {0, 0}},
        {"4k3/p7/8/8/8/8/PP6/4K3 w - -", EdgeDuoTerm, {0, 0}, {0, 0}},
        {"4k3/8/8/PP6/8/8/8/4K3 w - -", EdgeDuoTerm, {0, 0}, {0, 0}},
        // Backward pawns by their stop squares.
        {"4k3/8/8/4p3/2P5/3P4/8/4K3 w - -", BackwardTerm, {-30 - 55, -32 - 86}, {0, 0}},
        {"4k3/8/8/1p6/1P6/P7/8/4K3 w - -", BackwardTerm, {-26 - 55, -25 - 86}, {0, 0}},
        {"4k3/8/8/8/2Pp4/3P4/8/4K3 w - -", BackwardTerm, {-30, -32}, {0, 0}},
        {"4k3/8/8/8/2P5/3P4/8/4K3 w - -", BackwardTerm, {0, 0}, {0, 0}},
        // A second-rank pawn whose step is attacked.
        {"4k3/8/8/8/4p3/8/3P4/4K3 w - -", SecondRankTerm, {-11, -12}, {0, 0}},
        {"4k3/8/8/8/8/4p3/3P4/4K3 w - -", SecondRankTerm, {0, 0}, {0, 0}},
        // First-rank king behind a full wall (two squares on the edge); an enemy pawn behind a king.
        {"4k3/8/8/8/8/8/3PPP2/4K3 w - -", KingRankTerm, {-63, -173}, {0, 0}},
        {"4k3/8/8/8/8/8/6PP/7K w - -", KingRankTerm, {-63, -173}, {0, 0}},
        {"4k3/8/8/8/8/8/3PP3/4K3 w - -", KingRankTerm, {0, 0}, {0, 0}},
        {"6k1/8/8/8/4K3/4p3/8/8 w - -", KingRankTerm, {0, 27}, {0, 0}},
    };
    expectTerms(cases, std::size(cases), &PawnStage::terms);
}

TEST_F(PawnStage, PawnAttacksAndPawnMass)
{
    // d4 attacks c5 and e5 (inside c3-f6); a2 attacks b3 (outside).
    PawnTerms t = terms("4k3/8/8/8/3P4/8/P7/4K3 w - -");
    EXPECT_EQ(halvesOf(t.term[White][PawnAttackTerm]), Pair(2 * 9 + 6, 2 * 11 + 8));
    // Two pawns, mean file (0 + 3) / 2 = 1: kings on e and a lose 5 * sqrt(2) * 3 and 5 * sqrt(2) * 1.
    t = terms("k7/8/8/8/3P4/8/P7/4K3 w - -");
    EXPECT_EQ(halvesOf(t.term[White][PawnMassTerm]), Pair(0, -21));
    EXPECT_EQ(halvesOf(t.term[Black][PawnMassTerm]), Pair(0, -7));
    t = terms("k7/8/8/8/8/8/8/4K3 w - -");
    EXPECT_EQ(t.term[White][PawnMassTerm], 0u);
}

TEST_F(PawnStage, PassedPawnsAndCandidates)
{
    // A passer on the seventh, the defending king on the promotion square: the defender gets (0, 129);
    // the passer's king terms read row 5 at distance 7 (own king) and 0 (enemy king).
    PawnEntry e;
    PawnTerms t = terms("4k3/4P3/8/8/8/8/8/K7 w - -", &e);
    const int own = static_cast<int>(0.5 - 28 * 1.55 * 20), enemy = static_cast<int>(0.5 + 72 * 0 * 20) - 30 * 13;
    EXPECT_EQ(halvesOf(t.term[White][PassedTerm]), Pair(0, -60 + own + enemy));
    EXPECT_EQ(halvesOf(t.term[Black][PassedTerm]), Pair(0, 129));
    EXPECT_EQ(passers(e, White), std::vector<int>{squareAt("e7")});
    // Our own king next to the promotion square.
    t = terms("k7/3KP3/8/8/8/8/8/8 w - -");
    EXPECT_EQ(egOf(t.term[White][PassedTerm]), -60 + egOf(passerOwnKing[5][1]) + egOf(passerEnemyKing[5][4]) + 129);
    EXPECT_EQ(t.term[Black][PassedTerm], 0u);

    // Two passers below the fourth rank: file terms and (33, 128) once, listed in square order.
    t = terms("4k3/8/8/8/8/8/P6P/4K3 w - -", &e);
    EXPECT_EQ(halvesOf(t.term[White][PassedTerm]), Pair(33, 60 + 60 + 128));
    EXPECT_EQ(passers(e, White), (std::vector<int>{squareAt("a2"), squareAt("h2")}));
    // Black's list is in ascending square order too.
    terms("4k3/p6p/8/8/8/8/8/4K3 w - -", &e);
    EXPECT_EQ(passers(e, Black), (std::vector<int>{squareAt("a7"), squareAt("h7")}));
    // A supported passer adds its square's value: c3 defended by b2 (b2 is passed too).
    t = terms("4k3/8/8/8/8/2P5/1P6/4K3 w - -");
    EXPECT_EQ(halvesOf(t.term[White][PassedTerm]), Pair(7 + 33, 11 + 20 - 20 + 128));
    // A pawn behind its own pawn and a pawn in the enemy's attack span are not passed.
    terms("4k3/8/8/8/8/3P4/3P4/4K3 w - -", &e);
    EXPECT_EQ(passers(e, White), std::vector<int>{squareAt("d3")});
    terms("4k3/8/4p3/8/3P4/8/8/4K3 w - -", &e);
    EXPECT_TRUE(passers(e, White).empty());

    // Candidate d3: one helper (c3) against one sentry (e5).
    t = terms("4k3/8/8/4p3/8/2PP4/8/4K3 w - -");
    EXPECT_EQ(halvesOf(t.term[White][CandidateTerm]), Pair(34, 59));
    // Two sentries against one helper.
    t = terms("4k3/8/8/2p1p3/8/2PP4/8/4K3 w - -");
    EXPECT_EQ(t.term[White][CandidateTerm], 0u);
    // The e-file helper does not count with an enemy pawn directly beside the candidate.
    t = terms("4k3/8/8/4p3/8/2PPp3/4P3/4K3 w - -");
    EXPECT_EQ(halvesOf(t.term[White][CandidateTerm]), Pair(34, 59));
    t = terms("4k3/8/2p5/4p3/8/2PPp3/4P3/4K3 w - -");
    EXPECT_EQ(t.term[White][CandidateTerm], 0u);
    // Candidate e5 (d5 is passed) adds the candidate king terms of row 3.
    t = terms("4k3/8/5p2/3PP3/8/8/8/4K3 w - -");
    const int kings = egOf(candidateOwnKing[3][chebyshev(squareAt("e6"), squareAt("e1"))]) +
                      egOf(candidateEnemyKing[3][chebyshev(squareAt("e6"), squareAt("e8"))]);
    EXPECT_EQ(halvesOf(t.term[White][CandidateTerm]), Pair(205, 202 + kings));
}

TEST_F(PawnStage, ShelterAndStorm)
{
    struct Case {
        const char* fen;
        int shelterMg, shelterIndex;
    } cases[] = {
        // e1 with the king-side right: the f2-g2-h2 wall through the g1 sum (960 - 54) beats e1 (240 - 54).
        {"4k3/8/8/8/8/8/5PPP/4K2R w K -", 906, 4},
        {"4k3/8/8/8/8/8/5PPP/4K2R w - -", 186, 0},
        // g1 with storming pawns on g4 and h3: 240 + 2 * 240 - 12 * 8 - 40 * 8 - 18 = 286; 286 / 220 - 2 - 2.
        {"6k1/8/8/8/6p1/7p/5PP1/6K1 w - -", 286, -3},
        // A storming pawn blocked by an own pawn, and one with no own pawn on any lower rank.
        {"6k1/8/8/8/8/7p/7P/6K1 w - -", 240 - 280 - 36, -2},
        {"6k1/8/8/P7/8/7p/8/6K1 w - -", -360 - 36, -1 - 2},
        // The pawn directly in front of the king is left out of the storm (its file still counts).
        {"6k1/8/8/8/8/8/6p1/6K1 w - -", -36, 0},
    };
    for (const Case& c : cases) {
        PawnEntry e;
        const PawnTerms t = terms(c.fen, &e);
        EXPECT_EQ(halvesOf(t.term[White][ShelterTerm]), Pair(c.shelterMg, 0)) << c.fen;
        EXPECT_EQ(e.shelterIndex[White], c.shelterIndex) << c.fen;
    }
}

TEST_F(PawnStage, Contempt)
{
    options.contempt = 10;
    drawValue[White] = 10;
    drawValue[Black] = -10;
    struct Case {
        const char* fen;
        int white;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", -10},  // 16 pawns
        {"rnbqkbnr/ppppppp1/8/8/8/8/PPPPPPP1/RNBQKBNR w KQkq -", 0},    // 14 pawns
        {"4k3/8/8/2ppp3/2PPP3/8/8/4K3 w - -", -20},                     // three black pawns face white pawns
        {"4k3/8/8/2p5/2P5/8/8/4K3 w - -", 0},
    };
    for (const Case& c : cases) {
        const PawnTerms t = terms(c.fen);
        EXPECT_EQ(halvesOf(t.term[White][ContemptTerm]), Pair(c.white, 0)) << c.fen;
        EXPECT_EQ(t.term[Black][ContemptTerm], 0u) << c.fen;
    }
    drawValue[White] = -10;
    EXPECT_EQ(mgOf(terms(cases[0].fen).term[White][ContemptTerm]), 10);
    options.contempt = 0;
    EXPECT_EQ(terms(cases[0].fen).term[White][ContemptTerm], 0u);
    EXPECT_EQ(mgOf(terms(cases[2].fen).term[White][ContemptTerm]), 20);
}

TEST_F(PawnStage, LockedAndFileSpan)
{
    struct Case {
        const char* fen;
        int locked, spanWhite, spanBlack;
    } cases[] = {
        {"4k3/8/4p3/3pP3/3P4/8/8/4K3 w - -", 1, 2, 2},      // a closed chain, the c- and f-files empty
        {"4k3/8/4p3/3pP3/3P4/8/6P1/4K3 w - -", 0, 4, 2},    // an unopposed g-pawn
        {"4k3/8/8/2pppp2/2PPPP2/8/8/4K3 w - -", 0, 4, 4},   // c-f all hold pawns
        {"4k3/8/8/8/8/8/1P3P2/4K3 w - -", 0, 5, 0},
    };
    for (const Case& c : cases) {
        PawnEntry e;
        terms(c.fen, &e);
        EXPECT_EQ(e.locked, c.locked) << c.fen;
        EXPECT_EQ(e.fileSpan[White], c.spanWhite) << c.fen;
        EXPECT_EQ(e.fileSpan[Black], c.spanBlack) << c.fen;
    }
}

const char* const SymmetryFixtures[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R1BQ1RK1 w - -",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    "6k1/5p2/4p1p1/p2pP2p/P2P3P/2P3P1/6K1/8 b - -",
    "2k5/1pp5/p7/P2P4/1P3p2/5Pp1/6P1/6K1 w - -",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -",
};

TEST_F(PawnStage, ColourFlipNegates)
{
    for (const char* fen : SymmetryFixtures) {
        PawnEntry a, b;
        terms(fen, &a);
        terms(flipFen(fen), &b);
        EXPECT_EQ(b.pawnScore, pairNegate(a.pawnScore)) << fen;
        EXPECT_EQ(a.shelterIndex[White], b.shelterIndex[Black]) << fen;
        EXPECT_EQ(a.shelterIndex[Black], b.shelterIndex[White]) << fen;
        EXPECT_EQ(a.fileSpan[White], b.fileSpan[Black]) << fen;
        EXPECT_EQ(a.locked, b.locked) << fen;
        std::vector<int> mirrored;
        for (int sq : passers(a, White))
            mirrored.insert(mirrored.begin(), sq ^ 56);
        std::sort(mirrored.begin(), mirrored.end());
        EXPECT_EQ(passers(b, Black), mirrored) << fen;
    }
}

TEST_F(PawnStage, TableHitsEqualFreshEntries)
{
    // A second probe of the same pawns and kings returns the stored entry, also with other pieces.
    Position pos = fromFen("r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R1BQ1RK1 w - -");
    PawnEntry* first = nullptr;
    const ScorePair score = evaluatePawns(pos, first);
    ASSERT_EQ(first, &pos.pawnHashTable[pos.pawnKingKey & pawnHashMask]);
    Position other = fromFen("r2q1rk1/pp3ppp/4pn2/3p4/2PP4/5N2/PP3PPP/R2Q1RK1 b - -");
    ASSERT_EQ(other.pawnKingKey, pos.pawnKingKey);
    PawnEntry* second = nullptr;
    EXPECT_EQ(evaluatePawns(other, second), score);
    EXPECT_EQ(second, first);

    // Along random games without castling rights every probe equals a fresh computation.
    for (const Position& p : randomPlayouts("r3k2r/pppq1ppp/2npbn2/4p3/4P3/2NPBN2/PPPQ1PPP/R3K2R w - -", 20, 60, 7)) {
        PawnEntry* hit = nullptr;
        const ScorePair s = evaluatePawns(p, hit);
        PawnEntry fresh;
        computePawnEntry(p, fresh);
        ASSERT_EQ(s, fresh.pawnScore);
        ASSERT_EQ(hit->key, fresh.key);
        ASSERT_EQ(std::memcmp(hit->shelterIndex, fresh.shelterIndex, sizeof fresh.shelterIndex), 0);
        ASSERT_EQ(std::memcmp(hit->passedSquares, fresh.passedSquares, sizeof fresh.passedSquares), 0);
        ASSERT_EQ(hit->fileSpan[0], fresh.fileSpan[0]);
        ASSERT_EQ(hit->fileSpan[1], fresh.fileSpan[1]);
        ASSERT_EQ(hit->locked, fresh.locked);
    }
}

} // namespace
} // namespace velsun

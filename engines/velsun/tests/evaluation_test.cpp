// Evaluation: score pairs, derived tables, the KPK bitbase, material and the entry.
#include <array>
#include <cstdlib>
#include <cstring>
#include <random>

#include "board/keys.h"

#include "eval/eval_tables.h"
#include "eval/evaluate.h"
#include "eval/kpk.h"
#include "eval/material.h"
#include "eval/piece_square.h"
#include "eval/score_pair.h"
#include "frontend/threads.h"
#include "moves/generate.h"
#include "test_positions.h"

namespace velsun {
namespace {

class Evaluation : public BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        if (!threadBlocks[0].evalCacheTable) {
            requestedThreads = 1;
            resizeThreadPool();
        }
        clearThreadTables();
        buildEndgameTable();
        initEvaluation();
    }
    void TearDown() override
    {
        registerOptions();
        initEvaluation();
        clearThreadTables();
        BoardTest::TearDown();
    }
    static void clearThreadTables()
    {
        std::memset(static_cast<void*>(threadBlocks[0].evalCacheTable.get()), 0, (evalCacheMask + 1) * sizeof(EvalCacheEntry));
        std::memset(static_cast<void*>(threadBlocks[0].materialHashTable.get()), 0, (materialHashMask + 1) * sizeof(MaterialEntry));
    }
    // A root as the search prepares it.
    static Position root(const std::string& fen)
    {
        Position pos = fromFen(fen);
        pos.psq = sumPieceSquare(pos);
        pos.phase = static_cast<std::int16_t>(sumPhase(pos));
        return pos;
    }
    static int eval(const std::string& fen)
    {
        Position pos = root(fen);
        return evaluate(pos, -35000, 35000);
    }
};

using Pairs = std::vector<std::pair<int, int>>;
Pairs halves(const ScorePair* table, int n)
{
    Pairs out;
    for (int i = 0; i < n; ++i)
        out.push_back({mgOf(table[i]), egOf(table[i])});
    return out;
}

TEST(ScorePairs, AgreeWithPlainIntegers)
{
    std::mt19937 random(12345);
    auto wrap = [](long long v) {
        long long u = ((v % (1LL << 31)) + (1LL << 31)) % (1LL << 31);
        return static_cast<int>(u >= (1LL << 30) ? u - (1LL << 31) : u);
    };
    for (int i = 0; i < 20000; ++i) {
        int a = static_cast<int>(random() % (1u << 31)) - (1 << 30), b = static_cast<int>(random() % (1u << 31)) - (1 << 30);
        int c = static_cast<int>(random() % 4001) - 2000, d = static_cast<int>(random() % 4001) - 2000;
        ScorePair x = makePair(a, c), y = makePair(d, b);
        for (ScorePair r : {pairAdd(x, y), pairSubtract(x, y), pairNegate(x), pairMultiply(x, y)})
            ASSERT_EQ(r & 0x8000000080000000ULL, 0u);
        ASSERT_EQ(mgOf(pairAdd(x, y)), wrap(static_cast<long long>(a) + d));
        ASSERT_EQ(egOf(pairAdd(x, y)), wrap(static_cast<long long>(c) + b));
        ASSERT_EQ(mgOf(pairSubtract(x, y)), wrap(static_cast<long long>(a) - d));
        ASSERT_EQ(egOf(pairNegate(x)), wrap(-static_cast<long long>(c)));
        ASSERT_EQ(mgOf(pairMultiply(x, y)), wrap(static_cast<long long>(a) * d));
        ASSERT_EQ(egOf(pairMultiply(x, y)), wrap(static_cast<long long>(c) * b));
        // Make move's subtraction formula.
        ASSERT_EQ((x + ((0x8000000080000000ULL - y) & 0x7fffffff7fffffffULL)) & 0x7fffffff7fffffffULL, pairSubtract(x, y));
    }
}

TEST_F(Evaluation, MobilityTables)
{
    EXPECT_EQ(halves(knightMobilityValue, 16), (Pairs{{-417, -509}, {-344, -419}, {-284, -346}, {-232, -283}, {-185, -226},
                                                 {-143, -175}, {-104, -127}, {-67, -82}, {-32, -40}, {0, 0}, {32, 38},
                                                 {62, 74}, {90, 109}, {118, 143}, {145, 176}, {171, 207}}));
    EXPECT_EQ(halves(bishopMobilityValue, 16), (Pairs{{-344, -315}, {-272, -249}, {-213, -195}, {-162, -148}, {-116, -107},
                                                 {-74, -68}, {-36, -33}, {0, 0}, {34, 31}, {67, 60}, {97, 89}, {127, 115},
                                                 {155, 141}, {182, 166}, {209, 190}, {234, 214}}));
    EXPECT_EQ(halves(bishopPawnMobilityValue, 16), (Pairs{{-171, -194}, {-139, -157}, {-112, -127}, {-89, -101}, {-68, -77},
                                                     {-49, -56}, {-32, -36}, {-15, -17}, {0, 0}, {15, 17}, {29, 32},
                                                     {42, 48}, {55, 62}, {67, 76}, {79, 90}, {91, 103}}));
    EXPECT_EQ(halves(rookMobilityValue, 16), (Pairs{{-165, -290}, {-126, -222}, {-95, -167}, {-67, -119}, {-43, -76},
                                               {-20, -37}, {0, 0}, {20, 33}, {38, 65}, {55, 96}, {72, 125}, {87, 152},
                                               {103, 179}, {117, 204}, {131, 229}, {145, 253}}));
    EXPECT_EQ(halves(queenMobilityValue, 32),
              (Pairs{{-391, -427}, {-322, -371}, {-266, -326}, {-217, -286}, {-174, -251}, {-134, -219}, {-97, -189},
                     {-63, -161}, {-30, -135}, {0, -110}, {30, -86}, {58, -64}, {85, -42}, {111, -21}, {136, 0},
                     {160, 19}, {184, 38}, {206, 57}, {229, 75}, {250, 93}, {272, 110}, {292, 127}, {313, 143},
                     {333, 159}, {352, 175}, {371, 190}, {390, 205}, {408, 220}, {426, 235}, {444, 249}, {461, 263},
                     {479, 277}}));
}

TEST_F(Evaluation, DerivedTables)
{
    EXPECT_EQ(phaseMap[32], 38);
    EXPECT_EQ(phaseMap[96], 96);
    EXPECT_EQ(tempo[0], 26);
    EXPECT_EQ(tempo[96], 117);
    EXPECT_EQ(fileSpanOfMask[0], 0);
    EXPECT_EQ(fileSpanOfMask[0x81], 8);
    EXPECT_EQ(fileSpanOfMask[0x10], 1);
    EXPECT_EQ(std::vector<int>(selectivity, selectivity + 26),
              (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 17, 19, 22, 24, 27, 30, 33, 36, 40, 43, 47}));
    for (int i = 1; i < 24; ++i)
        EXPECT_EQ(marginTable[i], 61 + 2 * (i - 1) * (i - 1));
    EXPECT_EQ(marginTable[0], 61);
    EXPECT_EQ(piecePhaseValue[96][Pawn], 60);
    EXPECT_EQ(piecePhaseValue[0][Pawn], 97);
    EXPECT_EQ(piecePhaseValue[50][King], 10000);
    const int a8 = 56, a1 = 0;
    EXPECT_EQ(mgOf(pieceSquareValue[zobristIndex(White, Knight, a8)]), -1210);
    EXPECT_EQ(egOf(pieceSquareValue[zobristIndex(White, Knight, a8)]), -400);
    EXPECT_EQ(mgOf(pieceSquareValue[zobristIndex(Black, Knight, a1)]), 1210);
    EXPECT_EQ(egOf(pieceSquareValue[zobristIndex(Black, Knight, a1)]), 400);
    // The two asymmetric grid entries.
    EXPECT_EQ(mgOf(pieceSquareValue[zobristIndex(White, Rook, squareAt("e7"))]), 13 * 6);
    EXPECT_EQ(mgOf(pieceSquareValue[zobristIndex(White, Rook, squareAt("d7"))]), 13 * 7);
    EXPECT_EQ(mgOf(pieceSquareValue[zobristIndex(White, Knight, squareAt("f7"))]), 22);
    EXPECT_EQ(mgOf(pieceSquareValue[zobristIndex(White, Knight, squareAt("c7"))]), 0);
    Pairs supported, candidates;
    for (int rank = 1; rank <= 6; ++rank) {
        supported.push_back({mgOf(supportedPasser[White][rank * 8]), egOf(supportedPasser[White][rank * 8])});
        candidates.push_back({mgOf(candidateValue[White][rank * 8]), egOf(candidateValue[White][rank * 8])});
    }
    EXPECT_EQ(supported, (Pairs{{7, 11}, {7, 11}, {31, 47}, {81, 117}, {155, 223}, {254, 364}}));
    EXPECT_EQ(candidates, (Pairs{{0, 23}, {34, 59}, {102, 119}, {205, 202}, {343, 309}, {514, 440}}));
    EXPECT_EQ(supportedPasser[Black][squareAt("a3")], supportedPasser[White][squareAt("a6")]);
}

TEST_F(Evaluation, KingSafetyOption)
{
    options.kingSafety = 0;
    initEvaluation();
    for (ScorePair p : kingDanger)
        EXPECT_EQ(p, 0u);
    options.kingSafety = 200;
    initEvaluation();
    EXPECT_EQ(mgOf(kingDanger[255]), 29520);
    EXPECT_EQ(mgOf(kingDanger[127]), 29500);
    options.kingSafety = 65;
    initEvaluation();
    EXPECT_EQ(mgOf(kingDanger[1]), 6);
    requestedThreads = 4;
    initEvaluation();
    EXPECT_EQ(selectivity[25], 625 * 10 / 140);
    requestedThreads = 1;
}

// Every move of shallow perfts keeps psq equal to its sum from scratch.
void walkPieceSquares(const Position& pos, int depth)
{
    ASSERT_EQ(pos.psq, sumPieceSquare(pos));
    ASSERT_EQ(pos.phase, sumPhase(pos));
    if (depth == 0)
        return;
    ScoredMove moves[MaxMoves];
    int n = generateAll(pos, moves);
    for (int i = 0; i < n; ++i) {
        Position child;
        if (makeMove(pos, child, moves[i] & 0xffff))
            walkPieceSquares(child, depth - 1);
    }
}

TEST_F(Evaluation, PieceSquareSumFollowsMakeMove)
{
    for (const char* fen : {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
                            "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
                            "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -"})
        walkPieceSquares(root(fen), 3);
}

// An independent solver of king and pawn against king on the real board
// (White has the pawn, which moves up).
struct KpkReference {
    // value[stm][wk][bk][pawn]: 0 unknown, 1 win, 2 draw, 3 impossible.
    std::vector<std::uint8_t> value = std::vector<std::uint8_t>(2 * 64 * 64 * 64, 0);
    static int dist(int a, int b) { return std::max(std::abs(a % 8 - b % 8), std::abs(a / 8 - b / 8)); }
    static bool pawnHits(int pawn, int sq) { return sq / 8 == pawn / 8 + 1 && std::abs(sq % 8 - pawn % 8) == 1; }
    std::uint8_t& at(int stm, int wk, int bk, int p) { return value[((stm * 64 + wk) * 64 + bk) * 64 + p]; }
    KpkReference()
    {
        for (int stm = 0; stm < 2; ++stm)
            for (int wk = 0; wk < 64; ++wk)
                for (int bk = 0; bk < 64; ++bk)
                    for (int p = 8; p < 56; ++p) {
                        std::uint8_t& v = at(stm, wk, bk, p);
                        if (wk == bk || wk == p || bk == p || dist(wk, bk) < 2 || (stm == 0 && pawnHits(p, bk)))
                            v = 3;
                        else if (stm == 0 && p / 8 == 6 && p + 8 != wk && p + 8 != bk &&
                                 (dist(bk, p + 8) > 1 || dist(wk, p + 8) == 1))
                            v = 1;
                    }
        for (bool changed = true; changed;) {
            changed = false;
            for (int stm = 0; stm < 2; ++stm)
                for (int wk = 0; wk < 64; ++wk)
                    for (int bk = 0; bk < 64; ++bk)
                        for (int p = 8; p < 56; ++p) {
                            std::uint8_t& v = at(stm, wk, bk, p);
                            if (v)
                                continue;
                            std::vector<std::uint8_t> next;
                            if (stm == 0) {
                                for (int t = 0; t < 64; ++t)
                                    if (dist(wk, t) == 1 && t != p && dist(t, bk) > 1)
                                        next.push_back(at(1, t, bk, p));
                                if (p / 8 <= 5 && p + 8 != wk && p + 8 != bk) {
                                    next.push_back(at(1, wk, bk, p + 8));
                                    if (p / 8 == 1 && p + 16 != wk && p + 16 != bk)
                                        next.push_back(at(1, wk, bk, p + 16));
                                }
                                bool win = false, unknown = false;
                                for (auto r : next)
                                    win |= r == 1, unknown |= r == 0;
                                if (win || !unknown) {
                                    v = win ? 1 : 2;
                                    changed = true;
                                }
                            } else {
                                bool draw = false, unknown = false, any = false;
                                for (int t = 0; t < 64; ++t) {
                                    if (dist(bk, t) != 1 || dist(t, wk) < 2)
                                        continue;
                                    if (t == p) {
                                        if (dist(wk, p) > 1)
                                            any = draw = true;
                                        continue;
                                    }
                                    if (pawnHits(p, t))
                                        continue;
                                    any = true;
                                    auto r = at(0, wk, t, p);
                                    draw |= r == 2, unknown |= r == 0;
                                }
                                if (!any || draw || !unknown) {
                                    v = (!any || draw) ? 2 : 1;
                                    changed = true;
                                }
                            }
                        }
        }
    }
};

TEST_F(Evaluation, KpkBitbase)
{
    KpkReference reference;
    int compared = 0;
    for (int stm = 0; stm < 2; ++stm)
        for (int wk = 0; wk < 64; ++wk)
            for (int bk = 0; bk < 64; ++bk)
                for (int p = 8; p < 56; ++p) {
                    auto v = reference.at(stm, wk, bk, p);
                    if (v == 3)
                        continue;
                    ++compared;
                    ASSERT_EQ(KpkBitbaseProbe(wk ^ 56, p ^ 56, bk ^ 56, stm == 0), v == 1)
                        << wk << " " << bk << " " << p << " " << stm;
                }
    EXPECT_GT(compared, 300000);
    auto probe = [](const char* wk, const char* p, const char* bk, bool whiteToMove) {
        return KpkBitbaseProbe(squareAt(wk) ^ 56, squareAt(p) ^ 56, squareAt(bk) ^ 56, whiteToMove);
    };
    EXPECT_TRUE(probe("e6", "e5", "e8", true));
    EXPECT_TRUE(probe("e6", "e5", "e8", false));
    EXPECT_FALSE(probe("e5", "e4", "e7", true));
    EXPECT_TRUE(probe("e5", "e4", "e7", false));
    EXPECT_FALSE(probe("a6", "a5", "a8", true));
    EXPECT_EQ(probe("h6", "h5", "h8", true), probe("a6", "a5", "a8", true));
    EXPECT_EQ(probe("g6", "h5", "h8", false), probe("b6", "a5", "a8", false));
}

TEST_F(Evaluation, Material)
{
    struct Case {
        const char* fen;
        int score;
        double scale;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - -", 0, 0},
        {"4k3/8/8/8/8/8/8/3QK3 w - -", 8000 * 96, 1},
        {"3qk3/8/8/8/8/8/8/4K3 b - -", -8000 * 96, 1},
        // Defending king on the queening square, pawn on the fifth, defending rook on the sixth.
        {"4k3/8/r7/4P3/8/8/8/4K2R w - -", 50 * 96, 0.158},
        {"4k2r/8/8/8/4p3/R7/8/4K3 b - -", -50 * 96, 0.158},
    };
    for (const Case& c : cases) {
        MaterialResult r = evaluateMaterial(root(c.fen));
        EXPECT_EQ(r.score, c.score) << c.fen;
        EXPECT_DOUBLE_EQ(r.scale, c.scale) << c.fen;
    }
    // KBNK: better for the strong side as the weak king nears a corner of the bishop's colour.
    const int far = evaluateMaterial(root("8/8/8/3k4/8/8/8/2B1KN2 w - -")).score;
    const int near = evaluateMaterial(root("8/8/8/8/8/1k6/8/2B1KN2 w - -")).score;
    EXPECT_GT(near, far);
    EXPECT_EQ(near, (5000 - 200 * 3 - 80 * 3 - 40 * 4) * 96);
    EXPECT_EQ(threadBlocks[0].materialHashTable[root("8/8/8/3k4/8/8/8/2B1KN2 w - -").materialKeySq & materialHashMask].key, 0u);
    // A pure pawn ending starts from scale 1.3 (then 0.9 for White's four pawns).
    EXPECT_DOUBLE_EQ(evaluateMaterial(root("4k3/pp6/8/8/8/8/PPPP4/4K3 w - -")).scale, 1.3 * 0.9);
    // Two bishops each: the computed path.
    MaterialResult bishops = evaluateMaterial(root("2b1kb2/8/8/8/8/8/8/2B1KB2 w - -"));
    EXPECT_EQ(bishops.score, 0);
    EXPECT_NE(bishops.scale, 0.0);
    // The table answers a second probe with the same result.
    Position pos = root("r1bqk2r/pppp1ppp/2n2n2/4p3/1b2P3/2NP1N2/PPP2PPP/R1BQKB1R w KQkq -");
    MaterialResult first = evaluateMaterial(pos), second = evaluateMaterial(pos);
    EXPECT_EQ(first.score, second.score);
    EXPECT_EQ(first.scale, second.scale);
}

TEST_F(Evaluation, Entry)
{
    EXPECT_EQ(eval("8/8/4k3/4P3/4K3/8/8/8 w - -") != 0, true);
    EXPECT_EQ(eval("4k3/8/4K3/4P3/8/8/8/8 w - -"), 867);
    EXPECT_EQ(eval("4k3/8/4K3/4P3/8/8/8/8 b - -"), -867);
    EXPECT_EQ(eval("4k3/8/8/8/8/8/8/4K3 w - -"), 0);
    options.magnify = 0;
    EXPECT_EQ(eval("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"), 10);
    EXPECT_EQ(eval("rnbqkbnr/ppppppp1/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"), 12);
    options.magnify = 88;
    // The fifty-move fade: a pawn up in a rook ending.
    const char* fen = "4k3/r7/8/8/8/8/P7/4K2R w - -";
    Position pos = root(fen);
    const int base = evaluate(pos, -35000, 35000);
    ASSERT_GT(base, 20);
    for (int rule50 : {100, 101, 110}) {
        clearThreadTables();
        Position faded = root(fen);
        faded.rule50 = static_cast<std::int16_t>(rule50);
        int v = evaluate(faded, -35000, 35000);
        EXPECT_GE(v, 0) << rule50;
        EXPECT_LT(v, base) << rule50;
    }
    clearThreadTables();
    Position at101 = root(fen);
    at101.rule50 = 101;
    Position at110 = root(fen);
    at110.rule50 = 110;
    const int tempoOnly = evaluate(at101, -35000, 35000);
    clearThreadTables();
    EXPECT_EQ(evaluate(at110, -35000, 35000), tempoOnly);
}

TEST_F(Evaluation, LazyExit)
{
    // An estimate far outside the window returns without a full evaluation (nothing cached).
    Position pos = root("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    pos.evalAux = 960 * 1000;
    const int lazy = evaluate(pos, -10, 10);
    EXPECT_GT(lazy, 10);
    EXPECT_NE(threadBlocks[0].evalCacheTable[pos.key & evalCacheMask].key, pos.key);
    // A white pawn on the seventh rank disables it.
    Position seventh = root("rnbqkbn1/ppppppP1/8/8/8/8/PPPPPP1P/RNBQKBNR w KQq -");
    seventh.evalAux = 960 * 1000;
    const int full = evaluate(seventh, -10, 10);
    EXPECT_EQ(threadBlocks[0].evalCacheTable[seventh.key & evalCacheMask].key, seventh.key);
    EXPECT_EQ(threadBlocks[0].evalCacheTable[seventh.key & evalCacheMask].score, full);
}

} // namespace
} // namespace velsun

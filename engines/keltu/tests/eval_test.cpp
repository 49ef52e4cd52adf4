// The evaluation: colour symmetry, weights, caches, hand-computed terms and
// the endgame recogniser.
#include <sstream>

#include "eval/evaluate.h"
#include "fixture.h"
#include "platform/rand15.h"

namespace keltu::test {
namespace {

using KeltuEvalTest = KeltuTest;

std::vector<int> termList(const EvalTerms& t) {
    return {t.pp, t.patc, t.ppas, t.ptorm, t.pc, t.pa, t.pt, t.pd, t.pr,
            t.ataque, t.choques, t.clavadas, t.rinconesFeos, t.otros};
}

// The position with ranks mirrored and colours exchanged.
std::string flipFen(const std::string& fen) {
    std::istringstream in(fen);
    std::string placement, side, castling, ep, half, full;
    in >> placement >> side >> castling >> ep >> half >> full;
    std::vector<std::string> ranks;
    std::stringstream rows(placement);
    for (std::string r; std::getline(rows, r, '/');) ranks.push_back(r);
    auto swapCase = [](std::string s) {
        for (char& c : s) c = std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c))
                                                                          : static_cast<char>(std::toupper(c));
        return s;
    };
    std::string out;
    for (auto it = ranks.rbegin(); it != ranks.rend(); ++it) out += (out.empty() ? "" : "/") + swapCase(*it);
    std::string flippedEp = ep;
    if (ep != "-") flippedEp[1] = ep[1] == '3' ? '6' : '3';
    return out + " " + (side == "w" ? "b" : "w") + " " + (castling == "-" ? "-" : swapCase(castling)) + " " +
           flippedEp + " " + half + " " + full;
}

// Terms of `colour` computed without the caches.
EvalTerms uncachedTerms(SearchState& s, const Board& b, int colour, int* bonus = nullptr) {
    s.evalCacheSlot = nullptr;
    s.pawnCacheSlot = nullptr;
    EvalTerms t;
    const int v = evaluateSide(s, b, colour, &t);
    if (bonus) *bonus = v;
    return t;
}

const char* const variedPositions[] = {
    "4k2r/pppq1ppp/2n2n2/3pp3/1bPP4/2N1PN2/PP1B1PPP/R2QK3 w Qk - 0 8",
    "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1",
    "r5k1/1b3ppp/p3pn2/1p1q4/3P4/P1N1BN2/1P2QPPP/3R2K1 b - - 0 18",
    "2kr4/ppp2ppp/2n5/3q4/3P4/2P2N2/PP1Q1PPP/4RK2 w - - 0 15",
    "8/5k2/3p4/2pP1p2/2P2P2/4K3/8/8 w - - 0 40",
    "8/8/4k3/8/1B6/4K3/5P2/8 w - - 0 50",
    "3qk3/B1p5/1p6/8/3N4/8/2P5/3QK2R w K - 0 1",
    "4k3/pp3ppp/8/3N4/8/8/PPP2PPP/4K3 b - - 0 20",
    "r3k3/p1pq1ppp/1pnbpn2/3p4/3P1B2/2PBPN2/PP1N1PPP/R2QK3 w Qq - 0 9",
    "1k6/ppp5/8/8/8/8/1PP2q2/KR6 w - - 0 30",
    "rnb1kbn1/pppp1ppp/8/4p3/4P1Q1/8/PPPP1PPP/RNB1KBN1 b Qq - 1 3",
    "4r1k1/5pbp/6p1/3N4/2Q5/8/5PPP/2R3K1 w - - 0 25",
    "r3k3/8/8/3pP3/8/8/8/4K2R w Kq d6 0 2",
    "r1b1k3/ppq2ppp/2n1p3/3pP3/3P1B2/P1P2N2/2Q2PPP/R3K3 w Qq - 0 12",
};

TEST_F(KeltuEvalTest, ColourFlipExchangesEveryTerm) {
    int rootSide = 0;
    for (const char* fen : variedPositions) {
        SCOPED_TRACE(fen);
        Board a, f;
        ASSERT_GE(a.setFromFen(fen), 0);
        ASSERT_GE(f.setFromFen(flipFen(fen)), 0) << flipFen(fen);
        for (int colour : {WHITE, BLACK}) {
            state->rootSide = rootSide;
            const EvalTerms original = uncachedTerms(*state, a, colour);
            state->rootSide = rootSide ^ 1;
            const EvalTerms flipped = uncachedTerms(*state, f, colour ^ 1);
            EXPECT_EQ(termList(original), termList(flipped)) << "colour " << colour;
        }
        rootSide ^= 1;
    }
}

TEST_F(KeltuEvalTest, WeightsScaleTheirSums) {
    for (const char* fen : variedPositions) {
        SCOPED_TRACE(fen);
        setFen(fen);
        for (int colour : {WHITE, BLACK}) {
            state->searching = 0;
            int plain = 0;
            const EvalTerms t = uncachedTerms(*state, board(), colour, &plain);
            state->searching = 1;
            int weighted = 0;
            uncachedTerms(*state, board(), colour, &weighted);
            EXPECT_EQ(weighted, plain);

            state->weights[12] = 0;  // ET13
            int noAttack = 0;
            uncachedTerms(*state, board(), colour, &noAttack);
            EXPECT_EQ(noAttack, plain - t.ataque);
            state->weights[12] = 30;

            state->weights[2] = 60;  // ET03
            int doubledPawns = 0;
            uncachedTerms(*state, board(), colour, &doubledPawns);
            EXPECT_EQ(doubledPawns, plain + t.pp);
            state->weights[2] = 30;
        }
    }
    // The positions above exercise the terms whose weights are tested.
    setFen("r1b1k3/ppq2ppp/2n1p3/3pP3/3P1B2/P1P2N2/2Q2PPP/R3K3 w Qq - 0 12");
    const EvalTerms t = uncachedTerms(*state, board(), WHITE);
    EXPECT_NE(t.ataque, 0);
    EXPECT_NE(t.pp, 0);
}

TEST_F(KeltuEvalTest, CachesKeepBothColours) {
    setFen(variedPositions[0]);
    Board& b = board();
    selectEvalSlots(*state, b);
    EvalCacheEntry* slot = state->evalCacheSlot;
    const std::int64_t before = state->evalComputations;
    const int white = evaluateSide(*state, b, WHITE);
    EXPECT_EQ(evaluateSide(*state, b, WHITE), white);
    EXPECT_EQ(state->evalComputations, before + 1);
    EXPECT_EQ(slot->bonus[BLACK], -1);
    const int black = evaluateSide(*state, b, BLACK);
    EXPECT_EQ(state->evalComputations, before + 2);
    EXPECT_EQ(slot->bonus[WHITE], white);
    EXPECT_EQ(slot->bonus[BLACK], black);
    EXPECT_EQ(slot->key1, b.hashKey[1]);
    EXPECT_EQ(slot->key2, b.hashKey[2]);

    // Another position in the same slot clears the other colour's value.
    Board other;
    ASSERT_GE(other.setFromFen(variedPositions[3]), 0);
    evaluateSide(*state, other, WHITE);
    EXPECT_EQ(slot->bonus[BLACK], -1);
    EXPECT_EQ(slot->key1, other.hashKey[1]);
}

TEST_F(KeltuEvalTest, PawnPartIsSharedByPositionsWithTheSamePawns) {
    // Black has 15 piece points, so White's pp is not rescaled by the phase.
    Board a, b;
    ASSERT_GE(a.setFromFen("q3k2r/pp4pp/8/3p4/8/8/PPP3PP/4K3 w - - 0 1"), 0);
    ASSERT_GE(b.setFromFen("q2k3r/pp4pp/8/3p4/8/8/PPP3PP/3K4 b - - 0 1"), 0);
    ASSERT_EQ(a.pawnKey[1], b.pawnKey[1]);
    ASSERT_NE(a.hashKey[1], b.hashKey[1]);
    const EvalTerms fresh = uncachedTerms(*state, b, WHITE);

    selectEvalSlots(*state, a);
    PawnCacheEntry* slot = state->pawnCacheSlot;
    evaluateSide(*state, a, WHITE);
    const std::int16_t weak = slot->value[WHITE];
    EXPECT_GT(weak, 0);  // Black's isolated d-pawn
    EXPECT_EQ(slot->value[BLACK], -1);
    // A marker in the cached value shows that b's evaluation reads it.
    slot->value[WHITE] = static_cast<std::int16_t>(weak + 610);
    selectEvalSlots(*state, b);
    ASSERT_EQ(state->pawnCacheSlot, slot);
    EvalTerms t;
    evaluateSide(*state, b, WHITE, &t);
    EXPECT_EQ(t.pp, fresh.pp + 610);
}

struct TermCase {
    const char* fen;
    int colour;
    std::vector<std::pair<const char*, int>> expected;
};

int termByName(const EvalTerms& t, const std::string& name) {
    const char* names[] = {"pp", "patc", "ppas", "ptorm", "pc", "pa", "pt", "pd", "pr",
                           "ataque", "choques", "clavadas", "rinconesFeos", "otros"};
    const std::vector<int> values = termList(t);
    for (int i = 0; i < 14; ++i)
        if (name == names[i]) return values[i];
    return -999999;
}

TEST_F(KeltuEvalTest, HandComputedTerms) {
    const TermCase cases[] = {
        // Pawns only: PS = PO = 0; the passed pawn wins the race: 125 * 5 * 80 / 65.
        {"8/8/8/4P3/8/8/8/k3K3 w - - 0 1", WHITE, {{"ppas", 769}, {"pr", 7}}},
        // Black queen on e7 (White to move): the e-file pin of the e4 knight counts 30 * 4.
        {"r4rk1/4q3/8/8/4N3/8/8/4K3 w - - 0 1", BLACK, {{"clavadas", 120}}},
        // The same queen on e2 gives no multiplier.
        {"r4rk1/8/8/8/4N3/8/4q3/4K3 w - - 0 1", BLACK, {{"clavadas", 30}}},
        // Two more minor pieces than O: PS * 3 + 30.
        {"4k3/8/8/8/8/8/8/1NB1KBN1 w - - 0 1", WHITE, {{"otros", 66}}},
        // O's knight at home in its half with both squares ahead of it guarded by S's pawns.
        {"4k3/8/4n3/8/8/4P3/8/4K3 w - - 0 1", WHITE, {{"pc", 5}}},
        {"4k3/8/8/8/4n3/8/8/4K3 w - - 0 1", WHITE, {{"pc", 0}}},
    };
    for (const TermCase& c : cases) {
        SCOPED_TRACE(c.fen);
        setFen(c.fen);
        const EvalTerms t = uncachedTerms(*state, board(), c.colour);
        for (const auto& [name, value] : c.expected) EXPECT_EQ(termByName(t, name), value) << name;
        if (std::string(c.fen).find_first_of("NBRQnbrq") == std::string::npos) {
            EXPECT_EQ(t.patc, 0);
            EXPECT_EQ(t.ataque, 0);
            EXPECT_EQ(t.ptorm, 0);
        }
    }
}

TEST_F(KeltuEvalTest, StrengthNoiseScalesTheBonus) {
    setFen(variedPositions[2]);
    int plain = 0;
    uncachedTerms(*state, board(), WHITE, &plain);
    ASSERT_NE(plain, 0);
    state->limitStrength = 1;
    state->elo = 1500;  // k = 11
    for (std::uint32_t seed : {1u, 2u, 3u, 4u}) {
        state->random.seed(seed);
        platform::Rand15 copy(seed);
        const bool even = copy.next() % 2 == 0;
        int noisy = 0;
        uncachedTerms(*state, board(), WHITE, &noisy);
        EXPECT_EQ(noisy, even ? plain * 111 / 100 : plain * 89 / 100) << seed;
    }
}

struct EndingCase {
    const char* fen;
    int verdict;
};

TEST_F(KeltuEvalTest, EndingVerdicts) {
    const EndingCase cases[] = {
        {"8/8/8/3k4/8/8/8/1N2K1N1 w - - 0 1", 0},     {"8/8/3k4/8/8/2K1R3/8/r7 w - - 0 1", 2},
        {"7k/8/8/8/8/7P/4B3/4K3 b - - 0 1", 0},       {"7k/7P/6K1/8/8/8/8/2B5 b - - 0 1", 0},
        {"8/8/6K1/8/8/8/1kp5/7Q w - - 0 1", 0},       {"k7/8/8/8/3P4/8/8/3K4 b - - 0 1", 3},
        {"8/8/3k4/8/8/2K1Q3/8/r7 w - - 0 1", -1},     {"6k1/6pp/8/8/8/7P/4B3/4K3 b - - 0 1", -1},
        {"6k1/7p/8/8/8/7P/4B3/4K3 b - - 0 1", 2},
        // King against a rook pawn from the front.
        {"8/8/8/8/8/k7/P7/1K6 b - - 0 1", 0},
    };
    for (const EndingCase& c : cases) {
        setFen(c.fen);
        const Board& b = board();
        EXPECT_EQ(classifyEnding(*state, b, b.side, b.side ^ 1), c.verdict) << c.fen;
    }
}

TEST_F(KeltuEvalTest, MinorEndingWithoutEnemyPawnsReadsNoPawnSlot) {
    // All (no) Black pawns on the a-file and a White knight: the knight rule
    // needs Black's first pawn, which does not exist.
    setFen("8/8/8/8/8/8/8/KN1bk3 w - - 0 1");
    board().pawns[BLACK][1] = 21;  // a stale slot: 21 - 9 would be a White knight's square
    board().squares[12] = KNIGHT;
    EXPECT_EQ(minorEnding(*state, board(), WHITE, BLACK), 0);
}

// Evaluates both colours at every node of a tree, with the caches.
void walk(SearchState& s, int ply, int depth) {
    Board& b = s.board;
    for (int colour : {WHITE, BLACK}) evaluate(s, b, colour);
    const int pawns = b.pawns[WHITE][0] + b.pawns[BLACK][0];
    if (pawns <= 6 && b.piecePoints[b.side] <= 10 && b.piecePoints[b.side ^ 1] <= 5)
        classifyEnding(s, b, b.side, b.side ^ 1);
    if (ply == depth) return;
    const int n = generateAllLegalMoves(s, b, b.side, ply);
    for (int i = 0; i < n; ++i) {
        const int from = s.moveFrom[ply][i], to = s.moveTo[ply][i];
        b.makeMove(from, to);
        walk(s, ply + 1, depth);
        b.unmakeMove(to, from);
    }
}

TEST_F(KeltuEvalTest, EvaluatesEveryNodeOfTheTestTrees) {
    const char* const roots[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
        "8/8/8/3k4/8/8/8/1N2K1N1 w - - 0 1",
        "8/1k6/8/8/8/2K5/1P6/2B5 w - - 0 1",
        "8/8/3k4/8/8/2K1R3/8/r7 w - - 0 1",
    };
    state->searching = 1;
    for (const char* fen : roots) {
        setFen(fen);
        const std::int64_t before = state->evalComputations;
        walk(*state, 0, 3);
        EXPECT_GT(state->evalComputations, before) << fen;
    }
}

} // namespace
} // namespace keltu::test

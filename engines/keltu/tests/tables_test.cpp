#include <cstdint>
#include <string>
#include <vector>

#include "engine/hash_tables.h"
#include "engine/text.h"
#include "fixture.h"

namespace keltu::test {
namespace {

using KeltuTablesTest = KeltuTest;

TEST_F(KeltuTablesTest, ZobristRecurrence) {
    EXPECT_EQ(zobrist1[0][0][10], 1940570u);
    EXPECT_EQ(zobrist2[0][0][10], 1946049u);
    EXPECT_EQ(zobrist3[0][4][10], 1946047u);
    // The last step of the recurrence: colour 1, square 88, k = 6 (type 6 in both P and Q).
    EXPECT_EQ(zobrist1[1][6][88], 2146240585u);
    EXPECT_LT(zobrist1[1][6][88], 1u << 31);
}

TEST_F(KeltuTablesTest, StartKeysAndAfterDoubleStep) {
    Board& b = board();
    b.setStartPosition();
    EXPECT_EQ(b.hashKey[0], 130379196u);
    EXPECT_EQ(b.hashKey[1], 130163336u);
    EXPECT_EQ(b.hashKey[2], 87546292u);
    b.makeMove(sq("e2"), sq("e4"));
    EXPECT_EQ(b.epSquare, 0);
    EXPECT_EQ(b.hashKey[0], 1776557263u);
    EXPECT_EQ(b.hashKey[1], 1776512537u);
    EXPECT_EQ(b.hashKey[2], 1782180833u);
    Board f;
    ASSERT_EQ(f.setFromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"), BLACK);
    EXPECT_EQ(f.hashKey[0], b.hashKey[0]);
    EXPECT_EQ(f.hashKey[1], b.hashKey[1]);
    EXPECT_EQ(f.hashKey[2], b.hashKey[2]);
    EXPECT_EQ(f.pawnKey[0], b.pawnKey[0]);
    EXPECT_EQ(f.pawnKey[1], b.pawnKey[1]);
}

TEST_F(KeltuTablesTest, SquareTables) {
    EXPECT_EQ(onBoard[99], 0);
    EXPECT_EQ(onBoard[88], 1);
    EXPECT_EQ(squareBit[18], 1ULL);
    EXPECT_EQ(squareBit[11], 1ULL << 7);
    EXPECT_EQ(squareBit[81], 1ULL << 63);
    EXPECT_EQ(lineStep[11][88], 11);
    EXPECT_EQ(diagonalLine[11][88], 11);
    EXPECT_EQ(straightLine[11][88], 0);
    EXPECT_EQ(straightLine[15][85], 10);
    EXPECT_EQ(betweenMask[11][14], squareBit[12] | squareBit[13]);
    EXPECT_EQ(betweenMask[11][12], 0ULL);
    EXPECT_EQ(lineOrKnight[12][33], 1);
    EXPECT_EQ(lineOrKnight[12][34], 1);
    EXPECT_EQ(lineOrKnight[12][35], 0);
    // A white pawn on e4 is supported from d/f ranks 1..4, and its front span
    // is files d-f of ranks 5..8.
    EXPECT_TRUE(supportMask[WHITE][45] & squareBit[34]);
    EXPECT_TRUE(supportMask[WHITE][45] & squareBit[46]);
    EXPECT_FALSE(supportMask[WHITE][45] & squareBit[56]);
    EXPECT_TRUE(frontSpan[WHITE][45] & squareBit[86]);
    EXPECT_FALSE(frontSpan[WHITE][45] & squareBit[45]);
    EXPECT_TRUE(frontSpan[BLACK][45] & squareBit[14]);
}

TEST_F(KeltuTablesTest, TargetsAndZones) {
    const SearchState& s = *state;
    EXPECT_EQ(s.knightTargets[12][0], sq("c3"));
    EXPECT_EQ(s.knightTargets[12][1], sq("d2"));
    EXPECT_EQ(s.knightTargets[12][2], sq("a3"));
    EXPECT_EQ(s.knightTargets[12][3], 0);
    const int e1Targets[] = {sq("f1"), sq("f2"), sq("e2"), sq("d2"), sq("d1"), 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(s.kingTargets[15][i], e1Targets[i]) << i;
    EXPECT_EQ(s.kingDistance[11][88], 7);
    EXPECT_EQ(s.nearZone1[sq("d4")][sq("e5")], 1);
    EXPECT_EQ(s.nearZone1[sq("d4")][sq("f6")], 0);
    EXPECT_EQ(s.nearZone2[sq("d4")][sq("f6")], 1);
    EXPECT_EQ(s.nearZone2[sq("a1")][sq("d4")], 1);
    // A corner king counts as standing on b1.
    EXPECT_EQ(s.rookFileWeight[11][sq("c2")], 14);
    EXPECT_EQ(s.rookRankWeight[11][sq("c2")], 13);
    EXPECT_EQ(s.bishopReachWeight[11][sq("d1")], 6);
    EXPECT_EQ(s.queenReachWeight[sq("g1")][sq("g5")], 2);
    EXPECT_EQ(s.queenReachWeight[sq("g1")][sq("a8")], 0);
}

TEST_F(KeltuTablesTest, HashSizesAndClear) {
    SearchState& s = *state;
    EXPECT_EQ(s.hashMegabytes(), 8u);
    EXPECT_EQ(s.hash.ttCount(), 237880u);
    EXPECT_EQ(s.hash.evalCount(), 371200u);
    EXPECT_EQ(s.hash.pawnCount(), 16000u);
    EXPECT_EQ(s.hashFull(), 0);
    for (std::size_t i = 0; i < s.hash.ttCount(); i += 2) s.hash.tt()[i].key1 = 5;
    EXPECT_EQ(s.hashFull(), 500);
    s.clearTranspositionTable();
    EXPECT_EQ(s.hashFull(), 0);
}

TEST_F(KeltuTablesTest, HashSizeHalvesUntilItFits) {
    const std::uint64_t gb = 1ULL << 30;
    EXPECT_EQ(fittingHashMegabytes(8, 16 * gb), 8u);
    EXPECT_EQ(fittingHashMegabytes(4000, 16 * gb), 4000u);
    EXPECT_EQ(fittingHashMegabytes(10000, 16 * gb), 5000u);
    EXPECT_EQ(fittingHashMegabytes(10000, 2 * gb), 625u);
    EXPECT_EQ(fittingHashMegabytes(0, 2 * gb), 1u);
    HashTables t;
    t.allocate(64, 64 * bytesPerMb);
    EXPECT_EQ(t.megabytes(), 32u);
    EXPECT_EQ(t.ttCount(), 32 * ttEntriesPerMb);
}

TEST_F(KeltuTablesTest, StoreMergesBoundsAndAges) {
    SearchState& s = *state;
    Board& b = board();
    TTEntry& e = s.hash.ttSlot(b.hashKey[0]);
    storeEntry(e, b, 5, 2, 100, BOUND_UPPER, 15, 25, s.hash.generation());
    storeEntry(e, b, 5, 2, 100, BOUND_LOWER, 15, 25, s.hash.generation());
    EXPECT_EQ(e.bound, BOUND_EXACT);
    storeEntry(e, b, 5, 2, 101, BOUND_LOWER, 15, 25, s.hash.generation());
    EXPECT_EQ(e.bound, BOUND_LOWER);
    EXPECT_TRUE(s.hash.isCurrent(e));
    EXPECT_EQ(s.hash.storedPly(e), 2);

    TTEntry& other = s.hash.tt()[(b.hashKey[0] + 1) % s.hash.ttCount()];
    other.storedPly = 5;
    other.stamp = s.hash.generation();
    s.lastRootPly = 10;
    s.rootPly = 12;
    s.ageTranspositionTable();
    EXPECT_EQ(s.hash.storedPly(e), 125);
    EXPECT_EQ(s.hash.storedPly(other), 3);
    EXPECT_FALSE(s.hash.isCurrent(other));
}

// The state of each entry after a run of searches (root moves, searches of
// the same root after another line, probes and stores between them) is what
// a pass over the whole table at each search start gives: every entry old,
// its ply shifted by the root's move and dropped outside 1..125. The run is
// longer than the generation stamps reach, so it passes their renumbering.
TEST_F(KeltuTablesTest, AgingMatchesAWalkAtEachSearch) {
    struct Walked {
        int storedPly = 125;
        bool old = true;
    };
    HashTables t;
    t.allocate(1);
    constexpr std::size_t count = 64;
    std::vector<Walked> walked(count);
    const auto walkAge = [&](int shift) {
        for (Walked& w : walked) {
            if (w.storedPly == 125) continue;
            w.old = true;
            w.storedPly += shift;
            if (w.storedPly < 1 || w.storedPly > 125) w.storedPly = 125;
        }
    };
    const auto expectSame = [&](int search) {
        for (std::size_t i = 0; i < count; ++i) {
            ASSERT_EQ(t.storedPly(t.tt()[i]), walked[i].storedPly) << "entry " << i << " after " << search << " searches";
            if (walked[i].storedPly == 125) continue;
            ASSERT_EQ(!t.isCurrent(t.tt()[i]), walked[i].old) << "entry " << i << " after " << search << " searches";
        }
    };
    Board b;
    b.setStartPosition();
    int rootPly = 0;
    std::uint32_t noise = 12345;
    const auto next = [&](std::uint32_t n) {
        noise = noise * 1103515245u + 12345u;
        return (noise >> 16) % n;
    };
    for (int search = 1; search <= 700; ++search) {
        // Mostly forward by two plies (in every other stretch of a hundred
        // searches mostly back, as through taken-back moves, so that plies
        // also rise past 125); sometimes one, the other way, or the same root.
        const int pick = static_cast<int>(next(10));
        const int direction = (search / 100) % 2 == 0 ? 1 : -1;
        if (pick == 9) {
            t.markOld();
            for (Walked& w : walked) w.old = true;
        } else {
            const int shift = direction * (pick < 6 ? -2 : pick == 6 ? -1 : pick == 7 ? 2 : 1);
            t.age(rootPly, rootPly - shift);
            rootPly -= shift;
            walkAge(shift);
        }
        expectSame(search);
        // The search stores some entries and finds others.
        for (int k = 0; k < 6; ++k) {
            const std::size_t i = next(count);
            if (next(3) == 0) {
                t.touch(t.tt()[i]);
                walked[i].old = false;
            } else {
                const int ply = static_cast<int>(next(maxPly));
                storeEntry(t.tt()[i], b, 3, ply, 0, BOUND_EXACT, 0, 0, t.generation());
                walked[i] = Walked{ply, false};
            }
        }
        expectSame(search);
    }
    t.clearTransposition();
    for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(t.storedPly(t.tt()[i]), 125);
}

// A mate score is held as the distance from the storing node and read back
// as the distance from the root of the probing node; other scores pass as
// they are.
TEST_F(KeltuTablesTest, MateScoresAreHeldRelativeToTheNode) {
    SearchState& s = *state;
    Board& b = board();
    TTEntry& e = s.hash.ttSlot(b.hashKey[0]);
    const struct {
        int storePly, score, held, probePly, read;
    } cases[] = {
        {5, 28800 - 9, 28800 - 4, 9, 28800 - 13},   // mate at ply 9, four plies below the node
        {5, 28800 - 9, 28800 - 4, 3, 28800 - 7},
        {4, 7 - 28800, 3 - 28800, 2, 5 - 28800},    // mated three plies below the node
        {4, 7 - 28800, 3 - 28800, 6, 9 - 28800},
        {3, 28750 - 11, 28750 - 8, 5, 28750 - 13},  // the weaker mate score beyond a known distance
        {0, 28800 - 3, 28800 - 3, 2, 28800 - 5},
        {6, scoreLimit, scoreLimit, 2, scoreLimit},
        {6, -scoreLimit, -scoreLimit, 2, -scoreLimit},
        {6, 150, 150, 1, 150},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scoreToTable(c.score, c.storePly), c.held) << c.score << " at ply " << c.storePly;
        storeEntry(e, b, 4, c.storePly, c.score, BOUND_EXACT, 0, 0, s.hash.generation());
        EXPECT_EQ(e.score, c.held) << c.score << " at ply " << c.storePly;
        EXPECT_EQ(entryScore(e, c.storePly), c.score) << c.score << " at ply " << c.storePly;
        EXPECT_EQ(entryScore(e, c.probePly), c.read) << c.score << " probed at ply " << c.probePly;
    }
    // Bounds of one mate stored at one ply still merge.
    storeEntry(e, b, 4, 3, 28790, BOUND_LOWER, 0, 0, s.hash.generation());
    storeEntry(e, b, 4, 3, 28790, BOUND_UPPER, 0, 0, s.hash.generation());
    EXPECT_EQ(e.bound, BOUND_EXACT);
}

TEST_F(KeltuTablesTest, TextHelpers) {
    struct Case {
        const char* text;
        std::size_t pos;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"level 40", 6, 40},          {"level 40", 5, 40},         {"sd -3", 3, -3},
        {"sd", 2, std::nullopt},      {"sd x", 3, std::nullopt},   {"sd -", 3, std::nullopt},
        {"n 99999999999", 2, INT32_MAX}, {"n -99999999999", 2, INT32_MIN}, {"n 7z", 2, 7},
    };
    for (const Case& c : cases) EXPECT_EQ(parseNumber(c.text, c.pos), c.value) << c.text;
    EXPECT_EQ(squareFromText("e2", 0), 25);
    EXPECT_EQ(squareFromText("h8", 0), 88);
    EXPECT_EQ(squareFromText("e9", 0), 0);
    EXPECT_EQ(squareFromText("i2", 0), 0);
    EXPECT_EQ(squareFromText("e", 0), 0);
    EXPECT_EQ(digitValue('7'), 7);
    EXPECT_EQ(digitValue('x'), -1);
}

} // namespace
} // namespace keltu::test

// The material table, the evaluation lookup tables and the king-and-pawn rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "board_checker.h"
#include "eval/king_pawn_king.h"
#include "eval/lookup_tables.h"
#include "eval/material_table.h"
#include "eval/piece_tables.h"

namespace tarno {
namespace {

class EvalTablesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitEvaluationTables(*test::NewBoard()); }
};

// Counts in the order Q, R, B, N, P for White and for Black.
MaterialEntry Entry(int wq, int wr, int wb, int wn, int wp, int bq, int br, int bb, int bn, int bp)
{
    MaterialCounts c{wq, bq, wr, br, wb, bb, wn, bn, wp, bp};
    MaterialEntry built = MaterialTable[MaterialIndex(c)];
    MaterialEntry direct = ComputeMaterialEntry(c);
    EXPECT_EQ(built.openingBalance, direct.openingBalance);
    EXPECT_EQ(built.endgameCode, direct.endgameCode);
    return built;
}

TEST_F(EvalTablesTest, MaterialEntries)
{
    MaterialEntry bishops = Entry(0, 0, 1, 0, 0, 0, 0, 1, 0, 0);
    EXPECT_EQ(bishops.endgameCode, 0x89);
    EXPECT_EQ(bishops.whiteScale, 0);
    EXPECT_EQ(bishops.blackScale, 0);

    MaterialEntry kings = Entry(0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(kings.endgameCode, 0x80);
    EXPECT_EQ(kings.whiteScale + kings.blackScale, 0);
    EXPECT_EQ(kings.phase, 0);

    MaterialEntry bishopKnight = Entry(0, 0, 1, 1, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(bishopKnight.endgameCode, 13);
    EXPECT_EQ(bishopKnight.endgameBalance, 2020);
    EXPECT_EQ(bishopKnight.openingBalance, 140);
    EXPECT_EQ(bishopKnight.whiteScale, 16);
    EXPECT_EQ(bishopKnight.blackScale, 1);

    MaterialEntry knights = Entry(0, 0, 0, 2, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(knights.endgameCode, 0xe0);
    EXPECT_EQ(knights.whiteScale, 1);
    EXPECT_EQ(knights.blackScale, 1);

    MaterialEntry knightPawns = Entry(0, 0, 0, 1, 3, 0, 1, 0, 0, 0);
    EXPECT_EQ(knightPawns.openingBalance, -80);
    EXPECT_EQ(knightPawns.endgameBalance, 150);
    EXPECT_EQ(knightPawns.whiteScale, 16);
    EXPECT_EQ(knightPawns.blackScale, 1);

    // The same rows with the colours exchanged: scales and mop-up bits swap, the bonus turns.
    MaterialEntry mirrored = Entry(0, 1, 0, 0, 0, 0, 0, 0, 1, 3);
    EXPECT_EQ(mirrored.endgameBalance, -150);
    EXPECT_EQ(mirrored.whiteScale, 1);
    EXPECT_EQ(mirrored.blackScale, 16);
    EXPECT_EQ(Entry(0, 0, 0, 0, 0, 0, 0, 1, 1, 0).endgameCode, 14);
    EXPECT_EQ(Entry(0, 0, 0, 0, 0, 0, 0, 1, 1, 0).endgameBalance, -2020);

    EXPECT_EQ(Entry(1, 2, 2, 2, 8, 1, 2, 2, 2, 8).phase, 64);
    EXPECT_EQ(Entry(1, 2, 2, 2, 8, 1, 2, 2, 2, 8).whiteScale, 16);

    // Codes of the table.
    EXPECT_EQ(Entry(0, 0, 0, 0, 1, 0, 0, 0, 0, 0).endgameCode & kEndgameCodeMask, 1);
    EXPECT_EQ(Entry(0, 0, 0, 0, 0, 0, 0, 0, 0, 1).endgameCode & kEndgameCodeMask, 2);
    EXPECT_EQ(Entry(0, 0, 0, 0, 3, 0, 0, 0, 0, 2).endgameCode & kEndgameCodeMask, 10);
    EXPECT_EQ(Entry(0, 1, 0, 0, 1, 0, 1, 0, 0, 0).endgameCode & kEndgameCodeMask, 11);
    EXPECT_EQ(Entry(0, 2, 0, 0, 2, 0, 1, 0, 0, 3).endgameCode & kEndgameCodeMask, 15);
    EXPECT_EQ(Entry(1, 0, 0, 0, 0, 0, 1, 1, 0, 2).endgameCode & kEndgameCodeMask, 18);
    EXPECT_EQ(Entry(0, 0, 0, 1, 1, 0, 0, 0, 0, 0).endgameCode & kEndgameCodeMask, 22);
    EXPECT_EQ(Entry(0, 0, 1, 0, 2, 0, 0, 0, 0, 1).endgameCode & kEndgameCodeMask, 7);

    // A queen against a bare king: D = 10, the bonus, Black's scale 1 and White's mop-up.
    MaterialEntry queen = Entry(1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(queen.openingBalance, 100);
    EXPECT_EQ(queen.endgameBalance, 2000);
    EXPECT_EQ(queen.blackScale, 1);
    EXPECT_EQ(queen.endgameCode, kWhiteMopsUp);
}

TEST_F(EvalTablesTest, PhaseTable)
{
    const int rows[][2] = {{0, 0}, {11, 0}, {12, 2}, {15, 8}, {16, 8}, {17, 10}, {29, 34},
                           {30, 35}, {58, 63}, {59, 64}, {64, 64}};
    for (const auto& row : rows)
        EXPECT_EQ(PhaseTable[row[0]], row[1]) << row[0];
}

TEST_F(EvalTablesTest, LookupTables)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(PawnThreatTable[0][i], 0);
    EXPECT_EQ(PawnThreatTable[0x0020][0], 21);
    EXPECT_EQ(PawnThreatTable[0x0020][1], 0);
    EXPECT_EQ(PawnThreatTable[0x0020][2], 21);
    EXPECT_EQ(PawnThreatTable[0x0020][3], 0);
    EXPECT_EQ(PawnThreatTable[0x2080][0], 0);
    EXPECT_EQ(PawnThreatTable[0x2080][1], 32);
    EXPECT_EQ(PawnThreatTable[0x2080][2], 2);
    EXPECT_EQ(PawnThreatTable[0x2080][3], 16);

    EXPECT_EQ(KingZoneWeight[0][0], 1);
    EXPECT_EQ(KingZoneWeight[0][1], 1);
    EXPECT_EQ(KingZoneWeight[0x0024][0], 1 + 1 + 2); // White queen and pawn, nothing of Black
    EXPECT_EQ(KingZoneWeight[0x0024][1], 0 + 0 + 0);

    EXPECT_EQ(KingAttackDivisorTable[0], 7);
    EXPECT_EQ(KingAttackDivisorTable[0x40], 5);
    EXPECT_EQ(KingAttackDivisorTable[0x40 | 0x20 | 0x1], 1);
    EXPECT_EQ(PieceMaterialTable[0x40 | 0x20 | 0x4 | 0x1], 9 + 10 + 3 + 3);

    EXPECT_EQ(LowestBit[0], -1);
    EXPECT_EQ(HighestBit[0], -1);
    EXPECT_EQ(LowestBit[0x28], 3);
    EXPECT_EQ(HighestBit[0x28], 5);
    EXPECT_EQ(BitCount[0xff], 8);
    EXPECT_EQ(PawnCentreFile[0x81], 3);
    EXPECT_EQ(PawnCentreFile[0], 0);

    EXPECT_EQ(AttackerKindsBonus[0x04 | 0x01], 2); // queen and a minor
    EXPECT_EQ(AttackerKindsBonus[0x80], 0);        // lone king
    EXPECT_EQ(AttackerKindsBonus[0x80 | 0x08 | 0x04], 3);
    EXPECT_EQ(AttackerKindsBonus[0x02], 1);        // two minors

    EXPECT_EQ(PassedKingFile[7 * 64 + 6 * 8 + 5], 8 * 5 * 4);
    EXPECT_EQ(PassedKingFileEnding[3 * 64 + 2 * 8 + 1], 8 * 2 * 4);
}

int Sq(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }

TEST_F(EvalTablesTest, KingAndPawnAgainstKingCases)
{
    struct Case { const char* king; const char* pawn; const char* defender; bool whiteToMove; bool win; };
    const Case cases[] = {
        {"e6", "e5", "e8", true, true},  {"e6", "e5", "e8", false, true},
        {"e5", "e4", "e7", false, true}, {"e5", "e4", "e7", true, false},
        {"b5", "a5", "b8", true, false}, {"b5", "a5", "b8", false, false},
        {"h6", "h5", "h8", true, false}, {"h6", "h5", "h8", false, false},
        {"a6", "c7", "a8", false, true}, {"a6", "c7", "a8", true, true},
        {"b6", "c7", "a8", false, true}, {"h6", "f7", "h8", false, true}, {"g6", "f7", "h8", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.king) + c.pawn + c.defender + (c.whiteToMove ? " w" : " b"));
        int bonus = KingPawnKingBonus(c.whiteToMove, false, Sq(c.king), Sq(c.defender), Sq(c.pawn));
        EXPECT_EQ(bonus != 0, c.win);
    }
    // Black's pawn: the mirror of Ke6, Pe5 against Ke8.
    EXPECT_EQ(KingPawnKingBonus(false, true, Sq("e3"), Sq("e1"), Sq("e4")), 2873);
    EXPECT_EQ(KingPawnKingBonus(true, false, Sq("e6"), Sq("e8"), Sq("e5")), 2000 + 97 * (5 + 4));
}

// Exact king-and-pawn results by retrograde analysis: White king, White pawn
// (ranks 2-7), Black king; promotion to a queen or a rook wins unless the piece
// is lost at once or Black is stalemated (the rules count the rook promotions
// that avoid a stalemate, e.g. Ka4, Pb7 against Ka6).
class KpkSolver {
public:
    KpkSolver()
    {
        result_.assign(2 * 64 * 64 * 64, 0);
        for (bool changed = true; changed;) {
            changed = false;
            for (int side = 0; side < 2; ++side)
                for (int k = 0; k < 64; ++k)
                    for (int d = 0; d < 64; ++d)
                        for (int p = 8; p < 56; ++p)
                            if (Valid(side, k, d, p) && !Win(side, k, d, p) && Compute(side, k, d, p)) {
                                result_[Index(side, k, d, p)] = 1;
                                changed = true;
                            }
        }
    }
    static bool Adjacent(int a, int b) { return std::abs(a % 8 - b % 8) <= 1 && std::abs(a / 8 - b / 8) <= 1; }
    static bool PawnAttacks(int p, int s) { return s / 8 == p / 8 + 1 && std::abs(s % 8 - p % 8) == 1; }
    // White to move = side 0.
    static bool Valid(int side, int k, int d, int p)
    {
        if (k == d || k == p || d == p || Adjacent(k, d))
            return false;
        return side == 1 || !PawnAttacks(p, d);
    }
    bool Win(int side, int k, int d, int p) const { return result_[Index(side, k, d, p)] != 0; }

private:
    static int Index(int side, int k, int d, int p) { return ((side * 64 + k) * 64 + d) * 64 + p; }
    static bool Step(int s, int i, int& t)
    {
        static const int df[8] = {1, 1, 1, 0, 0, -1, -1, -1}, dr[8] = {1, 0, -1, 1, -1, 1, 0, -1};
        int f = s % 8 + df[i], r = s / 8 + dr[i];
        if (f < 0 || f > 7 || r < 0 || r > 7)
            return false;
        t = r * 8 + f;
        return true;
    }
    // Black to move after a promotion on q to a queen (or a rook): does White win?
    static bool PromotionWins(int k, int d, int q, bool rook)
    {
        auto queenAttacks = [&](int s) {
            if (s == q)
                return false;
            int df = s % 8 - q % 8, dr = s / 8 - q / 8;
            if (!(df == 0 || dr == 0 || (!rook && std::abs(df) == std::abs(dr))))
                return false;
            int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
            for (int t = q + sr * 8 + sf; t != s; t += sr * 8 + sf)
                if (t == k)
                    return false; // the own king blocks; the Black king is the mover
            return true;
        };
        bool inCheck = queenAttacks(d);
        bool anyMove = false;
        for (int i = 0; i < 8; ++i) {
            int t;
            if (!Step(d, i, t) || Adjacent(t, k))
                continue;
            if (t == q)
                return false; // the queen is taken
            anyMove = anyMove || !queenAttacks(t);
        }
        return anyMove || inCheck; // KQK is won; without a move mate wins and stalemate draws
    }
    bool Compute(int side, int k, int d, int p) const
    {
        if (side == 0) {
            for (int i = 0; i < 8; ++i) {
                int t;
                if (Step(k, i, t) && t != p && !Adjacent(t, d) && Win(1, t, d, p))
                    return true;
            }
            int push = p + 8;
            if (push != k && push != d) {
                if (push >= 56) {
                    if (PromotionWins(k, d, push, false) || PromotionWins(k, d, push, true))
                        return true;
                } else if (Win(1, k, d, push)) {
                    return true;
                }
                if (p / 8 == 1 && p + 16 != k && p + 16 != d && Win(1, k, d, p + 16))
                    return true;
            }
            return false;
        }
        bool anyMove = false;
        for (int i = 0; i < 8; ++i) {
            int t;
            if (!Step(d, i, t) || Adjacent(t, k) || PawnAttacks(p, t))
                continue;
            if (t == p)
                return false; // the undefended pawn is taken
            anyMove = true;
            if (!Win(0, k, t, p))
                return false;
        }
        return anyMove || PawnAttacks(p, d);
    }
    std::vector<std::uint8_t> result_;
};

int BoardSquare(int s) { return MakeSquare(s % 8, s / 8); }

TEST_F(EvalTablesTest, KingAndPawnRulesAgreeWithRetrogradeAnalysis)
{
    KpkSolver solver;
    int positions = 0, disagreements = 0;
    for (int side = 0; side < 2; ++side) {
        for (int k = 0; k < 64; ++k) {
            for (int d = 0; d < 64; ++d) {
                for (int p = 8; p < 56; ++p) {
                    if (!KpkSolver::Valid(side, k, d, p))
                        continue;
                    ++positions;
                    bool exact = solver.Win(side, k, d, p);
                    // The stalemate positions the rules count as wins.
                    bool stalemated = side == 1 && ((d == 56 && p == 50 && (k == 40 || k == 41)) ||
                                                    (d == 63 && p == 53 && (k == 47 || k == 46)));
                    if (stalemated)
                        exact = true;
                    bool rules = KingPawnKingBonus(side == 0, false, BoardSquare(k), BoardSquare(d), BoardSquare(p)) != 0;
                    if (rules != exact && ++disagreements <= 10)
                        ADD_FAILURE() << "K " << k << " D " << d << " P " << p << (side ? " b" : " w")
                                      << ": rules " << rules << " exact " << exact;
                }
            }
        }
    }
    EXPECT_EQ(disagreements, 0) << "of " << positions << " positions";
}

} // namespace
} // namespace tarno

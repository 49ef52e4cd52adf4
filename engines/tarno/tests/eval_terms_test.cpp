// Pawn structure and pawn hash, king safety, passed pawns and races, endgame knowledge.
#include <gtest/gtest.h>

#include "board_checker.h"
#include "eval/endgame.h"
#include "eval/evaluation.h"
#include "eval/king_safety.h"
#include "eval/passed_pawns.h"
#include "eval/pawn_structure.h"
#include "eval/piece_tables.h"
#include "eval/square_tables.h"

namespace tarno {
namespace {

class EvalTermsTest : public test::BoardFixture {
protected:
    // Sets the position and runs the first evaluation steps on it.
    EvalState& Prepare(const char* fen)
    {
        Set(fen);
        BeginEvaluation(*board);
        return board->eval;
    }
    static int Sq(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }
};

TEST_F(EvalTermsTest, ConnectedPawnsSideBySide)
{
    EvalState& e = Prepare("4k3/8/8/3PP3/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(e.pawnScratch.whiteOpening, 24);
    EXPECT_EQ(e.pawnScratch.whiteEndgame, 0);
    EXPECT_EQ(e.pawnScratch.whiteFront & 0xff, 0x18u); // both passed
    EXPECT_EQ(FileField(e.pawnScratch.whiteFront, 3, 0), 4);
}

TEST_F(EvalTermsTest, IsolatedDoubledPawnAndThePasserInFront)
{
    EvalState& e = Prepare("4k3/8/8/4P3/8/4P3/8/4K3 w - - 0 1");
    const PawnEntry& p = e.pawnScratch;
    // The e5 passer pays nothing; the e3 pawn pays the isolated values and the doubled -10/-30.
    EXPECT_EQ(p.whiteOpening, -(IsolatedPawnOpening[0][Sq("e3")] + 10));
    EXPECT_EQ(p.whiteEndgame, -(IsolatedPawnEndgame[0][Sq("e3")] + 30));
    EXPECT_EQ(FileField(p.whiteFiles, 4, 0), 2);
    EXPECT_EQ(FileField(p.whiteRear, 4, 7), 2);
}

TEST_F(EvalTermsTest, BackwardAndCandidatePawns)
{
    EvalState& e = Prepare("4k3/8/2p1p3/3p4/3P4/2P5/8/4K3 w - - 0 1");
    const PawnEntry& p = e.pawnScratch;
    EXPECT_EQ(p.whiteFront & 0xff, 0u);
    EXPECT_EQ(p.blackFront & 0xff, 0u);
    // Black's e6 pawn: no pawn defends it, and White's d4 pawn alone controls e5 in front of it.
    EXPECT_TRUE(FileFlag(p.blackBackward, 4));
    EXPECT_EQ(FileField(p.blackBackward, 4, 0), 5);
    // A candidate: White's b-pawn against one Black a-pawn with a White c-pawn beside.
    EvalState& c = Prepare("4k3/8/p7/8/1PP5/8/8/4K3 w - - 0 1");
    EXPECT_TRUE(FileFlag(c.pawnScratch.whiteRear, 1));
}

TEST_F(EvalTermsTest, NoPawnsGiveTheNoneValues)
{
    EvalState& e = Prepare("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    const PawnEntry& p = e.pawnScratch;
    EXPECT_EQ(p.whiteOpening | p.blackOpening | p.whiteEndgame | p.blackEndgame, 0);
    EXPECT_EQ(p.whiteFiles | p.blackFiles | p.whiteBackward | p.blackBackward, 0u);
    for (int f = 0; f < 8; ++f) {
        EXPECT_EQ(FileField(p.whiteFront, f, -1), 0);
        EXPECT_EQ(FileField(p.blackFront, f, -1), 7);
        EXPECT_EQ(FileField(p.whiteRear, f, -1), 7);
        EXPECT_EQ(FileField(p.blackRear, f, -1), 0);
    }
    EXPECT_EQ(FileField(p.blackFront, -1, 7), 7);
    EXPECT_EQ(FileField(p.whiteFront, 8, 0), 0);
}

TEST_F(EvalTermsTest, TheSameSkeletonComesFromThePawnHash)
{
    Prepare("4k3/pp6/8/8/8/8/PP6/4K3 w - - 0 1");
    PawnEntry& slot = board->pawnHash[board->Current().pawnHashHigh & 0xffff];
    EXPECT_EQ(slot.key, board->Current().pawnHashLow);
    slot.whiteOpening = 12345; // marks the stored entry
    Prepare("3k4/pp6/8/8/8/8/PP6/3K4 w - - 0 1");
    EXPECT_EQ(board->eval.pawnScratch.whiteOpening, 12345);
}

TEST_F(EvalTermsTest, ShelterWindowAndCastlingRights)
{
    // A king on the a-file uses the files a..c like a king on b.
    Prepare("1q2k3/8/8/8/8/8/PP6/K7 w - - 0 1");
    int onA = ShelterAt(*board, true, Sq("a1"), false);
    EXPECT_EQ(onA, ShelterAt(*board, true, Sq("b1"), false));
    EXPECT_NE(onA, ShelterAt(*board, true, Sq("c1"), false));

    // Both rights: the smaller of the two averages.
    EvalState& e = Prepare("r2qk2r/pppppppp/8/8/8/8/P1P2PPP/R3K2R w KQkq - 0 1");
    ASSERT_LE(e.blackAttackDivisor, 4);
    EvaluateShelter(*board);
    int m = ShelterAt(*board, true, Sq("e1"), false);
    int kingSide = ShelterAt(*board, true, Sq("g1"), false), queenSide = ShelterAt(*board, true, Sq("b1"), false);
    EXPECT_NE(kingSide, queenSide);
    EXPECT_EQ(e.dynamicWhiteOpening, -std::min((m + kingSide) / 2, (m + queenSide) / 2) / e.blackAttackDivisor);
}

TEST_F(EvalTermsTest, KingDangerTableAndAttackCount)
{
    EXPECT_EQ(KingDangerTable[11], 250);
    EXPECT_EQ(KingDangerTable[12], 300);
    EXPECT_EQ(KingDangerTable[39], 1200);
    EvalState& e = Prepare("6k1/5ppp/7Q/6N1/8/8/8/4K3 w - - 0 1");
    int danger = EvaluateKingAttack(*board, true, e.whiteAttackDivisor < 3);
    EXPECT_GT(e.whiteAttackUnits, 0);
    EXPECT_EQ(danger, KingDangerTable[std::min(e.whiteAttackUnits, 39)]);
}

TEST_F(EvalTermsTest, AWeakAttackerSkipsTheDefendersKingTerms)
{
    // Black has a lone queen: divisor 5, so White's shelter and zone danger are skipped.
    EvalState& e = Prepare("3qk3/8/8/8/8/8/8/6K1 w - - 0 1");
    EXPECT_EQ(e.blackAttackDivisor, 5);
    EvaluateShelter(*board);
    EXPECT_EQ(e.dynamicWhiteOpening, 0);
    e.whiteKingPressure = 10;
    e.blackOpening = e.blackEndgame = 0;
    EvaluateWhiteKingZone(*board);
    EXPECT_EQ(e.blackOpening, 0);
    EXPECT_EQ(e.blackEndgame, 0);
}

TEST_F(EvalTermsTest, PawnRaces)
{
    Set("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    struct Case { int white, black; bool whiteToMove; int whiteBonus, blackBonus; };
    const Case cases[] = {
        {5, 5, true, 0, 0}, {5, 5, false, 0, 0}, {5, 4, true, 800, 0}, {4, 6, true, 0, 800},
        {4, 5, true, 0, 0}, {3, 0, false, 800, 0}, {0, 2, true, 0, 800}, {6, 4, false, 800, 0},
    };
    for (const Case& c : cases) {
        EvalState& e = board->eval;
        e.whiteRace = c.white;
        e.blackRace = c.black;
        e.dynamicWhiteEndgame = e.dynamicBlackEndgame = 0;
        board->whiteToMove = c.whiteToMove;
        ResolvePawnRace(*board);
        EXPECT_EQ(e.dynamicWhiteEndgame, c.whiteBonus) << c.white << " " << c.black;
        EXPECT_EQ(e.dynamicBlackEndgame, c.blackBonus) << c.white << " " << c.black;
    }
}

TEST_F(EvalTermsTest, PasserValues)
{
    // Rank 7, supported empty stop square, kings far: every endgame term at its largest.
    EvalState& e = Prepare("3R4/4P3/8/8/8/8/8/k6K w - - 0 1");
    EvaluateShelterAndPassers(*board);
    int kingFile = 8 * 2 * 6; // F[divisor 7] x F[file distance 4] x G[rank 6]
    EXPECT_EQ(e.dynamicWhiteOpening, 224 + kingFile);
    EXPECT_EQ(e.dynamicWhiteEndgame, 160 + 80 + 32 + 60 + 7 * 66 - 7 * 40 + kingFile);
    // Rank index 2: the base and the king terms only.
    EvalState& low = Prepare("7k/8/8/8/8/1P6/8/4K3 w - - 0 1");
    EvaluateShelterAndPassers(*board);
    EXPECT_EQ(low.dynamicWhiteOpening, 8 * 5 * 1);
    EXPECT_EQ(low.dynamicWhiteEndgame, 10 + 8 * 5 * 1);
}

TEST_F(EvalTermsTest, RookEndingPassersReadTheEndingKingFileTable)
{
    EvalState& e = Prepare("3R4/4P3/8/8/8/8/8/k6K w - - 0 1");
    e.dynamicWhiteOpening = e.dynamicWhiteEndgame = 0;
    ScoreWhitePassers(*board);
    int opening = e.dynamicWhiteOpening, endgame = e.dynamicWhiteEndgame;
    e.dynamicWhiteOpening = e.dynamicWhiteEndgame = 0;
    ScoreWhitePassersEnding(*board);
    int kingFile = 8 * 2 * 6;   // PassedKingFile: F[divisor 7] x F[file distance 4] x G[rank 6]
    int ending = 8 * 6 * 8;     // PassedKingFileEnding: 8 x H[file distance 4] x J[rank 6]
    EXPECT_EQ(e.dynamicWhiteOpening - opening, ending - kingFile);
    EXPECT_EQ(e.dynamicWhiteEndgame - endgame, ending - kingFile + 170); // and PassedEndingExtra[6]
}

TEST_F(EvalTermsTest, Unstoppable)
{
    Prepare("8/8/8/8/P7/8/8/4K2k w - - 0 1");
    EXPECT_TRUE(WhitePasserUnstoppable(*board, Sq("a4")));
    Prepare("8/8/8/8/P7/8/8/4K2k b - - 0 1");
    EXPECT_TRUE(WhitePasserUnstoppable(*board, Sq("a4")));
    Prepare("8/8/8/2k5/P7/8/8/4K3 w - - 0 1");
    EXPECT_FALSE(WhitePasserUnstoppable(*board, Sq("a4")));
    Prepare("4k3/8/8/8/8/p7/8/2K5 w - - 0 1");
    EXPECT_FALSE(BlackPasserUnstoppable(*board, Sq("a3")));
}

class EndgameTest : public EvalTermsTest {
protected:
    EvalState& Run(const char* fen)
    {
        EvalState& e = Prepare(fen);
        EvaluateEndgame(*board);
        return e;
    }
};

TEST_F(EndgameTest, WrongBishopWithARookPawn)
{
    EvalState& dark = Run("1k6/P7/8/8/8/8/8/4K1B1 b - - 0 1");
    EXPECT_EQ(dark.material.endgameCode & kEndgameCodeMask, 3);
    EXPECT_EQ(dark.material.whiteScale, 0);
    EvalState& light = Run("1k6/P7/8/8/8/8/8/4KB2 b - - 0 1");
    EXPECT_EQ(light.material.whiteScale, 18);
}

TEST_F(EndgameTest, BishopAndKnightDriveToTheRightCorner)
{
    EvalState& e = Run("8/8/8/8/8/5N2/8/3BK2k w - - 0 1");
    EXPECT_EQ(e.material.endgameCode, 13);
    EXPECT_FALSE(e.futilityAllowed);
    EXPECT_EQ(e.whiteEndgame, 4 * (280 + KingsCloseness[3]));
}

TEST_F(EndgameTest, RookEndingWithPawnsOnTheSameFiles)
{
    EvalState& e = Run("r3k3/6pp/8/pp6/PP6/8/6PP/R3K3 w - - 0 1");
    EXPECT_EQ(e.material.endgameCode & kEndgameCodeMask, 15);
    EXPECT_EQ(e.material.whiteScale, 10);
    EXPECT_EQ(e.material.blackScale, 10);
}

TEST_F(EndgameTest, PawnEndingWithTheOnlyPasser)
{
    EvalState& e = Run("4k3/5pp1/8/8/P7/8/5PP1/4K3 w - - 0 1");
    EXPECT_EQ(e.material.endgameCode & kEndgameCodeMask, 10);
    EXPECT_EQ(e.whiteEndgame, 300);
    EXPECT_EQ(e.blackEndgame, 0);
}

TEST_F(EndgameTest, TwoUnstoppablePawnsAgainstARook)
{
    EvalState& e = Run("8/8/3PP3/4K3/8/8/r7/7k w - - 0 1");
    EXPECT_EQ(e.material.endgameCode & kEndgameCodeMask, 17);
    EXPECT_EQ(e.material.blackScale, 1);
    EXPECT_EQ(e.whiteEndgame, 400);
}

TEST_F(EndgameTest, KingAndPawnResultGoesToThePawnSide)
{
    EvalState& win = Run("4k3/8/4K3/4P3/8/8/8/8 w - - 0 1");
    EXPECT_EQ(win.whiteEndgame, 2000 + 97 * (5 + 4));
    EvalState& draw = Run("7k/8/7K/7P/8/8/8/8 w - - 0 1");
    EXPECT_EQ(draw.whiteEndgame, 0);
    EXPECT_EQ(draw.material.whiteScale, 0);
}

TEST_F(EndgameTest, DeadDrawCodeAloneChangesNothing)
{
    EvalState& e = Run("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(e.material.endgameCode, 0x80);
    EXPECT_EQ(e.whiteEndgame, 0);
    EXPECT_EQ(e.blackEndgame, 0);
    EXPECT_TRUE(e.futilityAllowed);
}

TEST_F(EndgameTest, MopUpDrivesTheBareKing)
{
    EvalState& e = Run("8/8/8/8/8/8/8/k1K1Q3 w - - 0 1");
    EXPECT_NE(e.material.endgameCode & kWhiteMopsUp, 0);
    EXPECT_EQ(e.whiteEndgame, 4 * (KingsCloseness[2] + MopUpEdge[1][kSquareA1]));
    EXPECT_FALSE(e.futilityAllowed);
}

} // namespace
} // namespace tarno

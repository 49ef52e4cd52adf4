// Evaluation square sets, the pawn stage and the evaluation entry.
#include <gtest/gtest.h>

#include <memory>

#include "app/engine_state.h"
#include "board/bitboard.h"
#include "board/tables.h"
#include "board/text.h"
#include "eval/eval_sets.h"
#include "eval/evaluate.h"
#include "eval/pawn_record.h"
#include "hash/hash_tables.h"
#include "eval_fixture.h"
#include "test_support.h"

namespace brint {
namespace {

Bitboard mirror(Bitboard set)
{
    Bitboard out = 0;
    for (int s = 0; s < 64; ++s)
        if (set & (Bitboard{1} << s))
            out |= Bitboard{1} << (s ^ 56);
    return out;
}

TEST(EvalSets, ValuesAndMirrors)
{
    test::ensure_tables();
    const struct {
        Bitboard set;
        std::uint64_t value;
    } values[] = {
        {dark_squares, 0xAA55AA55AA55AA55ULL},      {light_squares, 0x55AA55AA55AA55AAULL},
        {queen_side, 0x0F0F0F0F0F0F0F0FULL},        {king_side, 0xF0F0F0F0F0F0F0F0ULL},
        {inner_files, 0x7E7E7E7E7E7E7E7EULL},       {centre4, 0x0000001818000000ULL},
        {centre16, 0x00003C3C3C3C0000ULL},          {corner_a1, 0x0000000000000303ULL},
        {corner_h1, 0x000000000000C0C0ULL},         {corner_a8, 0x0303000000000000ULL},
        {corner_h8, 0xC0C0000000000000ULL},         {corner3_a1, 0x0000000000000103ULL},
        {corner3_h1, 0x00000000000080C0ULL},        {corner3_a8, 0x0301000000000000ULL},
        {corner3_h8, 0xC080000000000000ULL},        {edge_a2, 0x0000000001010300ULL},
        {edge_h2, 0x000000008080C000ULL},           {edge_a7, 0x0003010100000000ULL},
        {edge_h7, 0x00C0808000000000ULL},           {knight_corners_white, 0x0000000000008142ULL},
        {knight_corners_black, 0x4281000000000000ULL}, {fianchetto_a1, 0x0000000000050205ULL},
        {fianchetto_h1, 0x0000000000A040A0ULL},     {fianchetto_a8, 0x0502050000000000ULL},
        {fianchetto_h8, 0xA040A00000000000ULL},     {minor_home_b1c1, 0x0000000000000006ULL},
        {minor_home_f1g1, 0x0000000000000060ULL},   {minor_home_b8c8, 0x0600000000000000ULL},
        {minor_home_f8g8, 0x6000000000000000ULL},   {b3g3, 0x0000000000420000ULL},
        {b6g6, 0x0000420000000000ULL},              {d3e3, 0x0000000000180000ULL},
        {d6e6, 0x0000180000000000ULL},              {centre_white_half, 0x000000003C3C3C00ULL},
        {centre_black_half, 0x003C3C3C00000000ULL}, {de_files_ranks2to5, 0x0000001818181800ULL},
        {de_files_ranks4to7, 0x0018181818000000ULL}, {white_centre_pawn_box, 0x00003C3C3C181800ULL},
        {black_centre_pawn_box, 0x0018183C3C3C0000ULL},
    };
    for (const auto& v : values)
        EXPECT_EQ(v.set, v.value) << std::hex << v.value;
    EXPECT_EQ(light_squares, ~dark_squares);
    const std::pair<Bitboard, Bitboard> pairs[] = {
        {corner_a1, corner_a8}, {corner_h1, corner_h8}, {corner3_a1, corner3_a8}, {corner3_h1, corner3_h8},
        {edge_a2, edge_a7}, {edge_h2, edge_h7}, {fianchetto_a1, fianchetto_a8}, {fianchetto_h1, fianchetto_h8},
        {minor_home_b1c1, minor_home_b8c8}, {minor_home_f1g1, minor_home_f8g8}, {b3g3, b6g6}, {d3e3, d6e6},
        {centre_white_half, centre_black_half}, {de_files_ranks2to5, de_files_ranks4to7},
        {white_centre_pawn_box, black_centre_pawn_box}, {knight_corners_white, knight_corners_black},
    };
    for (const auto& [white, black] : pairs)
        EXPECT_EQ(mirror(white), black);
}

class PawnTest : public ::testing::Test {
protected:
    void SetUp() override { test::ensure_tables(); }
    const PawnRecord& pawns(const char* fen)
    {
        int used = 0;
        EXPECT_EQ(set_board_from_fen(*board, fen, &used), PARSE_OK) << fen;
        record = PawnRecord{};
        evaluate_pawns(*board, record);
        return record;
    }
    std::unique_ptr<Board> board = std::make_unique<Board>();
    PawnRecord record{};
};

TEST_F(PawnTest, StartPosition)
{
    const PawnRecord& r = pawns("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(r.pawn_score, 0);
    EXPECT_EQ(r.open_files, 0);
    EXPECT_EQ(r.pawn_files[WHITE], 0xFF);
    EXPECT_EQ(r.pawn_files[BLACK], 0xFF);
    EXPECT_EQ(r.weak[WHITE] | r.weak[BLACK], 0u);
    EXPECT_EQ(r.passed_files[WHITE] | r.passed_files[BLACK], 0);
    EXPECT_EQ(r.open_weakness[WHITE], 0);
    EXPECT_EQ(r.chain_kingside, 0);
    EXPECT_EQ(r.colour_weight[1], 4); // White pawns on light squares: a2, c2, e2, g2
}

TEST_F(PawnTest, StructureCases)
{
    // Three pawns on one file: 3 × -20 doubled, and three weak pawns (-6).
    EXPECT_EQ(pawns("7k/8/8/8/P7/P7/P7/K7 w - - 0 1").pawn_score, -60 - 6);
    // Lone pawns a2 and c2: isolated, passed, weak on half-open files with factor 128.
    const PawnRecord& lone = pawns("7k/8/8/8/8/8/P1P5/K7 w - - 0 1");
    EXPECT_EQ(lone.weak[WHITE], square_set(2, 8, 10));
    EXPECT_EQ(lone.passed_files[WHITE], 0x05);
    EXPECT_EQ(lone.open_weakness[WHITE], 18 + 21);
    EXPECT_EQ(lone.pawn_score, 0);
    // A Black isolated pawn on a7 facing a White one on a5: +10 for Black's, -14 for White's.
    EXPECT_EQ(pawns("7k/p7/8/P7/8/8/8/K7 w - - 0 1").pawn_score, 10 - 14);
    // A pawn on the seventh rank is no part of the span: all of ranks 3-5 stay holes.
    EXPECT_EQ(pawns("7k/3P4/8/8/8/8/8/K7 w - - 0 1").holes_white, rank_mask[2] | rank_mask[3] | rank_mask[4]);
    EXPECT_NE(pawns("7k/8/8/8/8/8/3P4/K7 w - - 0 1").holes_white, rank_mask[2] | rank_mask[3] | rank_mask[4]);
    // Majority candidate: a4 with b4 and c4 against b6.
    const PawnRecord& majority = pawns("7k/8/1p6/8/PPP5/8/8/K7 w - - 0 1");
    EXPECT_EQ(majority.candidate_files[WHITE], 0x01);
    EXPECT_EQ(majority.flags & ONLY_WHITE_PASSERS, ONLY_WHITE_PASSERS);
    // Chain patterns, one of each side.
    EXPECT_EQ(pawns("7k/8/8/3pP3/3P4/8/8/K7 w - - 0 1").chain_kingside, 72);
    EXPECT_EQ(pawns("7k/8/3p4/3Pp3/8/8/8/K7 w - - 0 1").chain_kingside, -56);
    // d3 has no pawn beside it and none behind it on the adjacent files: backward.
    const PawnRecord& backward = pawns("7k/8/8/3p4/2P5/3P4/8/K7 w - - 0 1");
    EXPECT_TRUE(backward.weak[WHITE] & square_set(1, 19)) << board_sprint(*board, false);
}

class EvaluateTest : public test::EvalFixture {};

TEST_F(EvaluateTest, SideToMoveAndKingTable)
{
    const char* white = "r1bqkb1r/pp3ppp/2n1pn2/3p4/3P4/2N1PN2/PP3PPP/R1BQKB1R w KQkq - 0 6";
    const char* black = "r1bqkb1r/pp3ppp/2n1pn2/3p4/3P4/2N1PN2/PP3PPP/R1BQKB1R b KQkq - 0 6";
    const std::int32_t score = eval(white);
    const std::uint64_t hits = cpu->counters.king_hits;
    EXPECT_EQ(eval(white), score);
    EXPECT_EQ(cpu->counters.king_hits, hits + 1);
    EXPECT_EQ(eval(black), -score);
}

TEST_F(EvaluateTest, PawnWeightScalesThePawnAccumulator)
{
    // Knights keep the bare-ending material rule, which reads the pawn terms, out of the way.
    const char* fen = "nn5k/8/8/8/P7/P7/P7/KN5N w - - 0 1";
    g_state.options.eval_pawn_scoring = 0;
    const std::int32_t base = eval(fen);
    g_state.options.eval_pawn_scoring = 128;
    const std::int32_t normal = eval(fen) - base;
    g_state.options.eval_pawn_scoring = 256;
    const std::int32_t doubled = eval(fen) - base;
    EXPECT_NE(normal, 0);
    EXPECT_EQ(doubled, 2 * normal);
}

TEST_F(EvaluateTest, BlockedCentrePawn)
{
    // The pawn accumulator alone (weighted in and out), with the same pieces on the board; the pawns face
    // each other on the e-file, so neither is a passer a blocker would also hold back.
    auto pawn_part = [&](const char* fen) {
        g_state.options.eval_pawn_scoring = 0;
        const std::int32_t without = eval(fen);
        g_state.options.eval_pawn_scoring = 128;
        return eval(fen) - without;
    };
    const std::int32_t free = pawn_part("7k/8/8/4p3/8/n7/4P3/K6B w - - 0 1");
    EXPECT_EQ(pawn_part("7k/8/8/4p3/8/4n3/4P3/K6B w - - 0 1"), free - 19);
    EXPECT_EQ(pawn_part("7k/8/8/4p3/8/n3B3/4P3/K7 w - - 0 1"), free - 18);
    EXPECT_EQ(pawn_part("k6b/4p3/4N3/8/4P3/8/8/7K w - - 0 1"), pawn_part("k6b/4p3/8/8/4P3/8/8/N6K w - - 0 1") + 19);
}

TEST_F(EvaluateTest, TwoKnightsAgainstABareKingScoreADraw)
{
    for (const char* fen : {"k7/8/8/8/2N5/4K3/8/5N2 b - - 0 61", "k7/8/8/8/2N5/4K3/8/5N2 w - - 0 61",
                            "K7/8/8/8/2n5/4k3/8/5n2 w - - 0 61", "7k/8/8/8/8/8/8/NN4K1 b - - 0 1"})
        EXPECT_EQ(eval(fen), 0) << fen;
    // Any further man leaves the ending to the other rules.
    for (const char* fen : {"k7/p7/8/8/2N5/4K3/8/5N2 b - - 0 61", "k7/8/8/8/2N5/4K3/P7/5N2 b - - 0 61",
                            "k7/8/8/8/2N5/4K3/8/5B2 b - - 0 61", "k6n/8/8/8/2N5/4K3/8/5N2 b - - 0 61",
                            "k7/8/8/8/2N5/4K3/8/4NN2 b - - 0 61"})
        EXPECT_NE(eval(fen), 0) << fen;
}

TEST_F(EvaluateTest, ScoresStayOutsideTheMateRange)
{
    EXPECT_EQ(eval("QQQQQQQk/QQQQQQQQ/8/8/8/8/8/K7 b - - 0 1"), -kEvalLimit);
}

} // namespace
} // namespace brint

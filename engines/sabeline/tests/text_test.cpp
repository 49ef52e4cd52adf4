// Move text, algebraic notation and the analysis and result lines.
#include <gmock/gmock.h>

#include <fstream>

#include "fixture.h"
#include "io/io.h"
#include "moves/move_text.h"
#include "testing/scratch_dir.h"

namespace sabeline {
namespace {

using test::square;

class MoveTextTest : public test::CapturingTest {};

TEST_F(MoveTextTest, CoordinateText)
{
    EXPECT_EQ(move_text(0), "0000");
    EXPECT_EQ(move_text(make_promotion(square("e7"), square("e8"), PROMO_KNIGHT)), "e7e8n");
    EXPECT_EQ(move_text(make_promotion(square("b2"), square("a1"), PROMO_QUEEN)), "b2a1q");
    EXPECT_EQ(move_text(with_score(make_move_word(square("g1"), square("f3")), 77)), "g1f3");

    struct Case {
        const char* text;
        Move move;
    } cases[] = {
        {"0000", 0},
        {"e2e4", make_move_word(square("e2"), square("e4"))},
        {"e7e8D", make_promotion(square("e7"), square("e8"), PROMO_QUEEN)},
        {"e7e8x", make_promotion(square("e7"), square("e8"), PROMO_KNIGHT)},
        {"e7e8T", make_promotion(square("e7"), square("e8"), PROMO_ROOK)},
        {"e7e8A", make_promotion(square("e7"), square("e8"), PROMO_BISHOP)},
        {"e7e8b", make_promotion(square("e7"), square("e8"), PROMO_BISHOP)},
        {"e2e", NOT_A_MOVE},
        {"", NOT_A_MOVE},
        {"i2e4", NOT_A_MOVE},
        {"e9e4", NOT_A_MOVE},
        {"e2e0", NOT_A_MOVE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text_to_move(c.text), c.move) << c.text;
}

TEST_F(MoveTextTest, AlgebraicNotation)
{
    struct Case {
        const char* fen;
        const char* move;
        const char* san;
    } cases[] = {
        {START_FEN, "e1g1", "0-0"},
        {START_FEN, "g1f3", "Nf3"},
        {START_FEN, "e2e4", "e4"},
        {"4k3/8/8/8/8/8/4K3/R6R w - - 0 1", "a1d1", "Rad1"},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "a1d1", "Rd1"},              // the king blocks h1
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1c1", "0-0-0"},
        {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a1a3", "R1a3"},
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", "exd5"},
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8q", "e8=Q"},
        {"3rk3/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7d8n", "exd8=N"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "exd6"},
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "b1d2", "Nbd2"},
        {"4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1", "g1f3", "Nf3"},
        {"4k3/8/8/3q4/7K/8/8/3q4 b - - 0 1", "d5d3", "Q5d3"},
        {"4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", "c1d2", "Bd2"},          // bishops never
        {"4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", "e1d2", "Kxd2"},
        {"2r1k3/8/8/8/8/8/8/2R1K2R w - - 0 1", "c1c8", "Rxc8"},
        {START_FEN, "e2e", ""},
        {START_FEN, "z9z9", ""},
    };
    for (const Case& c : cases) {
        parse_fen(c.fen);
        char san[16];
        move_to_san(c.move, san);
        EXPECT_STREQ(san, c.san) << c.fen << " " << c.move;
    }
}

TEST_F(MoveTextTest, ScoreLines)
{
    pv_rows[0].count = 2;
    pv_rows[0].moves[0] = make_move_word(square("e2"), square("e4"));
    pv_rows[0].moves[1] = make_move_word(square("e7"), square("e5"));
    search_control.start_time = now() + 100000; // no time has passed
    search_control.nodes = 1234;
    search_control.seldepth = 7;
    struct Case {
        int score;
        const char* line;
    } cases[] = {
        {99999, "info score mate 1 depth 5 seldepth 7 nodes 1234 pv e2e4 e7e5\n"},
        {99997, "info score mate 2 depth 5 seldepth 7 nodes 1234 pv e2e4 e7e5\n"},
        {-99998, "info score mate -1 depth 5 seldepth 7 nodes 1234 pv e2e4 e7e5\n"},
        {-99997, "info score mate -2 depth 5 seldepth 7 nodes 1234 pv e2e4 e7e5\n"},
        {99744, "info score cp 99744 depth 5 seldepth 7 nodes 1234 pv e2e4 e7e5\n"},
        {-35, "info score cp -35 depth 5 seldepth 7 nodes 1234 pv e2e4 e7e5\n"},
        {INFINITE_SCORE, "info score cp 2147483392 depth 5 seldepth 7 nodes 1234 pv e2e4 e7e5\n"},
        {-INFINITE_SCORE, "info score cp -2147483392 depth 5 seldepth 7 nodes 1234 pv e2e4 e7e5\n"},
    };
    for (const Case& c : cases) {
        out.clear();
        print_info_score(pv_rows[0], 5, c.score);
        EXPECT_EQ(out, c.line);
    }
    // With time elapsed the line carries time and speed.
    search_control.start_time = now() - 1000;
    out.clear();
    print_info_score(pv_rows[0], 5, 10);
    EXPECT_THAT(out, ::testing::MatchesRegex("info score cp 10 depth 5 seldepth 7 nodes 1234 time [0-9]+ nps [0-9]+ pv e2e4 e7e5\n"));
}

TEST_F(MoveTextTest, LongVariationFitsTheLine)
{
    pv_rows[0].count = PV_MOVES;
    for (int i = 0; i < PV_MOVES; ++i)
        pv_rows[0].moves[i] = make_promotion(square("a7"), square("a8"), PROMO_QUEEN);
    search_control.start_time = now() + 100000;
    print_info_score(pv_rows[0], 1, 0);
    EXPECT_EQ(out.size(), std::string("info score cp 0 depth 1 seldepth 0 nodes 0 pv").size() + 6 * PV_MOVES + 1);
}

TEST_F(MoveTextTest, MultiPvTable)
{
    multipv = 3;
    multipv_slots[0] = MultiPvSlot{1, 4, 99999, {make_move_word(square("d1"), square("d8"))}};
    multipv_slots[1] = MultiPvSlot{2, 4, -20, {make_move_word(square("g1"), square("f1")), make_move_word(square("g8"), square("f8"))}};
    multipv_slots[2] = MultiPvSlot{0, 0, -INFINITE_SCORE, {}};
    print_multipv();
    EXPECT_EQ(out, "info multipv 1 score mate 1 depth 4 pv d1d8\n"
                   "info multipv 2 score cp -20 depth 4 pv g1f1 g8f8\n"
                   "info multipv 3 score cp 0 depth 0\n");
}

TEST_F(MoveTextTest, BestmoveLines)
{
    enginetest::ScratchDir folder{enginetest::ScratchDir::Enter::yes};
    search_control.best_move = make_move_word(square("e2"), square("e4"));
    search_control.ponder_move = make_move_word(square("e7"), square("e5"));
    print_bestmove();
    search_control.ponder_move = 0;
    print_bestmove();
    search_control.best_move = 0;
    print_bestmove();
    EXPECT_EQ(out, "bestmove e2e4 ponder e7e5\nbestmove e2e4\nbestmove 0000\n");
    EXPECT_FALSE(std::ifstream(LOG_FILE_NAME).good());

    // An illegal best move is printed all the same and logged (log off).
    out.clear();
    search_control.best_move = make_move_word(square("e2"), square("e5"));
    print_bestmove();
    EXPECT_EQ(out, "bestmove e2e5\n");
    std::ifstream log(LOG_FILE_NAME);
    std::string line;
    std::getline(log, line);
    EXPECT_EQ(line, "Error: ILLEGAL MOVE");
}

} // namespace
} // namespace sabeline

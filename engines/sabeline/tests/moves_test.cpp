// Generators, pickers, exchange evaluation and perft through the picker.
#include <set>

#include "fixture.h"
#include "moves/perft.h"

namespace sabeline {
namespace {

using test::square;

class MovesTest : public test::EngineTest {};

Move quiet(const char* from, const char* to) { return make_move_word(square(from), square(to)); }

TEST_F(MovesTest, StartPositionCounts)
{
    Move list[MOVE_LIST_SIZE];
    EXPECT_EQ(gen_all(list), 20);
    EXPECT_EQ(gen_captures(list), 0);
    EXPECT_EQ(gen_quiets(list), 20);
    EXPECT_EQ(gen_quiet_checks(list), 0);
    EXPECT_EQ(gen_qsearch_captures(list, true), 0);
}

TEST_F(MovesTest, PawnTakingARookOntoTheLastRank)
{
    parse_fen("1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    Move list[MOVE_LIST_SIZE];
    int n = gen_captures(list);
    ASSERT_EQ(n, 4);
    int rook = MAT_MG[WR];
    const int want[4] = {rook + 799, rook + 399, rook + 219, rook + 199};
    const int pieces[4] = {PROMO_QUEEN, PROMO_ROOK, PROMO_BISHOP, PROMO_KNIGHT};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(move_score(list[i]), want[i]);
        EXPECT_EQ(move_promo_index(list[i]), pieces[i]);
    }
    EXPECT_EQ(want[0], 1294);
    EXPECT_EQ(want[3], 694);
    // The quiescence list leads with the queen push and keeps only queen captures.
    n = gen_qsearch_captures(list, true);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(move_low(list[0]), make_promotion(square("a7"), square("a8"), PROMO_QUEEN));
    EXPECT_EQ(move_score(list[0]), 800);
    EXPECT_EQ(move_score(list[1]), 1294);
    // Push promotions in the quiet list: queen, rook, knight, bishop.
    n = gen_quiets(list);
    const int push_scores[4] = {800, 400, 220, 200};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(move_score(list[i]), push_scores[i]);
}

TEST_F(MovesTest, CaptureScoresSubtractTheMoversRank)
{
    parse_fen("4k3/8/8/3q4/4P3/2N5/8/4K3 w - - 0 1");
    Move list[MOVE_LIST_SIZE];
    int n = gen_captures(list);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(move_score(list[0]), 1233 - 1); // exd5
    EXPECT_EQ(move_score(list[1]), 1233 - 2); // Nxd5
}

TEST_F(MovesTest, StaticExchange)
{
    struct Case {
        const char* fen;
        const char* from;
        const char* to;
        int value;
    } cases[] = {
        {"4k3/8/2p5/3n4/4P3/8/8/4K3 w - - 0 1", "e4", "d5", 200},     // PxN defended
        {"4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1", "d5", -800},     // QxP defended by a pawn
        {"4k3/8/8/3p4/8/8/8/3QK3 w - - 0 1", "d1", "d5", 100},        // undefended
        {"3rk3/8/8/3p4/8/8/3R4/3QK3 w - - 0 1", "d2", "d5", 100},     // RxP, RxR, QxR
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1", "a5", 0},            // quiet move, unattacked
        {"4k3/8/8/8/4p3/8/3P4/4K3 w - - 0 1", "d2", "d4", 0},         // exd3 is not a capture on d4
        {"4k3/8/8/8/8/2p5/8/3RK3 w - - 0 1", "d1", "d2", -500},       // quiet move onto a defended square
    };
    for (const Case& c : cases) {
        parse_fen(c.fen);
        EXPECT_EQ(see(square(c.from), square(c.to), WHITE), c.value) << c.fen;
    }
}

// All moves of the main picker in order.
std::vector<Move> picked(Move hash, Move k1, Move k2)
{
    PlyRecord& r = current_record();
    r.killer1 = k1;
    r.killer2 = k2;
    reset_picker(r, hash);
    std::vector<Move> moves;
    while (Move m = next_move(r))
        moves.push_back(move_low(m));
    return moves;
}

TEST_F(MovesTest, PickerStagesAndSkips)
{
    // The queen's capture on d5 loses (c6 defends); a2a4 is the killer.
    parse_fen("4k3/8/2p5/3p4/8/8/P7/3QK3 w - - 0 1");
    Move bad = quiet("d1", "d5");
    Move killer = quiet("a2", "a4");
    Move dead = quiet("h2", "h3"); // no piece on h2
    std::vector<Move> moves = picked(dead, killer, killer);
    std::set<Move> unique(moves.begin(), moves.end());
    EXPECT_EQ(unique.size(), moves.size()) << "a move was handed out twice";
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.front(), killer);
    EXPECT_EQ(moves.back(), bad);
    EXPECT_EQ(std::count(moves.begin(), moves.end(), dead), 0);

    // A hash move is first and not repeated; a killer equal to it comes once.
    Move hash = quiet("d1", "d3");
    moves = picked(hash, hash, killer);
    unique = std::set<Move>(moves.begin(), moves.end());
    EXPECT_EQ(unique.size(), moves.size());
    EXPECT_EQ(moves[0], hash);
    EXPECT_EQ(moves[1], killer);
    EXPECT_EQ(moves.back(), bad);

    // A capture killer is not taken as a killer.
    moves = picked(0, bad, 0);
    EXPECT_EQ(moves.back(), bad);
}

TEST_F(MovesTest, QuiescencePickerDropsLosingCaptures)
{
    parse_fen("4k3/8/2p5/3p4/4P3/8/8/3QK3 w - - 0 1");
    PlyRecord& r = current_record();
    reset_picker(r, 0);
    std::vector<Move> moves;
    while (Move m = next_qmove(r))
        moves.push_back(move_low(m));
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0], quiet("e4", "d5"));
}

TEST_F(MovesTest, PickBestTakesTheFirstOfEqualScores)
{
    Move list[4] = {with_score(1, 5), with_score(2, 9), with_score(3, 9), with_score(4, 1)};
    EXPECT_EQ(move_low(pick_best(list, 0, 3)), 2u);
    EXPECT_EQ(move_low(list[1]), 1u);
    EXPECT_EQ(move_low(pick_best(list, 1, 3)), 3u);
}

TEST_F(MovesTest, HistoryScoresOrderQuietMovesAndAreClamped)
{
    HISTORY_GOOD[WHITE][square("b1")][square("c3")] = 10'000'000;
    HISTORY_GOOD[WHITE][square("g2")][square("g3")] = 50;
    HISTORY_TRIES[WHITE][square("g2")][square("g3")] = 7;
    Move list[MOVE_LIST_SIZE];
    int n = gen_quiets(list);
    Move first = pick_best(list, 0, n - 1);
    EXPECT_EQ(move_low(first), quiet("b1", "c3"));
    EXPECT_EQ(move_score(first), 32767);
    Move second = pick_best(list, 1, n - 1);
    EXPECT_EQ(move_low(second), quiet("g2", "g3"));
    EXPECT_EQ(move_score(second), 7);
}

TEST_F(MovesTest, QuietChecks)
{
    parse_fen("3k4/8/8/8/8/8/8/R3K1N1 w Q - 0 1");
    Move list[MOVE_LIST_SIZE];
    int n = gen_quiet_checks(list);
    std::set<Move> got;
    for (int i = 0; i < n; ++i)
        got.insert(move_low(list[i]));
    std::set<Move> want = {quiet("a1", "a8"), quiet("a1", "d1"), quiet("e1", "c1")};
    // The knight reaches no checking square.
    EXPECT_EQ(got, want);
}

// The picker's perft, with hash moves and killers taken from other positions.
std::vector<Move> foreign_moves;

std::uint64_t picker_perft(int depth, unsigned& salt)
{
    if (depth == 0)
        return 1;
    PlyRecord& r = current_record();
    salt = salt * 1103515245u + 12345u;
    r.killer1 = foreign_moves[salt % foreign_moves.size()];
    r.killer2 = foreign_moves[(salt >> 8) % foreign_moves.size()];
    reset_picker(r, foreign_moves[(salt >> 16) % foreign_moves.size()]);
    std::uint64_t count = 0;
    while (Move m = next_move(r)) {
        make_move(m);
        if (!left_in_check())
            count += picker_perft(depth - 1, salt);
        unmake_move();
    }
    return count;
}

struct PerftCase {
    const char* fen;
    int depth;
    std::uint64_t nodes;
};

const char* const KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
const char* const ROOK_ENDING = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1";
const char* const PROMOTIONS = "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1";
const char* const CHECKS = "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8";

class PickerPerft : public test::EngineTest, public ::testing::WithParamInterface<PerftCase> {};

TEST_P(PickerPerft, CountsMatch)
{
    const PerftCase& c = GetParam();
    // Moves of every test position, so many are stale where they are tried.
    foreign_moves.clear();
    for (const char* fen : {START_FEN, KIWIPETE, ROOK_ENDING, PROMOTIONS, CHECKS}) {
        parse_fen(fen);
        Move list[MOVE_LIST_SIZE];
        int n = gen_all(list);
        for (int i = 0; i < n; ++i)
            foreign_moves.push_back(move_low(list[i]));
    }
    foreign_moves.push_back(0);
    parse_fen(c.fen);
    std::uint64_t key = current_record().key;
    unsigned salt = static_cast<unsigned>(c.depth);
    EXPECT_EQ(picker_perft(c.depth, salt), c.nodes) << c.fen;
    EXPECT_EQ(current_record().key, key);
    // The engine's own count (no hash moves, killers as left).
    EXPECT_EQ(perft(c.depth), c.nodes);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, PickerPerft,
    ::testing::Values(PerftCase{START_FEN, 1, 20}, PerftCase{START_FEN, 2, 400}, PerftCase{START_FEN, 3, 8902},
                      PerftCase{START_FEN, 4, 197281}, PerftCase{KIWIPETE, 1, 48}, PerftCase{KIWIPETE, 2, 2039},
                      PerftCase{KIWIPETE, 3, 97862}, PerftCase{ROOK_ENDING, 1, 14}, PerftCase{ROOK_ENDING, 2, 191},
                      PerftCase{ROOK_ENDING, 3, 2812}, PerftCase{ROOK_ENDING, 4, 43238},
                      PerftCase{ROOK_ENDING, 5, 674624}, PerftCase{PROMOTIONS, 1, 6}, PerftCase{PROMOTIONS, 2, 264},
                      PerftCase{PROMOTIONS, 3, 9467}, PerftCase{PROMOTIONS, 4, 422333}, PerftCase{CHECKS, 1, 44},
                      PerftCase{CHECKS, 2, 1486}, PerftCase{CHECKS, 3, 62379}));

} // namespace
} // namespace sabeline

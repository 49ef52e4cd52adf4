#include <array>
#include <random>

#include "fixture.h"
#include "bench.h"
#include "testing/engine_process.h"

namespace posket::test {
namespace {

class Moves : public PosketTest {};

TEST_F(Moves, StartPositionOrderAndScores)
{
    gen();
    const auto moves = list_moves();
    ASSERT_EQ(moves.size(), 20u);
    for (int i = 0; i < 16; ++i) {
        const std::string& t = moves[i].first;
        EXPECT_EQ(t[0], t[2]);
        EXPECT_EQ(t[3], i % 2 == 0 ? '3' : '4') << t;
    }
    for (int i = 16; i < 20; ++i) EXPECT_EQ(piece[sq(moves[i].first.c_str())], KNIGHT);
    for (auto& [t, s] : moves) EXPECT_TRUE(s == 0 || s == -7000) << t;
}

TEST_F(Moves, CaptureScores)
{
    struct Case {
        const char* fen;
        const char* move;
        int score;
    };
    const Case cases[] = {
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", 9996100},
        {"4k3/8/8/3q4/8/8/8/3QK3 w - - 0 1", "d1d5", 9996996},
        {"4k3/8/8/3b4/8/4N3/8/4K3 w - - 0 1", "e3d5", 9996324},
        {"4k3/8/4p3/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", 9993100},
        {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 9997215},
        {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", 9995600},
    };
    for (const Case& c : cases) {
        init_board(c.fen);
        gen();
        EXPECT_EQ(score_of(c.move), c.score) << c.fen << " " << c.move;
    }
}

TEST_F(Moves, KillersRaiseQuietMoves)
{
    init_board("4k3/8/8/8/8/8/8/4K2R w - - 0 1");
    ply = 2;
    first_move[2] = 0;
    killer1[2].m = make_move(sq("h1"), sq("h5"), EMPTY, 0);
    mkiller1[0] = make_move(sq("h1"), sq("h6"), EMPTY, 0);
    killer2[0].m = make_move(sq("h1"), sq("h7"), EMPTY, 0);
    gen();
    EXPECT_EQ(score_of("h1h5"), 9995500);
    EXPECT_EQ(score_of("h1h6"), 9998500);
    EXPECT_EQ(score_of("h1h7"), 9995200);
    EXPECT_TRUE(good_move(killer1[2].m, WHITE) == false);
    ply = 3;
    EXPECT_TRUE(good_move(killer1[2].m, WHITE));
    ply = 0;
    EXPECT_FALSE(good_move(make_move(sq("h1"), sq("h2"), EMPTY, 0), WHITE)); // no ply below 0 compared
    EXPECT_TRUE(UseNull(make_move(sq("h1"), sq("h2"), EMPTY, 0), make_move(sq("h1"), sq("h3"), EMPTY, 0)));
}

TEST_F(Moves, PromotionsInFullAndCaptureGenerators)
{
    init_board("1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    gen();
    std::vector<std::string> caps;
    for (auto& [t, s] : list_moves())
        if (t.rfind("a7b8", 0) == 0) caps.push_back(t);
    EXPECT_EQ(caps, (std::vector<std::string>{"a7b8n", "a7b8b", "a7b8r", "a7b8q"}));
    gen_caps();
    caps.clear();
    for (auto& [t, s] : list_moves())
        if (t.rfind("a7b8", 0) == 0) caps.push_back(t);
    EXPECT_EQ(caps, (std::vector<std::string>{"a7b8n", "a7b8q"}));
    EXPECT_EQ(score_of("a7a8n"), 9989500);
    EXPECT_EQ(score_of("a7a8q"), 9998000);
}

TEST_F(Moves, NoCastlingOrKingStepBesideTheEnemyKing)
{
    init_board("8/8/8/8/8/8/7k/4K2R w K - 0 1");
    gen();
    for (auto& [t, s] : list_moves()) EXPECT_NE(t, "e1g1");
    init_board("8/8/8/8/8/4k3/8/4K3 w - - 0 1");
    gen();
    std::set<std::string> moves;
    for (auto& [t, s] : list_moves()) moves.insert(t);
    EXPECT_EQ(moves, (std::set<std::string>{"e1d1", "e1f1"}));
}

TEST_F(Moves, EvasionsEqualTheLegalMovesOfTheFullGenerator)
{
    struct Fixed {
        const char* fen;
        bool two_checkers;
        const char* interposition;
    };
    const Fixed fixed[] = {
        {"4k3/8/8/8/8/5n2/8/r3K3 w - - 0 1", true, nullptr},
        {"K6r/1P6/8/8/8/8/8/k7 w - - 0 1", false, "b7b8n"}, // promotion onto the checking line
        {"4k3/8/8/8/8/8/8/r3K1N1 w - - 0 1", false, nullptr}, // check along the first rank
        {"R3k3/8/8/8/8/8/8/4K3 b - - 0 1", false, nullptr},
    };
    for (const Fixed& f : fixed) {
        init_board(f.fen);
        gen();
        const std::set<std::string> all = legal_of_list();
        get_checker(side);
        EXPECT_EQ(gchecker2 != -1, f.two_checkers) << f.fen;
        if (f.two_checkers) gen_king(); else gen_evade();
        const std::set<std::string> evade = legal_of_list();
        EXPECT_EQ(evade, all) << f.fen;
        if (f.interposition) {
            EXPECT_EQ(evade.count(f.interposition), 1u);
        }
    }
    std::mt19937 rng(5);
    int checks = 0;
    const char* starts[] = {START_FEN, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                            "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
                            "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
                            "4k3/1P6/8/8/8/8/6p1/r3K3 w - - 0 1"};
    for (int game = 0; game < 200; ++game) {
        init_board(starts[game % 5]);
        for (int n = 0; n < 80; ++n) {
            gen();
            const std::set<std::string> all = legal_of_list();
            if (all.empty()) break;
            if (in_check(side)) {
                ++checks;
                get_checker(side);
                if (gchecker2 != -1) {
                    gen_king();
                } else {
                    gen_evade();
                }
                ASSERT_EQ(legal_of_list(), all) << game << " " << n;
            }
            std::vector<move> legal;
            gen();
            for (int i = first_move[ply]; i < first_move[ply + 1]; ++i)
                if (makemove(gen_dat[i].m.b)) {
                    takeback();
                    legal.push_back(gen_dat[i].m);
                }
            ASSERT_TRUE(makemove(legal[rng() % legal.size()].b));
            ply = 0;
        }
    }
    EXPECT_GT(checks, 100);
}

TEST_F(Moves, StagedGeneratorsPartitionTheFullList)
{
    const char* fens[] = {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                          "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
                          "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3"};
    for (const char* f : fens) {
        init_board(f);
        gen();
        std::multiset<std::string> all;
        for (auto& m : list_moves()) all.insert(m.first);
        std::multiset<std::string> parts;
        for (void (*g)() : {gen_win_caps, gen_equal_caps, gen_rest}) {
            g();
            for (auto& m : list_moves()) parts.insert(m.first);
        }
        EXPECT_EQ(parts, all) << f;
        gen_non_caps();
        for (auto& [t, s] : list_moves()) EXPECT_EQ(piece[sq(t.c_str() + 2)], EMPTY) << t;
    }
}

TEST_F(Moves, ExchangeValues)
{
    struct Case {
        const char* fen;
        const char* move;
        int value;
    };
    const Case cases[] = {
        {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 3},
        {"4k3/8/4p3/3p4/8/4N3/8/4K3 w - - 0 1", "e3d5", -2},
        {"4k3/8/2p5/3p4/8/8/3R4/3RK3 w - - 0 1", "d2d5", -4},
        {"4k3/8/8/8/5p2/8/8/4KN2 w - - 0 1", "f1e3", -3},
        {"4k3/8/8/8/8/8/8/4KN2 w - - 0 1", "f1e3", 0},
        {"4k3/8/8/3r4/8/8/8/3RK3 w - - 0 1", "d1d5", 5},
    };
    for (const Case& c : cases) {
        init_board(c.fen);
        EXPECT_EQ(see(sq(c.move), sq(c.move + 2)), c.value) << c.fen;
    }
    init_board("4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1");
    EXPECT_EQ(see_sign(make_move(sq("e4"), sq("d5"), EMPTY, 17)), 1);
}

TEST(Helpers, ScorePackingSortsAndTexts)
{
    EXPECT_EQ(make_score(10, -5), 655355);
    EXPECT_EQ(mg_value(655355), 10);
    EXPECT_EQ(eg_value(655355), -5);
    EXPECT_EQ(mg_value(make_score(-7, -300)), -7);
    EXPECT_EQ(eg_value(make_score(-7, -300)), -300);
    EXPECT_EQ(relative_rank(0, 6), 1);
    EXPECT_EQ(relative_rank(1, 1), 1);
    EXPECT_EQ(relative_square(0, 52), 12);
    EXPECT_TRUE(my_StringIsEqual("MultiPV", "multipv"));
    EXPECT_FALSE(my_StringIsEqual("MultiPV", "multipvx"));

    static pv_store_t recs[3] = {};
    const int scores[3] = {10, 30, 20};
    for (int i = 0; i < 3; ++i) {
        recs[i].score = scores[i];
        recs[i].pv_length = i + 1;
        for (int k = 0; k <= i; ++k) recs[i].pv[k].u = scores[i] * 100 + k;
        recs[i].nodes = scores[i] * 1000;
    }
    SortByPvScore(3, recs);
    for (int i = 0; i < 3; ++i) {
        const int s = recs[i].score;
        EXPECT_EQ(s, (std::array<int, 3>{30, 20, 10})[i]);
        EXPECT_EQ(recs[i].nodes, s * 1000);
        EXPECT_EQ(recs[i].pv_length, s == 10 ? 1 : s == 30 ? 2 : 3);
        for (int k = 0; k < recs[i].pv_length; ++k) EXPECT_EQ(recs[i].pv[k].u, s * 100 + k);
    }
    SortByPvScoreAscending(3, recs);
    EXPECT_EQ(recs[0].score, 10);
    EXPECT_EQ(recs[2].score, 30);
    for (int n = 0; n < 200; ++n) {
        const int r = RandRange(3, 9);
        EXPECT_GE(r, 3);
        EXPECT_LE(r, 10); // the top value is reached only by the generator's maximum
    }
}

TEST_F(Moves, PerftCounts)
{
    struct Case {
        const char* fen;
        std::vector<std::uint64_t> counts;
    };
    const Case cases[] = {
        {START_FEN, {20, 400, 8902, 197281, 4865609}},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", {48, 2039, 97862, 4085603}},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", {14, 191, 2812, 43238, 674624}},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", {6, 264, 9467, 422333}},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", {44, 1486, 62379, 2103487}},
    };
    for (const Case& c : cases) {
        init_board(c.fen);
        for (std::size_t d = 0; d < c.counts.size(); ++d) EXPECT_EQ(static_cast<std::uint64_t>(perft(int(d) + 1)), c.counts[d]) << c.fen << " " << d + 1;
    }
}

TEST(PerftProgram, PrintsTheSummary)
{
    enginetest::EngineProcess p;
    ASSERT_TRUE(p.start(enginetest::programPath("posket_bench"),
                        {"perft", "3", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "w", "KQkq", "-", "0", "1"}));
    const enginetest::ExitResult r = p.readUntilExit();
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.code, 0);
    const auto has = [&](const std::string& l) { return std::find(r.lines.begin(), r.lines.end(), l) != r.lines.end(); };
    EXPECT_TRUE(has(" e2e4 - 600"));
    EXPECT_TRUE(has(" Perft 3 Summary"));
    EXPECT_TRUE(has(" Nodes: 8902"));
    EXPECT_EQ(std::count_if(r.lines.begin(), r.lines.end(), [](const std::string& l) { return l.find(" - ") != std::string::npos; }), 20);
}

} // namespace
} // namespace posket::test

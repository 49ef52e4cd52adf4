#include <random>
#include <sstream>

#include "eval.h"
#include "fixture.h"
#include "lazy.h"

namespace posket::test {
namespace {

class Eval : public PosketTest {};

int eval_of(const char* f)
{
    init_board(f);
    return eval();
}

// Colour mirror of a FEN's first four fields (ranks flipped, colours and side swapped).
std::string mirror(const std::string& f)
{
    std::istringstream in(f);
    std::string board, stm, cas, eps;
    in >> board >> stm >> cas >> eps;
    std::vector<std::string> ranks;
    std::string r;
    for (char c : board + "/") {
        if (c == '/') {
            ranks.push_back(r);
            r.clear();
        } else {
            r += std::isupper(static_cast<unsigned char>(c)) ? char(std::tolower(c)) : char(std::toupper(c));
        }
    }
    std::string out;
    for (int i = 7; i >= 0; --i) out += ranks[i] + (i ? "/" : "");
    std::string c2;
    for (char c : cas) c2 += c == '-' ? '-' : (std::isupper(static_cast<unsigned char>(c)) ? char(std::tolower(c)) : char(std::toupper(c)));
    std::sort(c2.begin(), c2.end(), [](char a, char b) {
        const std::string order = "KQkq-";
        return order.find(a) < order.find(b);
    });
    std::string e2 = eps == "-" ? "-" : std::string(1, eps[0]) + char('9' - eps[1] + '0');
    return out + (stm == "w" ? " b " : " w ") + c2 + " " + e2 + " 0 1";
}

TEST_F(Eval, FixedPositions)
{
    EXPECT_EQ(eval_of(START_FEN), 5);
    EXPECT_EQ(eval_of("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"), 5);
    EXPECT_EQ(eval_of("4k3/8/8/8/8/8/8/4K3 w - - 0 1"), 0);
}

TEST_F(Eval, MaterialWeightAppliesAfterTheBlend)
{
    // The same pawn-up difference, measured as the change one extra pawn brings.
    const char* with = "4k3/8/8/8/8/8/P7/4K3 w - - 0 1";
    init_board(with);
    const int a = eval();
    OptionUci.material_weight = 200;
    const int b = eval();
    EXPECT_EQ(b - a, 120); // phase 0: 120 more at 200 %
    OptionUci.material_weight = 100;
    // At phase 64 (queens and rooks on), one pawn adds 30 of material.
    const char* full = "rnbqkbnr/8/8/8/8/8/8/RNBQKBNR w - - 0 1";
    const char* full_pawn = "rnbqkbnr/8/8/8/8/8/P7/RNBQKBNR w - - 0 1";
    init_board(full);
    const int c = eval();
    OptionUci.material_weight = 0;
    const int c0 = eval();
    init_board(full_pawn);
    const int d0 = eval();
    OptionUci.material_weight = 100;
    const int d = eval();
    OptionUci.material_weight = 200;
    const int d2 = eval();
    EXPECT_EQ((d - d0) - (c - c0), 30);
    EXPECT_EQ((d2 - d0) - 2 * (c - c0), 60);
}

TEST_F(Eval, EndingCorrectionsAndQueenBonus)
{
    struct Case {
        const char* fen;
        int white_correction, black_correction, white_bonus, black_bonus;
    };
    const Case cases[] = {
        {"4k3/8/8/3n4/8/8/8/R3K3 w - - 0 1", -150, 0, 0, 0},
        {"4k3/8/8/3b4/8/8/8/R3K3 w - - 0 1", -150, 0, 0, 0},
        {"4k3/8/8/2nn4/8/8/8/R3K3 w - - 0 1", 0, 0, 0, 0},
        {"r3k3/8/8/8/8/8/8/2B1K3 w - - 0 1", 0, -150, 0, 0},
        {"r3k3/8/8/8/8/8/8/R1B1K3 w - - 0 1", -300, 0, 0, 0},
        {"r1n1k3/8/8/8/8/8/8/R3K3 w - - 0 1", 0, -300, 0, 0},
        {"4k3/8/8/3n4/8/8/8/1NB1K3 w - - 0 1", -300, 0, 0, 0},
        {"4k3/8/8/3n4/8/8/8/1BB1K3 w - - 0 1", 0, 0, 0, 0},
        {"4k3/8/8/3n4/8/8/P7/R3K3 w - - 0 1", 0, 0, 0, 0},
        {"k7/8/2K5/8/8/8/8/7Q w - - 0 1", 0, 0, 250, 0},
        {"7q/8/8/8/8/8/8/K1k5 w - - 0 1", 0, 0, 0, 250},
        {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", 0, 0, 0, 0},
        {"8/8/8/8/4k3/8/8/3QK3 w - - 0 1", 0, 0, 2 * (4 * 25 - 120), 0},
    };
    for (const Case& c : cases) {
        init_board(c.fen);
        int corr[2] = {0, 0}, bonus[2] = {0, 0};
        eval_endings(corr, bonus);
        EXPECT_EQ(corr[0], c.white_correction) << c.fen;
        EXPECT_EQ(corr[1], c.black_correction) << c.fen;
        EXPECT_EQ(bonus[0], c.white_bonus) << c.fen;
        EXPECT_EQ(bonus[1], c.black_bonus) << c.fen;
    }
}

TEST_F(Eval, KingAttackCountAboveNineUsesTheLastEntry)
{
    init_board("k7/8/qqqqqqqq/8/qqq5/8/8/4K3 w - - 0 1");
    OptionUci.king_attack_weight = 0;
    const int without = eval();
    OptionUci.king_attack_weight = 100;
    const int with = eval();
    ASSERT_GT(evalref.attackers[WHITE], 9);
    const int d = evalref.weight[WHITE] * 124 / 100;
    int phase = 10 * (wq + bq) + 5 * (wr + br) + 3 * (wn + bn + wb + bb);
    if (phase > 64) phase = 64;
    const int s = make_score(d, d / 4);
    EXPECT_EQ(without - with, (mg_value(s) * phase + eg_value(s) * (64 - phase)) / 64);
}

TEST_F(Eval, KnightInsideItsOwnKingZoneIsNoThreat)
{
    OptionUci.threat_weight = 0;
    init_board("4k3/8/8/8/8/3p4/4N3/4K3 b - - 0 1");
    const int a = eval();
    OptionUci.threat_weight = 100;
    EXPECT_EQ(eval(), a); // e2 is in the white king's zone
    init_board("4k3/8/8/8/3p4/4N3/8/K7 b - - 0 1");
    OptionUci.threat_weight = 0;
    const int b = eval();
    OptionUci.threat_weight = 100;
    EXPECT_EQ(eval() - b, 16); // e3 lies outside it: 16/16 for Black
}

TEST_F(Eval, MirrorEvaluatesEqual)
{
    std::mt19937 rng(21);
    int checked = 0;
    for (int game = 0; game < 40; ++game) {
        init_board(START_FEN);
        for (int n = 0; n < 60; ++n) {
            gen();
            std::vector<move> legal;
            for (int i = first_move[ply]; i < first_move[ply + 1]; ++i)
                if (makemove(gen_dat[i].m.b)) {
                    takeback();
                    legal.push_back(gen_dat[i].m);
                }
            if (legal.empty()) break;
            ASSERT_TRUE(makemove(legal[rng() % legal.size()].b));
            ply = 0;
            char buf[128];
            get_fen(buf);
            const bool kpk = wpc == 0 && bpc == 0 && wp + bp == 1;
            if (kpk) continue;
            const std::string f = std::string(buf) + " 0 1";
            const int here = eval();
            // Evaluate the mirror on a saved board, then restore by replaying nothing: use a copy.
            const int hh = hply;
            std::vector<hist_t> saved(hist_dat, hist_dat + hh);
            init_board(mirror(f).c_str());
            const int there = eval();
            ASSERT_EQ(here, there) << f << " / " << mirror(f);
            ++checked;
            init_board(f.c_str());
            std::copy(saved.begin(), saved.end(), hist_dat);
            hply = hh;
        }
    }
    EXPECT_GT(checked, 1000);
}

TEST_F(Eval, KingShelterAndThreats)
{
    init_board("4k3/8/8/8/8/8/3PPP2/4K3 w - - 0 1");
    EXPECT_EQ(KingShelter(sq("e1")), make_score(0, 0));
    init_board("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(KingShelter(sq("e1")), make_score(-16, -4));
    EXPECT_EQ(mg_value(KingShelter(sq("e8"))), -16);
}

TEST_F(Eval, PawnPredicates)
{
    init_board("4k3/8/8/3p4/8/2P1P3/P7/4K3 w - - 0 1");
    EXPECT_TRUE(PassedPawn(sq("a2")));
    EXPECT_FALSE(PassedPawn(sq("c3")));
    EXPECT_TRUE(IsolatedPawn(sq("a2")));
    EXPECT_TRUE(IsolatedPawn(sq("c3")));
    init_board("4k3/8/8/8/8/2PP4/8/4K3 w - - 0 1");
    EXPECT_FALSE(IsolatedPawn(sq("c3")));
    EXPECT_FALSE(DoubledPawn(sq("c3")));
    init_board("4k3/8/8/8/1p6/8/2P5/4K3 w - - 0 1");
    EXPECT_TRUE(BackWardPawn(sq("c2"))); // c3 is attacked by b4
    EXPECT_EQ(interpolate(30, 120, 64), 30);
    EXPECT_EQ(interpolate(30, 120, 0), 120);
}

TEST_F(Eval, ObstructedSquares)
{
    u64 diag = 0;
    for (const char* s : {"b2", "c3", "d4", "e5", "f6", "g7"}) diag |= bits({s});
    EXPECT_EQ(obstructed(sq("a1"), sq("h8")), diag);
    EXPECT_EQ(obstructed(sq("h8"), sq("a1")), diag);
    EXPECT_EQ(obstructed(sq("a1"), sq("a4")), bits({"a2", "a3"}));
    EXPECT_EQ(obstructed(sq("a1"), sq("b2")), 0u);
    EXPECT_EQ(obstructed(sq("e4"), sq("e4")), 0u);
    EXPECT_EQ(obstructed(sq("a1"), sq("b3")), 0u);
    EXPECT_EQ(arrObstructed[sq("a1")][sq("h8")], diag);
}

TEST(Lazy, FreshCounterPrintsZero)
{
    lazy_eval_stat s;
    s.initialize();
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    s.display_le_stat();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "non_pv: count 0, success 0.0%\n");
}

} // namespace
} // namespace posket::test

// Evaluation terms, symmetry, the Material scale and the strength limiter.
#include <cctype>

#include "fixture.h"
#include "search/search.h"
#include "uci/debug.h"

namespace sabeline {
namespace {

using test::square;

class EvalTest : public test::EngineTest {};

// The colour mirror of a FEN: ranks reversed, colours and side exchanged.
std::string mirror_fen(const std::string& fen)
{
    std::string fields[4];
    std::size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        std::size_t end = fen.find(' ', pos);
        fields[i] = fen.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? fen.size() : end + 1;
    }
    std::vector<std::string> ranks;
    std::size_t start = 0;
    for (;;) {
        std::size_t slash = fields[0].find('/', start);
        ranks.push_back(fields[0].substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    auto swap_case = [](std::string s) {
        for (char& c : s)
            c = std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : static_cast<char>(std::toupper(c));
        return s;
    };
    std::string board_field;
    for (auto it = ranks.rbegin(); it != ranks.rend(); ++it)
        board_field += (board_field.empty() ? "" : "/") + swap_case(*it);
    std::string castling = fields[2] == "-" ? "-" : "";
    if (castling.empty()) {
        for (char c : std::string("KQkq"))
            if (fields[2].find(static_cast<char>(std::isupper(c) ? std::tolower(c) : std::toupper(c))) != std::string::npos)
                castling += c;
    }
    std::string ep = fields[3];
    if (ep != "-")
        ep[1] = ep[1] == '3' ? '6' : '3';
    return board_field + (fields[1] == "w" ? " b " : " w ") + castling + " " + ep + " 0 1";
}

int evaluate_fen(const std::string& fen)
{
    parse_fen(fen.c_str());
    return evaluate();
}

TEST_F(EvalTest, StartPositionIsZero)
{
    EXPECT_EQ(evaluate(), 0);
    // From the cache, too.
    EXPECT_EQ(evaluate(), 0);
    EXPECT_GT(eval_cache_hits, 0u);
}

TEST_F(EvalTest, ColourMirrorsEvaluateEqual)
{
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
        "2kr3r/ppp2ppp/2n5/3q4/3P4/2P2N2/P4PPP/R2Q1RK1 b - - 0 14",
        "6k1/5ppp/8/3N4/8/8/5PPP/3R2K1 w - - 0 1",
        "8/5pk1/6p1/2P5/1P6/8/5PPP/6K1 w - - 0 1",
        "4k3/8/8/8/8/8/4P3/4K3 b - - 0 1",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 1",
    };
    for (const char* fen : fens) {
        std::string mirrored = mirror_fen(fen);
        EXPECT_EQ(evaluate_fen(fen), evaluate_fen(mirrored)) << fen << " / " << mirrored;
    }
}

TEST_F(EvalTest, BishopAndKnightMateDrivesToTheBishopsCorner)
{
    // A light-squared bishop (d1): h1 and a8 are its corners. The kings
    // stand two files apart in both cases.
    int own_corner = evaluate_fen("8/8/8/8/4N3/5K2/8/3B3k w - - 0 1");
    int other_corner = evaluate_fen("8/8/8/8/4N3/2K5/8/k2B4 w - - 0 1");
    EXPECT_GT(own_corner, other_corner);
    // A dark-squared bishop (c1): a1 and h8.
    own_corner = evaluate_fen("8/8/8/8/4N3/2K5/8/k1B5 w - - 0 1");
    other_corner = evaluate_fen("8/8/8/8/4N3/5K2/8/2B4k w - - 0 1");
    EXPECT_GT(own_corner, other_corner);
}

TEST_F(EvalTest, DrawishEndings)
{
    struct Case {
        const char* fen;
        bool drawish;
    } cases[] = {
        {"4k3/8/8/8/8/8/4P3/2N1K1n1 w - - 0 1", true},   // N+P v N
        {"4k3/8/8/8/8/8/4P3/2N1K1b1 w - - 0 1", true},   // N+P v B
        {"4k3/8/8/8/8/8/4p3/2N1K3 w - - 0 1", true},     // N v P
        {"4k3/8/8/8/8/8/3pp3/2N1K3 w - - 0 1", false},   // N v two pawns
        {"4k1b1/8/8/8/8/8/PP6/2B1K3 w - - 0 1", true},   // opposite bishops, pawns differ by 2
        {"4kb2/8/8/8/8/8/PP6/2B1K3 w - - 0 1", false},   // same-coloured bishops
        {"4k3/8/8/8/8/8/8/R3K1b1 w - - 0 1", true},      // R v B
        {"4k3/8/8/8/8/8/p7/R3K1n1 w - - 0 1", true},     // R v N+P
        {"4k3/8/8/8/8/8/8/R3K1bR w - - 0 1", false},
        {"4k2r/8/8/8/8/8/8/R3K1N1 b - - 0 1", true},     // R v R+N
        {"4k3/8/8/8/8/8/8/R3K1NQ w - - 0 1", false},
    };
    for (const Case& c : cases) {
        parse_fen(c.fen);
        int mg, eg;
        EXPECT_EQ(eval_material(mg, eg), c.drawish) << c.fen;
    }
}

TEST_F(EvalTest, DrawishSumsAreDividedBeforeThePieceTerms)
{
    parse_fen("4k3/8/8/8/8/8/4P3/2N1K1n1 w - - 0 1");
    EvalInfo info{};
    int mg = 0, eg = 0;
    ASSERT_TRUE(eval_material(mg, eg));
    eval_patterns(mg, eg);
    eval_pawns(info, mg, eg);
    eval_king_shield(info, mg);
    int before_mg = mg, before_eg = eg;
    mg /= 10;
    eg /= 10;
    eval_pieces(info, mg, eg);
    eval_threats(mg, eg);
    int piece_mg = mg - before_mg / 10, piece_eg = eg - before_eg / 10;
    int expected = (board.phase * (before_mg / 10 + piece_mg) + (MAX_PHASE - board.phase) * (before_eg / 10 + piece_eg)) / MAX_PHASE;
    eval_cache_reset();
    EXPECT_EQ(evaluate(), expected);
    EXPECT_NE(before_eg / 10, before_eg); // the sums are really cut
}

TEST_F(EvalTest, KingShield)
{
    parse_fen("4k3/8/8/8/8/7P/5PP1/6K1 w - - 0 1");
    int missing = -1;
    EXPECT_EQ(king_shield(WHITE, missing), 13);
    EXPECT_EQ(missing, 0);
    parse_fen("1k6/8/p7/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(king_shield(BLACK, missing), 1 - 15 - 15);
    EXPECT_EQ(missing, 2);
    EXPECT_EQ(king_shield(WHITE, missing), 0);
    EXPECT_EQ(missing, 0);
}

TEST_F(EvalTest, TwoBishopsAddFifty)
{
    parse_fen("4k3/p7/8/8/8/8/P7/2B1KB2 w - - 0 1");
    int mg, eg;
    eval_material(mg, eg);
    const PlyRecord& r = current_record();
    EXPECT_EQ(mg, r.material_mg + r.pst_mg + 50);
    EXPECT_EQ(eg, r.material_eg + r.pst_eg + 50);
}

TEST_F(EvalTest, MaterialScale)
{
    material_scale = 150 * 256 / 100;
    EXPECT_EQ(material_scale, 384);
    init_eval_tables();
    EXPECT_EQ(MAT_MG[WN], 354 * 384 / 256);
    EXPECT_EQ(MAT_EG[BQ], -(1333 * 384 / 256));
    EXPECT_EQ(MAT_MG[WP], 106);
}

TEST_F(EvalTest, Tables)
{
    EXPECT_EQ(KING_DANGER[0], 0);
    EXPECT_EQ(KING_DANGER[4], 3);
    EXPECT_EQ(KING_DANGER[5], 2 + 10 - 8);
    EXPECT_EQ(KING_DANGER[50], 250 + 100 - 8);
    EXPECT_EQ(KING_DANGER[99], 600);
    EXPECT_EQ(OUTPOST[square("e5")], 9 * 2 * 2);
    EXPECT_EQ(PST_MG[WK][square("g1")], 17 * 3);
    EXPECT_EQ(PST_MG[BK][square("g8")], -17 * 3);
    EXPECT_EQ(PST_MG[WP][square("e4")], 10 * 1);
    EXPECT_EQ(PST_MG[WP][square("e3")], 10 * 0 + 10);
}

TEST_F(EvalTest, StrengthLimiterSleepsEverySecondEvaluationOnceABestMoveExists)
{
    int sleeps = 0;
    auto saved = strength_sleep;
    strength_sleep = [&] { ++sleeps; };
    limit_strength = true;
    strength_rate = elo_rate(1300);
    ASSERT_EQ(strength_rate, 1);
    for (int i = 0; i < 6; ++i)
        evaluate();
    EXPECT_EQ(sleeps, 0);
    search_control.best_move = make_move_word(square("e2"), square("e4"));
    strength_calls = 0;
    for (int i = 0; i < 6; ++i)
        evaluate();
    EXPECT_EQ(sleeps, 3);
    limit_strength = false;
    for (int i = 0; i < 6; ++i)
        evaluate();
    EXPECT_EQ(sleeps, 3);
    strength_sleep = saved;
}

TEST_F(EvalTest, EloRates)
{
    EXPECT_EQ(elo_rate(1300), 1);
    EXPECT_EQ(elo_rate(1349), 1);
    EXPECT_EQ(elo_rate(1350), 2);
    EXPECT_EQ(elo_rate(2600), 7210);
    EXPECT_EQ(elo_rate(2649), 7210);
    EXPECT_EQ(elo_rate(9999), 7210);
    EXPECT_EQ(elo_rate(0), 1);
}

TEST_F(EvalTest, CacheHitRestoresThreatenedSets)
{
    // The black knight on d4 is attacked by the c3 pawn.
    parse_fen("4k3/8/8/8/3n4/2P5/8/4K3 w - - 0 1");
    evaluate();
    Bitboard white = current_record().threatened[WHITE], black = current_record().threatened[BLACK];
    EXPECT_TRUE(black & bit(square("d4")));
    current_record().threatened[WHITE] = current_record().threatened[BLACK] = 0;
    evaluate();
    EXPECT_EQ(current_record().threatened[WHITE], white);
    EXPECT_EQ(current_record().threatened[BLACK], black);
}

} // namespace
} // namespace sabeline

namespace sabeline {
namespace {

class WeightsCommandTest : public test::EngineTest {
protected:
    void TearDown() override
    {
        STATIC_NULL_MARGIN[1] = 115;
        STATIC_NULL_MARGIN[2] = 117;
    }
    void run(const char* text)
    {
        std::string line = text;
        set_weights_command(line.data());
    }
};

TEST_F(WeightsCommandTest, SetsTheNamedWeightsAndResetsTheBoard)
{
    test::play({"e2e4"});
    run("adn FH_MARGIN 200,250");
    EXPECT_EQ(STATIC_NULL_MARGIN[1], 200);
    EXPECT_EQ(STATIC_NULL_MARGIN[2], 250);
    EXPECT_EQ(board.ply_index, 0);
    run("adn FH_MARGIN 90");
    EXPECT_EQ(STATIC_NULL_MARGIN[1], 90);
    EXPECT_EQ(STATIC_NULL_MARGIN[2], 250); // no number: kept

    run("adn material 300 310 520 950 400 410 700 1200");
    EXPECT_EQ(MAT_MG[WN], 300);
    EXPECT_EQ(MAT_MG[BQ], -950);
    EXPECT_EQ(MAT_EG[WR], 700);
    EXPECT_EQ(MAT_EG[BB], -410);
    EXPECT_EQ(MAT_MG[WP], 71);

    run("adn mobility 1 2 3 4 5 6 7 8");
    EXPECT_EQ(MOBILITY_MG[0], 1);
    EXPECT_EQ(MOBILITY_MG[3], 4);
    EXPECT_EQ(MOBILITY_EG[0], 5);
    EXPECT_EQ(MOBILITY_EG[3], 8);

    run("adn unknown 5 5");
    EXPECT_EQ(MOBILITY_MG[0], 1);
}

} // namespace
} // namespace sabeline

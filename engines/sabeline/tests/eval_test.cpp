// Move text and result lines, the hash tables and the evaluation.

// --- Move text, algebraic notation and the analysis and result lines.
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
        Bound bound;
        const char* line;
    } cases[] = {
        {99999, BOUND_EXACT, "info score mate 1 depth 5 seldepth 7 nodes 1234 time 0 pv e2e4 e7e5\n"},
        {99997, BOUND_EXACT, "info score mate 2 depth 5 seldepth 7 nodes 1234 time 0 pv e2e4 e7e5\n"},
        {-99998, BOUND_EXACT, "info score mate -1 depth 5 seldepth 7 nodes 1234 time 0 pv e2e4 e7e5\n"},
        {-99997, BOUND_EXACT, "info score mate -2 depth 5 seldepth 7 nodes 1234 time 0 pv e2e4 e7e5\n"},
        {99744, BOUND_EXACT, "info score cp 99744 depth 5 seldepth 7 nodes 1234 time 0 pv e2e4 e7e5\n"},
        {-35, BOUND_EXACT, "info score cp -35 depth 5 seldepth 7 nodes 1234 time 0 pv e2e4 e7e5\n"},
        {INFINITE_SCORE, BOUND_EXACT, "info score cp 2147483392 depth 5 seldepth 7 nodes 1234 time 0 pv e2e4 e7e5\n"},
        {-INFINITE_SCORE, BOUND_EXACT, "info score cp -2147483392 depth 5 seldepth 7 nodes 1234 time 0 pv e2e4 e7e5\n"},
        // A fail high shows its bound after the score, a mate's too.
        {50, BOUND_LOWER, "info score cp 50 lowerbound depth 5 seldepth 7 nodes 1234 time 0 pv e2e4 e7e5\n"},
        {99995, BOUND_LOWER, "info score mate 3 lowerbound depth 5 seldepth 7 nodes 1234 time 0 pv e2e4 e7e5\n"},
        // Nothing beats a mate in one: its bound is exact.
        {99999, BOUND_LOWER, "info score mate 1 depth 5 seldepth 7 nodes 1234 time 0 pv e2e4 e7e5\n"},
        {-99998, BOUND_UPPER, "info score mate -1 depth 5 seldepth 7 nodes 1234 time 0 pv e2e4 e7e5\n"},
        {-50, BOUND_UPPER, "info score cp -50 upperbound depth 5 seldepth 7 nodes 1234 time 0 pv e2e4 e7e5\n"},
    };
    for (const Case& c : cases) {
        out.clear();
        print_info_score(pv_rows[0], 5, c.score, c.bound);
        EXPECT_EQ(out, c.line);
    }
    // With time elapsed the line carries time and speed.
    search_control.start_time = now() - 1000;
    out.clear();
    print_info_score(pv_rows[0], 5, 10, BOUND_EXACT);
    EXPECT_THAT(out, ::testing::MatchesRegex("info score cp 10 depth 5 seldepth 7 nodes 1234 time [0-9]+ nps [0-9]+ pv e2e4 e7e5\n"));
}

TEST_F(MoveTextTest, LongVariationFitsTheLine)
{
    pv_rows[0].count = PV_MOVES;
    for (int i = 0; i < PV_MOVES; ++i)
        pv_rows[0].moves[i] = make_promotion(square("a7"), square("a8"), PROMO_QUEEN);
    search_control.start_time = now() + 100000;
    print_info_score(pv_rows[0], 1, 0, BOUND_EXACT);
    EXPECT_EQ(out.size(), std::string("info score cp 0 depth 1 seldepth 0 nodes 0 time 0 pv").size() + 6 * PV_MOVES + 1);
}

// The table shows the exact results of the root search that runs, by rank:
// the lines end at an empty slot, a slot not yet filled in this root search,
// or a bound.
TEST_F(MoveTextTest, MultiPvTable)
{
    multipv = 3;
    multipv_count = 3;
    search_control.start_time = now() + 100000; // no time has passed
    search_control.nodes = 99;
    multipv_slots[0] = MultiPvSlot{1, 4, 99999, {make_move_word(square("d1"), square("d8"))}, true};
    multipv_slots[1] = MultiPvSlot{2, 4, -20, {make_move_word(square("g1"), square("f1")), make_move_word(square("g8"), square("f8"))}, true};
    multipv_slots[2] = MultiPvSlot{0, 0, -INFINITE_SCORE, {}, false};
    print_multipv();
    EXPECT_EQ(out, "info multipv 1 score mate 1 depth 4 nodes 99 time 0 pv d1d8\n"
                   "info multipv 2 score cp -20 depth 4 nodes 99 time 0 pv g1f1 g8f8\n");
    out.clear();
    multipv_slots[2] = MultiPvSlot{1, 4, -50, {make_move_word(square("h2"), square("h3"))}, true};
    print_multipv();
    EXPECT_EQ(out, "info multipv 1 score mate 1 depth 4 nodes 99 time 0 pv d1d8\n"
                   "info multipv 2 score cp -20 depth 4 nodes 99 time 0 pv g1f1 g8f8\n"
                   "info multipv 3 score cp -50 depth 4 nodes 99 time 0 pv h2h3\n");
    out.clear();
    multipv_slots[1].exact = false;
    print_multipv();
    EXPECT_EQ(out, "info multipv 1 score mate 1 depth 4 nodes 99 time 0 pv d1d8\n");
    out.clear();
    multipv_slots[1].exact = true;
    multipv_count = 2;
    print_multipv();
    EXPECT_EQ(out, "info multipv 1 score mate 1 depth 4 nodes 99 time 0 pv d1d8\n"
                   "info multipv 2 score cp -20 depth 4 nodes 99 time 0 pv g1f1 g8f8\n");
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

// --- Transposition table sizing, store rules and victims; the evaluation cache.
#include "fixture.h"

namespace sabeline {
namespace {

class TableTest : public test::EngineTest {};

TEST_F(TableTest, Sizing)
{
    EXPECT_EQ(tt_entries_for(4), 262144u);
    EXPECT_EQ(tt_entries_for(128), 8388608u);
    EXPECT_EQ(tt_entries_for(1024), 67108864u);
    EXPECT_EQ(tt_entries_for(0), 2048u);
    tt_resize(16);
    EXPECT_EQ(tt_entries, 1048576u);
    EXPECT_EQ(tt_mask, 1048575u);
    EXPECT_EQ(tt_megabytes, 16);
    EXPECT_EQ(tt_age, 0);
    EXPECT_EQ(tt_table[tt_entries - 1].check, 0u);
}

// A key with home slot `home` and low half `check`.
std::uint64_t key_at(std::uint64_t home, std::uint32_t check) { return (home << 32) | check; }

TEST_F(TableTest, TwoBoundsInOneEntry)
{
    std::uint64_t key = key_at(100, 77);
    tt_store(key, 3, 40, 0, BOUND_UPPER, 0);
    tt_store(key, 5, 10, 0x1234, BOUND_LOWER, 0);
    HashEntry* e = tt_probe(key);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->upper, 40);
    EXPECT_EQ(e->upper_depth, 3);
    EXPECT_EQ(e->lower, 10);
    EXPECT_EQ(e->lower_depth, 5);
    EXPECT_EQ(e->move, 0x1234u);

    // A shallower upper bound only refreshes the age.
    tt_new_search();
    HashEntry before = *e;
    tt_store(key, 2, -500, 0, BOUND_UPPER, 0);
    EXPECT_EQ(e->age, tt_age);
    EXPECT_EQ(e->upper, before.upper);
    EXPECT_EQ(e->upper_depth, before.upper_depth);
    EXPECT_EQ(e->lower, before.lower);

    // An exact value below upper_depth only refreshes the age.
    std::uint64_t other = key_at(200, 9);
    tt_store(other, 6, 30, 0, BOUND_UPPER, 0);
    tt_new_search();
    tt_store(other, 4, 5, 0x55, BOUND_EXACT, 0);
    HashEntry* o = tt_probe(other);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->upper, 30);
    EXPECT_EQ(o->upper_depth, 6);
    EXPECT_EQ(o->move, 0u);
    EXPECT_EQ(o->age, tt_age);
}

TEST_F(TableTest, BoundsKeepEachOtherConsistent)
{
    std::uint64_t key = key_at(7, 5);
    tt_store(key, 4, 100, 0, BOUND_LOWER, 0);
    EXPECT_EQ(tt_probe(key)->upper, INFINITE_SCORE);
    EXPECT_EQ(tt_probe(key)->upper_depth, 0);
    // An upper bound below the lower one at no less depth pulls lower down.
    tt_store(key, 4, 60, 0, BOUND_UPPER, 0);
    EXPECT_EQ(tt_probe(key)->lower, 60);
    // A lower bound above the upper one at no less depth lifts upper.
    tt_store(key, 5, 90, 0, BOUND_LOWER, 0);
    EXPECT_EQ(tt_probe(key)->upper, 90);
    // An exact value at its depth sets both.
    tt_store(key, 6, 70, 0x99, BOUND_EXACT, 0);
    HashEntry* e = tt_probe(key);
    EXPECT_EQ(e->upper, 70);
    EXPECT_EQ(e->lower, 70);
    EXPECT_EQ(e->upper_depth, 6);
    EXPECT_EQ(e->lower_depth, 6);
    EXPECT_EQ(e->move, 0x99u);
}

TEST_F(TableTest, VictimOfAFullWindow)
{
    const std::uint64_t home = 1000;
    // Four entries of this search: depths 9, 3, 8, 9.
    const int depths[4] = {9, 3, 8, 9};
    for (int i = 0; i < 4; ++i)
        tt_store(key_at(home + i, 10 + i), depths[i], 0, 0, BOUND_EXACT, 0);
    // A new key at depth 6: the slot with depth 3 gains most (3).
    tt_store(key_at(home, 50), 6, 1, 0, BOUND_EXACT, 0);
    EXPECT_EQ(tt_table[home + 1].check, 50u);

    // Ties go to the home slot: all worth 0 for a shallow store.
    tt_store(key_at(home, 51), 1, 1, 0, BOUND_EXACT, 0);
    EXPECT_EQ(tt_table[home].check, 51u);

    // Age counts 32 per search: an entry two searches old beats a depth gain.
    tt_new_search();
    tt_new_search();
    tt_probe(key_at(home + 0, 51));
    tt_probe(key_at(home + 1, 50));
    tt_probe(key_at(home + 2, 12));
    tt_store(key_at(home, 52), 20, 1, 0, BOUND_EXACT, 0);
    EXPECT_EQ(tt_table[home + 3].check, 52u);
}

TEST_F(TableTest, NoSlotPastTheEnd)
{
    const std::uint64_t last = tt_entries - 1;
    tt_store(key_at(last, 1), 5, 0, 0, BOUND_EXACT, 0);
    tt_store(key_at(last, 2), 5, 0, 0, BOUND_EXACT, 0);
    EXPECT_EQ(tt_table[last].check, 2u);
    EXPECT_EQ(tt_probe(key_at(last, 1)), nullptr);
    tt_store(key_at(last - 1, 3), 9, 0, 0, BOUND_EXACT, 0);
    tt_store(key_at(last - 1, 4), 9, 0, 0, BOUND_EXACT, 0);
    EXPECT_NE(tt_probe(key_at(last - 1, 3)), nullptr);
    EXPECT_NE(tt_probe(key_at(last - 1, 4)), nullptr);
}

TEST_F(TableTest, MateScoresAreStoredRelativeToTheNode)
{
    std::uint64_t key = key_at(3, 3);
    tt_store(key, 4, 99997, 0, BOUND_EXACT, 2);
    HashEntry* e = tt_probe(key);
    EXPECT_EQ(e->lower, 99999);
    EXPECT_EQ(score_from_tt(e->lower, 2), 99997);
    tt_store(key_at(4, 4), 4, -99996, 0, BOUND_EXACT, 3);
    EXPECT_EQ(tt_probe(key_at(4, 4))->upper, -99999);
    EXPECT_EQ(score_to_tt(INFINITE_SCORE, 5), INFINITE_SCORE);
    EXPECT_EQ(score_to_tt(-INFINITE_SCORE, 5), -INFINITE_SCORE);
    EXPECT_EQ(score_to_tt(99744, 5), 99744);
}

TEST_F(TableTest, ClearAndAge)
{
    tt_store(key_at(5, 5), 3, 1, 0, BOUND_LOWER, 0);
    tt_new_search();
    EXPECT_EQ(tt_age, 1);
    tt_clear();
    EXPECT_EQ(tt_age, 0);
    EXPECT_EQ(tt_probe(key_at(5, 5)), nullptr);
}

TEST_F(TableTest, EvaluationCacheBucket)
{
    const std::uint64_t a = (std::uint64_t{42} << 32) | 1;
    const std::uint64_t b = (std::uint64_t{42} << 32) | 2;
    const std::uint64_t c = (std::uint64_t{42} << 32) | 3;
    eval_cache_store(a, 10, 0xF0);
    eval_cache_store(b, 20, 0x0F);
    ASSERT_NE(eval_cache_probe(a), nullptr);
    ASSERT_NE(eval_cache_probe(b), nullptr);
    EXPECT_EQ(eval_cache_probe(b), eval_cache + 43);
    EXPECT_EQ(eval_cache_probe(b)->value, 20);
    EXPECT_EQ(eval_cache_probe(b)->info, 0x0Fu);
    // Both slots taken by others: the home slot is replaced.
    eval_cache_store(c, 30, 0);
    EXPECT_EQ(eval_cache_probe(a), nullptr);
    EXPECT_EQ(eval_cache_probe(c), eval_cache + 42);
    // The last home index uses the extra entry.
    const std::uint64_t last = (std::uint64_t{EVAL_CACHE_MASK} << 32) | 1;
    const std::uint64_t last2 = (std::uint64_t{EVAL_CACHE_MASK} << 32) | 2;
    eval_cache_store(last, 1, 0);
    eval_cache_store(last2, 2, 0);
    EXPECT_EQ(eval_cache_probe(last2), eval_cache + EVAL_CACHE_MASK + 1);
}

} // namespace
} // namespace sabeline

// --- Evaluation terms, symmetry, the Material scale and the strength limiter.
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

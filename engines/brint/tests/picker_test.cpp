// Static exchange, threat and useless-check tests, the pickers, history and killers.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/engine_state.h"
#include "board/attacks.h"
#include "board/movegen.h"
#include "board/text.h"
#include "eval/evaluate.h"
#include "hash/hash_tables.h"
#include "search/exchange.h"
#include "search/picker.h"
#include "test_support.h"

namespace brint {
namespace {

using test::sq;

class PickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::ensure_tables();
        reset_engine_state();
        clear_shared_history();
        cpu = std::make_unique<CpuContext>();
        cpu->stack_index = 0;
        cpu->stack[0].frame = &frame();
    }
    SearchFrame& frame() { return cpu->frames[0]; }
    Board& board() { return cpu->board; }
    void load(const char* fen, int depth = 20, int ply = 3)
    {
        int used = 0;
        ASSERT_EQ(set_board_from_fen(board(), fen, &used), PARSE_OK) << fen;
        frame() = SearchFrame{};
        frame().depth = depth;
        frame().ply = ply;
        frame().alpha = -10000;
        frame().beta = 10000;
        frame().in_check = in_check_now();
    }
    bool in_check_now() { return in_check(board(), board().turn); }
    Move move(const char* text)
    {
        int used = 0;
        Move m = 0;
        EXPECT_EQ(parse_move_text(board(), text, &used, &m), PARSE_OK) << text;
        return m;
    }
    // Every move the picker hands out, in order.
    std::vector<std::string> drain(bool quiescence = false)
    {
        std::vector<std::string> out;
        while (quiescence ? next_qsearch_move(*cpu) : next_move(*cpu)) {
            char text[16];
            m_sprint(MTT_COORDINATE, nullptr, text, cpu->stack[0].move);
            out.push_back(text);
            if (out.size() > 300)
                break;
        }
        return out;
    }
    std::unique_ptr<CpuContext> cpu;
};

TEST_F(PickerTest, StaticExchange)
{
    const struct {
        const char* fen;
        const char* move;
        std::int32_t gain;
    } cases[] = {
        {"4k3/8/2p5/3p4/8/8/8/3RK3 w - - 0 1", "d1d5", -490},
        {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 390},
        {"4k3/8/4p3/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", -1110},
        {"3r3k/3p4/8/8/8/8/3R4/3RK3 w - - 0 1", "d2d7", 100},  // the rear rook of the battery counts
        {"3r3k/3p4/8/8/8/8/3R4/4K3 w - - 0 1", "d2d7", -490},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 0},       // en passant starts from 0
        {"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", "b1c3", 0},
        {"4k3/8/8/3p4/8/8/8/1N2K3 w - - 0 1", "b1c3", 0},
        {"4k3/8/3p4/8/8/8/8/1N2K3 w - - 0 1", "b1c3", 0},
        {"4k3/8/8/1p6/8/8/8/1N2K3 w - - 0 1", "b1c3", 0},
        {"4k3/8/8/8/1p6/8/8/1N2K3 w - - 0 1", "b1c3", -390}, // onto a square a pawn attacks
    };
    for (const auto& c : cases) {
        load(c.fen);
        EXPECT_EQ(see(board(), move(c.move)), c.gain) << c.fen << " " << c.move;
    }
    load("4k3/8/2p5/3p4/8/8/8/3RK3 w - - 0 1");
    EXPECT_EQ(exchange_loss(board(), sq("d5"), WHITE), 0);
    load("4k3/8/8/3p4/8/8/8/3RK3 w - - 0 1");
    EXPECT_EQ(exchange_loss(board(), sq("d5"), WHITE), -100);
    EXPECT_LE(exchange_loss(board(), sq("d1"), BLACK), 0);
}

TEST_F(PickerTest, ThreatByMover)
{
    const struct {
        const char* fen;
        const char* move;
        bool threat;
    } cases[] = {
        {"4k3/8/8/2n5/8/3P4/8/4K3 w - - 0 1", "d3d4", true},   // pawn against a knight
        {"4k3/8/8/2p5/8/3P4/8/4K3 w - - 0 1", "d3d4", false},  // against a pawn only
        {"4k3/8/3r4/8/8/8/8/1N2K3 w - - 0 1", "b1c3", false},
        {"4k3/8/8/3r4/8/8/8/1N2K3 w - - 0 1", "b1c3", true},   // knight against a rook
        {"4k3/8/8/8/8/8/8/2B1K1n1 w - - 0 1", "c1h6", false},
        {"4k3/8/8/8/8/6q1/8/2B1K3 w - - 0 1", "c1e3", false},
        {"4k3/8/8/8/8/8/8/2B1Kq2 w - - 0 1", "c1d2", false},
        {"4k3/6q1/8/8/8/8/8/2B1K3 w - - 0 1", "c1e3", false},
        {"7k/8/8/8/8/8/8/2B1K3 w - - 0 1", "c1d2", false},
        {"3qk3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", true},     // rook against the queen
        {"3rk3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a7", false},
        {"4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", "a1a4", true},      // queen against the king
        {"4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", "a1a3", false},
        {"4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", "e1f1", false},    // kings never threaten
    };
    for (const auto& c : cases) {
        load(c.fen);
        EXPECT_EQ(threat(board(), move(c.move)), c.threat) << c.fen << " " << c.move;
    }
}

TEST_F(PickerTest, UselessCheck)
{
    // Qh5+ against Ke8 with d7, e7: the king keeps d8 and f8, and the queen hits nothing else.
    load("4k3/3pp3/8/8/8/8/8/4K2Q w - - 0 1");
    evaluate(*cpu, frame());
    EXPECT_TRUE(useless_check(board(), move("h1h5"), frame()));
    // With f8 taken by a bishop only d8 is left: worth searching.
    load("4kb2/3pp3/8/8/8/8/8/4K2Q w - - 0 1");
    evaluate(*cpu, frame());
    EXPECT_FALSE(useless_check(board(), move("h1h5"), frame()));
    // A knight check that also hits the queen is kept.
    load("3qk3/8/8/4N3/8/8/8/4K3 w - - 0 1");
    evaluate(*cpu, frame());
    EXPECT_FALSE(useless_check(board(), move("e5f7"), frame()));
}

TEST_F(PickerTest, HashMoveFirstAndNotRepeated)
{
    load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    frame().tt_move = move("d2d4");
    frame().tt_bound = 3;
    frame().tt_depth = 20;
    const auto moves = drain();
    ASSERT_EQ(moves.size(), 20u);
    EXPECT_EQ(moves[0], "d2d4");
    EXPECT_EQ(std::count(moves.begin(), moves.end(), "d2d4"), 1);
    // The same position gives the same order every time.
    frame().phase = 0;
    frame().first_move = 0;
    EXPECT_EQ(drain(), moves);
}

TEST_F(PickerTest, LosingCaptureComesLast)
{
    load("4k3/8/4p3/3p4/8/8/8/3QK3 w - - 0 1");
    const auto moves = drain();
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back(), "d1d5");
    EXPECT_EQ(std::count(moves.begin(), moves.end(), "d1d5"), 1);
    load("4k3/8/4p3/3p4/8/8/8/3QK3 w - - 0 1", -4);
    const auto quiescence = drain(true);
    EXPECT_EQ(std::count(quiescence.begin(), quiescence.end(), "d1d5"), 0);
}

TEST_F(PickerTest, KillersInTheCapturePhase)
{
    load("4k3/8/8/3r4/8/8/8/1N2K3 w - - 0 1");
    cpu->killers[3][WHITE].killer1 = make_move_word(sq("b2"), sq("b4"), WPAWN); // no longer fits
    cpu->killers[1][WHITE].killer1 = move("b1a3");                             // key +2
    cpu->killers[3][WHITE].killer2 = move("b1c3"); // key +1, and +1 for threatening the rook
    const auto moves = drain();
    ASSERT_GE(moves.size(), 2u);
    // Equal keys: the larger move word (c3 above a3) goes first.
    EXPECT_EQ(moves[0], "b1c3");
    EXPECT_EQ(moves[1], "b1a3");
    EXPECT_EQ(std::count(moves.begin(), moves.end(), "b1a3"), 1);
    EXPECT_EQ(std::count(moves.begin(), moves.end(), "b2b4"), 0);
    EXPECT_EQ(frame().killers_tried[0], 0u);
    EXPECT_EQ(frame().killers_tried[1], move("b1a3"));
    EXPECT_EQ(frame().killers_tried[2], move("b1c3"));
}

TEST_F(PickerTest, EvasionsAndOneReply)
{
    load("4k3/8/8/8/8/8/5PPP/3r2K1 w - - 0 1");
    const auto moves = drain();
    EXPECT_EQ(moves, std::vector<std::string>{});
    load("4k3/8/8/8/8/8/7P/r6K w - - 0 1");
    const auto one = drain();
    EXPECT_EQ(one, std::vector<std::string>{"h1g2"});
    EXPECT_EQ(frame().one_reply, 1);
    // Quiescence king evasions, keyed by the king-table difference (s = -1 with no
    // White piece): d2 and e2 lose 2 and rank +2, f2 loses nothing; equal keys by move word.
    load("7k/8/8/8/8/8/8/r3K3 w - - 0 1", -4);
    EXPECT_EQ(drain(true), (std::vector<std::string>{"e1e2", "e1d2", "e1f2"}));
}

TEST_F(PickerTest, AllMovesPhase)
{
    load("4k3/8/8/3p4/8/8/8/R2QK3 w - - 0 1", 8000);
    frame().singular_moves[0] = move("a1a7");
    frame().singular_moves[1] = move("d1d2");
    frame().tt_move = move("a1a2");
    frame().tt_bound = 3;
    frame().tt_depth = 20;
    cpu->killers[3][WHITE].killer1 = move("e1f1");
    g_state.options.hash = 16 * 1024 * 1024;
    cpu_hash_resize(*cpu);
    const auto moves = drain();
    ASSERT_GE(moves.size(), 5u);
    EXPECT_EQ(moves[0], "a1a7");
    EXPECT_EQ(moves[1], "d1d2");
    EXPECT_EQ(moves[2], "a1a2");
    EXPECT_EQ(moves[3], "d1d5"); // winning capture
    EXPECT_EQ(moves[4], "e1f1"); // SEE 0 killer before the evaluated quiet moves
    cpu_hash_free(*cpu);
}

TEST_F(PickerTest, SortOrdersByKeyThenMove)
{
    std::int32_t keys[40];
    Move moves[40];
    for (int i = 0; i < 40; ++i) {
        keys[i] = (i * 7919) % 13 - 6;
        moves[i] = static_cast<Move>(i);
    }
    keys[5] = KEY_EXCLUDED;
    sort_moves(keys, moves, 40);
    for (int i = 1; i < 40; ++i) {
        ASSERT_TRUE(keys[i - 1] > keys[i] || (keys[i - 1] == keys[i] && moves[i - 1] > moves[i])) << i;
    }
    EXPECT_EQ(keys[39], KEY_EXCLUDED);
    EXPECT_EQ(moves[39], 5u);
}

TEST_F(PickerTest, HistoryAndKillers)
{
    load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 12, 4);
    const Move m = move("g1f3");
    SearchFrame& f = frame();
    f.legal_count = 1;
    f.alpha = 0;
    f.best_score = 50;
    f.best_move = m;
    update_history_and_killers(*cpu);
    EXPECT_EQ(shared_history[WHITE][m & 0xFFF].load(), 144);
    EXPECT_EQ(cpu->history[WHITE][m & 0xFFF], 0);
    f.ply = 9;
    update_history_and_killers(*cpu);
    EXPECT_EQ(cpu->history[WHITE][m & 0xFFF], 144);
    EXPECT_EQ(cpu->killers[9][WHITE].killer2, m);
    cpu->history[WHITE][7] = 1000;
    cpu->history_updates = 29999;
    update_history_and_killers(*cpu); // the 30,000th
    EXPECT_EQ(cpu->history[WHITE][7], 1000);
    update_history_and_killers(*cpu); // the 30,001st divides by 4
    EXPECT_EQ(cpu->history[WHITE][7], 250);
    EXPECT_EQ(cpu->history_updates, 0);
    // killer2 overtakes killer1 once its count is higher; a new move replaces killer2.
    KillerRecord& k = cpu->killers[9][WHITE];
    EXPECT_EQ(k.killer1, m); // it came in as killer2 and overtook the empty killer1
    EXPECT_EQ(k.count1, 2);
    const Move other = move("b1c3");
    f.best_move = other;
    update_history_and_killers(*cpu);
    EXPECT_EQ(k.killer2, other);
    EXPECT_EQ(k.count2, 0);
    update_history_and_killers(*cpu);
    update_history_and_killers(*cpu);
    EXPECT_EQ(k.killer1, m); // count2 2 is not above count1 2
    update_history_and_killers(*cpu);
    EXPECT_EQ(k.killer1, other);
    EXPECT_EQ(k.count1, 3);
    EXPECT_EQ(k.killer2, m);
    // No update for a capture, a fail low or depth 0.
    f.best_move = make_move_word(sq("e2"), sq("d3"), WPAWN, 0, BPAWN);
    const KillerRecord before = k;
    update_history_and_killers(*cpu);
    f.best_move = other;
    f.best_score = -5;
    update_history_and_killers(*cpu);
    EXPECT_EQ(k.killer1, before.killer1);
    EXPECT_EQ(k.count1, before.count1);
    EXPECT_EQ(k.count2, before.count2);
}

} // namespace
} // namespace brint

// Move generators, check evasions, static exchange.
#include <algorithm>
#include <vector>

#include "fixture.h"
#include "moves/movegen.h"
#include "moves/perft.h"

namespace dvin {
namespace {

using test::sq;

std::vector<std::string> texts(const Move* begin, const Move* end)
{
    std::vector<std::string> out;
    for (const Move* m = begin; m < end; ++m)
        out.push_back(move_toText(*m));
    return out;
}

std::vector<Move> captures(const Position& p)
{
    Move list[MOVE_LIST_SIZE];
    return {list, movegen_generateCaptureMoves(p, list)};
}
std::vector<Move> quiets(const Position& p)
{
    Move list[MOVE_LIST_SIZE];
    return {list, movegen_generateNonCaptureMoves(p, list)};
}
std::vector<Move> evasions(const Position& p)
{
    Move list[MOVE_LIST_SIZE];
    return {list, movegen_generateCheckEvasionMoves(p, list)};
}
std::vector<std::string> texts(const std::vector<Move>& v) { return texts(v.data(), v.data() + v.size()); }

class MovegenTest : public test::EngineTest {};

TEST_F(MovegenTest, ListsInGenerationOrder)
{
    EXPECT_TRUE(captures(g_position).empty());
    EXPECT_EQ(texts(quiets(g_position)),
              (std::vector<std::string>{"b1a3", "b1c3", "g1f3", "g1h3", "a2a4", "b2b4", "c2c4", "d2d4", "e2e4", "f2f4", "g2g4",
                                        "h2h4", "a2a3", "b2b3", "c2c3", "d2d3", "e2e3", "f2f3", "g2g3", "h2h3"}));

    position_set(g_position, "r3k3/1P6/8/8/8/8/8/4K3 w - -");
    EXPECT_EQ(texts(captures(g_position)), (std::vector<std::string>{"b7a8q", "b7a8r", "b7a8b", "b7a8n", "b7b8q"}));
    auto q = texts(quiets(g_position));
    ASSERT_GE(q.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(q.end() - 3, q.end()), (std::vector<std::string>{"b7b8r", "b7b8b", "b7b8n"}));

    position_set(g_position, "4k3/3p4/8/4P3/8/8/8/4K3 b - -");
    play({"d7d5"});
    EXPECT_EQ(g_position.state[g_position.ply].flags, 0x08 | 3);
    auto c = captures(g_position);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(move_toText(c[0]), "e5d6");
    EXPECT_EQ(move_captured(c[0]), BP);
}

TEST_F(MovegenTest, CastlingOnlyWhenLegal)
{
    struct Case {
        const char* fen;
        bool kingSide, queenSide;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/R3K2R w KQ -", true, true},
        {"4k3/8/8/8/8/8/6b1/R3K2R w KQ -", false, true},   // f1 covered
        {"4k3/8/8/8/8/n7/8/R3K2R w KQ -", true, true},     // only b1 attacked
        {"4k3/8/8/8/8/8/8/R2bK2R w KQ -", true, false},    // d1 occupied
        {"4k3/8/8/8/8/8/8/R3K2R w Q -", false, true},
        {"4k3/8/8/8/8/8/3n4/R3K2R w KQ -", false, true},   // knight covers f1 and b1
        {"r3k2r/8/8/8/8/8/8/4K3 b kq -", true, true},
        {"r3k2r/8/8/8/8/8/8/4KR2 b kq -", false, true},    // f8 covered
    };
    for (const Case& c : cases) {
        position_set(g_position, c.fen);
        auto q = quiets(g_position);
        bool white = g_position.side_to_move;
        bool k = std::count(q.begin(), q.end(), castle_moves[white ? 1 : 3]) == 1;
        bool qs = std::count(q.begin(), q.end(), castle_moves[white ? 0 : 2]) == 1;
        EXPECT_EQ(k, c.kingSide) << c.fen;
        EXPECT_EQ(qs, c.queenSide) << c.fen;
        EXPECT_EQ(movegen_isQuietMoveValid(g_position, castle_moves[white ? 1 : 3]), c.kingSide) << c.fen;
    }
}

TEST_F(MovegenTest, KingCaptureAndQuietValidity)
{
    position_set(g_position, "4k3/8/8/8/8/8/8/4RK2 b - -");
    play({"e8e7"});
    auto c = captures(g_position);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(move_captured(c[0]), BK);

    start_position_init();
    EXPECT_TRUE(movegen_isQuietMoveValid(g_position, make_move_word(sq("g1"), sq("f3"), WN)));
    EXPECT_FALSE(movegen_isQuietMoveValid(g_position, make_move_word(sq("b1"), sq("d2"), WN)));   // occupied
    EXPECT_FALSE(movegen_isQuietMoveValid(g_position, make_move_word(sq("g8"), sq("f6"), BN)));   // not to move
    EXPECT_FALSE(movegen_isQuietMoveValid(g_position, make_move_word(sq("c1"), sq("f4"), WB)));   // blocked
    EXPECT_FALSE(movegen_isQuietMoveValid(g_position, make_move_word(sq("e2"), sq("e4"), WN)));   // wrong piece
    EXPECT_TRUE(movegen_isQuietMoveValid(g_position, make_move_word(sq("e2"), sq("e4"), WP)));
    play({"e2e3", "e7e6"});
    EXPECT_FALSE(movegen_isQuietMoveValid(g_position, make_move_word(sq("e3"), sq("e5"), WP)));
    position_set(g_position, "r3k2r/8/8/8/8/8/8/R3K2R w Qkq -");
    EXPECT_FALSE(movegen_isQuietMoveValid(g_position, castle_moves[1]));
    EXPECT_TRUE(movegen_isQuietMoveValid(g_position, castle_moves[0]));
}

class EvasionTest : public test::EngineTest {};

TEST_F(EvasionTest, KingStepsPinsAndDoubleChecks)
{
    position_set(g_position, "8/4k3/8/8/8/8/8/K3R3 b - -");
    auto e = texts(evasions(g_position));
    std::sort(e.begin(), e.end());
    EXPECT_EQ(e, (std::vector<std::string>{"e7d6", "e7d7", "e7d8", "e7f6", "e7f7", "e7f8"}));

    position_set(g_position, "8/4k3/3n4/8/1B6/8/8/K3R3 b - -");
    for (Move m : evasions(g_position))
        EXPECT_NE(move_from(m), sq("d6")) << move_toText(m);
    EXPECT_EQ(movegen_pinnedOnKing(g_position, 0, sq("d6")), 1);

    position_set(g_position, "8/4k3/3n4/8/8/8/8/K3R3 b - -");
    auto blocks = texts(evasions(g_position));
    EXPECT_NE(std::find(blocks.begin(), blocks.end(), "d6e4"), blocks.end());

    position_set(g_position, "4k3/8/3N4/1B6/8/8/7q/K7 b - -");
    for (Move m : evasions(g_position))
        EXPECT_EQ(move_piece(m), BK) << move_toText(m);

    position_set(g_position, "8/8/8/4k3/4p3/8/3P4/K7 w - -");
    play({"d2d4"});
    auto ep = evasions(g_position);
    auto it = std::find_if(ep.begin(), ep.end(), [](Move m) { return move_toText(m) == "e4d3"; });
    ASSERT_NE(it, ep.end());
    EXPECT_EQ(move_captured(*it), WP);
}

TEST_F(EvasionTest, GivesCheckAndLineBetween)
{
    position_set(g_position, "4k3/8/8/8/4N3/8/4R3/K7 w - -");
    EXPECT_NE(movegen_moveGivesCheck(g_position, make_move_word(sq("e4"), sq("d6"), WN)), 0u);
    EXPECT_EQ(movegen_moveGivesCheck(g_position, make_move_word(sq("e4"), sq("c3"), WN)), 0u);  // uncovered check unseen
    EXPECT_EQ(movegen_lineBetween(direction[sq("a1")][sq("a8")], sq("a8"), sq("a1")),
              file_mask[0] & ~set_mask[sq("a1")] & ~set_mask[sq("a8")]);
    EXPECT_EQ(movegen_lineBetween(direction[sq("e5")][sq("e6")], sq("e6"), sq("e5")), 0u);
    EXPECT_EQ(movegen_lineBetween(0, sq("e6"), sq("a1")), 0u);
    position_set(g_position, "6r1/8/8/8/6N1/8/8/K1k5 w - -");
    EXPECT_EQ(movegen_isSquareAttacked(g_position, sq("g1"), 0), 0);
    position_set(g_position, "6r1/8/8/8/8/8/8/K1k5 w - -");
    EXPECT_EQ(movegen_isSquareAttacked(g_position, sq("g1"), 0), 1);
}

// When in check, the evasions are exactly the legal moves of the ordinary lists.
void compare_in_check(Position& p, int depth, int& checks)
{
    Move list[MOVE_LIST_SIZE];
    Move* end = movegen_generateNonCaptureMoves(p, movegen_generateCaptureMoves(p, list));
    if (p.state[p.ply].in_check) {
        ++checks;
        auto legal = [&](std::vector<Move> v) {
            std::vector<Move> out;
            for (Move m : v) {
                if (move_captured(m) == WK || move_captured(m) == BK)
                    continue;
                makeMove(p, m);
                int king = p.side_to_move ? p.b_king_square : p.w_king_square;
                if (!movegen_isSquareAttacked(p, king, p.side_to_move))
                    out.push_back(m);
                Position_unmakeMove(p, m);
            }
            std::sort(out.begin(), out.end());
            return out;
        };
        std::vector<Move> evasionList = evasions(p);
        std::vector<Move> plain = legal(std::vector<Move>(list, end));
        std::vector<Move> ev = legal(evasionList);
        EXPECT_EQ(ev.size(), evasionList.size() - std::count_if(evasionList.begin(), evasionList.end(), [](Move m) {
                                 return move_captured(m) == WK || move_captured(m) == BK;
                             })) << "an evasion was illegal";
        EXPECT_EQ(texts(ev), texts(plain));
    }
    if (depth == 0)
        return;
    for (Move* m = list; m < end; ++m) {
        if (move_captured(*m) == WK || move_captured(*m) == BK)
            return;
    }
    for (Move* m = list; m < end; ++m) {
        makeMove(p, *m);
        int king = p.side_to_move ? p.b_king_square : p.w_king_square;
        if (!movegen_isSquareAttacked(p, king, p.side_to_move))
            compare_in_check(p, depth - 1, checks);
        Position_unmakeMove(p, *m);
    }
}

TEST_F(EvasionTest, EvasionsEqualTheLegalOrdinaryMoves)
{
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    };
    int checks = 0;
    for (const char* fen : fens) {
        position_set(g_position, fen);
        compare_in_check(g_position, 3, checks);
    }
    EXPECT_GT(checks, 100);
}

class ExchangeTest : public test::EngineTest {};

TEST_F(ExchangeTest, CaptureSequencesOnOneSquare)
{
    struct Case {
        const char* fen;
        const char* move;
        int value;
    } cases[] = {
        {"4k3/8/8/3n4/4P3/8/8/4K3 w - -", "e4d5", 3500},
        {"4k3/8/2p5/3p4/8/8/8/3QK3 w - -", "d1d5", -8000},
        {"3r3r/8/6k1/8/3R4/8/8/3R2K1 w - -", "d4d8", 5000},
        {"3r3r/8/6k1/8/3R4/8/8/6K1 w - -", "d4d8", 0},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", 0},
        {"4k3/2p5/8/3pP3/8/8/8/4K3 w - d6", "e5d6", -1000},
        {"4k3/8/8/3r4/8/8/8/3RK3 w - -", "d1d5", 5000},
    };
    for (const Case& c : cases) {
        position_set(g_position, c.fen);
        EXPECT_EQ(movegen_staticExchange(g_position, move_fromText(c.move, g_position)), c.value) << c.fen;
    }
}

} // namespace
} // namespace dvin

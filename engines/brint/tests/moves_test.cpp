// Move generation, move tests, make and unmake, perft through the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <regex>

#include "app/log.h"
#include "app/perft.h"
#include "board/attacks.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/text.h"
#include "hash/full_keys.h"
#include "test_support.h"

namespace brint {
namespace {

using test::sq;

class MovesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::ensure_tables();
        set_start_position(board);
    }
    void load(const char* fen)
    {
        int used = 0;
        ASSERT_EQ(set_board_from_fen(board, fen, &used), PARSE_OK) << fen;
    }
    std::vector<std::string> texts(int (*generate)(const Board&, Move*, int))
    {
        Move list[kMaxMoves];
        const int count = generate(board, list, 0);
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) {
            char text[16];
            m_sprint(MTT_COORDINATE, nullptr, text, list[i]);
            out.push_back(text);
        }
        return out;
    }
    Move move(const char* text)
    {
        int used = 0;
        Move m = 0;
        EXPECT_EQ(parse_move_text(board, text, &used, &m), PARSE_OK) << text;
        return m;
    }
    std::unique_ptr<Board> owned = std::make_unique<Board>();
    Board& board = *owned;
};

using Texts = std::vector<std::string>;

TEST_F(MovesTest, StartPositionNonCapturesInOrder)
{
    EXPECT_TRUE(texts(generate_captures).empty());
    EXPECT_EQ(texts(generate_non_captures),
              (Texts{"b1a3", "b1c3", "g1f3", "g1h3", "a2a4", "b2b4", "c2c4", "d2d4", "e2e4", "f2f4", "g2g4", "h2h4",
                     "a2a3", "b2b3", "c2c3", "d2d3", "e2e3", "f2f3", "g2g3", "h2h3"}));
}

TEST_F(MovesTest, PromotionsInBothLists)
{
    load("r1r1k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    const Texts captures = texts(generate_captures);
    EXPECT_EQ(captures, (Texts{"b7a8q", "b7a8n", "b7a8r", "b7a8b", "b7c8q", "b7c8n", "b7c8r", "b7c8b", "b7b8q"}));
    const Texts quiet = texts(generate_non_captures);
    EXPECT_EQ(std::vector<std::string>(quiet.end() - 3, quiet.end()), (Texts{"b7b8n", "b7b8r", "b7b8b"}));
}

TEST_F(MovesTest, EvasionCases)
{
    // Rook and knight check at once: king moves only.
    load("4k3/8/8/8/8/3n4/8/r3K3 w - - 0 1");
    ASSERT_TRUE(in_check(board, WHITE));
    for (const std::string& m : texts(generate_evasions))
        EXPECT_EQ(m.substr(0, 2), "e1") << m;
    // Rook check along the first rank: f1 (behind the king) is not offered.
    load("4k3/8/8/8/8/8/5PPP/r3K2R w - - 0 1");
    const Texts evasions = texts(generate_evasions);
    EXPECT_EQ(std::count(evasions.begin(), evasions.end(), "e1f1"), 0);
    EXPECT_EQ(std::count(evasions.begin(), evasions.end(), "e1e2"), 1);
    // The checking pawn is taken en passant only by a pawn that does not uncover its king.
    load("1r5k/8/8/1Pp5/1K6/8/8/8 w - c6 0 1");
    ASSERT_TRUE(in_check(board, WHITE));
    const Texts pinned = texts(generate_evasions);
    EXPECT_EQ(std::count(pinned.begin(), pinned.end(), "b5c6"), 0);
    load("7k/8/8/1Pp5/1K6/8/8/8 w - c6 0 1");
    ASSERT_TRUE(in_check(board, WHITE));
    const Texts free = texts(generate_evasions);
    EXPECT_EQ(std::count(free.begin(), free.end(), "b5c6"), 1);
}

TEST_F(MovesTest, PseudoLegalRejections)
{
    const Move e2e4 = make_move_word(sq("e2"), sq("e4"), WPAWN);
    EXPECT_TRUE(pseudo_legal(board, e2e4));
    EXPECT_FALSE(pseudo_legal(board, make_move_word(sq("e2"), sq("e4"), WPAWN, 0, BPAWN)));
    EXPECT_FALSE(pseudo_legal(board, make_move_word(sq("e7"), sq("e5"), BPAWN)));
    EXPECT_FALSE(pseudo_legal(board, make_move_word(sq("g1"), sq("e2"), WKNIGHT, 0, WPAWN)));
    load("4k3/1P6/8/8/8/4n3/4P3/4K3 w - - 0 1");
    EXPECT_FALSE(pseudo_legal(board, make_move_word(sq("b7"), sq("b8"), WPAWN, WKING)));
    EXPECT_FALSE(pseudo_legal(board, make_move_word(sq("b7"), sq("b8"), WPAWN)));
    EXPECT_TRUE(pseudo_legal(board, make_move_word(sq("b7"), sq("b8"), WPAWN, WKNIGHT)));
    EXPECT_FALSE(pseudo_legal(board, make_move_word(sq("b7"), sq("b8"), WPAWN, BQUEEN)));
    EXPECT_FALSE(pseudo_legal(board, make_move_word(sq("e2"), sq("e4"), WPAWN)));
    EXPECT_FALSE(pseudo_legal(board, make_move_word(sq("e1"), sq("g1"), WKING)));
    load("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    EXPECT_TRUE(pseudo_legal(board, WHITE_CASTLE_KING_SIDE));
    EXPECT_TRUE(pseudo_legal(board, WHITE_CASTLE_QUEEN_SIDE));
    EXPECT_FALSE(pseudo_legal(board, BLACK_CASTLE_KING_SIDE));
    load("r3k2r/8/8/8/8/8/8/R3K2R b Kkq - 0 1");
    EXPECT_TRUE(pseudo_legal(board, BLACK_CASTLE_KING_SIDE));
    load("r3k2r/8/8/6B1/8/8/8/R3K2R b KQkq - 0 1");
    EXPECT_FALSE(pseudo_legal(board, BLACK_CASTLE_QUEEN_SIDE)); // the bishop attacks d8
    EXPECT_TRUE(pseudo_legal(board, BLACK_CASTLE_KING_SIDE));
}

// Every pseudo-legal move of a position, made and taken back.
void check_make_unmake(Board& board)
{
    Move list[kMaxMoves];
    int count = in_check(board, board.turn) ? generate_evasions(board, list, 0)
                                            : generate_non_captures(board, list, generate_captures(board, list, 0));
    static const auto before = std::make_unique<Board>();
    static const auto rebuilt = std::make_unique<Board>();
    test::copy_board(*before, board);
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(pseudo_legal(board, list[i])) << move_text(list[i]);
        make_move(board, list[i]);
        test::copy_board(*rebuilt, board);
        rebuild_board(*rebuilt);
        ASSERT_EQ(board.hash_key, full_hash_key(board)) << move_text(list[i]);
        ASSERT_EQ(board.pawn_key, full_pawn_key(board)) << move_text(list[i]);
        ASSERT_TRUE(test::same_board(board, *rebuilt, false)) << "derived fields after " << move_text(list[i]);
        unmake_move(board);
        ASSERT_TRUE(test::same_board(board, *before)) << "after taking back " << move_text(list[i]);
    }
}

TEST_F(MovesTest, MakeUnmakeRestoresEveryField)
{
    const char* fixtures[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        kTarvelundFen,
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",
        "r3k2r/1P4P1/8/8/8/8/1p4p1/R3K2R b KQkq - 0 1",
    };
    for (const char* fen : fixtures) {
        SCOPED_TRACE(fen);
        load(fen);
        check_make_unmake(board);
    }
    // Random playouts, checking at every step.
    std::mt19937 random(3);
    for (int game = 0; game < 20; ++game) {
        set_start_position(board);
        for (int ply = 0; ply < 120; ++ply) {
            check_make_unmake(board);
            Move legal[kMaxMoves];
            const int count = legal_moves(board, legal);
            if (count == 0)
                break;
            make_move(board, legal[random() % count]);
        }
    }
}

TEST_F(MovesTest, EvasionsAreTheLegalMovesInCheck)
{
    std::mt19937 random(5);
    int checked = 0;
    for (int game = 0; game < 60; ++game) {
        set_start_position(board);
        for (int ply = 0; ply < 150; ++ply) {
            Move legal[kMaxMoves];
            const int count = legal_moves(board, legal);
            if (count == 0)
                break;
            if (in_check(board, board.turn)) {
                Move evasions[kMaxMoves];
                const int n = generate_evasions(board, evasions, 0);
                std::vector<Move> kept;
                for (int i = 0; i < n; ++i) {
                    make_move(board, evasions[i]);
                    if (!in_check(board, board.turn ^ 1))
                        kept.push_back(evasions[i]);
                    unmake_move(board);
                }
                std::vector<Move> all(legal, legal + count);
                std::sort(kept.begin(), kept.end());
                std::sort(all.begin(), all.end());
                ASSERT_EQ(kept, all) << board_sprint(board, false);
                ++checked;
            }
            make_move(board, legal[random() % count]);
        }
    }
    EXPECT_GT(checked, 20);
}

TEST_F(MovesTest, QuietChecksGiveCheck)
{
    const char* fixtures[] = {
        "4k3/8/8/8/8/8/8/R2QK1NB w - - 0 1",
        "4k3/8/8/4N3/8/8/4R3/4K3 w - - 0 1",
        "7k/8/8/8/3P4/8/1B6/4K3 w - - 0 1",
        "4k3/8/3P4/8/8/8/8/4K3 w - - 0 1",
        kTarvelundFen,
    };
    for (const char* fen : fixtures) {
        load(fen);
        Move list[kMaxMoves];
        const int count = generate_quiet_checks(board, list, 0);
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(move_captured(list[i]), 0) << fen;
            make_move(board, list[i]);
            if (!in_check(board, board.turn ^ 1)) {
                EXPECT_TRUE(in_check(board, board.turn)) << fen << " " << move_text(list[i]);
            }
            unmake_move(board);
        }
    }
    load("4k3/8/8/4N3/8/8/4R3/4K3 w - - 0 1");
    Move list[kMaxMoves];
    EXPECT_GE(generate_quiet_checks(board, list, 0), 6); // every knight move discovers
}

struct MakeCase {
    const char* fen;
    std::vector<const char*> moves;
    int ep_square;
    std::uint32_t castle;
};

TEST_F(MovesTest, MakeMoveCases)
{
    const MakeCase cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {"e2e4"}, 0, 15},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {"e2e4", "d7d5", "e4e5", "f7f5"}, 45, 15},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {"e1g1"}, 0, BKC | BQC},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {"h1h8"}, 0, WQC | BQC},
        {"r3k2r/1P6/8/8/8/8/8/R3K2R w KQkq - 0 1", {"b7a8q"}, 0, WKC | WQC | BKC},
    };
    for (const MakeCase& c : cases) {
        load(c.fen);
        for (const char* text : c.moves)
            make_move(board, move(text));
        EXPECT_EQ(board.ep_square, c.ep_square) << c.fen;
        EXPECT_EQ(board.castle, c.castle) << c.fen;
        EXPECT_EQ(board.hash_key, full_hash_key(board)) << c.fen;
        const auto rebuilt = std::make_unique<Board>(board);
        rebuild_board(*rebuilt);
        EXPECT_EQ(board.mat_balance, rebuilt->mat_balance);
        EXPECT_EQ(board.piece_count[WHITE], rebuilt->piece_count[WHITE]);
        EXPECT_EQ(board.piece_count[BLACK], rebuilt->piece_count[BLACK]);
    }
    EXPECT_EQ(board.square[sq("a8")], WQUEEN);
    EXPECT_EQ(board.square[sq("f1")], EMPTY);

    // The castling rook moves; taking back restores rook, king, flags and key.
    load("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    const std::uint64_t key = board.hash_key;
    make_move(board, WHITE_CASTLE_KING_SIDE);
    EXPECT_EQ(board.square[sq("f1")], WROOK);
    EXPECT_EQ(board.square[sq("g1")], WKING);
    unmake_move(board);
    EXPECT_EQ(board.square[sq("h1")], WROOK);
    EXPECT_EQ(board.hash_key, key);
    EXPECT_EQ(board.castle, 15u);
}

TEST_F(MovesTest, NullAndEmptyMoves)
{
    load("rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3");
    ASSERT_EQ(board.ep_square, sq("f6"));
    board.half_moves = 7;
    const auto before = std::make_unique<Board>(board);
    make_move(board, NULL_MOVE);
    EXPECT_EQ(board.ep_square, 0);
    EXPECT_EQ(board.half_moves, 7);
    EXPECT_EQ(board.turn, BLACK);
    EXPECT_EQ(board.hash_key, full_hash_key(board));
    unmake_move(board);
    EXPECT_TRUE(test::same_board(board, *before));
    make_move(board, EMPTY_MOVE);
    EXPECT_EQ(board.stack_pos, 1);
    board.stack_pos = 0;
    EXPECT_TRUE(test::same_board(board, *before));
    board.stack_pos = 1;
    unmake_move(board);
    EXPECT_TRUE(test::same_board(board, *before));
}

TEST_F(MovesTest, CountGamesBelowTheRoot)
{
    EXPECT_EQ(count_games(board, 3, 2), 8902u);
    load(kTarvelundFen);
    EXPECT_EQ(count_games(board, 2, 2), 2039u);
}

TEST(MovesDeath, CapturedKingIsFatal)
{
    test::ensure_tables();
    auto board = std::make_unique<Board>();
    int used = 0;
    ASSERT_EQ(set_board_from_fen(*board, "4k3/8/8/8/8/8/8/4K2R w - - 0 1", &used), PARSE_OK);
    const Move takes_king = make_move_word(sq("h1"), sq("e1") + 56 - 0, WROOK, 0, BKING);
    EXPECT_EXIT(
        {
            log_clear_targets();
            game_add_log(stderr);
            board->square[60] = BKING;
            board->square[7] = WROOK;
            make_move(*board, make_move_word(7, 60, WROOK, 0, BKING));
        },
        ::testing::ExitedWithCode(255), "VP_ERROR::make_move\\(\\): Unknown piece type 12 captured\\.");
    (void)takes_king;
}

} // namespace

namespace test {
namespace {

struct PerftCase {
    const char* setup;
    std::vector<std::uint64_t> counts;
};

TEST(Program, PerftCounts)
{
    const PerftCase cases[] = {
        {"", {20, 400, 8902, 197281, 4865609}},
        {"setboard tarvelund", {48, 2039, 97862, 4085603}},
        {"setboard 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", {14, 191, 2812, 43238, 674624}},
        {"setboard r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", {6, 264, 9467, 422333}},
        {"setboard rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", {44, 1486, 62379, 2103487}},
        {"setboard r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P3/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
         {47, 1845, 81467, 3065277}},
    };
    Program brint;
    for (const PerftCase& c : cases) {
        if (*c.setup != '\0')
            brint.send(c.setup);
        for (std::size_t depth = 1; depth <= c.counts.size(); ++depth) {
            SCOPED_TRACE(std::string(c.setup) + " depth " + std::to_string(depth));
            brint.send("perft " + std::to_string(depth));
            const std::string heading = "Searching to depth " + std::to_string(depth) +
                                        " (this may take a while, especially if depth > 4) . . . ";
            ASSERT_TRUE(brint.engine.expect(heading));
            const auto found = brint.engine.expectMatch(
                std::string("Found " + std::to_string(c.counts[depth - 1]) +
                           " games in \\d+ ms \\(\\d+ nodes/second\\)\\."),
                enginetest::scaled(std::chrono::seconds(60)));
            ASSERT_TRUE(found);
            const Lines& moves = brint.engine.before();
            if (depth == 1) {
                EXPECT_EQ(moves.size(), c.counts[0]);
                for (const std::string& line : moves)
                    EXPECT_TRUE(line.size() > 8 && line.substr(line.size() - 8) == "\tgames:1") << line;
            }
            if (*c.setup == '\0' && depth == 5) {
                EXPECT_EQ(moves.size(), 20u);
                EXPECT_NE(std::find(moves.begin(), moves.end(), "e2-e4\tgames:405385"), moves.end());
            }
        }
    }
    EXPECT_EQ(brint.answer("perft"), Lines{});
    EXPECT_EQ(brint.answer("perft -3"), Lines{});
}

} // namespace
} // namespace test
} // namespace brint

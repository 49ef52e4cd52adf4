// Move texts, the move and FEN readers, PV and board texts.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "board/board.h"
#include "board/make_move.h"
#include "board/text.h"
#include "hash/full_keys.h"
#include "search/search_types.h"
#include "test_support.h"

namespace brint {
namespace {

using test::sq;

class TextTest : public ::testing::Test {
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
    std::string write(int type, Move m)
    {
        char text[16];
        m_sprint(type, &board, text, m);
        return text;
    }
    Move parse(const char* text, int expected_code = PARSE_OK)
    {
        int used = 0;
        Move m = 0;
        EXPECT_EQ(parse_move_text(board, text, &used, &m), expected_code) << text;
        return m;
    }
    std::unique_ptr<Board> owned = std::make_unique<Board>();
    Board& board = *owned;
};

struct MoveCase {
    const char* fen;
    const char* from;
    const char* to;
    int promotion;
    const char* san;
    const char* long_text;
    const char* coordinate;
};

TEST_F(TextTest, MoveTextsBothWays)
{
    const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    const MoveCase cases[] = {
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "b1", "d2", 0, "Nbd2", "Nb1-d2", "b1d2"},
        {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a1", "a3", 0, "R1a3", "Ra1-a3", "a1a3"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8", "g8", 0, "O-O", "Ke8-g8", "e8g8"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1", "c1", 0, "O-O-O", "Ke1-c1", "e1c1"},
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4", "d5", 0, "exd5", "e4xd5", "e4d5"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5", "d6", 0, "exd6", "e5xd6", "e5d6"},
        {"8/4P1k1/8/8/8/8/8/4K3 w - - 0 1", "e7", "e8", WQUEEN, "e8=Q", "e7-e8=Q", "e7e8q"},
        {start, "g1", "f3", 0, "Nf3", "Ng1-f3", "g1f3"},
        {start, "e2", "e4", 0, "e4", "e2-e4", "e2e4"},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.san);
        load(c.fen);
        const int from = sq(c.from), to = sq(c.to);
        const Move m = make_move_word(from, to, board.square[from], c.promotion, board.square[to]);
        EXPECT_EQ(write(MTT_SAN, m), c.san);
        EXPECT_EQ(write(MTT_LONG, m), c.long_text);
        EXPECT_EQ(write(MTT_COORDINATE, m), c.coordinate);
        EXPECT_EQ(parse(c.san), m);
        EXPECT_EQ(parse(c.coordinate), m);
    }
    EXPECT_EQ(write(MTT_LONG, NULL_MOVE), "NULL");
    EXPECT_EQ(write(MTT_SAN, EMPTY_MOVE), "SKIP");
}

TEST_F(TextTest, MoveReaderForms)
{
    load("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    EXPECT_EQ(parse("0-0-0"), WHITE_CASTLE_QUEEN_SIDE);
    EXPECT_EQ(parse("o-o"), WHITE_CASTLE_KING_SIDE);
    load("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1");
    EXPECT_EQ(parse("O-O"), BLACK_CASTLE_KING_SIDE);
    EXPECT_EQ(parse("O-O-O"), BLACK_CASTLE_QUEEN_SIDE);

    load("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1");
    EXPECT_EQ(parse("ed"), make_move_word(sq("e4"), sq("d5"), WPAWN, 0, BPAWN));
    EXPECT_EQ(parse("ef", PARSE_NO_PIECE), 0u);

    set_start_position(board);
    int used = 0;
    Move m = 0;
    EXPECT_EQ(parse_move_text(board, "  Nf3+ e5", &used, &m), PARSE_OK);
    EXPECT_EQ(used, 6);
    EXPECT_EQ(parse("e5", PARSE_NO_PIECE), 0u);
    EXPECT_EQ(parse("Nd4", PARSE_NO_PIECE), 0u);
    EXPECT_EQ(parse("   ", PARSE_EMPTY), 0u);
    EXPECT_EQ(parse("Z", PARSE_SYNTAX), 0u);
    EXPECT_EQ(parse("Nx", PARSE_SYNTAX), 0u);
    EXPECT_EQ(parse("e4=Q", PARSE_OK), make_move_word(sq("e2"), sq("e4"), WPAWN, WQUEEN, 0));
    EXPECT_EQ(parse("Nf3=Q", PARSE_SYNTAX), 0u);
    EXPECT_EQ(parse("e2", PARSE_NO_PIECE), 0u);
    EXPECT_EQ(parse("e", PARSE_SYNTAX), 0u);
    EXPECT_EQ(parse("e3e4", PARSE_NO_PIECE), 0u);

    // Two knights reach d2; the one on b1 is pinned, so the f3 knight moves.
    load("4k3/8/8/8/8/5N2/8/rN2K3 w - - 0 1");
    EXPECT_EQ(move_from(parse("Nd2")), sq("f3"));
}

TEST_F(TextTest, FenReader)
{
    load("r3k2r/8/8/8/8/8/8/R3K3 w KQkq - 5 40");
    EXPECT_EQ(board.castle, static_cast<std::uint32_t>(WQC | BKC | BQC));
    EXPECT_EQ(board.half_moves, 5);
    EXPECT_EQ(board.move_number, 40);
    EXPECT_EQ(board.hash_key, full_hash_key(board));
    load("4k3/8/8/8/8/8/4P3/4K3 b - e3 0 1");
    EXPECT_EQ(board.ep_square, 0);
    load("4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1");
    EXPECT_EQ(board.ep_square, sq("e3"));
    load("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    EXPECT_EQ(board.ep_square, sq("d6"));
    load("4k3/8/8/3pP3/8/8/8/4K3 w - d5 0 1");
    EXPECT_EQ(board.ep_square, 0);
    load("4k3/8/8/3pP3/8/8/8/4K3 b - d6 0 1");
    EXPECT_EQ(board.ep_square, 0);
    // The square the double step left is taken: no pawn came from there.
    load("4k3/3b4/8/3pP3/8/8/8/4K3 w - d6 0 1");
    EXPECT_EQ(board.ep_square, 0);
    // A knight, not a pawn, in front of the square.
    load("4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1");
    EXPECT_EQ(board.ep_square, 0);
    // Rights without their rook are dropped, the one with it stays.
    load("4k2r/8/8/8/8/8/8/4K3 b KQkq - 0 1");
    EXPECT_EQ(board.castle, static_cast<std::uint32_t>(BKC));

    Move best[4];
    int count = -1;
    int used = 0;
    ASSERT_EQ(set_board_from_fen(board, "4k3/8/8/8/8/8/8/R3K3 w - - bm Ra8+ Kd2;", &used, best, &count, 4),
              PARSE_OK);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(best[0], make_move_word(sq("a1"), sq("a8"), WROOK));
    EXPECT_EQ(best[1], make_move_word(sq("e1"), sq("d2"), WKING));
}

TEST_F(TextTest, FailedFenLeavesTheBoardAsItWas)
{
    load("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    const auto before = std::make_unique<Board>(board);
    const struct {
        const char* fen;
        int code;
    } cases[] = {
        {"", PARSE_EMPTY},
        {"4k3/8/8/8/8/8/8/4K3", PARSE_EMPTY},
        {"4k3/8/8/8/8/8/8/4K3 x", PARSE_FEN_INCOMPLETE},
        {"4k3/8/8/8/8/8/8/4K3 w - e2 0 1", PARSE_FEN_INCOMPLETE},
        {"4k3/8/8/8/8/8/8/4K3 w - i6 0 1", PARSE_FEN_INCOMPLETE},
        {"4k3/8/8/8/8/8/PPPPPPPP/P3K3 w - - 0 1", PARSE_BAD_BOARD},
        {"8/8/8/8/8/8/8/4K3 w - - 0 1", PARSE_BAD_BOARD},
        {"4k3/8/8/8/8/8/4R3/4K3 w - - 0 1", PARSE_BAD_BOARD},
        {"4k3/8/8/8/8/8/8/4K3K w - - 0 1", PARSE_FEN_INCOMPLETE}, // the board ends with rank 1
        {"4k3/8/8/8/8/8/8/4K2K w - - 0 1", PARSE_BAD_BOARD},
        {"4k3/8/8/8/8/8/8/4K4 w - - 0 1", PARSE_BAD_BOARD},
        {"4k3/8/8/8/8/8/8 w - - 0 1", PARSE_BAD_BOARD},
        {"4k3/8/8/8/8/8/8/8/4K3 w - - 0 1", PARSE_BAD_BOARD},
        {"P3k3/8/8/8/8/8/8/4K3 w - - 0 1", PARSE_BAD_BOARD},
        {"4k3/8/8/8/8/8/8/4K3x w - - 0 1", PARSE_FEN_INCOMPLETE},
        {"4k3/8/8/8/8/8/8/4K2x w - - 0 1", PARSE_BAD_BOARD},
    };
    for (const auto& c : cases) {
        int used = 0;
        EXPECT_EQ(set_board_from_fen(board, c.fen, &used), c.code) << c.fen;
        EXPECT_TRUE(test::same_board(board, *before)) << c.fen;
    }
}

TEST_F(TextTest, FenRoundTripThroughMoves)
{
    load("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 0");
    const Move castle = parse("O-O");
    make_move(board, castle);
    EXPECT_EQ(board.hash_key, full_hash_key(board));
    EXPECT_EQ(board.square[sq("f1")], WROOK);
    EXPECT_EQ(board.castle, static_cast<std::uint32_t>(BKC | BQC));
    unmake_move(board);
    EXPECT_EQ(board.square[sq("h1")], WROOK);
    EXPECT_EQ(board.castle, 15u);
}

TEST_F(TextTest, PvAndBoardTexts)
{
    load("4k3/8/8/8/8/8/8/R3K3 b - - 0 1");
    const Move line[] = {make_move_word(sq("e8"), sq("d7"), BKING), make_move_word(sq("a1"), sq("a7"), WROOK),
                         make_move_word(sq("d7"), sq("c6"), BKING)};
    EXPECT_EQ(pv_sprint(line, 3, MTT_LONG, true), "1... Ke8-d7 2. Ra1-a7 Kd7-c6 ");
    EXPECT_EQ(pv_sprint(line, 3, MTT_SAN, false, &board), "Kd7 Ra7 Kc6 ");
    EXPECT_EQ(pv_sprint(line + 1, 2, MTT_COORDINATE, true), "1. a1a7 d7c6 ");
    EXPECT_EQ(pv_sprint(line, 0, MTT_LONG, true), "");

    set_start_position(board);
    const std::string text = board_sprint(board, false);
    const std::string expected_start = "r n b q k b n r \np p p p p p p p \n- - - - - - - - \n";
    EXPECT_EQ(text.substr(0, expected_start.size()), expected_start);
    EXPECT_NE(text.find("P P P P P P P P \nR N B Q K B N R \n\nWQC:1 WKC:1 BQC:1 BKC:1 Turn:WHITE EP:0\n"
                        "MB:     0 WPC: 7 BPC: 7 HM:0 HKL:"),
              std::string::npos);
    const std::string full = board_sprint(board, true);
    EXPECT_NE(full.find("\nall_pieces:    " + std::string(16, '1') + std::string(32, '0') + std::string(16, '1')),
              std::string::npos);
    EXPECT_EQ(bitboard_sprint(1), "1" + std::string(63, '0'));
    EXPECT_STREQ(move_text(make_move_word(sq("e2"), sq("e4"), WPAWN)), "e2-e4");
    EXPECT_STREQ(error_text(3), "Board segment of fen notation has errors.\n");
    EXPECT_EQ(piece_letter(0), '-');
    EXPECT_EQ(piece_letter(14), '*');
    EXPECT_EQ(piece_from_letter('K'), WKING);
    EXPECT_EQ(piece_from_letter('x'), 0);
}

TEST(StackDump, LogsEachLevelOfTheWorkersStack)
{
    test::ensure_tables();
    auto cpu = std::make_unique<CpuContext>();
    cpu->id = 3;
    set_start_position(cpu->board);
    make_move(cpu->board, make_move_word(sq("e2"), sq("e4"), WPAWN));
    cpu->root_stack_pos = cpu->board.stack_pos;
    const Move e5 = make_move_word(sq("e7"), sq("e5"), BPAWN);
    SearchFrame& root = cpu->frames[0];
    root.ply = 0;
    root.depth = 16;
    root.phase = 2;
    root.tt_score = 12;
    root.tt_move = e5;
    root.alpha = -10000;
    root.beta = 10000;
    root.cur_alpha = 5;
    root.best_score = 5;
    root.best_move = e5;
    root.static_eval = 20;
    SearchFrame& child = cpu->frames[1];
    child.ply = 1;
    child.depth = 12;
    child.phase = 1;
    child.alpha = -10000;
    child.beta = -5;
    child.cur_alpha = -10000;
    child.best_score = -10000;
    child.static_eval = -10000;
    cpu->stack[0] = PlyEntry{&root, e5, 3, 0, 12};
    cpu->stack[1] = PlyEntry{&child, 0, 0, 0, 0};
    cpu->stack_index = 1;
    const std::string levels =
        "ply:  0 depth:  16 move:  e2-e4 search: 3  mg_status: 2 tt: {12,  e7-e5} alpha: -10000 beta:  10000 "
        "a:      5 best: {      5,  e7-e5} ev=20\n"
        "ply:  1 depth:  12 move:  e7-e5 search: 0  mg_status: 1 tt: {0,   NULL} alpha: -10000 beta:     -5 "
        "a: -10000 best: { -10000,   NULL} ev=-10000\n";
    CpuContext* const worker0 = cpu_table[0];
    {
        test::LogCapture log;
        stack_dump(cpu.get(), "negascout", "b_search", 42);
        EXPECT_EQ(log.text(), "\nstack_dump: CPU3 negascout() b_search:42\n" + levels);
    }
    // Without worker data: worker 0's, or the header alone when there is none.
    cpu->id = 0;
    cpu_table[0] = cpu.get();
    {
        test::LogCapture log;
        stack_dump(nullptr, "make_move", "b_move_basics", 503);
        EXPECT_EQ(log.text(), "\nstack_dump: CPU0 make_move() b_move_basics:503\n" + levels);
    }
    cpu_table[0] = nullptr;
    {
        test::LogCapture log;
        stack_dump(nullptr, "make_move", "b_move_basics", 503);
        EXPECT_EQ(log.text(), "\nstack_dump: CPU0 make_move() b_move_basics:503\n");
    }
    cpu_table[0] = worker0;
}

TEST(TextDeath, BadMoveTextTypeEndsTheProgram)
{
    char text[16];
    EXPECT_EXIT(m_sprint(7, nullptr, text, make_move_word(12, 28, WPAWN)), ::testing::ExitedWithCode(1),
                "");
}

} // namespace
} // namespace brint

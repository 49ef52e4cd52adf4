// Board set-up, FEN reading, make and unmake, keys and sums, and the
// legality, repetition and material-draw tests.
#include <cstring>
#include <random>

#include "fixture.h"
#include "testing/scratch_dir.h"
#include "moves/movegen.h"

namespace sabeline {
namespace {

using test::play;
using test::square;

class BoardTest : public test::EngineTest {};

TEST_F(BoardTest, StartPosition)
{
    const PlyRecord& r = current_record();
    EXPECT_EQ(board.phase, 480);
    EXPECT_EQ(r.material_key, 0x12228012228ULL);
    EXPECT_EQ(r.castling, 15);
    EXPECT_EQ(r.ep_square, 0);
    EXPECT_EQ(r.side, WHITE);
    EXPECT_EQ(r.material_mg, 0);
    EXPECT_EQ(r.pst_mg, 0);
    EXPECT_EQ(popcount(board.occupied), 32);
}

TEST_F(BoardTest, EnPassantSquareAfterDoubleSteps)
{
    play({"e2e4"});
    EXPECT_EQ(current_record().ep_square, 20);
    play({"e7e5"});
    EXPECT_EQ(current_record().ep_square, 44);
    set_start_position();
    play({"e2e3"});
    EXPECT_EQ(current_record().ep_square, 0);
}

TEST_F(BoardTest, FenEnPassantFieldCountsOnlyForTheSideToMove)
{
    struct Case {
        const char* fen;
        int ep;
    } cases[] = {
        {"rnbqkbnr/pppp1ppp/8/8/3pP3/8/PPP2PPP/RNBQKBNR w KQkq e3 0 1", 0},
        {"rnbqkbnr/pppp1ppp/8/8/3pP3/8/PPP2PPP/RNBQKBNR b KQkq e3 0 1", 20},
        {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 1", 43},
        {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d5 0 1", 0},
        // No pawn stands in front of the named square.
        {"rnbqkbnr/pppppppp/8/4P3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 1", 0},
    };
    for (const Case& c : cases) {
        parse_fen(c.fen);
        EXPECT_EQ(current_record().ep_square, c.ep) << c.fen;
        EXPECT_EQ(current_record().key, key_from_scratch()) << c.fen;
    }
}

TEST_F(BoardTest, FenFieldsAreRead)
{
    parse_fen("r3k2r/8/8/8/8/8/8/R3K2R b Kq - 0 1");
    EXPECT_EQ(side_to_move(), BLACK);
    EXPECT_EQ(current_record().castling, CASTLE_WK | CASTLE_BQ);
    EXPECT_EQ(board.mailbox[square("a8")], BR);
    EXPECT_EQ(board.mailbox[square("e1")], WK);
    EXPECT_EQ(board.phase, 200);
    EXPECT_EQ(current_record().key, key_from_scratch());
    // Only four fields are needed.
    parse_fen("4k3/8/8/8/8/8/8/4K3 w - -");
    EXPECT_EQ(popcount(board.occupied), 2);
}

// A fatal error appends to the log file of the current folder.
class BoardDeathTest : public BoardTest {
protected:
    enginetest::ScratchDir folder{enginetest::ScratchDir::Enter::yes};
};

TEST_F(BoardDeathTest, BadFenIsFatal)
{
    struct Case {
        const char* fen;
        int pos;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", 45},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", 44},
        {"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 18},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRR w KQkq - 0 1", 43},
        {"rnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 13},
        {"rnbqkbnr/ppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 12},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1", 34},
        {"rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 43},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq z3 0 1", 51},
        {"P3k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},
        // Black to move while White's king stands in check.
        {"4k3/8/8/8/8/8/4r3/4K3 b - - 0 1", 21},
    };
    for (const Case& c : cases) {
        std::string message = "parse_fen\\(\\): bad FEN \\(pos=" + std::to_string(c.pos) + "\\)";
        EXPECT_EXIT(parse_fen(c.fen), ::testing::ExitedWithCode(1), message) << c.fen;
    }
}

TEST_F(BoardTest, CastlingConditions)
{
    struct Case {
        const char* fen;
        const char* move;
        bool allowed;
    } cases[] = {
        {"4k3/8/8/8/8/8/5r2/R3K2R w KQ - 0 1", "e1g1", false},  // f1 attacked
        {"4k3/8/8/8/8/8/1r6/R3K2R w KQ - 0 1", "e1c1", true},   // only b1 attacked
        {"4k3/8/8/8/8/8/2r5/R3K2R w KQ - 0 1", "e1c1", false},  // c1 attacked
        {"4k3/8/8/8/8/8/4r3/R3K2R w KQ - 0 1", "e1g1", false},  // in check
        {"4k3/8/8/8/8/8/8/R3K1NR w KQ - 0 1", "e1g1", false},   // g1 occupied
        {"4k3/8/8/8/8/8/8/R3K2R w Q - 0 1", "e1g1", false},     // no right
        {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "e8g8", true},
        {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "e8c8", true},
        {"r3k2r/8/8/8/8/8/8/4K2R b kq - 0 1", "e8c8", true},
        {"r3k2r/8/8/8/8/8/8/5RK1 b kq - 0 1", "e8g8", false},   // f8 attacked
    };
    for (const Case& c : cases) {
        parse_fen(c.fen);
        Move m = make_move_word(square(c.move), square(c.move + 2));
        EXPECT_EQ(move_is_pseudo_legal(m), c.allowed) << c.fen << " " << c.move;
    }
}

TEST_F(BoardTest, RookTakenOnItsCornerLosesTheRight)
{
    parse_fen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    play({"h1h8"});
    EXPECT_EQ(current_record().castling, CASTLE_WQ | CASTLE_BQ);
    EXPECT_EQ(current_record().key, key_from_scratch());
    // Black's other rook reaches h8 again: still no king-side castling.
    play({"e8d7", "a1a2", "a8b8", "a2a1", "b8h8", "a1a2", "d7e8"});
    play({"a2a1"});
    EXPECT_FALSE(move_is_pseudo_legal(make_move_word(square("e8"), square("g8"))));
}

TEST_F(BoardTest, PseudoLegalityOfOutsideMoves)
{
    parse_fen("4k3/4P3/8/8/8/8/P7/4K3 w - - 0 1");
    struct Case {
        Move move;
        bool ok;
    } cases[] = {
        {make_move_word(square("e7"), square("e8")), false},                // e8 occupied
        {make_move_word(square("a2"), square("a4")), true},
        {make_promotion(square("a2"), square("a3"), PROMO_QUEEN), false},   // "a2a3q"
        {make_move_word(square("a2"), square("h2")), false},                // wraps round the board
        {make_move_word(square("e1"), square("e3")), false},
        {make_move_word(square("e8"), square("e7")), false},                // not White's piece
        {0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(move_is_pseudo_legal(c.move), c.ok) << std::hex << c.move;
    parse_fen("4k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_FALSE(move_is_pseudo_legal(make_move_word(square("a7"), square("a8"))));
    EXPECT_TRUE(move_is_pseudo_legal(make_promotion(square("a7"), square("a8"), PROMO_KNIGHT)));
}

TEST_F(BoardTest, Repetition)
{
    play({"g1f3", "g8f6", "f3g1"});
    EXPECT_FALSE(is_repetition());
    play({"f6g8"});
    EXPECT_TRUE(is_repetition());
    // After e7e5 the en-passant square e6 is part of the key, so the same
    // manoeuvre does not repeat the position after e2e4 e7e5.
    set_start_position();
    play({"e2e4", "e7e5", "g1f3", "g8f6", "f3g1", "f6g8"});
    EXPECT_FALSE(is_repetition());
    play({"g1f3", "g8f6", "f3g1", "f6g8"});
    EXPECT_TRUE(is_repetition());
}

TEST_F(BoardTest, MaterialDraws)
{
    struct Case {
        const char* fen;
        bool draw;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},
        {"4k3/8/8/8/8/8/8/2N1KN2 w - - 0 1", true},
        {"4k3/8/8/8/8/8/8/2B1KN2 w - - 0 1", false},
        {"4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", false},
        {"4kb2/8/8/8/8/8/8/2B1K3 w - - 0 1", true},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", false},
        {"4k3/8/8/8/8/8/8/4KR2 w - - 0 1", false},
    };
    for (const Case& c : cases) {
        parse_fen(c.fen);
        EXPECT_EQ(insufficient_material(), c.draw) << c.fen;
    }
}

TEST_F(BoardTest, PieceCountTests)
{
    parse_fen("4k3/1P6/8/8/8/8/6p1/2N1K1B1 w - - 0 1");
    EXPECT_TRUE(has_pieces(WHITE));
    EXPECT_FALSE(has_pieces(BLACK));
    EXPECT_TRUE(pawn_on_seventh(WHITE));
    EXPECT_TRUE(pawn_on_seventh(BLACK));
    EXPECT_FALSE(side_in_check());
}

// Everything make_move changes, taken before and compared after unmake.
struct Snapshot {
    Board b;
    std::uint64_t key, pawn_key, material_key;
    int ep, castling, side, mg, eg, pmg, peg;
    explicit Snapshot()
        : b(board), key(current_record().key), pawn_key(current_record().pawn_key),
          material_key(current_record().material_key), ep(current_record().ep_square),
          castling(current_record().castling), side(current_record().side), mg(current_record().material_mg),
          eg(current_record().material_eg), pmg(current_record().pst_mg), peg(current_record().pst_eg)
    {
    }
    bool operator==(const Snapshot& o) const
    {
        return std::memcmp(&b, &o.b, sizeof b) == 0 && key == o.key && pawn_key == o.pawn_key &&
               material_key == o.material_key && ep == o.ep && castling == o.castling && side == o.side &&
               mg == o.mg && eg == o.eg && pmg == o.pmg && peg == o.peg;
    }
};

// Sums, keys and phase from scratch equal the incremental ones.
void expect_consistent(const char* where)
{
    PlyRecord& r = current_record();
    PlyRecord saved = r;
    int phase = board.phase;
    compute_keys();
    compute_material();
    EXPECT_EQ(saved.key, r.key) << where;
    EXPECT_EQ(saved.pawn_key, r.pawn_key) << where;
    EXPECT_EQ(saved.material_key, r.material_key) << where;
    EXPECT_EQ(saved.material_mg, r.material_mg) << where;
    EXPECT_EQ(saved.material_eg, r.material_eg) << where;
    EXPECT_EQ(saved.pst_mg, r.pst_mg) << where;
    EXPECT_EQ(saved.pst_eg, r.pst_eg) << where;
    EXPECT_EQ(phase, board.phase) << where;
    r = saved;
}

TEST_F(BoardTest, IncrementalStateMatchesFromScratchAndUnmakeRestores)
{
    const char* fens[] = {
        START_FEN,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    };
    std::mt19937 random(7);
    for (const char* fen : fens) {
        parse_fen(fen);
        // Every move of the position, then a random walk of legal moves.
        Move list[MOVE_LIST_SIZE];
        int n = gen_all(list);
        Snapshot before;
        for (int i = 0; i < n; ++i) {
            make_move(list[i]);
            expect_consistent(fen);
            unmake_move();
            ASSERT_TRUE(Snapshot() == before) << fen << " move " << std::hex << list[i];
        }
        for (int ply = 0; ply < 60; ++ply) {
            n = gen_all(list);
            std::vector<Move> legal;
            for (int i = 0; i < n; ++i) {
                make_move(list[i]);
                if (!left_in_check())
                    legal.push_back(list[i]);
                unmake_move();
            }
            if (legal.empty())
                break;
            Snapshot pre;
            Move m = legal[random() % legal.size()];
            make_move(m);
            expect_consistent(fen);
            make_null_move();
            unmake_move();
            unmake_move();
            ASSERT_TRUE(Snapshot() == pre) << fen;
            make_move(m);
        }
    }
}

TEST_F(BoardTest, UnmakeAtTheFirstRecordDoesNothing)
{
    Snapshot before;
    unmake_move();
    EXPECT_TRUE(Snapshot() == before);
    EXPECT_EQ(board.ply_index, 0);
}

TEST_F(BoardTest, NullMoveTogglesOnlyTheSide)
{
    play({"e2e4"});
    std::uint64_t key = current_record().key;
    make_null_move();
    EXPECT_EQ(current_record().key, key ^ SIDE_KEY);
    EXPECT_EQ(current_record().ep_square, 0);
    EXPECT_EQ(current_record().move, 0u);
    EXPECT_EQ(side_to_move(), WHITE);
    unmake_move();
    EXPECT_EQ(board.ply_index, 1);
}

} // namespace
} // namespace sabeline

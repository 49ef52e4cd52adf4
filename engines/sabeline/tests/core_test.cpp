// Input and output, fixed tables, the board and move generation.

// --- Line input over a pipe, output, the log and the string tests.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

#include "io/io.h"
#include "testing/scratch_dir.h"

namespace sabeline {
namespace {

class InputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(::pipe(fds_), 0);
        set_input_fd(fds_[0]);
    }
    void TearDown() override
    {
        if (fds_[1] >= 0)
            ::close(fds_[1]);
        set_input_fd(-1);
        ::close(fds_[0]);
    }
    void write_text(const std::string& text) { ASSERT_EQ(::write(fds_[1], text.data(), text.size()), static_cast<ssize_t>(text.size())); }
    void close_writer()
    {
        ::close(fds_[1]);
        fds_[1] = -1;
    }
    // input_available may need a moment until the reader has seen the bytes.
    bool becomes_available()
    {
        for (int i = 0; i < 200; ++i) {
            if (input_available())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    int fds_[2] = {-1, -1};
};

TEST_F(InputTest, TwoLinesInOneWriteAreBothReported)
{
    EXPECT_FALSE(input_available());
    write_text("isready\r\nuci\n");
    ASSERT_TRUE(becomes_available());
    char buffer[INPUT_BUFFER_SIZE];
    my_file_read_line(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "isready");
    EXPECT_TRUE(input_available());
    my_file_read_line(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "uci");
    EXPECT_FALSE(input_available());
}

TEST_F(InputTest, HalfALineIsNotReported)
{
    write_text("posi");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(input_available());
    write_text("tion startpos\n");
    ASSERT_TRUE(becomes_available());
    char buffer[INPUT_BUFFER_SIZE];
    my_file_read_line(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "position startpos");
}

TEST_F(InputTest, LongLineArrivesInPieces)
{
    std::string line(70000, 'x');
    line[0] = 'a';
    line[65535] = 'b';
    std::thread writer([&] { write_text(line + "\nnext\n"); });
    static char buffer[INPUT_BUFFER_SIZE];
    my_file_read_line(buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer).size(), 65535u);
    EXPECT_EQ(buffer[0], 'a');
    EXPECT_TRUE(input_available());
    my_file_read_line(buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer).size(), 70000u - 65535u);
    EXPECT_EQ(buffer[0], 'b');
    writer.join();
    my_file_read_line(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "next");
}

TEST_F(InputTest, ClosedInputIsReportedAndTheReadExitsWithZero)
{
    close_writer();
    ASSERT_TRUE(becomes_available());
    char buffer[64];
    EXPECT_EXIT(my_file_read_line(buffer, sizeof buffer), ::testing::ExitedWithCode(0), "");
}

TEST(TextTest, SameTextAndStartsWith)
{
    EXPECT_TRUE(same_text("QUIT", "quit"));
    EXPECT_TRUE(same_text("", ""));
    EXPECT_FALSE(same_text("quit ", "quit"));
    EXPECT_FALSE(same_text("qui", "quit"));
    EXPECT_TRUE(starts_with("gox", "go"));
    EXPECT_FALSE(starts_with("Go depth 1", "go"));
    EXPECT_FALSE(starts_with("g", "go"));
}

std::string read_file(const char* name)
{
    std::ifstream in(name);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(OutputTest, SendLogsRepliesOnlyWithTheLogOn)
{
    enginetest::ScratchDir folder{enginetest::ScratchDir::Enter::yes};
    std::string out;
    output_capture = &out;
    send("id name %s", "x");
    log_enabled = 1;
    send("readyok");
    write_out("direct %d", 5);
    log_enabled = 0;
    output_capture = nullptr;
    EXPECT_EQ(out, "id name x\nreadyok\ndirect 5");
    EXPECT_EQ(read_file(LOG_FILE_NAME), "--> readyok\n");
}

TEST(OutputTest, LongLinesAreCutAtTheBound)
{
    std::string out;
    output_capture = &out;
    std::string text(5000, 'y');
    send("%s", text.c_str());
    output_capture = nullptr;
    EXPECT_EQ(out.size(), 4095u + 1u);
}

TEST(OutputTest, FatalWritesStandardErrorAndTheLogAndExitsWithOne)
{
    enginetest::ScratchDir folder{enginetest::ScratchDir::Enter::yes};
    EXPECT_EXIT(fatal("missing %s\n", "wtime"), ::testing::ExitedWithCode(1), "missing wtime");
    EXPECT_EQ(read_file(LOG_FILE_NAME), "missing wtime\n");
}

TEST(TextFileTest, ReadTextLine)
{
    enginetest::ScratchDir folder{enginetest::ScratchDir::Enter::yes};
    {
        std::ofstream out("lines.txt", std::ios::binary);
        out << "first\r\nsecond\nlast";
    }
    std::FILE* file = std::fopen("lines.txt", "r");
    ASSERT_NE(file, nullptr);
    char buffer[100];
    ASSERT_EQ(read_text_line(file, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "first");
    ASSERT_EQ(read_text_line(file, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "second");
    ASSERT_EQ(read_text_line(file, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "last");
    EXPECT_EQ(read_text_line(file, buffer, sizeof buffer), 0);
    std::fclose(file);
}

} // namespace
} // namespace sabeline

// --- Leaper, ray, between and span tables, the magic lookups and the keys.
#include <random>

#include "fixture.h"
#include "io/io.h"

namespace sabeline {
namespace {

using test::square;

Bitboard squares(std::initializer_list<const char*> names)
{
    Bitboard b = 0;
    for (const char* n : names)
        b |= bit(square(n));
    return b;
}

class TablesTest : public test::EngineTest {};

TEST_F(TablesTest, LeaperRayAndBetweenSets)
{
    struct Case {
        const char* what;
        Bitboard got;
        Bitboard want;
    } cases[] = {
        {"knight a1", KNIGHT_ATTACKS[square("a1")], squares({"b3", "c2"})},
        {"knight e4", KNIGHT_ATTACKS[square("e4")], squares({"d2", "f2", "c3", "g3", "c5", "g5", "d6", "f6"})},
        {"king a1", KING_ATTACKS[square("a1")], squares({"b1", "a2", "b2"})},
        {"king h8", KING_ATTACKS[square("h8")], squares({"g8", "g7", "h7"})},
        {"rook a1 start", rook_attacks(square("a1"), board.occupied), squares({"a2", "b1"})},
        {"bishop c1 start", bishop_attacks(square("c1"), board.occupied), squares({"b2", "d2"})},
        {"queen d1 start", queen_attacks(square("d1"), board.occupied), squares({"c1", "e1", "c2", "d2", "e2"})},
        {"between a1 h8", BETWEEN[square("a1")][square("h8")], squares({"b2", "c3", "d4", "e5", "f6", "g7"})},
        {"between h1 a8", BETWEEN[square("h1")][square("a8")], squares({"g2", "f3", "e4", "d5", "c6", "b7"})},
        {"between a1 a4", BETWEEN[square("a1")][square("a4")], squares({"a2", "a3"})},
        {"between a1 b3", BETWEEN[square("a1")][square("b3")], 0},
        {"between a1 b2", BETWEEN[square("a1")][square("b2")], 0},
        {"north span e6", NORTH_SPAN[square("e6")], squares({"e7", "e8"})},
        {"south span b3", SOUTH_SPAN[square("b3")], squares({"b2", "b1"})},
        {"rook rays a1 count", static_cast<Bitboard>(popcount(RAYS_ROOK[0])), 14},
        {"bishop rays d4 count", static_cast<Bitboard>(popcount(RAYS_BISHOP[square("d4")])), 13},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
}

TEST_F(TablesTest, MagicLayoutHasTheFixedBitCountsAndSizes)
{
    EXPECT_EQ(ROOK_BITS[square("a1")], 12);
    EXPECT_EQ(ROOK_BITS[square("d1")], 11);
    EXPECT_EQ(ROOK_BITS[square("d4")], 10);
    EXPECT_EQ(BISHOP_BITS[square("a1")], 6);
    EXPECT_EQ(BISHOP_BITS[square("c3")], 7);
    EXPECT_EQ(BISHOP_BITS[square("f6")], 7);
    EXPECT_EQ(BISHOP_BITS[square("e5")], 9);
    EXPECT_EQ(BISHOP_BITS[square("b2")], 5);
    EXPECT_EQ(ROOK_OFFSET[1], 4096);
    EXPECT_EQ(ROOK_OFFSET[2], 6144);
    EXPECT_EQ(ROOK_OFFSET[63] + (1 << ROOK_BITS[63]), ROOK_TABLE_SIZE);
    EXPECT_EQ(BISHOP_OFFSET[63] + (1 << BISHOP_BITS[63]), BISHOP_TABLE_SIZE);
}

TEST_F(TablesTest, MagicLookupsEqualRayWalks)
{
    std::mt19937_64 random(12345);
    for (int sq = 0; sq < 64; ++sq) {
        for (int i = 0; i < 200; ++i) {
            Bitboard occupancy = random() & random();
            ASSERT_EQ(rook_attacks(sq, occupancy), rook_walk(sq, occupancy)) << sq;
            ASSERT_EQ(bishop_attacks(sq, occupancy), bishop_walk(sq, occupancy)) << sq;
        }
    }
}

TEST_F(TablesTest, FillingTheMagicTablesPrintsNothing)
{
    std::string out;
    output_capture = &out;
    init_attack_tables();
    output_capture = nullptr;
    EXPECT_EQ(out, "");
}

TEST_F(TablesTest, KeysAreDrawnInTheirOrder)
{
    EXPECT_EQ(SIDE_KEY, 0x6FAC86B3E19955CDULL);
    // Each key is four 16-bit draws, the first in the top bits.
    draw_state = 1;
    std::uint64_t d1 = next_draw(), d2 = next_draw(), d3 = next_draw(), d4 = next_draw();
    EXPECT_EQ(SIDE_KEY, (d1 << 48) | (d2 << 32) | (d3 << 16) | d4);
    std::uint64_t e1 = next_draw(), e2 = next_draw(), e3 = next_draw(), e4 = next_draw();
    EXPECT_EQ(PIECE_KEYS[0][0], (e1 << 48) | (e2 << 32) | (e3 << 16) | e4);
    EXPECT_EQ(plies[0].key, 0x2C1717C8B76668CFULL);
    EXPECT_EQ(plies[0].pawn_key, 0x5C7BA93D147F5705ULL);
    test::play({"e2e4"});
    EXPECT_EQ(current_record().key, 0x7A7A85A558D88A07ULL);
}

} // namespace
} // namespace sabeline

// --- Board set-up, FEN reading, make and unmake, keys and sums, and the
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

// --- Generators, pickers, exchange evaluation and perft through the picker.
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

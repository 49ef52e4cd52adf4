// The opening book: reading book files, weighing and choosing moves, broken
// files, and the book through the real program.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <regex>
#include <set>

#include "app/engine_state.h"
#include "app/options.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "book/book.h"
#include "book_writer.h"
#include "test_support.h"

namespace brint::test {
namespace {

class BookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensure_tables();
        reset_engine_state();
        g_book.reset();
        g_random.seed(1);
    }
    void TearDown() override { g_book.reset(); }

    // A move record for the game board.
    BookMove record(const char* text, std::int32_t wins, std::int32_t draws, std::int32_t losses,
                    std::uint32_t flags = 0)
    {
        const Move m = book_move(g_state.board, text);
        EXPECT_NE(m, 0u) << text;
        return BookMove{flags, wins, draws, losses, m};
    }
    void open(const std::vector<BookPosition>& positions) { open_bytes(book_bytes(positions)); }
    void open_bytes(const std::string& bytes)
    {
        const std::string path = folder.file("book.bin");
        folder.write("book.bin", bytes);
        g_book = book_open(path.c_str());
    }
    // The distinct moves chosen in `draws` probes.
    std::set<Move> choices(int draws)
    {
        std::set<Move> seen;
        g_random.seed(20261215);
        for (int i = 0; i < draws; ++i)
            seen.insert(book_choose_move());
        return seen;
    }
    std::uint64_t start_key() const { return g_state.board.hash_key; }

    Scratch folder;
    LogCapture log;
};

TEST_F(BookTest, OnePreferredMoveAmongTenIsAlwaysChosen)
{
    std::vector<BookMove> moves;
    for (const char* text : {"e2e4", "d2d4", "c2c4", "g1f3", "b1c3", "e2e3", "d2d3", "b2b3", "f2f4"})
        moves.push_back(record(text, 50, 10, 5));
    moves.push_back(record("g2g3", 0, 0, 0, BOOK_PREFERRED));
    open({{start_key(), moves}});
    EXPECT_EQ(choices(200), (std::set<Move>{book_move(g_state.board, "g2g3")}));
}

TEST_F(BookTest, WeightsFollowScoresGamesFlagsAndLimits)
{
    struct Case {
        std::uint32_t flags;
        std::int32_t wins, draws, losses;
        float min_win_percent;
        double weight;
    };
    const Case cases[] = {
        {0, 10, 0, 0, 38, 10.0},
        {0, 5, 5, 10, 37, 2.8125},
        {0, 5, 5, 10, 38, 0.0}, // 37.5 % falls under the default
        {0, 3, 0, 0, 38, 0.0},  // fewer games than book_min_count
        {0, 0, 10, 0, 0, 0.0},  // no win
        {BOOK_PREFERRED, 0, 0, 0, 38, 1.0},
        {BOOK_PREFERRED, 1, 0, 3, 38, 0.25}, // no limits for "!!" moves
        {BOOK_AVOID, 10, 0, 0, 38, 0.0},
        {BOOK_AVOID | BOOK_PREFERRED, 10, 0, 0, 38, 0.0},
    };
    for (const Case& c : cases) {
        g_state.options.book_min_win_percent = c.min_win_percent;
        BookEntry entry{record("e2e4", c.wins, c.draws, c.losses, c.flags), -1.0};
        EXPECT_DOUBLE_EQ(book_weigh(g_state.board, &entry, 1), c.weight) << c.wins << c.draws << c.losses;
        EXPECT_DOUBLE_EQ(entry.weight, c.weight);
    }
    EXPECT_NE(log.text().find("Move e2-e4 is marked with both !! and ?? flags.  I will avoid this move.  You "
                              "probably ought to fix this.\n"),
              std::string::npos);
    // An avoidline takes the move out; a "!!" move takes every other out.
    set_option("e2e4", "avoidline");
    g_state.options.book_min_win_percent = 38;
    BookEntry entries[] = {{record("e2e4", 10, 0, 0), 0}, {record("d2d4", 10, 0, 0), 0}};
    EXPECT_DOUBLE_EQ(book_weigh(g_state.board, entries, 2), 10.0);
    EXPECT_EQ(entries[0].weight, 0.0);
    entries[0].record.flags = BOOK_PREFERRED;
    EXPECT_DOUBLE_EQ(book_weigh(g_state.board, entries, 2), 0.0);
}

TEST_F(BookTest, FewGamesAreNeverChosenAndTheTableIsLogged)
{
    open({{start_key(), {record("e2e4", 3, 0, 0), record("d2d4", 10, 0, 0), record("c2c4", 5, 5, 10)}}});
    EXPECT_EQ(choices(200), (std::set<Move>{book_move(g_state.board, "d2d4")}));
    const std::string text = log.text();
    EXPECT_NE(text.find("e2-e4    0.0%    [100.0%, +3, -0, =0]\n"
                        "d2-d4  100.0%    [100.0%, +10, -0, =0]\n"
                        "c2-c4    0.0%    [ 37.5%, +5, -10, =5]\n\n"),
              std::string::npos)
        << text;
    EXPECT_TRUE(std::regex_search(
        text, std::regex("Probed book successfully \\(3 entries / 76 bytes / \\d+ ms\\)\\. Selected move d2-d4\n")))
        << text;
}

TEST_F(BookTest, BooklinesComeBeforeTheFile)
{
    set_option("e2e4 e7e5 g1f3", "bookline");
    auto board = std::make_unique<Board>();
    set_start_position(*board);
    ASSERT_TRUE(play_legal(*board, "e2e4"));
    ASSERT_TRUE(play_legal(*board, "e7e5"));
    copy_board(g_state.board, *board);
    open({{board->hash_key, {record("b1c3", 100, 0, 0, BOOK_PREFERRED)}}});
    EXPECT_EQ(choices(20), (std::set<Move>{book_move(g_state.board, "g1f3")}));
    EXPECT_NE(log.text().find("Found 1 booklines.  Selected Ng1-f3\n"), std::string::npos);
}

TEST_F(BookTest, LimitsCanRemoveEveryMove)
{
    open({{start_key(), {record("e2e4", 10, 0, 0), record("d2d4", 10, 0, 0)}}});
    g_state.options.book_require_human_move = 1;
    EXPECT_EQ(book_choose_move(), 0u);
    const std::regex limits(
        "Probed book successfully \\(2 entries / \\d+ bytes / \\d+ ms\\) but limits removed all moves\\.\n");
    EXPECT_TRUE(std::regex_search(log.text(), limits)) << log.text();

    // The only "!!" move also carries "??": avoided, and it leaves nothing.
    g_state.options.book_require_human_move = 0;
    open({{start_key(), {record("e2e4", 10, 0, 0, BOOK_PREFERRED | BOOK_AVOID), record("d2d4", 10, 0, 0)}}});
    EXPECT_EQ(book_choose_move(), 0u);
    EXPECT_NE(log.text().find("Move e2-e4 is marked with both !! and ?? flags."), std::string::npos);

    // Not in the book.
    open({});
    EXPECT_EQ(book_choose_move(), 0u);
    EXPECT_TRUE(std::regex_search(log.text(), std::regex("Book Lookup failed \\(0 entries / 0 bytes / \\d+ ms\\)\n\n")));
}

TEST_F(BookTest, IllegalBookMovesAreNeverChosen)
{
    const Move e2e5 = make_move_word(sq("e2"), sq("e5"), WPAWN);
    const Move into_nothing = make_move_word(sq("e4"), sq("e5"), WQUEEN);
    open({{start_key(),
           {BookMove{BOOK_PREFERRED, 100, 0, 0, e2e5}, BookMove{0, 100, 0, 0, into_nothing}, record("d2d4", 10, 0, 0)}}});
    EXPECT_EQ(choices(50), (std::set<Move>{book_move(g_state.board, "d2d4")}));
}

TEST_F(BookTest, BrokenIndexAndBucketsGiveNoMoves)
{
    // A truncated index: unusable, nothing logged.
    open_bytes(std::string(kBookIndexBytes - 1, '\0'));
    ASSERT_NE(g_book, nullptr);
    EXPECT_FALSE(g_book->usable());
    EXPECT_EQ(log.text(), "");
    g_book = book_open(folder.file("missing.bin").c_str());
    EXPECT_FALSE(g_book->usable());

    std::vector<BookMove> many;
    for (int i = 0; i < 101; ++i)
        many.push_back(record("e2e4", 10, 0, 0));
    const std::string good = book_bytes({{start_key(), {record("e2e4", 10, 0, 0)}}});
    const std::size_t bucket = start_key() & 0xffff;
    const std::size_t size_at = 4 * bucket, offset_at = 4 * (kBookBuckets + bucket);
    const std::size_t start = kBookIndexBytes;
    struct Case {
        const char* what;
        std::string bytes;
    };
    auto patched = [&](std::string bytes, std::size_t at, std::uint32_t v) {
        set32(bytes, at, v);
        return bytes;
    };
    const Case cases[] = {
        {"size 0", patched(good, size_at, 0)},
        {"size past the end", patched(good, size_at, 1000)},
        {"offset past the end", patched(good, offset_at, 0xfffffff0u)},
        {"offset into the index", patched(good, offset_at, 16)},
        {"huge position count", patched(good, start, 0x7fffffff)},
        {"negative position count", patched(good, start, 0x80000000u)},
        {"move count past the bucket", patched(good, start + 12, 2)},
        {"huge move count", patched(good, start + 12, 0x7fffffff)},
        {"negative move count", patched(good, start + 12, 0xffffffffu)},
        {"more than 100 moves", book_bytes({{start_key(), many}})},
        {"truncated bucket", good.substr(0, good.size() - 3)},
    };
    for (const Case& c : cases) {
        open_bytes(c.bytes);
        BookMove moves[kMaxBookMoves];
        std::uint32_t size = 0;
        EXPECT_EQ(book_probe(g_book.get(), g_state.board, moves, &size), 0) << c.what;
        EXPECT_EQ(book_choose_move(), 0u) << c.what;
    }
    open_bytes(good);
    EXPECT_EQ(book_choose_move(), book_move(g_state.board, "e2e4"));
}

TEST_F(BookTest, RandomByteFlipsNeverGiveAnIllegalMove)
{
    std::vector<BookMove> moves;
    for (const char* text : {"e2e4", "d2d4", "c2c4", "g1f3", "b1c3"})
        moves.push_back(record(text, 20, 10, 5));
    moves.push_back(record("g2g3", 3, 0, 0, BOOK_PREFERRED));
    const std::string good = book_bytes({{start_key(), moves}, {start_key() ^ 0x10000, moves}});
    const std::size_t bucket = start_key() & 0xffff;
    Move legal[kMaxMoves];
    const int legal_count = legal_moves(g_state.board, legal);
    std::mt19937 rng(7);
    int chosen = 0;
    for (int round = 0; round < 300; ++round) {
        std::string bytes = good;
        for (int flip = 1 + static_cast<int>(rng() % 6); flip > 0; --flip) {
            // The start position's index slots and its bucket.
            const std::size_t spots = 16 + (good.size() - kBookIndexBytes);
            const std::size_t at = rng() % spots;
            const std::size_t pos = at < 8    ? 4 * bucket + at
                                    : at < 16 ? 4 * (kBookBuckets + bucket) + at - 8
                                              : kBookIndexBytes + at - 16;
            bytes[pos] = static_cast<char>(bytes[pos] ^ (1 << (rng() % 8)));
        }
        open_bytes(bytes);
        g_random.seed(static_cast<std::uint32_t>(round));
        const Move m = book_choose_move();
        if (m == 0)
            continue;
        ++chosen;
        EXPECT_NE(std::find(legal, legal + legal_count, m), legal + legal_count) << std::hex << m;
    }
    EXPECT_GT(chosen, 0);
}

// A book whose start position holds only e2e4.
std::string only_e2e4_book()
{
    ensure_tables();
    auto board = std::make_unique<Board>();
    set_start_position(*board);
    return book_bytes({{board->hash_key, {BookMove{0, 10, 0, 0, book_move(*board, "e2e4")}}}});
}

// The book file, written before the program that opens it starts.
struct OneMoveBookFile {
    OneMoveBookFile() { files.write("book.bin", only_e2e4_book()); }
    Scratch files;
};

// The program with the one-move book named in its "brint.ini".
struct OneMoveBookProgram : OneMoveBookFile, Program {
    OneMoveBookProgram() : Program("book " + files.file("book.bin") + "\n") {}
};

TEST(BookProgram, XboardPlaysTheBookMoveAndAnalysisIgnoresIt)
{
    OneMoveBookProgram book;
    for (const char* line : {"xboard", "protover 2", "new", "go"})
        book.send(line);
    const Lines lines = book.until("move e2e4");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines, (Lines{"", "", "feature usermove=1 myname=\"Brint 1.1\" colors=0 name=1 playother=1 ping=1",
                            "feature setboard=1 sigint=0 sigterm=0 analyze=1 done=1", "move e2e4"}));
    for (const char* line : {"new", "post", "analyze"})
        book.send(line);
    const auto thinking = book.engine.expectMatch(std::string("\\d+ -?\\d+ \\d+ \\d+ .*"));
    ASSERT_TRUE(thinking);
    EXPECT_NE(thinking->rfind("63 ", 0), 0u) << *thinking;
    book.send("exit");
    book.send("quit");
    EXPECT_EQ(book.engine.readUntilExit(kExitTimeout).code, 0);
    EXPECT_TRUE(std::regex_search(
        book.folder.read("brint_log.txt"),
        std::regex("Probed book successfully \\(1 entries / 36 bytes / \\d+ ms\\)\\. Selected move e2-e4\n")));
}

TEST(BookProgram, UciInfiniteBookSearchWaitsForStop)
{
    OneMoveBookProgram brint;
    for (const char* line : {"uci", "position startpos", "go infinite", "isready"})
        brint.send(line);
    Lines lines = brint.until("readyok");
    ASSERT_FALSE(lines.empty());
    // Several passes of the main loop later the move is still held.
    brint.send("sleep 0");
    brint.send("isready");
    const Lines more = brint.until("readyok");
    lines.insert(lines.end(), more.begin(), more.end());
    for (const std::string& line : lines)
        EXPECT_NE(line.rfind("bestmove", 0), 0u) << line;
    brint.send("stop");
    EXPECT_TRUE(brint.engine.expect("bestmove e2e4"));
}

} // namespace
} // namespace brint::test

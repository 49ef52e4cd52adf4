// Book records, the choice of a book move, and the PGN lexer.
#include <filesystem>
#include <map>
#include <regex>

#include "fixture.h"
#include "console.h"
#include "pgn.h"
#include "testing/scratch_dir.h"

namespace cavore::test {
namespace {

class BookUnit : public EngineTest {
protected:
    void TearDown() override { book_close(book); }
    // A book of the start position with (move, score, games) records.
    void makeBook(const std::vector<std::tuple<const char*, int, int>>& records)
    {
        OpeningBook local;
        book_alloc(local);
        setup(startFen);
        for (const auto& [move, score, games] : records) {
            BookEntry& e = local.entries[findOrAddEntry(local, board, parseCoordMove(board, move))];
            e.score = static_cast<std::uint16_t>(score);
            e.games = static_cast<std::uint16_t>(games);
        }
        book_save(local, scratch.file("b.book"));
        book.fileName = scratch.file("b.book");
        ASSERT_TRUE(book_open(book, "rb"));
    }
    std::map<std::string, int> draws()
    {
        std::map<std::string, int> counts;
        for (int i = 0; i < 1000; ++i) ++counts[moveText(chooseBookMove(book, board, 1))];
        return counts;
    }
    enginetest::ScratchDir scratch;
};

TEST_F(BookUnit, RecordsAreBigEndianAndSorted)
{
    makeBook({{"e2e4", 10, 6}, {"d2d4", 3, 2}});
    const std::string bytes = enginetest::ScratchDir::read(scratch.file("b.book"));
    ASSERT_EQ(bytes.size(), 32u);
    std::uint64_t key = 0;
    for (int i = 0; i < 8; ++i) key = key << 8 | static_cast<unsigned char>(bytes[i]);
    EXPECT_EQ(key, board.hashKey);
    EXPECT_EQ(static_cast<unsigned char>(bytes[10]) << 8 | static_cast<unsigned char>(bytes[11]), 10);
    EXPECT_EQ(findEntry(book, board.hashKey), 0);
    EXPECT_EQ(findEntry(book, board.hashKey ^ 1), book.entryCount);
    std::vector<BookMove> list;
    EXPECT_EQ(collectBookMoves(book, board, list), 83);  // 10 * 100 / 12
}

TEST_F(BookUnit, ChoiceFollowsTheClasses)
{
    makeBook({{"e2e4", ClassBest, ClassedGames}, {"d2d4", 50, 40}, {"c2c4", ClassBest, ClassedGames}, {"g1f3", 30, 20}});
    std::map<std::string, int> counts = draws();
    EXPECT_EQ(counts.size(), 2u);
    EXPECT_GT(counts["e2e4"], 400);
    EXPECT_LT(counts["e2e4"], 600);
    EXPECT_GT(counts["c2c4"], 400);
    book_close(book);
    // 60 % and 40 % beside a "!" move (weight 5 * 60) and a "?" move.
    makeBook({{"d2d4", 60, 50}, {"c2c4", 40, 50}, {"e2e4", ClassStrong, ClassedGames}, {"a2a3", 0, ClassedGames}});
    counts = draws();
    EXPECT_GT(counts["e2e4"], 650);
    EXPECT_LT(counts["e2e4"], 850);
    EXPECT_EQ(counts.count("a2a3"), 0u);
    EXPECT_GT(counts["d2d4"], counts["c2c4"]);
}

TEST_F(BookUnit, EmptyBookFindsNothing)
{
    scratch.write("empty.book", "");
    book.fileName = scratch.file("empty.book");
    // The warning goes to "Cavore.log" of the working folder: the scratch folder here.
    const std::filesystem::path folder = std::filesystem::current_path();
    std::filesystem::current_path(scratch.path());
    const bool opened = book_open(book, "rb");
    std::filesystem::current_path(folder);
    ASSERT_TRUE(opened);
    EXPECT_EQ(findEntry(book, board.hashKey), 0);
    EXPECT_EQ(chooseBookMove(book, board, 1), MoveNone);
}

// The moves and glyphs of the first game of a PGN text.
std::vector<std::string> lex(const std::string& text)
{
    enginetest::ScratchDir dir;
    const std::string path = dir.write("t.pgn", text);
    PgnReader r;
    pgn_open(r, path);
    std::vector<std::string> out;
    if (readGameHeader(r)) {
        std::string move, glyph;
        while (true) {
            glyph.clear();
            if (!nextPgnMove(r, move, glyph, 256)) break;
            out.push_back(glyph.empty() ? move : move + "/" + glyph);
        }
    }
    std::fclose(r.file);
    return out;
}

TEST(Pgn, Lexer)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(lex("[Event \"x\"]\n1. e4!? e5 *"), (V{"e4/5", "e5"}));
    EXPECT_EQ(lex("[Event \"x\"]\n1. e4 $1 e5 *"), (V{"e4/1", "e5"}));
    EXPECT_EQ(lex("[Event \"x\"]\n1. Nf3! d5 *"), (V{"Nf3/!", "d5"}));
    EXPECT_EQ(lex("[Event \"x\"]\n1. e4 (1. d4 d5) e5 *"), (V{"e4", "e5"}));
    EXPECT_EQ(lex("[Event \"x\"]\n%skip this\n1. e4 ; to the end\n{ a } e5 *"), (V{"e4", "e5"}));
    EXPECT_EQ(lex("[Event \"x\"]\n1. e4 e5\n[Event \"y\"]\n1. d4 *"), (V{"e4", "e5"}));
    EXPECT_EQ(lex("[Event \"a \\\" b\"]\n1. c4?? *"), (V{"c4/??"}));
}

TEST(Pgn, TagsAndPositions)
{
    enginetest::ScratchDir dir;
    const std::string path = dir.write("t.pgn", "[Result \"0-1\"]\n[FEN \"8/8 w\"]\n\t1. e4 *\n[Result \"1-0\"]\n1. d4 1-0\n");
    PgnReader r;
    pgn_open(r, path);
    ASSERT_TRUE(readGameHeader(r));
    EXPECT_EQ(r.resultTag, "0-1");
    EXPECT_EQ(r.fenTag, "8/8 w");
    std::string move, glyph;
    ASSERT_TRUE(nextPgnMove(r, move, glyph, 256));
    EXPECT_EQ(r.moveLine, 3);
    EXPECT_EQ(r.moveColumn, 11);  // the tab moves to column 8
    EXPECT_FALSE(nextPgnMove(r, move, glyph, 256));
    ASSERT_TRUE(readGameHeader(r));
    EXPECT_EQ(r.resultTag, "1-0");
    ASSERT_TRUE(nextPgnMove(r, move, glyph, 256));
    EXPECT_EQ(move, "d4");
    EXPECT_FALSE(nextPgnMove(r, move, glyph, 256));
    EXPECT_FALSE(readGameHeader(r));
    std::fclose(r.file);
}

TEST_F(BookUnit, Test1Report)
{
    const std::string report = scratch.file("test1.txt");
    runTest1("my label", 2, report);
    const std::string text = enginetest::ScratchDir::read(report);
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_NE(lines[0].find(", 20"), std::string::npos);  // weekday, month day, year time
    EXPECT_EQ(lines[1], "my label");
    EXPECT_EQ(lines[2].substr(0, 4), " 1: ");
    EXPECT_EQ(lines[11].substr(0, 4), "10: ");
    EXPECT_EQ(lines[12], "------------------------------------------");
    EXPECT_EQ(lines[13].substr(0, 4), "  : ");
    // Each line: Knodes (blank below a thousand nodes), seconds to a tenth,
    // Knps; the totals line's seconds are the ten lines' seconds summed.
    const std::regex figures(R"( ?(\d+| ): +\d* Knodes \t *(\d+\.\d) s \t\d+ Knps)");
    double seconds = 0;
    for (int n = 1; n <= 11; ++n) {
        const std::string& line = lines[n == 11 ? 13 : 1 + n];
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, figures)) << line;
        seconds += (n == 11 ? -1 : 1) * std::stod(m[2]);
    }
    EXPECT_NEAR(seconds, 0, 0.05 * 11);
    EXPECT_EQ(lines[14], "");
    io.quiet = true;
}

} // namespace
} // namespace cavore::test

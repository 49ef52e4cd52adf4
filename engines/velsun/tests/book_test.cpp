// The opening book: position keys, probes of book files written by the
// tests, and the book answers of the real program.
#include <gtest/gtest.h>
#include "testing/scratch_dir.h"

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "book/opening_book.h"
#include "frontend/utilities.h"
#include "testing/engine_process.h"
#include "test_positions.h"

namespace velsun {
namespace {

using std::chrono::milliseconds;

// The position after the move texts from the start position.
Position after(const std::vector<std::string>& moves, const std::string& fen = "")
{
    Position chain[16];
    EXPECT_TRUE(readFen(chain[0], fen));
    for (std::size_t i = 0; i < moves.size(); ++i)
        EXPECT_TRUE(applyMoveText(chain[i], chain[i + 1], moves[i])) << moves[i];
    Position pos = chain[moves.size()];
    pos.previous = nullptr;
    return pos;
}

TEST(BookKey, PublishedValues)
{
    struct Case {
        std::vector<std::string> moves;
        std::uint64_t key;
    } cases[] = {
        {{}, 0x463B96181691FC9CULL},
        {{"e2e4"}, 0x823C9B50FD114196ULL},
        {{"e2e4", "d7d5"}, 0x0756B94461C50FB0ULL},
        {{"e2e4", "d7d5", "e4e5"}, 0x662FAFB965DB29D4ULL},
        {{"e2e4", "d7d5", "e4e5", "f7f5"}, 0x22A48B5A8E47FF78ULL},
        {{"e2e4", "d7d5", "e4e5", "f7f5", "e1e2"}, 0x652A607CA3F242C1ULL},
        {{"e2e4", "d7d5", "e4e5", "f7f5", "e1e2", "e8f7"}, 0x00FDD303C946BDD9ULL},
        {{"a2a4", "b7b5", "h2h4", "b5b4", "c2c4"}, 0x3C8123EA7B067637ULL},
        {{"a2a4", "b7b5", "h2h4", "b5b4", "c2c4", "b4c3", "a1a3"}, 0x5C3F9B829B279560ULL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bookKey(after(c.moves)), c.key) << c.moves.size();
}

TEST(BookKey, TableMatchesThePublishedFile)
{
    std::ifstream in(enginetest::sharedDataDir() + "/polyglot/random64.txt");
    if (!in)
        GTEST_SKIP() << "no shared random64.txt";
    int i = 0;
    for (std::string line; std::getline(in, line) && i < 781; ++i)
        EXPECT_EQ(std::stoull(line, nullptr, 16), bookRandom64[i]) << i;
    EXPECT_EQ(i, 781);
}

struct BookRecord {
    std::uint64_t key;
    const char* move;  // coordinate text, promotion letter optional
    std::uint16_t weight;
};

std::uint16_t recordMove(const std::string& text)
{
    const int from = squareAt(text.c_str()), to = squareAt(text.c_str() + 2);
    int promotion = 0;
    if (text.size() > 4)
        promotion = static_cast<int>(std::string("nbrq").find(text[4])) + 1;
    return static_cast<std::uint16_t>(promotion << 12 | from << 6 | to);
}

// Probes of books written into a scratch folder.
class Book : public BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        seedBookRandom(12345);
    }
    void TearDown() override
    {
        registerOptions();
        openBook();
        BoardTest::TearDown();
    }
    // Writes the records sorted by key (stable for equal keys) and opens the file.
    void write(std::vector<BookRecord> records)
    {
        std::stable_sort(records.begin(), records.end(), [](const BookRecord& a, const BookRecord& b) { return a.key < b.key; });
        const std::string path = (scratch.path() / "book.bin").string();
        std::ofstream out(path, std::ios::binary);
        for (const BookRecord& r : records) {
            unsigned char b[16] = {};
            for (int i = 0; i < 8; ++i)
                b[i] = static_cast<unsigned char>(r.key >> (56 - 8 * i));
            const std::uint16_t m = recordMove(r.move);
            b[8] = static_cast<unsigned char>(m >> 8);
            b[9] = static_cast<unsigned char>(m);
            b[10] = static_cast<unsigned char>(r.weight >> 8);
            b[11] = static_cast<unsigned char>(r.weight);
            out.write(reinterpret_cast<const char*>(b), 16);
        }
        out.close();
        options.bookFile = path;
        openBook();
        ASSERT_TRUE(bookOpen());
    }
    // How often each move text is chosen over `probes` probes.
    std::map<std::string, int> choices(const Position& pos, int probes)
    {
        std::map<std::string, int> count;
        for (int i = 0; i < probes; ++i)
            ++count[moveToText(bookProbe(pos))];
        return count;
    }
    enginetest::ScratchDir scratch;
    const Position start = after({});
    const std::uint64_t startKey = 0x463B96181691FC9CULL;
};

TEST_F(Book, WeightsDecideTheChoice)
{
    write({{startKey, "e2e4", 2}, {startKey, "d2d4", 1}, {startKey, "g1f3", 0}, {1, "a2a3", 1}, {~0ULL, "a2a3", 1}});
    std::map<std::string, int> count = choices(start, 300);
    EXPECT_EQ(count.size(), 2u);  // weight 0 never chosen and no stop
    EXPECT_GT(count["e2e4"], 160);
    EXPECT_GT(count["d2d4"], 60);
    options.bestBookLine = 1;
    EXPECT_EQ(choices(start, 50), (std::map<std::string, int>{{"e2e4", 50}}));
}

TEST_F(Book, TiedTopWeightsAreBothChosen)
{
    write({{startKey, "c2c4", 1}, {startKey, "e2e4", 5}, {startKey, "d2d4", 5}});
    options.bestBookLine = 1;
    std::map<std::string, int> count = choices(start, 100);
    EXPECT_EQ(count.size(), 2u);
    EXPECT_GT(count["e2e4"], 20);
    EXPECT_GT(count["d2d4"], 20);
}

TEST_F(Book, RecordsThatGiveNoMove)
{
    // An illegal record ends the probe although the others are legal.
    write({{startKey, "e2e4", 1}, {startKey, "e2e5", 1}, {startKey, "d2d4", 1}});
    EXPECT_EQ(bookProbe(start), 0);
    // Keys above and below every key of the file, and a run of weight 0.
    write({{startKey - 1, "e2e4", 1}, {startKey + 1, "e2e4", 1}});
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(bookProbe(after({"e2e4"})), 0);
    EXPECT_EQ(bookProbe(start), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    write({{startKey, "e2e4", 0}});
    EXPECT_EQ(bookProbe(start), 0);
    // An empty file.
    write({});
    EXPECT_EQ(bookProbe(start), 0);
}

TEST_F(Book, LastRecordsOfTheFile)
{
    // Every other key is smaller: the start key's run is read up to the end of the file.
    std::vector<BookRecord> records;
    for (std::uint64_t k = 1; k < 200; ++k)
        records.push_back({k, "a2a3", 1});
    records.push_back({startKey, "e2e4", 1});
    records.push_back({startKey, "d2d4", 1});
    write(records);
    std::map<std::string, int> count = choices(start, 60);
    EXPECT_EQ(count.size(), 2u);
    EXPECT_GT(count["e2e4"], 0);
    EXPECT_GT(count["d2d4"], 0);
}

TEST_F(Book, CastlingRecords)
{
    const std::string fen = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -";
    const Position pos = after({}, fen);
    const std::uint64_t key = bookKey(pos);
    write({{key, "e1h1", 1}});
    EXPECT_EQ(moveToText(bookProbe(pos)), "e1g1");
    write({{key, "e1a1", 1}});
    EXPECT_EQ(moveToText(bookProbe(pos)), "e1c1");
    options.chess960 = 1;
    EXPECT_EQ(bookProbe(pos), 0);
}

TEST_F(Book, OwnBookOption)
{
    write({{startKey, "e2e4", 1}});
    options.ownBook = 0;
    EXPECT_EQ(bookProbe(start), 0);
    // Setting the file with OwnBook off leaves it closed, also once OwnBook is back on.
    openBook();
    EXPECT_FALSE(bookOpen());
    options.ownBook = 1;
    EXPECT_EQ(bookProbe(start), 0);
    openBook();
    EXPECT_EQ(moveToText(bookProbe(start)), "e2e4");
}

// The program plays a book move only when "searchmoves" lets it.
TEST_F(Book, SearchMovesLimitTheBookMove)
{
    write({{startKey, "e2e4", 1}});
    enginetest::EngineProcess engine;
    ASSERT_TRUE(engine.start(enginetest::programPath("velsun"), {}, scratch.path().string()));
    engine.send("setoption name Book File value " + options.bookFile);
    ASSERT_TRUE(engine.expect("info string Book file is " + options.bookFile));
    engine.send("go depth 2 searchmoves d2d4 g1f3");
    auto best = engine.expectPrefix("bestmove");
    ASSERT_TRUE(best);
    EXPECT_TRUE(best->rfind("bestmove d2d4", 0) == 0 || best->rfind("bestmove g1f3", 0) == 0) << *best;
    for (const std::string& line : engine.before())
        EXPECT_EQ(line.rfind("info string book", 0), std::string::npos) << line;
    engine.send("go depth 2 searchmoves d2d4 e2e4");
    EXPECT_TRUE(engine.expect("info string book move is e2e4"));
    EXPECT_TRUE(engine.expect("bestmove e2e4"));
}

TEST(BookRandom, Range)
{
    seedBookRandom(1);
    bool top = false, bottom = false;
    for (int i = 0; i < 100000; ++i) {
        const int r = bookRandom(3);
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 3);
        bottom |= r == 0;
        top |= r == 2;
    }
    EXPECT_TRUE(top && bottom);
}

// The real program with the shared book.
class BookProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        book = enginetest::sharedDataDir() + "/polyglot/performance.bin";
        if (!std::filesystem::exists(book))
            GTEST_SKIP() << "no shared performance.bin";
    }
    void start(const std::string& folder)
    {
        ASSERT_TRUE(engine.start(enginetest::programPath("velsun"), {}, folder));
        engine.send("isready");
        ASSERT_TRUE(engine.expect("readyok"));
    }
    // The move of a book answer: "info string book move is X", the summary line, "bestmove X".
    std::string bookAnswer()
    {
        auto line = engine.expectPrefix("info string book move is ");
        if (!line)
            return "";
        const std::string move = line->substr(std::string("info string book move is ").size());
        auto summary = engine.readLine();
        EXPECT_TRUE(summary && summary->rfind("info time ", 0) == 0) << summary.value_or("");
        auto best = engine.readLine();
        EXPECT_EQ(best.value_or(""), "bestmove " + move);
        return move;
    }
    void useBook()
    {
        engine.send("setoption name Book File value " + book);
        ASSERT_TRUE(engine.expect("info string Book file is " + book));
    }
    std::string book;
    enginetest::ScratchDir scratch;
    enginetest::EngineProcess engine;
};

TEST_F(BookProgram, MovesFromTheSharedBook)
{
    start(scratch.path().string());
    useBook();
    const std::set<std::string> firstMoves = {"e2e4", "d2d4", "c2c4"};
    std::set<std::string> seen;
    for (int i = 0; i < 6; ++i) {
        engine.send("go depth 5");
        const std::string move = bookAnswer();
        EXPECT_TRUE(firstMoves.count(move)) << move;
        seen.insert(move);
    }
    engine.send("position startpos moves e2e4");
    engine.send("go depth 5");
    const std::string reply = bookAnswer();
    EXPECT_TRUE(reply == "e7e5" || reply == "c7c5") << reply;
    // The three start moves weigh 1 each: all stay possible with Best Book Line.
    engine.send("setoption name Best Book Line value true");
    engine.send("position startpos");
    std::set<std::string> best;
    for (int i = 0; i < 40 && best.size() < 3; ++i) {
        engine.send("go depth 5");
        best.insert(bookAnswer());
    }
    EXPECT_EQ(best, firstMoves);
    // Out of the book: a normal search.
    engine.send("position startpos moves a2a3 a7a6 h2h3");
    engine.send("go depth 3");
    auto searched = engine.expectPrefix("bestmove");
    ASSERT_TRUE(searched);
    EXPECT_NE(searched->find(" ponder "), std::string::npos);
    for (const std::string& line : engine.before())
        EXPECT_EQ(line.rfind("info string book", 0), std::string::npos);
}

TEST_F(BookProgram, PonderAndInfiniteWaitAlsoWithABookMove)
{
    start(scratch.path().string());
    useBook();
    for (const char* go : {"go ponder wtime 1000 btime 1000", "go infinite"}) {
        engine.send(go);
        ASSERT_TRUE(engine.expectPrefix("info string book move is "));
        engine.send("isready");
        ASSERT_TRUE(engine.expect("readyok"));
        for (const std::string& line : engine.before())
            EXPECT_NE(line.rfind("bestmove", 0), 0u) << line;
        engine.send(std::string(go).find("ponder") != std::string::npos ? "ponderhit" : "stop");
        ASSERT_TRUE(engine.expectPrefix("bestmove"));
    }
}

TEST_F(BookProgram, OpenedAtStartUpFromTheWorkingFolder)
{
    std::filesystem::copy_file(book, scratch.path() / "velsun.bin");
    start(scratch.path().string());
    engine.send("go depth 5");
    EXPECT_FALSE(bookAnswer().empty());
    engine.send("setoption name OwnBook value false");
    engine.send("go depth 2");
    auto best = engine.expectPrefix("bestmove");
    ASSERT_TRUE(best);
    for (const std::string& line : engine.before())
        EXPECT_EQ(line.rfind("info string book", 0), std::string::npos);
}

} // namespace
} // namespace velsun

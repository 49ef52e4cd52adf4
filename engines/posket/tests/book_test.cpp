#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include "book_file.h"
#include "fixture.h"
#include "pg_key.h"
#include "pg_show.h"
#include "testing/engine_process.h"
#include "testing/scratch_dir.h"

namespace posket::test {
namespace {

using enginetest::EngineProcess;
using enginetest::ScratchDir;
using ms = std::chrono::milliseconds;

constexpr std::uint64_t START_KEY = 0x463B96181691FC9CULL;

class Book : public PosketTest {
protected:
    // Puts the bytes in a book file of the scratch folder and makes it the engine's book.
    void use_book(const std::string& bytes) { OptionUci.book_file = dir.write("Posket.bin", bytes); }
    // pg_show for the key, with what it printed.
    std::pair<std::string, std::string> lookup(std::uint64_t key)
    {
        char text[6] = {};
        testing::internal::CaptureStdout();
        const int found = pg_show(key, text);
        const std::string printed = testing::internal::GetCapturedStdout();
        return {found ? text : "", printed};
    }
    ScratchDir dir;
};

TEST_F(Book, KeyNumbersEqualThePublishedFile)
{
    std::ifstream in(enginetest::sharedDataDir() + "/polyglot/random64.txt");
    if (!in) GTEST_SKIP() << "shared data polyglot/random64.txt is absent";
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        ASSERT_LT(n, 781);
        EXPECT_EQ(Random64[n], std::stoull(line, nullptr, 16)) << "entry " << n;
        ++n;
    }
    EXPECT_EQ(n, 781);
    EXPECT_EQ(RandomCastle, Random64 + 768);
    EXPECT_EQ(RandomEnPassant, Random64 + 772);
    EXPECT_EQ(RandomTurn, Random64 + 780);
}

TEST_F(Book, KeysOfThePublishedExamples)
{
    struct Case {
        std::vector<std::string> moves;
        const char* fen;
        std::uint64_t key;
    };
    const Case cases[] = {
        {{}, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0x463B96181691FC9CULL},
        {{"e2e4"}, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 0x823C9B50FD114196ULL},
        {{"e2e4", "d7d5"}, "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", 0x0756B94461C50FB0ULL},
        {{"e2e4", "d7d5", "e4e5", "f7f5"}, "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
         0x22A48B5A8E47FF78ULL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pg_key(c.fen), c.key) << c.fen;
        // The same key from the board the engine writes after playing the moves.
        init_board(START_FEN);
        for (const auto& m : c.moves) ASSERT_TRUE(play(m)) << m;
        ply = 0;
        char buf[128];
        get_fen(buf);
        EXPECT_EQ(hash_pg_key(buf), c.key) << buf;
    }
    // The en-passant file counts only beside a pawn of the side to move.
    EXPECT_EQ(pg_key("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"),
              pg_key("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"));
}

TEST_F(Book, BisectionFindsTheFirstEntryNotBelowTheKey)
{
    const std::string path = dir.write("keys.bin", book_bytes({{1, "e2e4", 1}, {3, "d2d4", 1}, {3, "c2c4", 1}, {5, "g1f3", 1}}));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    const std::pair<std::uint64_t, long> cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 3}, {5, 3}, {6, 3}};
    for (auto [key, index] : cases) {
        entry_t e;
        EXPECT_EQ(find_key(f, key, &e), index) << key;
        EXPECT_EQ(e.key, index == 3 ? 5u : index == 0 ? 1u : 3u) << key;
    }
    std::fclose(f);
    std::FILE* empty = std::fopen(dir.write("empty.bin", "").c_str(), "rb");
    entry_t e;
    EXPECT_EQ(find_key(empty, 7, &e), -1);
    EXPECT_EQ(e.key, 8u);
    std::fclose(empty);
}

TEST_F(Book, FieldsAreReadBigEndian)
{
    const std::string path = dir.write("fields.bin", std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x01\x0c\x00\x07\xde\xad\xbe\xef", 16));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    entry_t e;
    ASSERT_EQ(entry_from_file(f, &e), 0);
    EXPECT_EQ(e.key, 0x0102030405060708ULL);
    EXPECT_EQ(e.move, 0x010c);
    EXPECT_EQ(e.weight, 7);
    EXPECT_EQ(e.learn, 0xdeadbeefu);
    EXPECT_EQ(entry_from_file(f, &e), 1);
    std::rewind(f);
    std::uint64_t v = 0;
    ASSERT_TRUE(int_from_file(f, 3, &v));
    EXPECT_EQ(v, 0x010203u);
    std::fclose(f);
}

TEST_F(Book, MoveTexts)
{
    struct Case {
        const char* fen;
        const char* stored;
        const char* text;
    };
    const Case cases[] = {
        {START_FEN, "e2e4", "e2e4"},
        {"8/P6k/8/8/8/8/7K/8 w - - 0 1", "a7a8q", "a7a8q"},
        {"8/P6k/8/8/8/8/7K/8 w - - 0 1", "a7a8n", "a7a8n"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1h1", "e1g1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1a1", "e1c1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8h8", "e8g8"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8a8", "e8c8"},
        // A rook going from e1 to h1 keeps its move.
        {"3k4/8/8/8/8/8/8/K3R3 w - - 0 1", "e1h1", "e1h1"},
        {"3k4/8/8/8/8/8/8/K3R3 w - - 0 1", "e1a1", "e1a1"},
    };
    for (const Case& c : cases) {
        init_board(c.fen);
        char text[6] = {};
        move_to_string(text, book_move(c.stored));
        EXPECT_STREQ(text, c.text) << c.fen << " " << c.stored;
    }
}

TEST_F(Book, NoMoveWithoutAWholeMatchingPosition)
{
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::vector<Case> cases;
    for (int n = 0; n < 16; ++n) cases.push_back({"a file of a few bytes", book_bytes({{START_KEY, "e2e4", 1}}).substr(0, n)});
    cases.push_back({"a key above every key", book_bytes({{1, "e2e4", 1}, {START_KEY - 1, "d2d4", 5}})});
    cases.push_back({"all weights 0", book_bytes({{START_KEY, "e2e4", 0}, {START_KEY, "d2d4", 0}})});
    std::vector<book_entry> many(101, {START_KEY, "e2e4", 1});
    cases.push_back({"101 entries for the key", book_bytes(many)});
    for (const Case& c : cases) {
        use_book(c.bytes);
        const auto [text, printed] = lookup(START_KEY);
        EXPECT_EQ(text, "") << c.what << " " << c.bytes.size();
        EXPECT_EQ(printed, "") << c.what;
    }
    many.pop_back();
    use_book(book_bytes(many));
    EXPECT_EQ(lookup(START_KEY).first, "e2e4") << "100 entries";
}

TEST_F(Book, ATrailingFragmentIsNoEntry)
{
    // One entry of the key and, behind it, 15 bytes that begin like a second one.
    const std::string entry = book_bytes({{START_KEY, "e2e4", 1}});
    use_book(entry + book_bytes({{START_KEY, "d2d4", 9}}).substr(0, 15));
    for (int i = 0; i < 50; ++i) ASSERT_EQ(lookup(START_KEY).first, "e2e4");
    // Only the fragment: nothing.
    use_book(entry.substr(0, 15));
    EXPECT_EQ(lookup(START_KEY).first, "");
}

TEST_F(Book, EveryEntryOfAPositionIsAsLikely)
{
    use_book(book_bytes({{START_KEY - 5, "a2a3", 1}, {START_KEY, "e2e4", 1}, {START_KEY, "d2d4", 1000}, {START_KEY + 1, "c2c4", 1}}));
    std::map<std::string, int> seen;
    for (int i = 0; i < 2000; ++i) ++seen[lookup(START_KEY).first];
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_GT(seen["e2e4"], 800);
    EXPECT_GT(seen["d2d4"], 800);
}

TEST_F(Book, AMissingFileIsNamedOnEveryRequest)
{
    OptionUci.book_file = dir.file("Posket.bin");
    for (int i = 0; i < 2; ++i) {
        const auto [text, printed] = lookup(START_KEY);
        EXPECT_EQ(text, "");
        EXPECT_EQ(printed, "info string " + dir.file("Posket.bin") + " book is not found\n");
    }
}

// The engine program with OwnBook on, started in a scratch folder.
class BookPlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(p.start(enginetest::programPath("posket"), {}, dir.path().string()));
        p.send("setoption name OwnBook value true");
    }
    std::string go(const std::string& line = "go depth 2")
    {
        p.send(line);
        auto l = p.expectPrefix("bestmove ");
        return l ? *l : "";
    }
    bool asked() const
    {
        for (const auto& l : p.before())
            if (l == "info string Posket.bin book is not found") return true;
        return false;
    }
    bool searched() const
    {
        for (const auto& l : p.before())
            if (l.rfind("info depth ", 0) == 0) return true;
        return false;
    }
    ScratchDir dir;
    EngineProcess p;
};

TEST_F(BookPlay, WithoutABookFileTheEngineSearches)
{
    p.send("position startpos");
    EXPECT_NE(go(), "");
    EXPECT_TRUE(asked());
    EXPECT_TRUE(searched());
}

TEST_F(BookPlay, ABookMoveIsPlayedWithoutASearch)
{
    dir.write("Posket.bin", book_bytes({{START_KEY, "e2e4", 3}}));
    p.send("position startpos");
    EXPECT_EQ(go(), "bestmove e2e4");
    const auto& b = p.before();
    ASSERT_GE(b.size(), 2u);
    EXPECT_EQ(b[b.size() - 2], "info string move is e2e4");
    EXPECT_TRUE(std::regex_match(b.back(), std::regex(R"(info nodes \d+ time \d+)"))) << b.back();
    EXPECT_FALSE(searched());
}

TEST_F(BookPlay, AMoveThatIsNotLegalHereIsNamedAndTheEngineSearches)
{
    // a1a5 is no move of the start; e2d3 would leave the king in check from e7.
    const char* pinned = "4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1";
    dir.write("Posket.bin", book_bytes({{START_KEY, "a1a5", 1}, {pg_key(pinned), "e2d3", 1}}));
    p.send("position startpos");
    const std::string first = go();
    EXPECT_TRUE(std::find(p.before().begin(), p.before().end(), "info string move is a1a5") != p.before().end());
    EXPECT_TRUE(searched());
    EXPECT_TRUE(std::regex_match(first, std::regex(R"(bestmove [a-h][1-8][a-h][1-8])"))) << first;
    p.send(std::string("position fen ") + pinned);
    const std::string second = go();
    EXPECT_TRUE(std::find(p.before().begin(), p.before().end(), "info string move is e2d3") != p.before().end());
    EXPECT_TRUE(searched());
    EXPECT_NE(second, "bestmove e2d3");
    EXPECT_NE(second, "bestmove 0000");
}

TEST_F(BookPlay, NoLookupPastSeventyPliesAfterThreeMissesOrWithSearchmoves)
{
    std::string shuffle;
    for (int i = 0; i < 17; ++i) shuffle += " g1f3 g8f6 f3g1 f6g8";
    p.send("position startpos moves" + shuffle + " g1f3 g8f6"); // 70 plies
    go("go depth 1");
    EXPECT_TRUE(asked()) << "70 plies";
    p.send("ucinewgame");
    p.send("position startpos moves" + shuffle + " g1f3 g8f6 f3g1"); // 71 plies
    go("go depth 1");
    EXPECT_FALSE(asked()) << "71 plies";
    p.send("ucinewgame");
    p.send("position startpos");
    for (int miss = 1; miss <= 4; ++miss) {
        go("go depth 1");
        EXPECT_EQ(asked(), miss <= 3) << "search " << miss;
    }
    p.send("ucinewgame");
    p.send("position startpos");
    go("go depth 1 searchmoves d2d4");
    EXPECT_FALSE(asked()) << "searchmoves";
    go("go depth 1");
    EXPECT_TRUE(asked()) << "after ucinewgame";
}

TEST_F(BookPlay, ThePublicBookPlaysOneOfItsMovesForTheStart)
{
    const std::string source = enginetest::sharedDataDir() + "/polyglot/performance.bin";
    if (!std::filesystem::exists(source)) GTEST_SKIP() << "shared data polyglot/performance.bin is absent";
    std::filesystem::copy_file(source, dir.file("Posket.bin"));
    // The file's moves for the start, read straight from its entries.
    std::set<std::string> moves;
    std::FILE* f = std::fopen(source.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    entry_t e;
    for (long i = find_key(f, START_KEY, &e); i >= 0 && e.key == START_KEY;) {
        init_board(START_FEN);
        char text[6] = {};
        move_to_string(text, e.move);
        moves.insert(text);
        std::fseek(f, ++i * 16, SEEK_SET);
        if (entry_from_file(f, &e) != 0) break;
    }
    std::fclose(f);
    ASSERT_FALSE(moves.empty());
    p.send("position startpos");
    const std::string answer = go();
    ASSERT_GT(answer.size(), 9u);
    EXPECT_TRUE(moves.count(answer.substr(9))) << answer;
    EXPECT_FALSE(searched());
}

} // namespace
} // namespace posket::test

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine_fixture.h"
#include "hash.h"
#include "testing/engine_process.h"
#include "testing/scratch_dir.h"

namespace zebb::test {
namespace {

// The eight first moves with root scores 10, 9, 2, 1, 0, -5, -10, -20.
const char* const kLines =
    "e2e4 e7e5 = -10\n"
    "e2e4 c7c5 = -20\n"
    "d2d4 d7d5 = -9\n"
    "g1f3 = 2\n"
    "c2c4 = 1\n"
    "b1c3 = 0\n"
    "g2g3 = -5\n"
    "b2b3 = -10\n"
    "f2f4 = -20\n";

class BookLearnTest : public Engine {
protected:
    void MakeBook(const std::string& lines) {
        const std::string text = dir.write("lines.txt", lines);
        const std::string command = enginetest::programPath("zebb_book") + " " + text + " " + dir.file("book.bok");
        ASSERT_EQ(std::system(command.c_str()), 0);
        BookFileName = dir.file("book.bok");
        LoadBook();
        ASSERT_TRUE(BookLoaded);
    }
    void TearDown() override {
        BookFileName = "zebb802.bok";
        Engine::TearDown();
    }
    enginetest::ScratchDir dir{enginetest::ScratchDir::Enter::yes};
};

TEST_F(BookLearnTest, ListingAndChoice) {
    MakeBook(kLines);
    NewGame();
    MoveRec none{};
    BookProbe(true, none);
    EXPECT_EQ(none.from, 0);
    EXPECT_EQ(Output(),
              " e2e4  10 58%  \n d2d4   9 41%  \n g1f3   2  0%  \n c2c4   1  0%  \n b1c3   0  0%  \n"
              " g2g3  -5  0%  \n b2b3 -10  0%  \n f2f4 -20  0%  \n\n");
    for (int i = 0; i < 20; ++i) {
        MoveRec m{};
        BookProbe(false, m);
        const std::string text = MoveToText(m);
        EXPECT_TRUE(text == "e2e4" || text == "d2d4") << text;
    }
    // The reply from the tree: after e2e4 Black's best is e7e5 (-10 for Black).
    ASSERT_TRUE(PlayGameMove(FindLegalMove("e2e4")));
    MoveRec reply{};
    BookProbe(false, reply);
    EXPECT_EQ(MoveToText(reply), "e7e5");
    EXPECT_EQ(RootScore, -10);
}

TEST_F(BookLearnTest, LeavingTheTreeEndsTheBook) {
    MakeBook(kLines);
    NewGame();
    ASSERT_TRUE(PlayGameMove(FindLegalMove("d2d4")));
    for (const char* m : {"g8f6", "c2c4", "d7d5"}) {
        ASSERT_TRUE(PlayGameMove(FindLegalMove(m)));
        MoveRec r{};
        BookProbe(false, r);
        EXPECT_EQ(r.from, 0) << m;
    }
    // Off the book: switched off, or a set-up position.
    OwnBook = false;
    NewGame();
    MoveRec r{};
    BookProbe(false, r);
    EXPECT_EQ(r.from, 0);
}

TEST_F(BookLearnTest, AnIllegalBookMoveEndsBookUseForTheGame) {
    MakeBook("a1a3 = 50\ne2e4 = 1\nd2d4 = 1\ng1f3 = 1\nc2c4 = 1\nb1c3 = 1\ng2g3 = 1\nb2b3 = 1\n");
    NewGame();
    MoveRec r{};
    BookProbe(false, r);
    EXPECT_EQ(r.from, 0);
    BookProbe(false, r);
    EXPECT_EQ(r.from, 0) << "book use stays off for this game";
    NewGame();
    EXPECT_EQ(BookNodeValue(1), -50);
    EXPECT_EQ(BookCodeToText(5254), "e2e4");
}

TEST_F(BookLearnTest, ToolRefusesBadTrees) {
    const std::string text = dir.write("seven.txt", "e2e4 = 1\nd2d4 = 1\ng1f3 = 1\nc2c4 = 1\nb1c3 = 1\ng2g3 = 1\nb2b3 = 1\n");
    const std::string command = enginetest::programPath("zebb_book") + " " + text + " " + dir.file("x.bok") + " 2>/dev/null";
    EXPECT_NE(std::system(command.c_str()), 0);
}

TEST_F(BookLearnTest, ParseCeDe) {
    struct Case { const char* line; bool ok; int ce, de; };
    const Case cases[] = {
        {"8/8/8/8/8/8/8/8 w - - ce -160; De 9;", true, -160, 9},
        {"8/8/8/8/8/8/8/8 w - - De 12; ce 35;", true, 35, 12},
        {"8/8/8/8/8/8/8/8 w - - ce 40000; De 9;", false, 0, 0},
        {"8/8/8/8/8/8/8/8 w - - ce 10; De 0;", false, 0, 0},
        {"8/8/8/8/8/8/8/8 w - - ce x; De 3;", false, 0, 0},
    };
    for (const Case& c : cases) {
        int ce = 0, de = 0;
        EXPECT_EQ(ParseCeDe(c.line, ce, de), c.ok) << c.line;
        if (c.ok) {
            EXPECT_EQ(ce, c.ce) << c.line;
            EXPECT_EQ(de, c.de) << c.line;
        }
    }
}

TEST_F(BookLearnTest, LearningWritesEventsOnceAndLoadsAsPermanentEntries) {
    int size = 2;
    HashInit(size);
    NewGame();
    ASSERT_TRUE(PlayGameMove(FindLegalMove("e2e4")));
    const std::string epd = BoardToEpd();
    CompletedDepth = 9;
    for (int d = 0; d <= 9; ++d) IterScore[d] = 0;
    IterScore[3] = 50;
    IterScore[9] = -160;
    RootScore = -160;
    LastPoll = 1000;
    AbsoluteLimit = 10000;
    LearnFromSearch();
    EXPECT_EQ(enginetest::ScratchDir::read(dir.file("zebb802.epd")), epd + " ce -160; De 9;\n");
    LearnFromSearch();
    LearnFromSearch();
    std::istringstream in(enginetest::ScratchDir::read(dir.file("zebb802.epd")));
    int lines = 0;
    for (std::string l; std::getline(in, l);) ++lines;
    EXPECT_EQ(lines, 2) << "event 1, then event 2, then none";
    // After a restart the position is a learned entry at any age.
    HashFree();
    size = 2;
    HashInit(size);
    LoadLearning();
    for (int i = 0; i < 40; ++i) HashAgeStep10();
    ASSERT_TRUE(Load(epd));
    Ply = 1;
    IsPv[1] = false;
    int value = 0, depth = -12345;
    EXPECT_TRUE(HashProbe(0, 5, 100, -100, value, depth));
    EXPECT_EQ(value, -160);
}

TEST_F(BookLearnTest, NoLearningWithoutTimeLeft) {
    int size = 2;
    HashInit(size);
    NewGame();
    CompletedDepth = 5;
    IterScore[5] = -300;
    RootScore = -300;
    LastPoll = 9000;
    AbsoluteLimit = 10000;
    LearnFromSearch();
    EXPECT_EQ(enginetest::ScratchDir::read(dir.file("zebb802.epd")), "");
    CompletedDepth = 2;
    IterScore[2] = -300;
    LastPoll = 0;
    LearnFromSearch();
    EXPECT_EQ(enginetest::ScratchDir::read(dir.file("zebb802.epd")), "") << "event 1 needs depth 3";
}

} // namespace
} // namespace zebb::test

#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "moves/movegen.h"
#include "moves/notation.h"

namespace bellowin {
namespace {

class NotationTest : public ::testing::Test {
protected:
    void TearDown() override { chess960Text = false; }
    Board at(const char* fen) {
        Board b;
        EXPECT_EQ(readFen(b, fen), 0);
        return b;
    }
};

TEST_F(NotationTest, SanDisambiguationCapturesAndPromotion) {
    const struct {
        const char* fen;
        const char* coordinate;
        const char* san;
    } cases[] = {
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "b1d2", "Nbd2"},
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "f3d2", "Nfd2"},
        {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a1a3", "R1a3"},
        {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a5a3", "R5a3"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "exd6"},
        {"3rk3/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7d8q", "exd8=Q+"},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1c1", "O-O-O"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coordinate);
        Board b = at(c.fen);
        const Move m = parseCoordinateMove(b, c.coordinate);
        char san[16];
        EXPECT_STREQ(moveToSan(b, m, san), c.san);
        EXPECT_EQ(parseSanMove(b, c.san), m);
    }
}

TEST_F(NotationTest, SanReaderForms) {
    Board b = at("3rk3/4P3/8/8/8/8/8/R3K2R w KQ - 0 1");
    const Move promotion = parseCoordinateMove(b, "e7d8q");
    EXPECT_EQ(parseSanMove(b, "exd8=Q+"), promotion);
    EXPECT_EQ(parseSanMove(b, "exd8q"), promotion);
    const Move longCastle = parseCoordinateMove(b, "e1c1");
    for (const char* text : {"O-O-O", "0-0-0", "o-o-o"}) EXPECT_EQ(parseSanMove(b, text), longCastle) << text;
    EXPECT_EQ(parseSanMove(b, "Rh2!?"), parseCoordinateMove(b, "h1h2"));
    EXPECT_EQ(parseSanMove(b, "Nc3"), 0u);
    EXPECT_EQ(parseSanMove(b, "zRh2"), 0u);
}

TEST_F(NotationTest, CoordinateTextAndCastlingModes) {
    Board b = at("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
    const Move normal = parseCoordinateMove(b, "e1g1");
    const Move onRook = parseCoordinateMove(b, "e1h1");
    EXPECT_EQ(normal, onRook);
    EXPECT_TRUE(normal & kCastle);
    EXPECT_STREQ(moveToText(normal), "e1g1");
    chess960Text = true;
    EXPECT_STREQ(moveToText(normal), "e1h1");
    EXPECT_STREQ(moveToText(0), "**");
    // Several texts in one line use separate buffers.
    const char* a = moveToText(makeMoveWord(makeSquare(0, 1), makeSquare(0, 3)));
    const char* c = moveToText(makeMoveWord(makeSquare(7, 6), makeSquare(7, 7), kKnight));
    EXPECT_STREQ(a, "a2a4");
    EXPECT_STREQ(c, "h7h8n");
}

// Castling from Chess960 squares is written as the king taking its rook in both modes: the
// king's two-square move would leave the board (from b1 or g1) or read back as another move
// (e8c8 is castling with the a8 rook).
TEST_F(NotationTest, Chess960CastlingTextInBothModes) {
    const struct {
        const char* fen;
        const char* text;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/RK6 w A - 0 1", "b1a1"},
        {"4k3/8/8/8/8/8/8/6KR w H - 0 1", "g1h1"},
        {"4k3/8/8/8/8/8/8/5KR1 w G - 0 1", "f1g1"},
        {"1r2k3/8/8/8/8/8/8/4K3 b b - 0 1", "e8b8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        for (bool chess960 : {false, true}) {
            chess960Text = chess960;
            Board b = at(c.fen);
            Move castle = 0;
            Move list[kMaxMoves];
            for (Move* m = list, *end = generateLegal(b, list); m != end; ++m)
                if (*m & kCastle) castle = *m;
            ASSERT_NE(castle, 0u);
            EXPECT_STREQ(moveToText(castle), c.text);
            EXPECT_EQ(parseCoordinateMove(b, c.text), castle);
        }
    }
}

TEST_F(NotationTest, CoordinateReaderKinds) {
    Board b = at("4k3/4P3/8/3pP3/8/8/8/4K3 w - d6 0 1");
    EXPECT_EQ(parseCoordinateMove(b, "e5d6"), makeMoveWord(makeSquare(4, 4), makeSquare(3, 5)) | kEnPassant);
    EXPECT_EQ(parseCoordinateMove(b, "e7e8"), makeMoveWord(makeSquare(4, 6), makeSquare(4, 7)));
    EXPECT_EQ(parseCoordinateMove(b, "e7e8k"), 0u);
    EXPECT_EQ(parseCoordinateMove(b, "e7e"), 0u);
    EXPECT_EQ(parseCoordinateMove(b, "i7e8"), 0u);
}

}  // namespace
}  // namespace bellowin

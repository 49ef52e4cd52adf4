// Character reader, FEN and move-list reading, move text, make and undo.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "board/make_move.h"
#include "board/movegen.h"
#include "test_util.h"

namespace lorwend {

PositionRecord& test::FromFen(const std::string& fen) {
    static PositionRecord record;
    EXPECT_TRUE(ParseFenText(fen, record)) << fen;
    return record;
}

namespace {

using test::FromFen;
using test::ParseFenText;
using test::PlayMoves;

TEST(CharReader, WordsNumbersAndLineEnds) {
    StringReader in("  go\t depth 12 x\r\nnext -3 +4 ab\r\r\n");
    std::string word;
    ASSERT_TRUE(in.readWord(word));
    EXPECT_EQ(word, "go");
    ASSERT_TRUE(in.readWord(word));
    EXPECT_EQ(word, "depth");
    std::uint32_t u = 7;
    ASSERT_TRUE(in.readUnsigned(u));
    EXPECT_EQ(u, 12u);
    EXPECT_FALSE(in.readUnsigned(u));  // "x" is no number: value kept, "x" unread
    EXPECT_EQ(u, 12u);
    EXPECT_EQ(in.get(), 'x');
    EXPECT_EQ(in.get(), '\n');  // CR LF reads as LF
    ASSERT_TRUE(in.readWord(word));
    EXPECT_EQ(word, "next");
    std::int32_t d = 0;
    ASSERT_TRUE(in.readSigned(d));
    EXPECT_EQ(d, -3);
    ASSERT_TRUE(in.readSigned(d));
    EXPECT_EQ(d, 4);
    EXPECT_EQ(in.skipBlanks(), 'a');
    in.skipLine();  // a lone CR is kept as a character of the line
    EXPECT_FALSE(in.readWord(word));
    EXPECT_EQ(in.get(), EndOfInput);
}

TEST(CharReader, LongWordsComeIn999CharacterPieces) {
    StringReader in(std::string(2500, 'x') + " y");
    std::string word;
    std::vector<std::size_t> sizes;
    while (in.readWord(word)) sizes.push_back(word.size());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{999, 999, 502, 1}));
}

TEST(CharReader, RestOfLineKeepsTheNewlineAndStopsAtCapacity) {
    StringReader in("/tables; /more\nisready\n");
    EXPECT_EQ(in.readRestOfLine(1024), "/tables; /more\n");
    StringReader shortBuffer("abcdefghijklmnopqrstuvwxyz\n");
    EXPECT_EQ(shortBuffer.readRestOfLine(16), "abcdefghijklmno");
}

void ExpectSameRecord(const PositionRecord& a, const PositionRecord& b) {
    for (int code = 0; code < PieceCodeCount; ++code) EXPECT_EQ(a.pieces[code], b.pieces[code]) << "code " << code;
    EXPECT_EQ(a.key, b.key);
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_EQ(a.historyCount, b.historyCount);
    EXPECT_EQ(a.halfMoveClock, b.halfMoveClock);
    EXPECT_EQ(a.whiteCount, b.whiteCount);
    EXPECT_EQ(a.blackCount, b.blackCount);
    EXPECT_EQ(a.material, b.material);
    EXPECT_EQ(0, std::memcmp(a.keyHistory, b.keyHistory, sizeof(std::uint64_t) * a.historyCount));
}

TEST(Fen, StartFenEqualsTheStartPosition) {
    static PositionRecord start, parsed;
    SetStartPosition(start);
    EXPECT_EQ(start.flags, 0x1f0u);
    EXPECT_EQ(start.whiteCount, 16);
    EXPECT_EQ(start.blackCount, 16);
    EXPECT_EQ(start.material, 0);
    EXPECT_EQ(start.key, ComputeKey(start));
    ASSERT_TRUE(ParseFenText(test::StartFen, parsed));
    ExpectSameRecord(parsed, start);
}

TEST(Fen, FieldsAndCounters) {
    static PositionRecord p;
    ASSERT_TRUE(ParseFenText("4k3/8/8/8/3pP3/8/8/4K3 b\t- e3 7 30", p));  // a tab after the side field
    EXPECT_EQ(p.flags, 0x5u);
    EXPECT_EQ(p.halfMoveClock, 7);
    ASSERT_TRUE(ParseFenText("4k2r/8/8/8/8/8/8/R3K3 b Qk - 3 9", p));
    EXPECT_EQ(p.flags, FlagWhiteQueenSide | FlagBlackKingSide);
    EXPECT_EQ(p.material, 0);
    EXPECT_EQ(p.whiteCount, 2);
    EXPECT_EQ(p.blackCount, 2);
    ASSERT_TRUE(ParseFenText("4k3/8/8/8/8/8/8/4K2r w - - 0 1", p));
    EXPECT_EQ(p.flags, FlagWhiteToMove | FlagInCheck);
}

// Fields that name no possible castling or en-passant capture are dropped; the men stay.
TEST(Fen, BogusCastlingAndEnPassantFieldsAreDropped) {
    const struct {
        const char* fen;
        std::uint32_t flags;
    } cases[] = {
        {"4k2r/8/8/8/8/8/8/4K3 b KQkq - 0 1", FlagBlackKingSide},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", FlagWhiteToMove | FlagCastling},
        {"r3k2r/8/8/8/8/8/8/R4K1R w KQkq - 0 1", FlagWhiteToMove | FlagBlackKingSide | FlagBlackQueenSide},
        {"4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1", FlagWhiteToMove},      // a knight in front
        {"4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", FlagWhiteToMove | 5},  // the pawn that just moved
        {"4k3/4b3/8/3Pp3/8/8/8/4K3 w - e6 0 1", FlagWhiteToMove},    // the square it left is taken
        {"4k3/8/4b3/3Pp3/8/8/8/4K3 w - e6 0 1", FlagWhiteToMove},    // the square it crossed is taken
        {"4k3/8/8/3Pp3/8/8/8/4K3 w - e3 0 1", FlagWhiteToMove},      // the wrong side's rank
        {"4k3/8/8/8/8/8/8/4K3 w - e3 0 1", FlagWhiteToMove},
    };
    for (const auto& c : cases) {
        static PositionRecord p;
        ASSERT_TRUE(ParseFenText(c.fen, p)) << c.fen;
        EXPECT_EQ(p.flags, c.flags) << c.fen;
        EXPECT_EQ(p.key, ComputeKey(p)) << c.fen;
        EXPECT_EQ(p.material, ComputeMaterial(p)) << c.fen;
    }
    static PositionRecord p;
    ASSERT_TRUE(ParseFenText("4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1", p));
    EXPECT_FALSE(test::PlayMoves(p, "d5e6")) << "no capture onto an empty square";
    EXPECT_NE(p.pieces[BlackKnight] & Tables.squareMask[36], 0u);
}

TEST(Fen, CountersAreReadOnlyFromTheFensOwnLine) {
    static PositionRecord p;
    StringReader in(" 4k3/8/8/8/8/8/8/4K3 w - -\n25 isready\n");
    ASSERT_EQ(ParseFen(in, p), 1);
    EXPECT_EQ(p.halfMoveClock, 0);
    EXPECT_EQ(in.get(), '\n');
    std::string word;
    in.readWord(word);
    EXPECT_EQ(word, "25");
}

TEST(Fen, AFaultyFenLeavesItsLineEndUnread) {
    static PositionRecord p;
    StringReader in(" 8/8/8\nisready\n");
    EXPECT_EQ(ParseFen(in, p), 0);
    EXPECT_EQ(in.get(), '\n');
}

TEST(Fen, FaultyTextsFailAndLeaveTheRecord) {
    const char* const cases[] = {
        "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",    // "9"
        "rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",   // a ninth file
        "rnbqkbnr/pppppppp/71p/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",  // a square past the eighth file
        "8/rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",  // a ninth rank
        "rnbqkbnr/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",      // seven ranks
        "rnbqkbnr/pppppppp/7/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",    // a rank of seven squares
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq - 0 1",     // a last rank of seven squares
        "8/8/8/8/8/8/8/4K3 w - - 0 1",                                // no black king
        "4k3/8/8/8/8/8/8/4KK2 w - - 0 1",                             // two white kings
        "4k2R/8/8/8/8/8/8/4K3 w - - 0 1",                             // white to move could take the king
        "P3k3/8/8/8/8/8/8/4K3 w - - 0 1",                             // a pawn on the last rank
        "4k3/8/8/8/8/8/8/4K2p b - - 0 1",                             // a pawn on the first rank
        "4k3/8/8/8/8/8/8/4K3 x - - 0 1",                              // side
        "4k3/8/8/8/8/8/8/4K3 w-- - 0 1",                              // no blank after the side
        "4k3/8/8/8/8/8/8/4K3 w KX - 0 1",                             // castling letter
        "4k3/8/8/8/8/8/8/4K3 w - e4 0 1",                             // en-passant rank
        "4k3/8/8/8/8/8/8/4K3 w - x 0 1",                              // en-passant field
        "4k3/8/8/8/8/8/8/4K3",                                        // line ends in the board
        "4k3/8/8/8/8/8/8/4KZ2 w - - 0 1",                             // letter
    };
    for (const char* fen : cases) {
        static PositionRecord p;
        SetStartPosition(p);
        EXPECT_FALSE(ParseFenText(fen, p)) << fen;
        EXPECT_EQ(p.key, ComputeKey(p)) << fen;
        EXPECT_EQ(p.whiteCount, 16) << fen;
    }
}

TEST(MoveText, PlainAndPromotionMoves) {
    char text[7];
    MoveWord e2e4 = 12 | 28 << 8 | WhitePawn << 16;
    MoveToText(e2e4, text);
    EXPECT_STREQ(text, "e2e4  ");
    MoveWord e7e8q = 52 | 60 << 8 | WhitePawn << 16 | WhiteQueen << 24;
    MoveToText(e7e8q, text);
    EXPECT_STREQ(text, "e7e8q ");
    MoveWord b2a1n = 9 | 0 << 8 | BlackPawn << 16 | WhiteRook << 20 | BlackKnight << 24;
    MoveToText(b2a1n, text);
    EXPECT_STREQ(text, "b2a1n ");
}

TEST(MoveList, PromotionLettersAndSeparators) {
    static PositionRecord upper, lower;
    upper = FromFen("k7/4P3/8/8/8/8/8/4K3 w - - 0 1");
    lower = upper;
    EXPECT_TRUE(PlayMoves(upper, "e7e8Q"));
    EXPECT_TRUE(PlayMoves(lower, "E7E8q"));
    ExpectSameRecord(upper, lower);
    EXPECT_EQ(upper.pieces[WhiteQueen], Tables.squareMask[60]);

    static PositionRecord p;
    p = FromFen("k7/4P3/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_FALSE(PlayMoves(p, "e7e8 q"));  // the blank completes a move without promotion
    p = FromFen("k7/4P3/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_TRUE(PlayMoves(p, "e7e8b"));
    EXPECT_EQ(p.pieces[WhiteBishop], Tables.squareMask[60]);

    const char* const good[] = {"", " ", "e2e4 ", "e2e4,e7e5", "e2e4\te7e5 ,g1f3 ", "e2 e4"};
    for (const char* moves : good) {
        SetStartPosition(p);
        EXPECT_TRUE(PlayMoves(p, moves)) << '"' << moves << '"';
    }
    SetStartPosition(p);
    StringReader crlf(" e2e4 e7e5\r\nisready\r\n");
    EXPECT_EQ(ParseMoveList(crlf, p), 1);
    EXPECT_EQ(p.historyCount, 2);
    std::string word;
    crlf.readWord(word);
    EXPECT_EQ(word, "isready");
}

TEST(MoveList, IllegalMoveKeepsEarlierMovesAndLeavesTheRest) {
    static PositionRecord p;
    SetStartPosition(p);
    StringReader in(" e2e4 e7e5 e1e3 g1f3 isready\n");
    EXPECT_EQ(ParseMoveList(in, p), 0);
    EXPECT_EQ(p.historyCount, 2);
    EXPECT_EQ(in.rest(), "g1f3 isready\n");
    const char* const bad[] = {"e2", "e2e4e", "e2x4", "e9e4", "e2e4q", "e2e5", "e2\ne4"};
    for (const char* moves : bad) {
        SetStartPosition(p);
        EXPECT_FALSE(PlayMoves(p, moves)) << moves;
    }
}

// Every field the search reads, compared after each move and its undo.
TEST(MakeMove, UndoRestoresAndKeysStayIncremental) {
    const char* const fens[] = {
        test::StartFen,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    };
    for (const char* fen : fens) {
        static PositionRecord p, before;
        p = FromFen(fen);
        p.keyHistory[0] = 1;  // some history to keep
        before = p;
        MoveWord list[MoveListSize];
        int count = GenerateLegalMoves(p, list);
        ASSERT_GT(count, 0);
        for (int i = 0; i < count; ++i) {
            SavedState saved = SaveState(p);
            MakeMove(p, list[i], 1);
            EXPECT_EQ(p.key, ComputeKey(p)) << fen << " move " << i;
            EXPECT_EQ(p.material, ComputeMaterial(p));
            EXPECT_EQ(p.whiteCount, std::popcount(p.pieces[WhiteMen]));
            EXPECT_EQ(p.blackCount, std::popcount(p.pieces[BlackMen]));
            EXPECT_EQ(p.keyHistory[p.historyCount - 1], before.key);
            UnmakeMove(p, list[i], saved);
            ExpectSameRecord(p, before);
        }
    }
}

TEST(MakeMove, EnPassantFileLastsOnePly) {
    static PositionRecord p;
    SetStartPosition(p);
    ASSERT_TRUE(PlayMoves(p, "e2e4"));
    EXPECT_EQ(p.flags & FlagEnPassantFile, 5u);
    ASSERT_TRUE(PlayMoves(p, "g8f6"));
    EXPECT_EQ(p.flags & FlagEnPassantFile, 0u);
    ASSERT_TRUE(PlayMoves(p, "e4e5 d7d5"));
    EXPECT_EQ(p.flags & FlagEnPassantFile, 4u);
    ASSERT_TRUE(PlayMoves(p, "e5d6"));  // en passant
    EXPECT_EQ(p.flags & FlagEnPassantFile, 0u);
    EXPECT_EQ(p.pieces[BlackPawn] & Tables.squareMask[35], 0u);
    EXPECT_EQ(p.material, 100);
    EXPECT_EQ(p.halfMoveClock, 0);
}

TEST(MakeMove, CastlingRightsFollowTheSquares) {
    struct Case {
        const char* fen;
        const char* moves;
        std::uint32_t rightsAfter;
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1h8", FlagWhiteQueenSide | FlagBlackQueenSide},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", FlagBlackKingSide | FlagBlackQueenSide},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", FlagBlackKingSide | FlagBlackQueenSide},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1f1", FlagBlackKingSide | FlagBlackQueenSide},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1a8", FlagWhiteKingSide | FlagBlackKingSide},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8", FlagWhiteKingSide | FlagWhiteQueenSide},
    };
    for (const Case& c : cases) {
        static PositionRecord p;
        p = FromFen(c.fen);
        ASSERT_TRUE(PlayMoves(p, c.moves)) << c.moves;
        EXPECT_EQ(p.flags & FlagCastling, c.rightsAfter) << c.moves;
    }
    static PositionRecord p;
    p = FromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    ASSERT_TRUE(PlayMoves(p, "e1g1"));
    EXPECT_EQ(p.pieces[WhiteRook], Tables.squareMask[0] | Tables.squareMask[5]);
    EXPECT_EQ(p.pieces[WhiteKing], Tables.squareMask[6]);
}

TEST(MakeMove, HistoryStopsAt1024Keys) {
    static PositionRecord p;
    SetStartPosition(p);
    for (int i = 0; i < KeyHistorySize / 4; ++i) ASSERT_TRUE(PlayMoves(p, "g1f3 g8f6 f3g1 f6g8"));
    EXPECT_EQ(p.historyCount, KeyHistorySize);
    EXPECT_EQ(p.halfMoveClock, KeyHistorySize);
    const std::uint64_t last = p.keyHistory[KeyHistorySize - 1];
    ASSERT_TRUE(PlayMoves(p, "e2e4 e7e5"));
    EXPECT_EQ(p.historyCount, KeyHistorySize);
    EXPECT_EQ(p.halfMoveClock, KeyHistorySize);
    EXPECT_EQ(p.keyHistory[KeyHistorySize - 1], last);
    EXPECT_EQ(p.key, ComputeKey(p));
}

} // namespace
} // namespace lorwend

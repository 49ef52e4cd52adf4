#include <gtest/gtest.h>

#include <cstdarg>
#include <regex>
#include <string>
#include <vector>

#include "board/board.h"
#include "testing/chess_rules.h"
#include "collect_sink.h"
#include "io/log_sink.h"
#include "moves/movegen.h"

namespace bellowin {
namespace {

using test::CollectSink;

struct PerftCase {
    const char* fen;
    std::vector<std::uint64_t> counts;  // positions at depth 1, 2, ...
};

const PerftCase kPerftCases[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {20, 400, 8902, 197281}},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", {48, 2039, 97862}},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", {14, 191, 2812, 43238}},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", {6, 264, 9467}},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", {44, 1486, 62379}},
};

TEST(Perft, LinesThroughTheSinkCountEachDepth) {
    const std::regex line(R"(^D = \d+, N = \d+ / \d+, T = \d+ ms \(\d+ KNps\)\n$)");
    for (const PerftCase& c : kPerftCases) {
        SCOPED_TRACE(c.fen);
        Board board;
        ASSERT_EQ(readFen(board, c.fen), 0);
        CollectSink sink;
        perft(board, static_cast<int>(c.counts.size()), sink);
        ASSERT_EQ(sink.lines.size(), c.counts.size());
        std::uint64_t total = 0;
        for (std::size_t d = 0; d < c.counts.size(); ++d) {
            total += c.counts[d];
            EXPECT_TRUE(std::regex_match(sink.lines[d], line)) << sink.lines[d];
            char expected[64];
            std::snprintf(expected, sizeof expected, "D = %zu, N = %llu / %llu,", d + 1,
                          static_cast<unsigned long long>(c.counts[d]), static_cast<unsigned long long>(total));
            EXPECT_EQ(sink.lines[d].rfind(expected, 0), 0u) << sink.lines[d];
        }
    }
}

TEST(Perft, DeepEndgamesWithEnPassantAndCastling) {
    const struct {
        const char* fen;
        std::uint64_t depth6;
    } cases[] = {
        {"3k4/3p4/8/K1P4r/8/8/8/8 b - - 0 1", 1134888},
        {"8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1", 1440467},
        {"3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", 803711},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        Board board;
        ASSERT_EQ(readFen(board, c.fen), 0);
        std::uint64_t cumulative5 = perftCount(board, 5), cumulative6 = perftCount(board, 6);
        EXPECT_EQ(cumulative6 - cumulative5, c.depth6);
    }
}

// Chess960 positions, their castling fields written as rook files and as KQkq (the outermost
// rook of each wing), counted against the test rules.
class Chess960Perft : public ::testing::Test {
protected:
    void SetUp() override { chess960Text = true; }
    void TearDown() override { chess960Text = false; }
};

TEST_F(Chess960Perft, BothCastlingFieldFormsCountAsTheTestRules) {
    const struct {
        const char* board;
        const char* files;
        const char* outermost;
        const char* rest;
        int depth;
    } cases[] = {
        {"qbbnrnkr/pppppppp/8/8/8/8/PPPPPPPP/QBBNRNKR w", "HEhe", "KQkq", "- 0 1", 4},
        {"bnqrkrnb/pppppppp/8/8/8/8/PPPPPPPP/BNQRKRNB w", "FDfd", "KQkq", "- 0 1", 4},
        // The refereed game before White's short castling e1f1.
        {"b1r1kr1b/p2qpppp/1p1p1n2/nP6/8/Q2P1N2/P2NPPPP/BR2KR1B w", "Ff", "Kk", "- 4 10", 3},
        // King on b1 beside its long rook; king between two rooks beside it.
        {"rk3r2/ppp2ppp/3p4/4p3/4P3/3P4/PPP2PPP/RK3R2 w", "FAfa", "KQkq", "- 0 1", 3},
        {"rkr4b/pppppppp/8/8/8/8/PPPPPPPP/RKR4B w", "CAca", "KQkq", "- 0 1", 3},
        // King on g1 beside its short rook; the bishop on a6 guards f1 on the long castling's way.
        {"1r4kr/pp3ppp/b1p1p3/3p4/3P4/2P1P3/PP3PPP/1R4KR w", "HBhb", "KQkq", "- 0 1", 3},
        // The b1 rook shields the king from the a1 queen: no long castling.
        {"nrb1k1rb/3p2p1/p3p1n1/2P4p/PpP1Pp2/BP4PP/3Q1P2/qR2KNRB w", "GBgb", "KQkq", "- 0 12", 3},
        // Two rooks on the short wing: the outer one castles once the inner one has left.
        {"1r2k1rr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/1R2K1RR w", "HBhb", "KQkq", "- 0 1", 3},
    };
    for (const auto& c : cases) {
        int rights = -1;  // the same rights from both forms
        for (const char* field : {c.files, c.outermost}) {
            const std::string fen = std::string(c.board) + " " + field + " " + c.rest;
            SCOPED_TRACE(fen);
            std::string why;
            const auto rules = enginetest::chess::readFen(fen, &why, true);
            ASSERT_TRUE(rules) << why;
            Board board;
            ASSERT_EQ(readFen(board, fen.c_str()), 0);
            EXPECT_NE(board.castling, 0);
            if (rights >= 0) {
                EXPECT_EQ(board.castling, rights);
            }
            rights = board.castling;
            std::uint64_t previous = 0;
            for (int d = 1; d <= c.depth; ++d) {
                const std::uint64_t total = perftCount(board, d);
                EXPECT_EQ(total - previous, enginetest::chess::perft(*rules, d)) << "depth " << d;
                previous = total;
            }
        }
    }
    Board board;
    ASSERT_EQ(readFen(board, "nrb1k1rb/3p2p1/p3p1n1/2P4p/PpP1Pp2/BP4PP/3Q1P2/qR2KNRB w KQkq - 0 12"), 0);
    EXPECT_EQ(perftCount(board, 1), 35u);
}

}  // namespace
}  // namespace bellowin

namespace bellowin {
namespace {

std::vector<Move> legalMoves(Board& b) {
    Move list[kMaxMoves];
    Move* end = generateLegal(b, list);
    return std::vector<Move>(list, end);
}

int movesFrom(const std::vector<Move>& moves, int square) {
    int n = 0;
    for (Move m : moves) n += moveFrom(m) == square;
    return n;
}

TEST(Legality, PinsEnPassantAndDoubleCheck) {
    Board b;
    ASSERT_EQ(readFen(b, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"), 0);
    EXPECT_EQ(legalMoves(b).size(), 20u);
    // Knight pinned on the file: no moves; rook pinned on the file: along the pin.
    ASSERT_EQ(readFen(b, "4r1k1/8/8/8/8/4N3/8/4K3 w - - 0 1"), 0);
    std::vector<Move> moves = legalMoves(b);
    EXPECT_EQ(movesFrom(moves, makeSquare(4, 2)), 0);
    EXPECT_EQ(pinDirection(b, makeSquare(4, 2)), -16);
    ASSERT_EQ(readFen(b, "4r1k1/8/8/8/8/8/4R3/4K3 w - - 0 1"), 0);
    moves = legalMoves(b);
    EXPECT_EQ(movesFrom(moves, makeSquare(4, 1)), 6);
    for (Move m : moves)
        if (moveFrom(m) == makeSquare(4, 1)) {
            EXPECT_EQ(fileOf(moveTo(m)), 4);
        }
    // En passant exposing the king along the rank.
    ASSERT_EQ(readFen(b, "8/8/8/K2pP2r/8/8/8/7k w - d6 0 1"), 0);
    for (Move m : legalMoves(b)) EXPECT_FALSE(m & kEnPassant);
    // Double check: only the king moves.
    ASSERT_EQ(readFen(b, "4k3/8/8/8/8/5n2/8/4K2r w - - 0 1"), 0);
    Checker checkers[16];
    EXPECT_EQ(attackers(b, kBlack, kingSquare(b, kWhite), checkers), 2);
    for (Move m : legalMoves(b)) EXPECT_EQ(moveFrom(m), makeSquare(4, 0));
}

TEST(Legality, Chess960CastlingOnTheLongWing) {
    Board b;
    ASSERT_EQ(readFen(b, "1k6/8/8/8/8/8/8/RK6 w A - 0 1"), 0);
    Move castle = 0;
    for (Move m : legalMoves(b))
        if (m & kCastle) castle = m;
    ASSERT_NE(castle, 0u);
    EXPECT_TRUE(castle & kCastleLong);
    PositionKeys keys = computeKeys(b);
    UndoRecord undo{b.epSquare, b.halfmoveClock, b.castling, kEmpty, nullptr, nullptr};
    makeMove(keys, b, castle, undo);
    EXPECT_EQ(b.squares[makeSquare(2, 0)], 8 | kKing);
    EXPECT_EQ(b.squares[makeSquare(3, 0)], 8 | kRook);
    EXPECT_EQ(keys.hash, computeKeys(b).hash);
    // King c1, castling rook b1, enemy rook a1: the king would be exposed.
    ASSERT_EQ(readFen(b, "7k/8/8/8/8/8/8/rRK5 w B - 0 1"), 0);
    for (Move m : legalMoves(b)) EXPECT_FALSE(m & kCastle);
}

TEST(Legality, GivesCheckAndPseudoLegal) {
    Board b;
    ASSERT_EQ(readFen(b, "5k2/8/8/8/8/8/8/4K2R w K - 0 1"), 0);
    const Move castle = makeMoveWord(makeSquare(4, 0), makeSquare(7, 0)) | kCastle;
    EXPECT_TRUE(givesCheck(b, castle));
    EXPECT_FALSE(isPseudoLegal(b, castle));
    EXPECT_TRUE(isPseudoLegal(b, makeMoveWord(makeSquare(7, 0), makeSquare(7, 7))));
    EXPECT_FALSE(isPseudoLegal(b, makeMoveWord(makeSquare(7, 0), makeSquare(6, 1))));
    EXPECT_FALSE(isPseudoLegal(b, 0));
    ASSERT_EQ(readFen(b, "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1"), 0);
    EXPECT_FALSE(isPseudoLegal(b, makeMoveWord(makeSquare(4, 4), makeSquare(3, 5)) | kEnPassant));
    // Every generated move passes, a quiet one gives check as reported after making it.
    ASSERT_EQ(readFen(b, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"), 0);
    for (Move m : legalMoves(b)) {
        if (!(m & (kCastle | kEnPassant))) {
            EXPECT_TRUE(isPseudoLegal(b, m)) << m;
        }
        const bool predicted = givesCheck(b, m);
        PositionKeys keys = computeKeys(b);
        UndoRecord undo{b.epSquare, b.halfmoveClock, b.castling, kEmpty, nullptr, nullptr};
        makeMove(keys, b, m, undo);
        EXPECT_EQ(predicted, isAttacked(b, kWhite, kingSquare(b, kBlack))) << m;
        unmakeMove(b, undo, m);
    }
}

TEST(Moves, CompactFormRoundTrip) {
    const Move moves[] = {makeMoveWord(makeSquare(4, 1), makeSquare(4, 3)),
                          makeMoveWord(makeSquare(4, 0), makeSquare(7, 0)) | kCastle,
                          makeMoveWord(makeSquare(4, 7), makeSquare(0, 7)) | kCastle | kCastleLong,
                          makeMoveWord(makeSquare(1, 6), makeSquare(0, 7), kQueen),
                          makeMoveWord(makeSquare(4, 4), makeSquare(3, 5)) | kEnPassant};
    for (Move m : moves) EXPECT_EQ(decodeCompactMove(compactMove(m)), m);
    EXPECT_EQ(decodeCompactMove(0), 0u);
    EXPECT_EQ(decodeCompactMove(0x8001), 0u);
}

}  // namespace
}  // namespace bellowin

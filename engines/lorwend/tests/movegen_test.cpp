// Perft counts and the legal move generator's order and bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/make_move.h"
#include "board/movegen.h"
#include "test_util.h"

namespace lorwend {
namespace {

using test::FromFen;

const char* const Kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
const char* const EndgamePins = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1";
const char* const Promotions = "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1";
const char* const ChecksAndPromotion = "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8";

struct PerftCase {
    const char* fen;
    std::vector<std::uint64_t> counts;  // depth 1, 2, ...
};

TEST(Perft, PublishedCounts) {
    const PerftCase cases[] = {
        {test::StartFen, {20, 400, 8902, 197281, 4865609}},
        {Kiwipete, {48, 2039, 97862, 4085603}},
        {EndgamePins, {14, 191, 2812, 43238, 674624}},
        {Promotions, {6, 264, 9467, 422333}},
        {ChecksAndPromotion, {44, 1486, 62379, 2103487}},
    };
    for (const PerftCase& c : cases) {
        static PositionRecord p, before;
        p = FromFen(c.fen);
        before = p;
        for (unsigned depth = 1; depth <= c.counts.size(); ++depth) {
            std::uint64_t nodes = 0;
            Perft(p, depth, nodes);
            EXPECT_EQ(nodes, c.counts[depth - 1]) << c.fen << " depth " << depth;
        }
        EXPECT_EQ(p.key, before.key);
        EXPECT_EQ(p.material, before.material);
    }
}

std::vector<std::string> Texts(const MoveWord* list, int count) {
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) {
        char text[7];
        MoveToText(list[i], text);
        texts.emplace_back(text, 5);
        if (texts.back().back() == ' ') texts.back().pop_back();
    }
    return texts;
}

std::vector<std::string> LegalTexts(const std::string& fen) {
    PositionRecord& p = FromFen(fen);
    MoveWord list[MoveListSize];
    return Texts(list, GenerateLegalMoves(p, list));
}

bool Has(const std::vector<std::string>& moves, const std::string& move) {
    return std::find(moves.begin(), moves.end(), move) != moves.end();
}

TEST(Generation, PromotionsKnightFirstQueenLast) {
    PositionRecord& p = FromFen("1r5k/P7/8/8/8/8/8/K7 w - - 0 1");
    MoveWord list[MoveListSize];
    int count = GenerateLegalMoves(p, list);
    std::vector<MoveWord> promotions;
    for (int i = 0; i < count; ++i)
        if (MovePromotion(list[i])) promotions.push_back(list[i]);
    ASSERT_EQ(promotions.size(), 8u);
    // Captures on b8 come first, then the pushes to a8.
    const int order[] = {WhiteKnight, WhiteBishop, WhiteRook, WhiteQueen};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(MovePromotion(promotions[i]), order[i % 4]);
        EXPECT_EQ(MoveCaptured(promotions[i]), i < 4 ? BlackRook : 0);
        EXPECT_EQ(MoveTo(promotions[i]), i < 4 ? 57 : 56);
    }
    // The rook and queen promotions on b8 give check along the rank.
    EXPECT_EQ(promotions[2] & MoveGivesCheck, MoveGivesCheck);
    EXPECT_EQ(promotions[3] & MoveGivesCheck, MoveGivesCheck);
    EXPECT_EQ(promotions[0] & MoveGivesCheck, 0u);
}

TEST(Generation, EnPassantThatExposesTheKingAlongTheRank) {
    EXPECT_FALSE(Has(LegalTexts("8/8/8/K2pP2r/8/8/8/7k w - d6 0 1"), "e5d6"));
    EXPECT_TRUE(Has(LegalTexts("8/8/8/K2pP3/8/8/8/7k w - d6 0 1"), "e5d6"));
    EXPECT_FALSE(Has(LegalTexts("8/8/8/8/k2Pp2Q/8/8/7K b - d3 0 1"), "e4d3"));
    // A FEN field without a pawn to take gives no capture.
    EXPECT_FALSE(Has(LegalTexts("4k3/8/8/4P3/8/8/8/4K3 w - d6 0 1"), "e5d6"));
}

TEST(Generation, CastlingThroughAndIntoAttack) {
    struct Case {
        const char* fen;
        bool kingSide, queenSide;
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true, true},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, true},
        {"4k3/8/8/8/8/8/4r3/R3K2R w KQ - 0 1", false, false},  // in check
        {"4kr2/8/8/8/8/8/8/R3K2R w KQ - 0 1", false, true},    // f1 attacked
        {"3rk3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, false},    // d1 attacked
        {"4k1r1/8/8/8/8/8/8/R3K2R w KQ - 0 1", false, true},   // g1 attacked
        {"2r1k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, false},   // c1 attacked
        {"1r2k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, true},    // only b1 attacked
        {"4k3/8/8/8/8/8/8/RN2K1NR w KQ - 0 1", false, false},  // b1 and g1 occupied
        {"4k3/8/8/8/8/8/8/4K3 w KQ - 0 1", false, false},      // no rooks
    };
    for (const Case& c : cases) {
        std::vector<std::string> moves = LegalTexts(c.fen);
        EXPECT_EQ(Has(moves, "e1g1"), c.kingSide) << c.fen;
        EXPECT_EQ(Has(moves, "e1c1"), c.queenSide) << c.fen;
    }
    std::vector<std::string> black = LegalTexts("r3k2r/8/8/8/8/8/8/1R2K3 b kq - 0 1");
    EXPECT_TRUE(Has(black, "e8g8"));
    EXPECT_TRUE(Has(black, "e8c8"));
}

TEST(Generation, CheckBitMatchesTheOpponentsKingAttackedAfterTheMove) {
    const char* const fens[] = {test::StartFen, Kiwipete, Promotions, ChecksAndPromotion, EndgamePins,
                                "4k3/8/8/8/4B3/8/4R3/4K3 w - - 0 1"};
    for (const char* fen : fens) {
        PositionRecord& p = FromFen(fen);
        MoveWord list[MoveListSize];
        int count = GenerateLegalMoves(p, list);
        for (int i = 0; i < count; ++i) {
            SavedState saved = SaveState(p);
            MakeMove(p, list[i], 1);
            int mover = WhiteToMove(p) ? BlackOffset : 0;
            bool attacked = IsSquareAttacked(std::countr_zero(p.pieces[BlackKing - mover]), mover, p);
            EXPECT_EQ((list[i] & MoveGivesCheck) != 0, attacked) << fen << " move " << i;
            EXPECT_EQ(InCheck(p), attacked);
            UnmakeMove(p, list[i], saved);
        }
    }
    // A discovered check: the bishop steps off the file of the rook.
    PositionRecord& p = FromFen("4k3/8/8/8/4B3/8/4R3/4K3 w - - 0 1");
    MoveWord list[MoveListSize];
    int count = GenerateLegalMoves(p, list);
    int bishopMoves = 0;
    for (int i = 0; i < count; ++i) {
        if (MovePiece(list[i]) != WhiteBishop) continue;
        ++bishopMoves;
        EXPECT_TRUE(list[i] & MoveGivesCheck);
    }
    EXPECT_EQ(bishopMoves, 13);
}

TEST(Generation, MateAndStalemateGiveNoMoves) {
    PositionRecord& mate = FromFen("R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1");
    MoveWord list[MoveListSize];
    EXPECT_EQ(GenerateLegalMoves(mate, list), 0);
    EXPECT_TRUE(InCheck(mate));
    PositionRecord& stalemate = FromFen("7k/5Q2/8/8/8/8/8/6K1 b - - 0 1");
    EXPECT_EQ(GenerateLegalMoves(stalemate, list), 0);
    EXPECT_FALSE(InCheck(stalemate));
}

TEST(Generation, CapturesAreTheCapturesOfTheFullList) {
    const char* const fens[] = {test::StartFen, Kiwipete, EndgamePins,
                                "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
                                "1r5k/P7/8/8/8/8/8/K7 w - - 0 1", "r3k2r/1P6/8/8/2n5/8/6p1/R3K2R b KQkq - 0 1"};
    for (const char* fen : fens) {
        PositionRecord& p = FromFen(fen);
        ASSERT_FALSE(InCheck(p)) << fen;
        MoveWord all[MoveListSize], captures[MoveListSize];
        int count = GenerateLegalMoves(p, all);
        std::vector<MoveWord> expected;
        for (int i = 0; i < count; ++i)
            if (MoveCaptured(all[i])) expected.push_back(all[i]);
        std::vector<MoveWord> got(captures, captures + GenerateCaptures(p, captures));
        std::sort(expected.begin(), expected.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expected) << fen;
    }
}

TEST(Generation, OrderOfTheStartPosition) {
    std::vector<std::string> moves = LegalTexts(test::StartFen);
    const std::vector<std::string> expected = {"b1a3", "b1c3", "g1f3", "g1h3", "a2a3", "b2b3", "c2c3", "d2d3",
                                               "e2e3", "f2f3", "g2g3", "h2h3", "a2a4", "b2b4", "c2c4", "d2d4",
                                               "e2e4", "f2f4", "g2g4", "h2h4"};
    EXPECT_EQ(moves, expected);
}

} // namespace
} // namespace lorwend

// Move generation, make move, the legality tests, move text and perft.
#include <algorithm>
#include <vector>

#include "board/attacks.h"
#include "frontend/utilities.h"
#include "moves/generate.h"
#include "moves/perft.h"
#include "test_positions.h"
#include "testing/chess_rules.h"

namespace velsun {
namespace {

using Moves = BoardTest;

std::vector<ScoredMove> generated(int (*generator)(const Position&, ScoredMove*), const Position& pos)
{
    ScoredMove list[MaxMoves];
    int n = generator(pos, list);
    return std::vector<ScoredMove>(list, list + n);
}

std::vector<std::string> texts(const std::vector<ScoredMove>& moves)
{
    std::vector<std::string> t;
    for (ScoredMove m : moves)
        t.push_back(moveToText(static_cast<Move>(m & 0xffff)));
    return t;
}

std::vector<int> scores(const std::vector<ScoredMove>& moves)
{
    std::vector<int> s;
    for (ScoredMove m : moves)
        s.push_back(scoreOf(m));
    return s;
}

TEST_F(Moves, PerftCounts)
{
    struct Case {
        const char* fen;
        std::vector<std::uint64_t> counts;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", {20, 400, 8902, 197281, 4865609}},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", {48, 2039, 97862, 4085603}},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", {14, 191, 2812, 43238, 674624}},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", {6, 264, 9467, 422333}},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", {44, 1486, 62379, 2103487}},
        {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -", {46, 2079, 89890, 3894594}},
    };
    for (const Case& c : cases) {
        Position pos = fromFen(c.fen);
        for (std::size_t d = 0; d < c.counts.size(); ++d)
            EXPECT_EQ(perft(pos, static_cast<int>(d + 1)), c.counts[d]) << c.fen << " depth " << d + 1;
    }
    // Chess960 mode gives the same counts on the first two.
    options.chess960 = 1;
    for (int i = 0; i < 2; ++i) {
        Position pos = fromFen(cases[i].fen);
        for (std::size_t d = 0; d < 3; ++d)
            EXPECT_EQ(perft(pos, static_cast<int>(d + 1)), cases[i].counts[d]) << cases[i].fen;
    }
}

// Chess960 set-ups against the independent rules module of the test driver,
// with UCI_Chess960 off (as the perft tool runs) and on.
TEST_F(Moves, Chess960PerftCounts)
{
    const struct {
        const char* fen;
        int depth;
    } cases[] = {
        // Start positions: rooks by file, by KQkq, a king beside its rook, on b1 and on g1.
        {"qbbnrnkr/pppppppp/8/8/8/8/PPPPPPPP/QBBNRNKR w HEhe - 0 1", 4},
        {"qbbnrnkr/pppppppp/8/8/8/8/PPPPPPPP/QBBNRNKR w KQkq - 0 1", 3},
        {"rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w KQkq - 0 1", 4},
        {"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1", 4},
        // Middle games with castling rights left.
        {"r1k1r2q/p1ppp1pp/1pn2pn1/8/8/1PN2PN1/P1PPP1PP/R1K1R2Q w KQkq - 0 1", 3},
        {"rk2r3/ppp2ppp/2nbbn2/3pp1q1/3PP1Q1/2NBBN2/PPP2PPP/RK2R3 w EAea - 0 1", 3},
        {"1r2k1r1/pbppnp1p/1p2p1pb/8/8/1P2P1PB/PBPPNP1P/1R2K1R1 w GBgb - 0 1", 3},
        // Castling rooks that shield the king's new square on the back rank.
        {"nrb1k1rb/3p2p1/p3p1n1/2P4p/PpP1Pp2/BP4PP/3Q1P2/qR2KNRB w KQkq - 0 12", 3},
        {"2bkn3/2p1p3/8/8/8/8/8/qR2K3 w Q - 0 1", 4},
        {"Qr2k3/8/8/8/8/8/8/4K3 b b - 0 1", 4},
        {"rr2k3/8/8/8/8/8/8/qR2K2R w KQ - 0 1", 4},
        // King and rook swap squares; kings on b1 and f1 with both rights.
        {"3k1r2/8/8/8/8/8/8/2RK4 w Cf - 0 1", 4},
        {"1k1r3r/8/8/8/8/8/8/RK5R w KQkq - 0 1", 3},
        {"r4k1r/8/8/8/3b4/8/8/R4K1R w KQkq - 0 1", 3},
    };
    for (const auto& c : cases) {
        std::string why;
        const auto rules = enginetest::chess::readFen(c.fen, &why, true);
        ASSERT_TRUE(rules) << c.fen << ": " << why;
        const Position pos = fromFen(c.fen);
        for (int d = 1; d <= c.depth; ++d) {
            const std::uint64_t expected = enginetest::chess::perft(*rules, d);
            for (int chess960 : {0, 1}) {
                options.chess960 = chess960;
                EXPECT_EQ(perft(pos, d), expected) << c.fen << " depth " << d << " UCI_Chess960 " << chess960;
            }
        }
    }
}

// Walks the legal move tree checking every record against its from-scratch values.
void walk(const Position& pos, int depth, int& nodes)
{
    ++nodes;
    ASSERT_EQ(checkConsistency(pos), "") << writeFen(pos);
    ASSERT_EQ(pos.inCheck != 0, isInCheck(pos, pos.sideToMove())) << writeFen(pos);
    if (depth == 0)
        return;
    ScoredMove list[MaxMoves];
    int n = generateAll(pos, list);
    for (int i = 0; i < n; ++i) {
        Position child;
        Move m = static_cast<Move>(list[i] & 0xffff);
        ASSERT_TRUE(isPseudoLegal(pos, m)) << writeFen(pos) << " " << moveToText(m);
        const bool uncovers = uncoversAttackOnKing(pos, pos.sideToMove(), m);
        const bool legal = makeMove(pos, child, m);
        // A true answer always means the own king is left attacked.
        ASSERT_FALSE(uncovers && legal) << writeFen(pos) << " " << moveToText(m);
        if (!legal)
            continue;
        child.inCheck = static_cast<std::int16_t>(isKingAttacked(child, child.sideToMove()));
        // The fast check test is exact apart from promotions, castling and en passant.
        if (moveType(m) == Normal || moveType(m) == DoublePush) {
            ASSERT_EQ(givesCheck(pos, m), child.inCheck != 0) << writeFen(pos) << " " << moveToText(m);
        }
        walk(child, depth - 1, nodes);
    }
}

TEST_F(Moves, RecordsStayConsistent)
{
    for (const char* fen : {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
                            "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
                            "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb -"}) {
        for (int chess960 : {0, 1}) {
            options.chess960 = chess960;
            int nodes = 0;
            walk(fromFen(fen), 3, nodes);
            EXPECT_GT(nodes, 100);
        }
    }
}

// Every family the picker draws from holds only pseudo-legal moves, and the
// union of captures and quiets is every pseudo-legal move.
TEST_F(Moves, FamiliesPartitionTheMoves)
{
    for (const char* fen : {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
                            "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
                            "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -"}) {
        Position pos = fromFen(fen);
        auto all = generated(generateAll, pos);
        auto caps = generated(generateCaptures, pos);
        auto quiets = generated(generateQuiets, pos);
        std::vector<Move> a, b;
        for (ScoredMove m : all)
            a.push_back(m & 0xffff);
        for (ScoredMove m : caps)
            b.push_back(m & 0xffff);
        for (ScoredMove m : quiets)
            b.push_back(m & 0xffff);
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        EXPECT_EQ(a, b) << fen;
        for (auto gen : {generateQuietChecks, generateAdvancedPawnPushes, generateQueenChecks})
            for (ScoredMove m : generated(gen, pos))
                EXPECT_TRUE(std::binary_search(a.begin(), a.end(), m & 0xffff)) << fen << moveToText(m & 0xffff);
    }
}

TEST_F(Moves, StartPositionFamilies)
{
    Position pos = fromFen("");
    EXPECT_TRUE(generated(generateCaptures, pos).empty());
    auto quiets = generated(generateQuiets, pos);
    ASSERT_EQ(quiets.size(), 20u);
    for (int i = 12; i < 20; ++i)
        EXPECT_EQ(moveType(quiets[i] & 0xffff), DoublePush);
}

TEST_F(Moves, CaptureScores)
{
    struct Case {
        const char* fen;
        std::vector<std::string> moves;
        std::vector<int> scores;
    } cases[] = {
        {"3r3k/4P3/8/8/8/8/8/K7 w - -",
         {"e7d8q", "e7d8n", "e7d8r", "e7d8b", "e7e8q", "e7e8n", "e7e8r", "e7e8b"},
         {256, 20, 20, 20, 67, 16, 16, 16}},
        {"5r1k/4P3/8/8/8/8/8/K7 w - -",
         {"e7f8q", "e7f8n", "e7f8r", "e7f8b", "e7e8q", "e7e8n", "e7e8r", "e7e8b"},
         {384, 20, 20, 20, 67, 16, 16, 16}},
        // Black captures towards the a-file come first.
        {"4k3/8/8/8/3pPp2/8/8/4K3 b - e3", {"f4e3", "d4e3"}, {33, 31}},
        // Pawn, knight, diagonal, straight and king captures of one victim type keep that order.
        {"4k3/8/8/8/8/2p1p3/1P1p2N1/2BQK3 w - -", {"b2c3", "g2e3", "c1d2", "d1d2", "e1d2"}, {32, 32, 32, 32, 32}},
    };
    for (const Case& c : cases) {
        auto caps = generated(generateCaptures, fromFen(c.fen));
        EXPECT_EQ(texts(caps), c.moves) << c.fen;
        EXPECT_EQ(scores(caps), c.scores) << c.fen;
    }
}

TEST_F(Moves, Castling)
{
    // No castling in check or through a piece.
    EXPECT_EQ(generated([](const Position& p, ScoredMove* l) { return generateCastles(p, White, l); },
                        fromFen("4k3/8/8/8/8/8/8/R3K2R w KQ -")).size(), 2u);
    EXPECT_TRUE(generated([](const Position& p, ScoredMove* l) { return generateCastles(p, White, l); },
                          fromFen("4k3/8/8/8/8/8/4r3/R3K2R w KQ -")).empty());
    EXPECT_EQ(texts(generated([](const Position& p, ScoredMove* l) { return generateCastles(p, White, l); },
                              fromFen("4k3/8/8/8/8/8/8/RN2K2R w KQ -"))),
              std::vector<std::string>{"e1g1"});
    EXPECT_EQ(texts(generated([](const Position& p, ScoredMove* l) { return generateCastles(p, White, l); },
                              fromFen("4k3/8/8/8/8/8/8/R3K1nR w KQ -"))),
              std::vector<std::string>{"e1c1"});
    // Through an attacked square: f1 covered by a rook on f8.
    EXPECT_EQ(texts(generated([](const Position& p, ScoredMove* l) { return generateCastles(p, White, l); },
                              fromFen("4kr2/8/8/8/8/8/8/R3K2R w KQ -"))),
              std::vector<std::string>{"e1c1"});
    // Chess960: king b1, rook a1 is written b1-a1 and scored as a king move to c1.
    options.chess960 = 1;
    Position pos = fromFen("1k6/8/8/8/8/8/8/RK6 w A -");
    pos.historyTable[0 * 512 + King * 64 + squareAt("c1")] = 400;
    auto castles = generated([](const Position& p, ScoredMove* l) { return generateCastles(p, White, l); }, pos);
    ASSERT_EQ(castles.size(), 1u);
    EXPECT_EQ(castles[0] & 0xffff, moveAt("b1", "a1", Castle));
    EXPECT_EQ(scoreOf(castles[0]), 100);
    pos.historyTable[0 * 512 + King * 64 + squareAt("c1")] = 0;
}

TEST_F(Moves, Evasions)
{
    // A checking knight set up from text: its capture is an evasion.
    Position pos = fromFen("4k3/8/8/8/8/3n4/8/1B2K3 w - -");
    auto ev = texts(generated(generateEvasions, pos));
    EXPECT_NE(std::find(ev.begin(), ev.end(), "b1d3"), ev.end());
    EXPECT_EQ(std::count(ev.begin(), ev.end(), "e1d2"), 1);
    // A rook check on the eighth rank blocked by a pawn push: queen and knight only.
    pos = fromFen("r3K3/3P4/8/8/8/8/8/7k w - -");
    ev = texts(generated(generateEvasions, pos));
    EXPECT_EQ(std::count(ev.begin(), ev.end(), "d7d8q"), 1);
    EXPECT_EQ(std::count(ev.begin(), ev.end(), "d7d8n"), 1);
    EXPECT_EQ(std::count(ev.begin(), ev.end(), "d7d8r"), 0);
    // A pawn check with an en-passant capture of the checker.
    pos = fromFen("8/8/8/2k5/3Pp3/8/8/4K3 b - d3");
    ev = texts(generated(generateEvasions, pos));
    EXPECT_NE(std::find(ev.begin(), ev.end(), "e4d3"), ev.end());
    EXPECT_NE(std::find(ev.begin(), ev.end(), "c5d4"), ev.end());
    // In every checked position the legal evasions are the legal moves.
    for (const char* fen : {"4k3/8/8/8/8/3n4/8/1B2K3 w - -",
                            "8/8/8/2k5/3Pp3/8/8/4K3 b - d3", "4k3/8/8/b7/8/8/3PN3/R3K2r w Q -",
                            "4k3/8/8/8/1b6/8/3N4/4K2r w - -"}) {
        pos = fromFen(fen);
        ASSERT_TRUE(pos.inCheck) << fen;
        auto legal = [&](const std::vector<ScoredMove>& moves) {
            std::vector<Move> out;
            for (ScoredMove m : moves) {
                Position child;
                if (makeMove(pos, child, m & 0xffff))
                    out.push_back(m & 0xffff);
            }
            std::sort(out.begin(), out.end());
            out.erase(std::unique(out.begin(), out.end()), out.end());
            return out;
        };
        EXPECT_EQ(legal(generated(generateEvasions, pos)), legal(generated(generateAll, pos))) << fen;
    }
}

TEST_F(Moves, QuietChecksGiveCheck)
{
    for (const char* fen : {"4k3/8/8/8/8/8/3PN3/R1B1K2R w KQ -", "3k4/8/8/3P4/8/1B6/8/3RK1N1 w - -",
                            "7k/8/5N2/8/3B4/8/1P5P/3QK2R w - -", "4k3/8/8/8/8/5P2/6P1/3QK2R w - -",
                            "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -"}) {
        Position pos = fromFen(fen);
        auto checks = generated(generateQuietChecks, pos);
        for (ScoredMove m : checks) {
            Move move = m & 0xffff;
            EXPECT_FALSE(isCaptureOrEnPassant(pos, move)) << fen << " " << moveToText(move);
            Position child;
            if (makeMove(pos, child, move)) {
                EXPECT_TRUE(isInCheck(child, child.sideToMove())) << fen << " " << moveToText(move);
            }
        }
        // Every quiet non-promoting legal check is found.
        for (ScoredMove m : generated(generateQuiets, pos)) {
            Move move = m & 0xffff;
            Position child;
            if (moveType(move) == Castle || !makeMove(pos, child, move) || !isInCheck(child, child.sideToMove()))
                continue;
            bool found = std::any_of(checks.begin(), checks.end(), [&](ScoredMove c) { return (c & 0xffff) == move; });
            EXPECT_TRUE(found) << fen << " " << moveToText(move);
        }
    }
}

TEST_F(Moves, MakeMoveFields)
{
    Position start = fromFen("");
    Position child;
    ASSERT_TRUE(makeMove(start, child, moveAt("e2", "e4", DoublePush)));
    EXPECT_EQ(child.epMask, 0u);
    EXPECT_EQ(child.rule50, 0);
    EXPECT_EQ(child.ply, 1);
    EXPECT_EQ(child.movedType, Pawn);
    EXPECT_EQ(child.contIndex, 0 * 448 + 1 * 64 + 28);
    EXPECT_EQ(child.previous, &start);

    Position ep = fromFen("4k3/8/8/3pP3/8/8/8/4K3 w - d6");
    ASSERT_NE(ep.epMask, 0u);
    ASSERT_TRUE(makeMove(ep, child, moveAt("e5", "d6", EnPassant)));
    EXPECT_EQ(child.capturedType, 0);
    EXPECT_EQ(child.pieceCount, ep.pieceCount - 1);
    EXPECT_EQ(checkConsistency(child), "");

    Position rook = fromFen("r3k2r/8/8/8/8/8/1B6/4K3 w kq -");
    ASSERT_TRUE(makeMove(rook, child, moveAt("b2", "h8")));
    EXPECT_EQ(child.castleLost, 15 & ~8);
    EXPECT_EQ(child.capturedType, Rook);
    EXPECT_EQ(checkConsistency(child), "");

    Position null = fromFen("rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3");
    ASSERT_TRUE(makeMove(null, child, 0));
    EXPECT_EQ(child.epMask, 0u);
    EXPECT_EQ(child.ply, null.ply + 1);
    EXPECT_EQ(child.rule50, null.rule50 + 1);
    EXPECT_EQ(child.movedType, 0);
    EXPECT_EQ(child.capturedType, 0);
    EXPECT_EQ(child.key, computeKey(child));
}

TEST_F(Moves, ChessNineSixtyCastling)
{
    // A rook behind the castling rook attacks the king's destination along the
    // rank: refused with the option on or off, since the set-up is not standard.
    Position pos = fromFen("4k3/8/8/8/8/8/8/rR2K3 w B -");
    Position child;
    for (int chess960 : {1, 0}) {
        options.chess960 = chess960;
        EXPECT_TRUE(castling.chess960);
        EXPECT_FALSE(makeMove(pos, child, moveAt("e1", "b1", Castle))) << chess960;
    }
    // With the standard king and rooks make move trusts the generator's path
    // test (which does not offer this castling through an attacked c1) unless
    // the option is on.
    pos = fromFen("2r1k3/8/8/8/8/8/8/R3K2R w KQ -");
    EXPECT_FALSE(castling.chess960);
    EXPECT_TRUE(makeMove(pos, child, moveAt("e1", "a1", Castle)));
    options.chess960 = 1;
    EXPECT_FALSE(makeMove(pos, child, moveAt("e1", "a1", Castle)));
    // King on g1, rook on h1: only the rook moves.
    pos = fromFen("4k3/8/8/8/8/8/8/6KR w H -");
    ASSERT_TRUE(makeMove(pos, child, moveAt("g1", "h1", Castle)));
    EXPECT_EQ(child.board[squareAt("g1")], pieceCode(White, King));
    EXPECT_EQ(child.board[squareAt("f1")], pieceCode(White, Rook));
    EXPECT_EQ(child.board[squareAt("h1")], 0);
    EXPECT_EQ(checkConsistency(child), "");
}

TEST_F(Moves, MoveText)
{
    Position pos = fromFen("4k3/4P3/8/8/8/8/4P3/R3K2R w KQ -");
    Position child;
    EXPECT_TRUE(applyMoveText(pos, child, "e1g1"));
    EXPECT_EQ(child.board[squareAt("g1")], pieceCode(White, King));
    EXPECT_EQ(child.board[squareAt("f1")], pieceCode(White, Rook));
    EXPECT_TRUE(applyMoveText(pos, child, "E2E4"));
    EXPECT_EQ(child.board[squareAt("e4")], pieceCode(White, Pawn));
    Position promo = fromFen("8/4P3/8/8/8/8/k7/4K3 w - -");
    EXPECT_FALSE(applyMoveText(promo, child, "e7e8"));
    EXPECT_TRUE(applyMoveText(promo, child, "e7e8Q"));
    EXPECT_EQ(child.board[squareAt("e8")], pieceCode(White, Queen));
    EXPECT_TRUE(applyMoveText(promo, child, "e7e8n"));
    EXPECT_EQ(child.board[squareAt("e8")], pieceCode(White, Knight));
    for (const char* bad : {"", "e2", "e2e", "i2e4", "e9e4", "e2e4x"})
        EXPECT_EQ(applyMoveText(pos, child, bad), std::string(bad) == "e2e4x") << bad;
    // A pinned bishop: the text matches, the move is illegal.
    Position pinned = fromFen("4r2k/8/8/8/8/8/4B3/4K3 w - - 0 1");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(applyMoveText(pinned, child, "e2d3"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Cannot execute move e2d3\n");
}

TEST_F(Moves, PseudoLegalityOfStoredMoves)
{
    Position pos = fromFen("");
    struct Case {
        Move move;
        bool legal;
    } cases[] = {
        {moveAt("e3", "e4"), false},                 // empty from-square
        {moveAt("g1", "f3", DoublePush), false},     // knight with a double-push type
        {moveAt("g1", "f3"), true},
        {moveAt("e2", "e4", DoublePush), true},
        {moveAt("e2", "e4"), false},
        {moveAt("e2", "e3", DoublePush), false},
        {moveAt("f1", "c4"), false},                 // blocked
        {moveAt("e1", "g1", Castle), false},
        {0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isPseudoLegal(pos, c.move), c.legal) << moveToText(c.move);
    Position last = fromFen("8/4P3/8/8/8/8/k7/4K3 w - -");
    EXPECT_FALSE(isPseudoLegal(last, moveAt("e7", "e8")));
    EXPECT_TRUE(isPseudoLegal(last, moveAt("e7", "e8", PromoRook)));
}

TEST_F(Moves, CheckAndUncoverTests)
{
    Position pos = fromFen("4k3/8/8/8/8/8/4N3/4R1K1 w - -");
    EXPECT_TRUE(givesCheck(pos, moveAt("e2", "c3")));   // discovered by the rook
    EXPECT_TRUE(givesCheck(pos, moveAt("e2", "d4")));
    EXPECT_FALSE(givesCheck(pos, moveAt("g1", "h1")));
    EXPECT_TRUE(givesCheck(fromFen("4k3/8/8/8/8/8/8/3QK3 w - -"), moveAt("d1", "d7")));
    // A knight pinned to its king by a bishop.
    Position pin = fromFen("4k3/8/8/1b6/8/3N4/8/5K2 w - -");
    EXPECT_TRUE(uncoversAttackOnKing(pin, White, moveAt("d3", "b4")));
    EXPECT_FALSE(uncoversAttackOnKing(pin, White, moveAt("f1", "e1")));
}

} // namespace
} // namespace velsun

#include "testing/chess_rules.h"
#include "testing/fen_writer.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

namespace {

namespace chess = enginetest::chess;

TEST(ChessRules, PerftCountsOfWellKnownPositions)
{
    const struct {
        const char* fen;
        std::vector<std::uint64_t> counts; // depth 1, 2, ...
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {20, 400, 8902, 197281}},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", {48, 2039, 97862}},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", {14, 191, 2812, 43238}},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", {6, 264, 9467}},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", {44, 1486, 62379}},
        {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", {46, 2079, 89890}},
        // En passant that would uncover a check along the rank.
        {"8/8/8/KPp4r/8/8/8/6k1 w - c6 0 1", {4}},
    };
    for (const auto& c : cases) {
        auto p = chess::readFen(c.fen);
        ASSERT_TRUE(p) << c.fen;
        for (std::size_t d = 0; d < c.counts.size(); ++d)
            EXPECT_EQ(chess::perft(*p, static_cast<int>(d + 1)), c.counts[d]) << c.fen << " depth " << d + 1;
    }
}

TEST(ChessRules, RefusedBoardsNameWhatIsWrong)
{
    const struct {
        const char* fen;
        const char* why;
    } cases[] = {
        {"8/8/8/8/8/8/8/4K3 w - - 0 1", "Black has 0 kings"},
        {"4k3/8/8/8/8/8/8/8 w - - 0 1", "White has 0 kings"},
        {"4k3/8/8/8/8/8/8/4KK2 w - - 0 1", "White has 2 kings"},
        {"4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", "the side not to move is in check"},
        {"4k3/8/8/8/8/8/8/P3K3 w - - 0 1", "a pawn on the first or last rank"},
        {"p3k3/8/8/8/8/8/8/4K3 b - - 0 1", "a pawn on the first or last rank"},
        {"4k3/8/8/8/8/8/8/4K3 x - - 0 1", "a malformed side to move"},
        {"4k3/8/8/8/8/8/8/4K4 w - - 0 1", "a malformed board"},
        {"4k3/8/8/8/8/8/4K3 w - - 0 1", "a malformed board"},
        {"4k3/8/8/8/8/8/8/4X3 w - - 0 1", "a malformed board"},
        {"4k3/8/8/8/8/8/8/4K3 w", "a FEN of 2 fields"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(chess::readFen(c.fen, &why)) << c.fen;
        EXPECT_EQ(why, c.why) << c.fen;
    }
    EXPECT_TRUE(chess::readFen("4k3/8/8/8/8/8/8/4K3 w - -")); // move counters may be left out
}

TEST(ChessRules, FieldsThatCannotHoldAreDroppedAndNoPieceGoes)
{
    auto p = chess::readFen("4k2r/8/8/8/8/8/8/4K3 b KQkq - 0 1");
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->castle[0] || p->castle[1] || p->castle[3]);
    EXPECT_TRUE(p->castle[2]);
    EXPECT_TRUE(chess::isLegal(*p, "e8g8"));

    // With a knight, not a pawn, in front of it the en-passant square is
    // dropped: d5e6 takes nothing there, so it is no move at all.
    auto q = chess::readFen("4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1");
    ASSERT_TRUE(q);
    EXPECT_EQ(q->enPassant, -1);
    EXPECT_EQ(q->board[4 * 8 + 4], 'n');
    EXPECT_FALSE(chess::isLegal(*q, "d5e6"));
    EXPECT_TRUE(chess::isLegal(*q, "d5d6"));
    std::string why;
    EXPECT_FALSE(chess::fromUciPosition("position fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1 moves d5e6", &why));
    EXPECT_EQ(why, "the move d5e6 is not legal");
    auto r = chess::fromUciPosition("position fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1 moves d5d6 e5d3");
    ASSERT_TRUE(r);
    EXPECT_TRUE(chess::inCheck(*r, true));
    auto moves = chess::legalMoves(*r);
    std::sort(moves.begin(), moves.end());
    EXPECT_EQ(moves, (std::vector<std::string>{"e1d1", "e1d2", "e1e2", "e1f1"}));

    auto ep = chess::readFen("4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1");
    ASSERT_TRUE(ep);
    EXPECT_EQ(ep->enPassant, 5 * 8 + 4);
    EXPECT_TRUE(chess::makeMove(*ep, "d5e6"));
    EXPECT_EQ(ep->board[4 * 8 + 4], '.'); // the pawn taken en passant
}

TEST(ChessRules, FensWrittenAreTheFensRead)
{
    for (const char* fen : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                            "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2",
                            "r3k2r/8/8/8/8/8/8/R3K2R b Kq - 7 40", "8/8/8/8/8/8/8/K1k5 w - - 99 120"}) {
        const auto position = enginetest::chess::readFen(fen);
        ASSERT_TRUE(position) << fen;
        EXPECT_EQ(enginetest::chess::toFen(*position), fen);
    }
}

TEST(ChessRules, UciPositionCommandsAndMoveSequences)
{
    std::string why;
    EXPECT_TRUE(chess::fromUciPosition("position startpos moves e2e4 e7e5 g1f3", &why)) << why;
    EXPECT_FALSE(chess::fromUciPosition("position startpos moves e2e4 e2e4", &why));
    EXPECT_EQ(why, "the move e2e4 is not legal");
    EXPECT_FALSE(chess::fromUciPosition("position fen 8/8/8/8/8/8/8/4K3 w - - 0 1", &why));
    EXPECT_EQ(why, "Black has 0 kings");
    auto castled = chess::fromUciPosition("position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1c1 e8g8");
    ASSERT_TRUE(castled);
    EXPECT_EQ(castled->board[3], 'R');
    EXPECT_EQ(castled->board[61], 'r');
    EXPECT_FALSE(castled->castle[0] || castled->castle[1] || castled->castle[2] || castled->castle[3]);

    auto p = chess::readFen("6k1/p4pp1/b3p3/4P3/8/KPB5/P1q5/R7 w - - 4 42");
    ASSERT_TRUE(p);
    EXPECT_EQ(chess::firstIllegalMove(*p, {"c3b4", "c2c7", "a2b3"}), 2); // a pawn cannot take its own side's
    EXPECT_EQ(chess::firstIllegalMove(*p, {"c3b4", "c2c7"}), -1);
    EXPECT_EQ(chess::firstIllegalMove(*p, {"e1e2"}), 0);
    EXPECT_TRUE(chess::isLegal(chess::startPosition(), "g1f3"));
    EXPECT_FALSE(chess::isLegal(chess::startPosition(), "e2e5"));
}

TEST(ChessRules, Chess960PerftCounts)
{
    const struct {
        const char* fen;
        std::vector<std::uint64_t> counts;
    } cases[] = {
        // Standard boards give chess's counts.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {20, 400, 8902}},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w HAha - 0 1", {48, 2039, 97862}},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", {48, 2039, 97862}},
        {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", {21, 528, 12189}},
        {"2nnrbkr/p1qppppp/8/1ppb4/6PP/3PP3/PPP2P2/BQNNRBKR w HEhe - 1 9", {21, 807, 18002}},
        // The queen-side castle would leave the king on c1 to the queen on a1.
        {"nrb1k1rb/3p2p1/p3p1n1/2P4p/PpP1Pp2/BP4PP/3Q1P2/qR2KNRB w KQkq - 0 12", {35}},
        {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", {25}},
        {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w KQkq - 0 1", {25}},
    };
    for (const auto& c : cases) {
        auto p = chess::readFen(c.fen, nullptr, true);
        ASSERT_TRUE(p) << c.fen;
        for (std::size_t d = 0; d < c.counts.size(); ++d)
            EXPECT_EQ(chess::perft(*p, static_cast<int>(d + 1)), c.counts[d]) << c.fen << " depth " << d + 1;
    }
}

TEST(ChessRules, Chess960CastlingFieldsAndMoves)
{
    // Both ways of writing the field name the same rooks.
    auto files = chess::readFen("qbbnrnkr/pppppppp/8/8/8/8/PPPPPPPP/QBBNRNKR w HEhe - 0 1", nullptr, true);
    auto wings = chess::readFen("qbbnrnkr/pppppppp/8/8/8/8/PPPPPPPP/QBBNRNKR w KQkq - 0 1", nullptr, true);
    ASSERT_TRUE(files && wings);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(files->castle[i] && wings->castle[i]) << i;
        EXPECT_EQ(files->castleRook[i], wings->castleRook[i]) << i;
    }
    EXPECT_EQ(files->castleRook[1], 4);

    const struct {
        const char* fen;
        const char* move;   // the castling move as written, or "" for none
        bool kingSide;
        const char* after;  // the back rank after it
    } moves[] = {
        {"4k3/8/8/8/8/8/8/4KR2 w F - 0 1", "e1f1", true, "5RK1"},            // king next to its rook
        {"4k3/8/8/8/8/8/8/RK6 w A - 0 1", "b1a1", false, "2KR4"},            // king on b1
        {"4k3/8/8/8/8/8/8/6KR w K - 0 1", "g1h1", true, "5RK1"},             // the king stays, the rook moves
        {"4k3/8/8/8/8/8/8/R1K5 w Q - 0 1", "c1a1", false, "2KR4"},           // the king stays on c1
        {"4k3/8/8/8/8/8/8/1R3RK1 w B - 0 1", "", false, ""},                 // the other rook stands in the way
        {"2bkn3/2p1p3/8/8/8/8/8/qR2K3 w Q - 0 1", "", false, ""},            // the rook shields the king from a1
        {"4k3/8/8/8/8/8/8/RN2K2R w HA - 0 1", "e1h1", true, "RN3RK1"},
        {"4k3/8/8/8/8/8/8/RN2K2R w HA - 0 1", "", false, ""},                // b1 is taken
        {"r3k3/8/8/8/8/8/8/4K3 b q - 0 1", "e8a8", false, "2kr4"},
        {"r3k3/8/8/8/8/8/8/2R1K3 b q - 0 1", "", false, ""},                 // c8 is attacked
        {"rk6/8/8/8/8/8/8/4K3 b a - 0 1", "b8a8", false, "2kr4"},
    };
    for (const auto& m : moves) {
        auto p = chess::readFen(m.fen, nullptr, true);
        ASSERT_TRUE(p) << m.fen;
        const std::string move = chess::castlingMove(*p, m.kingSide);
        EXPECT_EQ(move, m.move) << m.fen;
        if (move.empty())
            continue;
        EXPECT_TRUE(chess::makeMove(*p, move)) << m.fen;
        const int rank = p->whiteToMove ? 7 : 0; // the side that castled
        std::string back;
        for (int f = 0, empty = 0; f < 8; ++f) {
            char c = p->board[rank * 8 + f];
            if (c == '.')
                ++empty;
            if (c != '.' || f == 7) {
                if (empty)
                    back += static_cast<char>('0' + empty);
                if (c != '.')
                    back += c;
                empty = 0;
            }
        }
        EXPECT_EQ(back, m.after) << m.fen;
        EXPECT_FALSE(p->castle[rank == 0 ? 0 : 2] || p->castle[rank == 0 ? 1 : 3]) << m.fen;
    }

    // Standard chess reads only KQkq and writes the king's two-square step.
    EXPECT_FALSE(chess::readFen("r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1"));
    auto standard = chess::readFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    ASSERT_TRUE(standard);
    EXPECT_EQ(chess::castlingMove(*standard, true), "e1g1");
    EXPECT_EQ(chess::castlingMove(*standard, false), "e1c1");
    standard->chess960 = true;
    EXPECT_EQ(chess::castlingMove(*standard, true), "e1h1");

    // Malformed: a letter that names no file, two rights of one wing.
    std::string why;
    for (const char* field : {"X", "HG", "KH", "Kk1"}) {
        EXPECT_FALSE(chess::readFen(std::string("r3k2r/8/8/8/8/8/8/R3K2R w ") + field + " - 0 1", &why, true)) << field;
        EXPECT_EQ(why, "a malformed castling field") << field;
    }
    // A right without its rook or with the king off the back rank is dropped.
    auto dropped = chess::readFen("4k3/8/8/8/8/8/4K3/R6R w HAc - 0 1", nullptr, true);
    ASSERT_TRUE(dropped);
    EXPECT_FALSE(dropped->castle[0] || dropped->castle[1] || dropped->castle[2] || dropped->castle[3]);

    // UCI: the king takes its rook; the standard step is no move then.
    auto game = chess::fromUciPosition(
        "position fen bnqrkrnb/pppppppp/8/8/8/8/PPPPPPPP/BNQRKRNB w KQkq - 0 1 moves b2b4 b7b6 c1a3 b8c6 d2d3 g8f6 "
        "b4b5 c6a5 b1d2 c7c6 c2c4 c6b5 c4b5 d7d6 g1f3 c8d7 d1b1 d8c8 e1f1",
        &why, true);
    ASSERT_TRUE(game) << why;
    EXPECT_EQ(game->board[6], 'K');
    EXPECT_EQ(game->board[5], 'R');
    EXPECT_FALSE(chess::fromUciPosition("position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1", &why, true));
    EXPECT_TRUE(chess::fromUciPosition("position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1h1", &why, true));
}

} // namespace

namespace {

TEST(ChessRulesReadMove, AlgebraicAndCoordinateMovesNameTheLegalMove)
{
    using enginetest::chess::readFen;
    using enginetest::chess::readMove;
    const auto start = enginetest::chess::startPosition();
    // A pawn takes, a pawn promotes, White may castle.
    const auto board = *readFen("4k3/1P6/8/3p4/4P3/8/8/R3K2R w KQ - 0 1");
    // Both knights reach d2.
    const auto knights = *readFen("4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1");
    const struct {
        const enginetest::chess::Position& position;
        const char* written;
        const char* move; // empty: refused
    } cases[] = {
        {start, "e2e4", "e2e4"},   {start, "Nf3", "g1f3"},   {start, "Ng1-f3", "g1f3"}, {start, "e4", "e2e4"},
        {start, "Nf3+", "g1f3"},   {start, "Nd2", ""},       {start, "e5", ""},         {board, "exd5", "e4d5"},
        {board, "Rad1", "a1d1"},   {board, "Rd1", "a1d1"},   {knights, "Nd2", ""},     {knights, "Nbd2", "b1d2"},       {board, "O-O", "e1g1"},    {board, "0-0-0", "e1c1"},
        {board, "b8=Q", "b7b8q"},  {board, "b8Q+", "b7b8q"}, {board, "B7B8Q", "b7b8q"}, {board, "b8", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readMove(c.position, c.written), c.move) << c.written;
}

TEST(ChessRules, DeadPositionsAreThoseWhereNoMateCanArise)
{
    const struct {
        const char* fen;
        bool dead;
    } cases[] = {
        {"8/8/3k4/8/8/8/3K4/8 w - - 0 1", true},       // king against king
        {"8/8/3k4/8/8/8/3K1N2/8 w - - 0 1", true},     // a knight
        {"8/8/3k4/8/2b5/8/3K4/8 b - - 0 1", true},     // a bishop
        {"8/8/3k4/8/2b5/8/3K2B1/8 w - - 0 1", true},   // bishops on light squares
        {"8/8/3k4/8/b1b5/8/3K4/1B6 w - - 0 1", true},  // three on light squares
        {"8/8/8/4n3/3k4/8/1N1K4/8 w - - 0 1", false},  // knight against knight
        {"8/8/3k4/8/2b5/8/3K1N2/8 w - - 0 1", false},  // knight against bishop
        {"8/8/3k4/8/2b5/8/3K1B2/8 w - - 0 1", false},  // bishops on squares of both colours
        {"8/8/3k4/8/8/8/3KBB2/8 w - - 0 1", false},    // the bishop pair
        {"8/8/3k4/8/8/8/3KNN2/8 w - - 0 1", false},    // two knights: a mate can be helped
        {"8/8/3k4/8/8/8/3KP3/8 w - - 0 1", false},     // a pawn
        {"8/8/3k4/8/8/8/3KR3/8 w - - 0 1", false},     // a rook
        {"8/8/3k4/8/8/8/3q4/4K3 w - - 0 1", false},    // a queen
    };
    for (const auto& c : cases) {
        auto p = chess::readFen(c.fen);
        ASSERT_TRUE(p) << c.fen;
        EXPECT_EQ(chess::deadPosition(*p), c.dead) << c.fen;
    }
}

TEST(ChessRules, MateDistancesCountMovesNotPlies)
{
    const struct {
        const char* fen;
        int distance;
    } cases[] = {
        {"7k/8/5K2/8/8/8/8/R7 w - - 0 1", 2},   // Kf7 (or Kg6), then Rh1
        {"6k1/8/6K1/8/8/8/8/R7 w - - 0 1", 1},  // Ra8
        {"k7/8/1K6/3p4/8/8/8/7R b - - 0 1", -1}, // Kb8 or d4, then Rh8
        {"k7/8/1K6/8/8/8/8/7R b - - 0 1", -1},   // Kb8 only
        {"k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", 1},
        {"k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", 0},   // stalemate: no move
        {"Q6k/8/6K1/8/8/8/8/8 b - - 0 1", 0},    // mated now: no move
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 0},   // a mate, but not within two moves
    };
    for (const auto& c : cases) {
        auto p = chess::readFen(c.fen);
        ASSERT_TRUE(p) << c.fen;
        EXPECT_EQ(chess::mateDistance(*p, 2), c.distance) << c.fen;
    }
}

// Distances up to five moves either way, as the solver's callers ask them.
TEST(ChessRules, TheMateSolverProvesMatesOfUpToFiveMovesEitherWay)
{
    const struct {
        const char* fen;
        int distance; // within five moves
    } cases[] = {
        {"6k1/8/6K1/8/8/8/8/R7 w - - 0 1", 1},
        {"7k/8/5K2/8/8/8/8/R7 w - - 0 1", 2},
        {"k7/8/8/3K4/8/8/8/7R w - - 0 1", 3}, // Kc6
        {"k7/8/8/8/2K5/8/8/1R6 w - - 0 1", 4},
        {"k7/8/8/8/1K6/8/8/7R w - - 0 1", 5},
        {"k7/8/1K6/8/8/8/8/7R b - - 0 1", -1},
        {"1k6/8/1K6/8/8/8/8/7R b - - 0 1", -2},                     // Kc8; Ka8 is mated in 1
        {"8/7p/p6P/P7/4k3/1K2p3/3p4/1q6 w - - 2 55", -3},          // Ka3; the rest are mated in 2
        {"3Q4/7k/8/8/P6K/5BP1/8/8 b - - 0 69", -3},                // Kg7; the rest are mated in 2
        {"k7/3K4/8/8/8/8/8/7R b - - 0 1", -4},
        {"k7/8/3K4/8/8/8/8/7R b - - 0 1", -5},
        {"k7/8/8/3K4/8/8/8/7R b - - 0 1", 0},                      // mated in 7
        {"k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", 0},                     // stalemate
        {"7k/8/8/8/8/8/8/KQ6 b - - 0 1", 0},                       // a king alone mates no one
        {"5Rrk/p5pp/8/1p4r1/8/4RQ2/PP4PP/2q1B1K1 b - - 4 33", 0}, // Qxe1+ holds
    };
    for (const auto& c : cases) {
        const auto p = chess::readFen(c.fen);
        ASSERT_TRUE(p) << c.fen;
        chess::MateSolver solver(1'000'000);
        EXPECT_EQ(solver.distance(*p, 5), std::optional<int>(c.distance)) << c.fen;
        const int n = std::abs(c.distance);
        if (n > 1) { // not sooner
            EXPECT_EQ(c.distance > 0 ? solver.mates(*p, n - 1) : solver.mated(*p, n - 1), std::optional<bool>(false))
                << c.fen;
        }
    }
    // The distance of a line, for the side that plays its move.
    const auto scid = chess::readFen("k7/8/8/3K4/8/8/8/7R w - - 0 1");
    chess::MateSolver solver;
    EXPECT_EQ(solver.distanceAfter(*scid, "d5c6", 5), std::optional<int>(3));
    EXPECT_EQ(solver.distanceAfter(*scid, "h1b1", 5), std::optional<int>(4));
    EXPECT_EQ(solver.distanceAfter(*scid, "h1h8", 5), std::optional<int>(0));
}

// A question the budget cannot settle is left open, never answered wrong,
// and asked again it costs nothing.
TEST(ChessRules, TheMateSolverLeavesOpenWhatItsBudgetCannotSettle)
{
    const auto p = chess::readFen("k7/8/8/8/1K6/8/8/7R w - - 0 1"); // mate in 5
    chess::MateSolver small(100);
    EXPECT_EQ(small.mates(*p, 5), std::nullopt);
    EXPECT_EQ(small.mates(*p, 5), std::nullopt);
    EXPECT_EQ(small.nodes(), 0u);
    EXPECT_EQ(small.mates(*p, 1), std::optional<bool>(false)); // a cheaper question still is
    chess::MateSolver ample(1'000'000);
    EXPECT_EQ(ample.mates(*p, 5), std::optional<bool>(true));
    EXPECT_GT(ample.nodes(), 100u);
}

TEST(ChessRules, PositionKeysAreEqualForRepeatedPositionsOnly)
{
    auto p = chess::startPosition();
    const std::string start = chess::positionKey(p);
    for (const char* move : {"g1f3", "g8f6", "f3g1", "f6g8"})
        ASSERT_TRUE(chess::makeMove(p, move));
    EXPECT_EQ(chess::positionKey(p), start); // the move counters do not count
    ASSERT_TRUE(chess::makeMove(p, "e2e4"));
    EXPECT_NE(chess::positionKey(p), start);
    auto moved = *chess::readFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
    EXPECT_NE(chess::positionKey(moved), start); // the side to move
    auto rights = *chess::readFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Kkq - 0 1");
    EXPECT_NE(chess::positionKey(rights), start); // the castling rights
}

TEST(ChessRulesLongGame, ALongGameIsLegalWithoutRepetitionOrFiftyMoveDraw)
{
    const auto game = enginetest::chess::longGame(4200);
    ASSERT_EQ(game.size(), 4200u);
    EXPECT_EQ(enginetest::chess::longGame(100), std::vector<std::string>(game.begin(), game.begin() + 100));
    auto position = enginetest::chess::startPosition();
    std::set<std::string> seen;
    for (std::size_t i = 0; i < game.size(); ++i) {
        ASSERT_TRUE(enginetest::chess::makeMove(position, game[i])) << "ply " << i + 1 << ": " << game[i];
        std::string key(position.board.begin(), position.board.end());
        key += position.whiteToMove ? 'w' : 'b';
        for (bool right : position.castle)
            key += right ? '1' : '0';
        key += std::to_string(position.enPassant);
        EXPECT_TRUE(seen.insert(key).second) << "ply " << i + 1 << " repeats a position";
        EXPECT_LT(position.halfmoves, 100) << "ply " << i + 1;
        EXPECT_FALSE(enginetest::chess::inCheck(position, position.whiteToMove)) << "ply " << i + 1;
        EXPECT_FALSE(enginetest::chess::legalMoves(position).empty()) << "ply " << i + 1;
    }
}

} // namespace

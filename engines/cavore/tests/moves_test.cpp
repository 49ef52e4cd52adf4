// Move generation (perft), evasions, move text, the table and the picker.
#include "fixture.h"

namespace cavore::test {
namespace {

class Moves : public EngineTest {};


TEST_F(Moves, PerftCounts)
{
    const struct {
        const char* fen;
        std::vector<double> counts;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {20, 400, 8902, 197281, 4865609}},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", {48, 2039, 97862, 4085603}},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", {14, 191, 2812, 43238, 674624}},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", {6, 264, 9467, 422333}},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", {44, 1486, 62379, 2103487}},
    };
    for (const auto& c : cases)
        for (std::size_t d = 0; d < c.counts.size(); ++d) EXPECT_EQ(perft(c.fen, static_cast<int>(d) + 1), c.counts[d]) << c.fen << " depth " << d + 1;
}

TEST_F(Moves, EvasionsAreTheLegalMovesInCheck)
{
    const char* const fens[] = {
        "4k3/8/8/8/1b6/8/5N2/4K2R w K - 0 1",     "4k3/8/8/8/8/5n2/8/4K2R w K - 0 1",
        "4k3/8/8/3pP3/4K3/8/8/8 w - d6 0 2",     "r3k2r/8/8/8/8/8/4q3/R3K2R w KQkq - 0 1",
        "4k3/8/8/8/7b/8/8/r3K2R w K - 0 1",      "8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1",
    };
    for (const char* fen : fens) {
        setup(fen);
        CheckerList checkers;
        findCheckers(checkers, board);
        ASSERT_GT(checkers.count, 0) << fen;
        MoveList evasions, all;
        genEvasions(board, evasions, checkers, true, false);
        genAll(board, all);
        genEnPassant(board, all);
        std::set<Move> legal, got(evasions.move, evasions.move + evasions.count);
        for (int i = 0; i < all.count; ++i) {
            UndoInfo u;
            const int side = board.side;
            makeMove(board, all.move[i], u);
            if (!isAttacked(side ^ 1, board, board.pieceList[side][0])) legal.insert(all.move[i]);
            unmakeMove(board, all.move[i], u);
        }
        EXPECT_EQ(got, legal) << fen;
        EXPECT_EQ(static_cast<std::size_t>(evasions.count), got.size()) << fen;
    }
}

TEST_F(Moves, CoordinateText)
{
    setup("r3k2r/1P6/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1");
    EXPECT_EQ(moveKind(parseCoordMove(board, "e1g1")), KindCastle);
    EXPECT_EQ(moveKind(parseCoordMove(board, "e5d6")), KindEnPassant);
    EXPECT_EQ(parseCoordMove(board, "e7e8k"), MoveNone);
    EXPECT_EQ(parseCoordMove(board, "e2"), MoveNone);
    EXPECT_EQ(moveText(parseCoordMove(board, "b7a8q")), "b7a8q");
    EXPECT_EQ(moveText(MoveNull), "null");
}

TEST_F(Moves, SanPatternsAndMoves)
{
    setup("r3k2r/8/8/3p4/2P1P3/8/8/1N1NK3 w kq - 0 1");
    EXPECT_EQ(moveText(sanToMove(board, "exd5")), "e4d5");
    EXPECT_EQ(sanToMove(board, "Nc3"), MoveNone);  // two knights reach c3
    EXPECT_EQ(moveText(sanToMove(board, "Nbc3")), "b1c3");
    char pattern[8];
    EXPECT_FALSE(sanToPattern(8, board, "O-O", pattern));
    EXPECT_FALSE(sanToPattern(8, board, "0-0", pattern));
    ASSERT_TRUE(sanToPattern(8, board, "e8=Q+", pattern));
    EXPECT_EQ(pattern[4], 'e');
    EXPECT_EQ(pattern[5], '8');
    EXPECT_EQ(pattern[6], 'Q');
    ASSERT_TRUE(sanToPattern(8, board, "Qh4xe1", pattern));
    EXPECT_EQ(std::string(pattern), "Qh4?e1?");
    setup("4k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(sanToMove(board, "b8"), MoveNone);  // a last-rank push needs its piece
    EXPECT_EQ(moveText(sanToMove(board, "b8=Q")), "b7b8q");
    setup("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1");
    EXPECT_EQ(moveText(sanToMove(board, "O-O-O")), "e8c8");
}

TEST_F(Moves, TableSizesAndReplacement)
{
    std::uint64_t entries, bytes;
    transTableSize(4096ll << 20, entries, bytes);
    EXPECT_EQ(entries, 268435456u);
    EXPECT_EQ(bytes, 4294967296u);
    transTableSize(16ll << 20, entries, bytes);
    EXPECT_EQ(entries, 1048576u);
    transTableSize(-5, entries, bytes);
    EXPECT_EQ(entries, 4u);

    // Keys of one bucket: the same low word, different high words.
    auto key = [](std::uint32_t high) { return (static_cast<std::uint64_t>(high) << 32) | 8u; };
    for (int i = 1; i <= 4; ++i) storeTrans(key(i), MoveNone, 10 - i, 5, 30000);  // depths 9, 8, 7, 6
    storeTrans(key(5), MoveNone, 3, 5, 30000);
    Move m;
    int ld, ud, lo, up;
    EXPECT_FALSE(probeTrans(key(4), m, ld, ud, lo, up));  // the shallowest went
    EXPECT_TRUE(probeTrans(key(1), m, ld, ud, lo, up));

    storeTrans(key(9), MoveNone, 8, 100, 30000);
    storeTrans(key(9), MoveNone, 4, 50, 30000);
    ASSERT_TRUE(probeTrans(key(9), m, ld, ud, lo, up));
    EXPECT_EQ(lo, 100);
    EXPECT_EQ(ld, 8);

    clearTransTable();
    storeLearned(key(20), 1234, 6, 42);
    for (int i = 30; i < 40; ++i) storeTrans(key(i), MoveNone, 20, 5, 30000);
    ASSERT_TRUE(probeTrans(key(20), m, ld, ud, lo, up));
    EXPECT_EQ(m, 1234);
    EXPECT_EQ(lo, 42);
    EXPECT_EQ(up, 42);

    clearTransTable();
    storeTrans(key(50), MoveNone, 5, -30000, 30000);
    storeTrans(key(50), 777, -127, -30000, 30000);
    ASSERT_TRUE(probeTrans(key(50), m, ld, ud, lo, up));
    EXPECT_EQ(m, 777);
    EXPECT_EQ(ld, -128);
    EXPECT_EQ(ud, -128);

    advanceGeneration();
    storeTrans(key(60), MoveNone, 5, 1, 30000);
    EXPECT_GT(transTable.filled, 0u);
    advanceGeneration();
    EXPECT_EQ(hashFull(), 0);
}

std::vector<std::string> pick(Board& b, Move hashMove, int ply = 0)
{
    CheckerList checkers;
    findCheckers(checkers, b);
    Picker p;
    genm_init(p, b, ply, &checkers, 0, hashMove);
    std::vector<std::string> moves;
    for (Move m; (m = nextMove(b, p)) != MoveNone;) moves.push_back(moveText(m));
    return moves;
}

TEST_F(Moves, PickerStages)
{
    setup("1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    std::vector<std::string> moves = pick(board, MoveNone);
    ASSERT_GE(moves.size(), 4u);
    EXPECT_EQ(moves[0], "a7b8q");  // only the queen capture-promotion is good
    const auto at = [&](const char* m) { return std::find(moves.begin(), moves.end(), m) - moves.begin(); };
    EXPECT_LT(at("a7b8n"), at("a7b8r"));
    EXPECT_LT(at("a7b8r"), at("a7b8b"));
    EXPECT_GT(at("a7b8n"), at("e1d1"));  // bad captures come last

    setup(startFen);
    const Move killer = parseCoordMove(board, "g1f3");
    board.killer[0][0] = killer;
    moves = pick(board, killer);
    EXPECT_EQ(std::count(moves.begin(), moves.end(), "g1f3"), 1);
    EXPECT_EQ(moves[0], "g1f3");
    EXPECT_EQ(moves.size(), 20u);

    setup("4k3/4r3/8/8/8/8/4R3/4K3 w - - 0 1");  // pinned rook takes its pinner
    moves = pick(board, MoveNone);
    EXPECT_NE(std::find(moves.begin(), moves.end(), "e2e7"), moves.end());
    EXPECT_EQ(std::find(moves.begin(), moves.end(), "e2d2"), moves.end());
    setup("4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1");  // pinned knight never moves
    for (const std::string& m : pick(board, MoveNone)) EXPECT_NE(m.substr(0, 2), "e2");
    setup("4k3/8/8/8/8/5n2/8/r3K3 w - - 0 1");  // double check: king moves only
    for (const std::string& m : pick(board, MoveNone)) EXPECT_EQ(m.substr(0, 2), "e1");
    setup("4k3/8/8/8/8/5r2/8/R3K2R w KQ - 0 1");  // f1 attacked: no short castling
    moves = pick(board, MoveNone);
    EXPECT_EQ(std::find(moves.begin(), moves.end(), "e1g1"), moves.end());
    EXPECT_NE(std::find(moves.begin(), moves.end(), "e1c1"), moves.end());
    setup("4k3/8/8/8/8/6r1/8/R3K2R w KQ - 0 1");  // g1 attacked: castling into check refused
    moves = pick(board, MoveNone);
    EXPECT_EQ(std::find(moves.begin(), moves.end(), "e1g1"), moves.end());
}

TEST_F(Moves, HistoryHalving)
{
    setup(startFen);
    const Move m = parseCoordMove(board, "g1f3");
    const int i = historyIndex(m, board);
    board.historyTried[i] = 16383;
    board.historyGood[i] = 101;
    noteMoveTried(board, m);
    EXPECT_EQ(board.historyTried[i], 8192);
    EXPECT_EQ(board.historyGood[i], 51);
}

} // namespace
} // namespace cavore::test

// Making moves, attack tests, exchange values, generators and perft.
#include "moves/exchange.h"
#include "moves/generate.h"
#include "moves/make_move.h"
#include "moves/perft.h"
#include "search/history.h"
#include "test_util.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <vector>

namespace nessary::test {
namespace {

using MovesTest = EngineTest;

const char* const kKiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";

struct PerftCase {
    const char* fen;
    std::vector<uint64_t> counts;
};

TEST_F(MovesTest, PerftCountsOfWellKnownPositions) {
    const PerftCase cases[] = {
        {kStartFen, {20, 400, 8902, 197281, 4865609}},
        {kKiwipete, {48, 2039, 97862, 4085603}},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", {14, 191, 2812, 43238, 674624}},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", {6, 264, 9467, 422333}},
        {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", {6, 264, 9467, 422333}},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", {44, 1486, 62379, 2103487}},
    };
    for (const PerftCase& c : cases) {
        setup(c.fen);
        for (size_t d = 0; d < c.counts.size(); ++d)
            EXPECT_EQ(CountPerft(static_cast<int>(d + 1)), c.counts[d]) << c.fen << " depth " << d + 1;
    }
}

// Everything make/unmake must restore; list order may change (removal moves the last entry).
struct Snapshot {
    SquareEntry squares[kSquares];
    std::vector<std::set<int>> lists;
    int32_t kings[2], castling[4], material, wu, bu, men;
    uint8_t wc, bc;
    uint64_t full, pawn;
    explicit Snapshot(const Board& b) {
        std::memcpy(squares, b.squares, sizeof squares);
        for (int c = 0; c < 14; ++c) {
            std::set<int> s;
            if (c != WKing && c != BKing && c != Empty && c != Border)
                for (int i = 1; i <= b.pieceList[c][0]; ++i) s.insert(b.pieceList[c][i]);
            lists.push_back(s);
        }
        kings[0] = b.pieceList[WKing][0];
        kings[1] = b.pieceList[BKing][0];
        std::memcpy(castling, b.castling, sizeof castling);
        material = b.materialBalance, wu = b.whiteUnits, bu = b.blackUnits, men = b.menCount;
        wc = b.whiteCastled, bc = b.blackCastled, full = b.fullKey, pawn = b.pawnKey;
    }
    bool operator==(const Snapshot& o) const {
        for (int i = 0; i < kSquares; ++i)
            if (squares[i].code != o.squares[i].code) return false;
        return lists == o.lists && kings[0] == o.kings[0] && kings[1] == o.kings[1] &&
               std::memcmp(castling, o.castling, sizeof castling) == 0 && material == o.material &&
               wu == o.wu && bu == o.bu && men == o.men && wc == o.wc && bc == o.bc && full == o.full &&
               pawn == o.pawn;
    }
};

bool listsConsistent() {
    for (int c = 0; c < 14; ++c) {
        if (c == Empty || c == Border) continue;
        if (c == WKing || c == BKing) {
            if (board.squares[board.pieceList[c][0]].code != c) return false;
            continue;
        }
        for (int i = 1; i <= board.pieceList[c][0]; ++i) {
            const SquareEntry& e = board.squares[board.pieceList[c][i]];
            if (e.code != c || e.listIndex != i) return false;
        }
    }
    return true;
}

TEST_F(MovesTest, RandomPlayoutsRestoreEveryFieldAndKeepKeys) {
    std::mt19937 rng(12345);
    for (const char* fen : {kStartFen, kKiwipete, "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"}) {
        for (int game = 0; game < 20; ++game) {
            setup(fen);
            int ep = board.epSquare, inCheck = board.inCheck;
            for (int ply = 0; ply < 80; ++ply) {
                const int side = board.sideToMove;
                ScoredMove list[kMoveListSize];
                ScoredMove* end = GenerateMovesForSide(side, list, inCheck, ep);
                std::vector<Move> legal;
                for (ScoredMove* p = list; p != end; ++p) {
                    const Snapshot before(board);
                    if (MakeForSide(side, inCheck, 0, p->move)) {
                        const uint64_t full = board.fullKey, pawn = board.pawnKey;
                        ComputePositionKeys();
                        ASSERT_EQ(board.fullKey, full) << MoveToText(p->move);
                        ASSERT_EQ(board.pawnKey, pawn);
                        ASSERT_TRUE(listsConsistent());
                        UnmakeForSide(side, p->move);
                        legal.push_back(p->move);
                    }
                    ASSERT_TRUE(Snapshot(board) == before) << fen << " " << MoveToText(p->move) << " ply " << ply;
                    ASSERT_TRUE(listsConsistent());
                }
                if (legal.empty()) break;
                const Move m = legal[rng() % legal.size()];
                ASSERT_TRUE(MakeForSide(side, inCheck, 0, m));
                ep = (m & kDoubleStepFlag) ? moveFrom(m) + (side == 0 ? -10 : 10) : 0;
                inCheck = side == 0 ? GivesCheckWhite(m) : GivesCheckBlack(m);
                board.sideToMove = 1 - side;
                ASSERT_EQ(inCheck, sideInCheck(board.sideToMove)) << MoveToText(m);
            }
        }
    }
}

Move find(int side, const char* text, int noCastling = 0) {
    ScoredMove list[kMoveListSize];
    ScoredMove* end = GenerateMovesForSide(side, list, noCastling, board.epSquare);
    for (ScoredMove* p = list; p != end; ++p)
        if (MoveToText(p->move) == text) return p->move;
    return 0;
}

struct MakeCase {
    const char* fen;
    const char* move;
    int legal;
};

TEST_F(MovesTest, MakeRoutinesRefuseIllegalMovesAndLeaveTheBoard) {
    const MakeCase cases[] = {
        {"4k3/8/8/8/8/8/8/4K2R w K -", "e1g1", 1},
        {"4k3/8/8/8/8/8/6p1/4K2R w K -", "e1g1", 0},   // f1 attacked by the pawn
        {"4k3/8/8/8/8/8/8/2r1K2R w K -", "e1c1", 0},   // not generated: no queen-side right
        {"4k3/8/8/8/8/8/8/R3K2R w KQ -", "e1c1", 1},
        {"3rk3/8/8/8/8/8/8/R3K2R w KQ -", "e1c1", 0},  // d1 attacked
        {"1r2k3/8/8/8/8/8/8/R3K2R w KQ -", "e1c1", 1},  // only b1 attacked
        {"4k3/8/8/8/8/8/8/4K2R w K -", "e1g1", 1},
        {"4k3/7r/8/8/8/8/3B4/4K3 w - -", "d2c3", 1},  // not pinned
        {"4k3/8/8/b7/8/8/3B4/4K3 w - -", "d2e3", 0},   // pinned bishop leaves the line
        {"4k3/8/8/b7/8/8/3B4/4K3 w - -", "d2c3", 1},   // along the pin line
        {"8/8/8/8/8/4k3/8/4K3 w - -", "e1e2", 0},      // next to the other king
        {"8/8/8/8/8/4k3/8/4K3 w - -", "e1f1", 1},
        {"8/8/1k6/8/2pP4/8/8/4K1B1 b - d3", "c4d3", 0},  // captured pawn opens the diagonal
        {"8/8/8/8/k1pP3R/8/8/4K3 b - d3", "c4d3", 0},     // both pawns leave the rank
        {"8/8/8/8/2pP4/8/8/k3K3 b - d3", "c4d3", 1},
    };
    for (const MakeCase& c : cases) {
        setup(c.fen);
        const int side = board.sideToMove;
        const Move m = find(side, c.move);
        if (!m) {
            EXPECT_EQ(c.legal, 0) << c.fen << " " << c.move << " not generated";
            continue;
        }
        const Snapshot before(board);
        const int made = MakeForSide(side, board.inCheck, 0, m);
        EXPECT_EQ(made, c.legal) << c.fen << " " << c.move;
        if (made) UnmakeForSide(side, m);
        EXPECT_TRUE(Snapshot(board) == before) << c.fen << " " << c.move;
        EXPECT_EQ(board.whiteCastled, 0);
    }
}

TEST_F(MovesTest, CastlingInCheckIsRefusedByTheMakeRoutine) {
    setup("4k3/8/8/8/8/8/8/4K2R w K -");
    const Move m = find(0, "e1g1");
    ASSERT_NE(m, 0u);
    EXPECT_EQ(MakeMoveWhite(1, 0, m), 0);
    EXPECT_EQ(find(0, "e1g1", 1), 0u);
}

TEST_F(MovesTest, CaptureOnACornerCountsTheRightAway) {
    setup("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
    const Move m = find(0, "h1h8");
    ASSERT_TRUE(MakeMoveWhite(0, 0, m));
    EXPECT_GE(board.castling[BlackKingSide], 1);
    EXPECT_EQ(board.castling[WhiteKingSide], 1);
    EXPECT_EQ(board.castling[BlackQueenSide], 0);
    UnmakeMoveWhite(m);
    for (int c : board.castling) EXPECT_EQ(c, 0);
    const Move castle = find(0, "e1g1");
    ASSERT_TRUE(MakeMoveWhite(0, 0, castle));
    EXPECT_EQ(board.whiteCastled, 1);
    EXPECT_EQ(board.squares[sq("f1")].code, WRook);
    UnmakeMoveWhite(castle);
    EXPECT_EQ(board.whiteCastled, 0);
    EXPECT_EQ(board.squares[sq("h1")].code, WRook);
}

struct CheckCase {
    const char* fen;
    const char* move;
    int checks;
};

TEST_F(MovesTest, GivesCheckAfterTheMove) {
    const CheckCase cases[] = {
        {"4k3/8/8/8/8/8/8/R3K3 w Q -", "e1c1", 0},
        {"3k4/8/8/8/8/8/8/R3K3 w Q -", "e1c1", 1},     // rook on d1 checks up the file
        {"5k2/8/8/8/8/8/8/4K2R w K -", "e1g1", 1},
        {"4k3/8/8/8/8/8/4B3/4R1K1 w - -", "e2b5", 1},   // discovered, and direct
        {"4k3/8/8/8/8/8/4N3/4R1K1 w - -", "e2c3", 1},   // discovered
        {"4k3/8/8/8/8/8/8/3NK3 w - -", "d1c3", 0},
        {"4k3/8/8/8/8/8/8/3NK3 w - -", "d1f2", 0},
        {"8/8/4k3/8/8/8/8/3NK3 w - -", "d1c3", 0},
        {"8/8/4k3/8/8/3N4/8/4K3 w - -", "d3f4", 1},
        {"5k2/3P4/8/8/8/8/8/4K3 w - -", "d7d8Q", 1},
        {"5k2/3P4/8/8/8/8/8/4K3 w - -", "d7d8N", 0},
        {"8/8/8/8/1k1pP3/8/8/4K1B1 b - e3", "d4e3", 0},
        {"7k/8/8/3pP3/8/8/8/B3K3 w - d6", "e5d6", 1},   // the captured pawn opened the diagonal
        {"8/8/3k4/8/5P2/8/8/4K3 w - -", "f4f5", 0},
        {"8/8/4k3/8/5P2/8/8/4K3 w - -", "f4f5", 1},
    };
    for (const CheckCase& c : cases) {
        setup(c.fen);
        const int side = board.sideToMove;
        const Move m = find(side, c.move);
        ASSERT_NE(m, 0u) << c.fen << " " << c.move;
        ASSERT_TRUE(MakeForSide(side, board.inCheck, 0, m)) << c.fen << " " << c.move;
        EXPECT_EQ(side == 0 ? GivesCheckWhite(m) : GivesCheckBlack(m), c.checks) << c.fen << " " << c.move;
        EXPECT_EQ(sideInCheck(1 - side), c.checks) << c.fen << " " << c.move;
        UnmakeForSide(side, m);
    }
}

struct ExchangeCase {
    const char* fen;
    const char* from;
    const char* to;
    int value;
};

TEST_F(MovesTest, StaticExchangeValues) {
    const ExchangeCase cases[] = {
        {"4k3/8/8/3n4/4P3/8/8/4K3 w - -", "e4", "d5", 400},
        {"4k3/8/2p5/3p4/8/8/8/3QK3 w - -", "d1", "d5", -1100},
        {"3qk3/3r4/8/8/8/8/3R4/3RK3 w - -", "d2", "d7", 600},
        {"4k3/8/8/2p5/8/8/8/3NK3 w - -", "d1", "b4", -400},
        {"4k3/8/8/8/8/2p5/3p4/4K3 w - -", "e1", "d2", 100 - 10000},
        {"4k3/8/8/8/8/8/3b4/4K3 w - -", "e1", "d2", 400},
        {"3rk3/8/8/3p4/8/8/8/3QK3 b - -", "d5", "d4", 0},
        {"4k3/8/8/3p4/4P3/8/8/4K3 b - -", "d5", "e4", 100},
        {"4k3/8/5n2/3p4/4P3/8/8/4K3 w - -", "e4", "d5", 0},
        {"4k3/8/5n2/3p4/4P3/8/6B1/4K3 w - -", "e4", "d5", 100},
        {"4k3/8/5n2/3q4/4P3/8/6B1/4K3 w - -", "e4", "d5", 1200},
    };
    for (const ExchangeCase& c : cases) {
        setup(c.fen);
        const SquareEntry before = board.squares[sq(c.from)];
        const int v = board.sideToMove == 0 ? StaticExchangeWhite(sq(c.from), sq(c.to))
                                            : StaticExchangeBlack(sq(c.from), sq(c.to));
        EXPECT_EQ(v, c.value) << c.fen << " " << c.from << c.to;
        EXPECT_EQ(board.squares[sq(c.from)].code, before.code);
    }
}

std::vector<std::pair<std::string, int>> listed(ScoredMove* begin, ScoredMove* end) {
    std::vector<std::pair<std::string, int>> out;
    for (ScoredMove* p = begin; p != end; ++p) out.emplace_back(MoveToText(p->move), p->score);
    return out;
}

TEST_F(MovesTest, StartPositionGeneratorCounts) {
    ScoredMove list[kMoveListSize];
    EXPECT_EQ(GenerateMovesWhite(list, 0, 0) - list, 20);
    EXPECT_EQ(GenerateQuietWhite(list, 0) - list, 20);
    EXPECT_EQ(GenerateCapturesWhite(list, 0) - list, 0);
    EXPECT_EQ(GenerateMovesBlack(list, 0, 0) - list, 20);
}

TEST_F(MovesTest, FullGeneratorOrderAndScores) {
    setup("r3k2r/1P6/8/8/8/8/8/R3K2R w KQkq -");
    HistoryTable[WKing][sq("g1")] = 77;
    ScoredMove list[kMoveListSize];
    auto moves = listed(list, GenerateMovesWhite(list, 0, 0));
    ASSERT_GE(moves.size(), 10u);
    EXPECT_EQ(moves[0], std::make_pair(std::string("e1g1"), 77));
    EXPECT_EQ(moves[1].first, "e1c1");
    // Pawn on b7: captures towards a8 (-11) after -9 (c8 empty), then the push.
    EXPECT_EQ(moves[2], std::make_pair(std::string("b7a8Q"), 1000000000 + 8 * 4 - 1));
    EXPECT_EQ(moves[3], std::make_pair(std::string("b7a8R"), -2));
    EXPECT_EQ(moves[4], std::make_pair(std::string("b7a8B"), -3));
    EXPECT_EQ(moves[5], std::make_pair(std::string("b7a8N"), -1));
    EXPECT_EQ(moves[6], std::make_pair(std::string("b7b8Q"), 1000000000));
    EXPECT_EQ(moves[7].second, -2);
    EXPECT_EQ(moves[8].second, -3);
    EXPECT_EQ(moves[9].second, -1);
    EXPECT_EQ(GenerateMovesWhite(list, 1, 0) - list, static_cast<long>(moves.size()) - 2);
}

TEST_F(MovesTest, EnPassantScores) {
    setup("4k3/8/8/2PpP3/8/8/8/4K3 w - d6");
    ScoredMove list[kMoveListSize];
    auto moves = listed(list, GenerateMovesWhite(list, 0, board.epSquare));
    EXPECT_EQ(moves[0], std::make_pair(std::string("c5d6"), 1000000007));
    EXPECT_EQ(moves[1], std::make_pair(std::string("e5d6"), 1000000007));
    engineState.captureThreshold = 0;
    moves = listed(list, GenerateCapturesWhite(list, board.epSquare));
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].second, 100);
}

TEST_F(MovesTest, CaptureGeneratorThreshold) {
    setup("3rk3/1P6/8/3n4/4P3/8/8/4K3 w - -");
    ScoredMove list[kMoveListSize];
    engineState.captureThreshold = 0;
    auto moves = listed(list, GenerateCapturesWhite(list, 0));
    // Pawn list walked from the last entry: e4 was listed after b7? Both orders are checked by name.
    std::set<std::string> names;
    for (auto& m : moves) names.insert(m.first);
    EXPECT_EQ(names, (std::set<std::string>{"b7b8Q", "e4d5"}));
    engineState.captureThreshold = 5000;
    moves = listed(list, GenerateCapturesWhite(list, 0));
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0], std::make_pair(std::string("b7b8Q"), 0));
}

TEST_F(MovesTest, TacticalGeneratorPutsDiscoveredChecksFirst) {
    // The black knight on e4 shields the e8 rook's file attack on the white king.
    setup("4r1k1/8/8/8/4n3/8/2P5/4K3 b - -");
    engineState.captureThreshold = 0;
    ScoredMove list[kMoveListSize];
    auto moves = listed(list, GenerateTacticalBlack(list));
    ASSERT_GE(moves.size(), 8u);
    std::set<std::string> jumps;
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(moves[i].first.substr(0, 2), "e4");
        EXPECT_EQ(moves[i].second, 0);
        jumps.insert(moves[i].first);
    }
    EXPECT_EQ(jumps.size(), 8u);
    // Then the rook's checks down other lines are not tactical; the knight's captures came already.
    for (size_t i = 8; i < moves.size(); ++i) EXPECT_NE(moves[i].first.substr(0, 2), "e4");
}

TEST_F(MovesTest, TacticalGeneratorChecksAndPromotions) {
    setup("4k3/1P6/8/8/8/8/8/R3K3 w - -");
    engineState.captureThreshold = 0;
    ScoredMove list[kMoveListSize];
    auto moves = listed(list, GenerateTacticalWhite(list));
    std::set<std::string> names;
    for (auto& m : moves) names.insert(m.first);
    // Queen promotion only; rook checks on the eighth rank and the e-file... a8 and e-file squares.
    EXPECT_TRUE(names.count("b7b8Q"));
    EXPECT_FALSE(names.count("b7b8R"));
    EXPECT_TRUE(names.count("a1a8"));
    EXPECT_FALSE(names.count("a1a7"));
}

} // namespace
} // namespace nessary::test

#include <cstdlib>
#include <vector>

#include "fixture.h"
#include "moves/movegen.h"

namespace bellowin {
namespace {

class Endgames : public test::EngineTables {};

int whiteView(const char* fen) {
    const Board b = test::boardOf(fen);
    const int s = evaluate(b);
    return b.side == kWhite ? s : -s;
}

TEST_F(Endgames, KingAndPawnResults) {
    const int kWin = 1000, kDrawWhite = 1, kDrawBlack = -1, kLoss = -1000;
    const struct {
        const char* fen;
        int expected;  // kWin: at least 300 for White; kLoss: at most -300; otherwise exact
    } cases[] = {
        {"2k5/8/2K5/2P5/8/8/8/8 w - - 0 1", kWin},
        {"2k5/8/2K5/2P5/8/8/8/8 b - - 0 1", kWin},
        {"8/4k3/8/4K3/4P3/8/8/8 b - - 0 1", kWin},
        {"8/4k3/8/4K3/4P3/8/8/8 w - - 0 1", kDrawWhite},
        {"k7/8/PK6/8/8/8/8/8 w - - 0 1", kDrawWhite},
        {"k7/8/PK6/8/8/8/8/8 b - - 0 1", kDrawWhite},
        // Colours reversed.
        {"8/8/8/8/2p5/2k5/8/2K5 b - - 0 1", kLoss},
        {"8/8/8/8/2p5/2k5/8/2K5 w - - 0 1", kLoss},
        {"8/8/8/4p3/4k3/8/4K3/8 w - - 0 1", kLoss},
        {"8/8/8/4p3/4k3/8/4K3/8 b - - 0 1", kDrawBlack},
        {"8/8/8/8/8/pk6/8/K7 b - - 0 1", kDrawBlack},
        // Files e-h are read mirrored.
        {"5k2/8/5K2/5P2/8/8/8/8 w - - 0 1", kWin},
        {"7k/8/6KP/8/8/8/8/8 b - - 0 1", kDrawWhite},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        const int v = whiteView(c.fen);
        if (c.expected == kWin) EXPECT_GE(v, 300);
        else if (c.expected == kLoss) EXPECT_LE(v, -300);
        else EXPECT_EQ(v, c.expected);
    }
}

TEST_F(Endgames, MinorPieceEndings) {
    EXPECT_EQ(whiteView("8/8/4k3/8/8/2B1B3/8/4K3 w - - 0 1"), 0);  // both on dark squares
    EXPECT_GT(whiteView("8/8/4k3/8/8/2BB4/8/4K3 w - - 0 1"), 800);
    EXPECT_LT(whiteView("8/8/4K3/8/8/2bb4/8/4k3 w - - 0 1"), -800);
    EXPECT_EQ(whiteView("8/8/4k3/8/8/2NN4/8/4K3 w - - 0 1"), 20);
    EXPECT_EQ(whiteView("8/8/4K3/8/8/2nn4/8/4k3 b - - 0 1"), -20);
    // Bishop on a dark square (c1): the lone king is driven towards a1 or h8.
    const int centre = whiteView("8/8/8/4k3/8/8/8/2B1KN2 w - - 0 1");
    const int nearer = whiteView("8/8/8/8/8/1k6/8/2B1KN2 w - - 0 1");
    const int corner = whiteView("8/8/8/8/8/8/8/k1B1KN2 w - - 0 1");
    const int wrongCorner = whiteView("k7/8/8/8/8/8/8/2B1KN2 w - - 0 1");
    EXPECT_LT(centre, nearer);
    EXPECT_LT(nearer, corner);
    EXPECT_LT(wrongCorner, corner);
}

// An independent solver: the engine's own legal move generator on real boards.
class KpkSolver {
public:
    KpkSolver() : successors_(kSlots), outcome_(kSlots, kUnknown) {
        for (int wk = 0; wk < 64; ++wk)
            for (int p = 8; p < 56; ++p)
                for (int bk = 0; bk < 64; ++bk)
                    for (int wtm = 0; wtm < 2; ++wtm) setUp(wk, p, bk, wtm);
        for (bool changed = true; changed;) {
            changed = false;
            for (int s = 0; s < kSlots; ++s) {
                if (outcome_[s] != kUnknown) continue;
                const bool whiteToMove = s & 1;
                bool any = false, all = true;
                for (int t : successors_[s]) {
                    const bool w = t == kWinTerminal || (t >= 0 && outcome_[t] == kWin);
                    any = any || w;
                    all = all && w;
                }
                if (whiteToMove ? any : all) {
                    outcome_[s] = kWin;
                    changed = true;
                }
            }
        }
    }
    static int slot(int wk, int p, int bk, int wtm) { return ((wk * 64 + p) * 64 + bk) * 2 + wtm; }
    bool legal(int s) const { return outcome_[s] != kIllegal; }
    bool win(int s) const { return outcome_[s] == kWin; }

private:
    static constexpr int kSlots = 64 * 64 * 64 * 2;
    static constexpr int kUnknown = 0, kWin = 1, kIllegal = 2;
    static constexpr int kWinTerminal = -1, kDrawTerminal = -2;

    void setUp(int wk, int p, int bk, int wtm) {
        const int s = slot(wk, p, bk, wtm);
        const int wks = fromSquare64(wk), ps = fromSquare64(p), bks = fromSquare64(bk);
        if (wk == p || bk == p || wk == bk || distance(wks, bks) <= 1) {
            outcome_[s] = kIllegal;
            return;
        }
        Board b;
        clear(b);
        addPiece(b, 8 | kKing, wks);
        addPiece(b, kKing, bks);
        addPiece(b, 8 | kPawn, ps);
        b.side = wtm ? kWhite : kBlack;
        if (isAttacked(b, b.side, kingSquare(b, b.side ^ 1))) {
            outcome_[s] = kIllegal;
            return;
        }
        Move list[kMaxMoves];
        const int n = static_cast<int>(generateLegal(b, list) - list);
        const bool inCheck = isAttacked(b, b.side ^ 1, kingSquare(b, b.side));
        if (n == 0) {
            // Mate (a win) or stalemate (a draw); both are over.
            outcome_[s] = inCheck && !wtm ? kWin : kIllegal + 1;
            return;
        }
        PositionKeys keys = computeKeys(b);
        for (int i = 0; i < n; ++i) {
            const Move m = list[i];
            Board after;
            copy(after, b);
            PositionKeys k = keys;
            UndoRecord undo{after.epSquare, after.halfmoveClock, after.castling, kEmpty, nullptr, nullptr};
            makeMove(k, after, m, undo);
            if (movePromotion(m)) {
                successors_[s].push_back(promotionWins(after, moveTo(m)) ? kWinTerminal : kDrawTerminal);
            } else if (after.counts[8 | kPawn] == 0) {
                successors_[s].push_back(kDrawTerminal);  // pawn taken
            } else {
                const int nwk = toSquare64(kingSquare(after, kWhite)), nbk = toSquare64(kingSquare(after, kBlack));
                const int np = toSquare64(kindHead(after, 8 | kPawn)->nextKind->square);
                successors_[s].push_back(slot(nwk, np, nbk, after.side == kWhite));
            }
        }
    }

    // Black to move after promoting on `square`.
    static bool promotionWins(Board& b, int square) {
        const int type = typeOf(b.squares[square]);
        if (type == kKnight || type == kBishop) return false;
        Move list[kMaxMoves];
        const int n = static_cast<int>(generateLegal(b, list) - list);
        if (n == 0) return isAttacked(b, kWhite, kingSquare(b, kBlack));
        for (int i = 0; i < n; ++i)
            if (moveTo(list[i]) == square) return false;
        return true;
    }

    std::vector<std::vector<int>> successors_;
    std::vector<std::uint8_t> outcome_;
};

TEST_F(Endgames, KingAndPawnTableAgreesWithASolver) {
    const KpkSolver solver;
    int checked = 0, wins = 0;
    for (int k = 0; k < 64; ++k) {
        if ((k & 7) > 3) continue;
        for (int p = 8; p < 56; ++p)
            for (int w = 0; w < 64; ++w)
                for (int s = 0; s < 2; ++s) {
                    const int slot = KpkSolver::slot(k, p, w, s);
                    if (!solver.legal(slot)) continue;
                    ++checked;
                    wins += solver.win(slot);
                    ASSERT_EQ(kpkWin(k, p, w, s == 1), solver.win(slot)) << "K " << k << " P " << p << " W " << w
                                                                         << " s " << s;
                }
    }
    EXPECT_GT(wins, checked / 2);  // most of these positions are won
}

TEST_F(Endgames, KingAndPawnTableIsNotReadOffItsSquares) {
    // Pawns on the first and last ranks, and a pawn-side king on files e-h, are not in the table.
    const int cases[][3] = {{4, 5, 60}, {4, 0, 60}, {3, 63, 60}, {3, 56, 40}, {5, 20, 60}, {7, 12, 40}};
    for (const auto& c : cases)
        for (bool toMove : {false, true}) EXPECT_FALSE(kpkWin(c[0], c[1], c[2], toMove)) << c[0] << " " << c[1];
}

}  // namespace
}  // namespace bellowin

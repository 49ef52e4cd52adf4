#include <algorithm>
#include <cctype>
#include <random>
#include <sstream>

#include "engine_fixture.h"

namespace zebb::test {
namespace {

class EvalTest : public Engine {
protected:
    // Side-to-move view.
    int Score(const std::string& fen) {
        EXPECT_TRUE(Load(fen)) << fen;
        return -Evaluate();
    }
};

TEST_F(EvalTest, PawnlessEndings) {
    struct Case { const char* fen; int low, high; const char* what; };
    const Case cases[] = {
        {"8/8/8/4k3/8/8/8/4K1N1 w - - 0 1", 0, 0, "KN v K"},
        {"8/8/8/4k3/8/8/8/4KNN1 w - - 0 1", 0, 0, "KNN v K"},
        {"8/8/8/4k3/8/3B4/8/4KB2 w - - 0 1", 0, 0, "two light bishops v K"},
        {"8/8/8/4k3/8/2N5/8/4KB2 w - - 0 1", 3001, 32000, "KBN v K, stronger side to move"},
        {"8/8/8/4k3/8/2N5/8/4KB2 b - - 0 1", -32000, -3001, "KBN v K, bare king to move"},
    };
    for (const Case& c : cases) {
        const int v = Score(c.fen);
        EXPECT_GE(v, c.low) << c.what;
        EXPECT_LE(v, c.high) << c.what;
    }
    // The light-squared bishop drives the king to a8 or h1.
    const int nearLightCorner = Score("8/1k6/8/8/4K3/2N5/8/5B2 w - - 0 1");
    const int nearDarkCorner = Score("8/8/8/8/4K3/2N5/1k6/5B2 w - - 0 1");
    EXPECT_GT(nearLightCorner, nearDarkCorner);
    EXPECT_GT(Score("k7/8/8/8/4K3/2N5/8/5B2 w - - 0 1"), Score("8/8/3k4/8/8/2N5/8/4KB2 w - - 0 1"));
}

TEST_F(EvalTest, KingAndPawnUseTheBitbase) {
    BuildKpk();
    struct Case { const char* fen; int low, high; const char* what; };
    const Case cases[] = {
        {"4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", 601, 617, "white pawn, white to move, won"},
        {"4k3/8/4K3/4P3/8/8/8/8 b - - 0 1", -617, -601, "white pawn, black to move, lost for Black"},
        {"8/8/8/8/4p3/4k3/8/4K3 b - - 0 1", 601, 617, "black pawn, black to move, won"},
        {"8/8/8/8/4p3/4k3/8/4K3 w - - 0 1", -617, -601, "black pawn, white to move"},
        {"k7/8/K7/P7/8/8/8/8 w - - 0 1", 1, 17, "rook pawn, drawn"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Load(c.fen));
        const int v = KpkProbe();
        EXPECT_GE(v, c.low) << c.what;
        EXPECT_LE(v, c.high) << c.what;
        EXPECT_EQ(Evaluate(), -v) << c.what;
    }
}

TEST_F(EvalTest, DrawishScaling) {
    // A rook pawn with the defending king in its corner.
    ASSERT_TRUE(Load("k7/8/8/8/P7/8/8/K7 w - - 0 1"));
    const int cornered = ScaleScore(500);
    ASSERT_TRUE(Load("8/8/8/8/P5k1/8/8/K7 w - - 0 1"));
    const int free = ScaleScore(500);
    EXPECT_EQ(cornered, free / 50);
    // Opposite-coloured bishops with 600 in pieces.
    ASSERT_TRUE(Load("4k3/pp3b2/8/8/8/8/PP6/2B1K3 w - - 0 1"));
    EXPECT_EQ(ScaleScore(250), 150);
    EXPECT_EQ(ScaleScore(150), 75);
    EXPECT_EQ(ScaleScore(-250), -150);
}

TEST_F(EvalTest, PassedPawns) {
    // Sixth-rank passer: a blocker on its stop square costs 14.
    Score("3k4/4n3/4P3/8/8/8/8/4K3 w - - 0 1");
    const int blocked = Trace.bestPasser[kWhite];
    Score("3k4/n7/4P3/8/8/8/8/4K3 w - - 0 1");
    const int unblocked = Trace.bestPasser[kWhite];
    EXPECT_EQ(unblocked - blocked, 14);
    // Pawn ending: a passer outside the king's square.
    Score("7k/7p/P7/8/8/8/7P/6K1 w - - 0 1");
    EXPECT_EQ(Trace.bestPasser[kWhite], 2 * 58 + 40);
}

TEST_F(EvalTest, ShelterWithoutCastling) {
    Score("r3k3/4q3/8/8/8/5P2/6PP/6K1 w - - 0 1");
    EXPECT_EQ(ShelterOf[kWhite], ShelterKingSide(kWhite));
    Score("r3k3/4q3/8/8/8/5P2/5KPP/8 w - - 0 1");
    const int wing = ShelterKingSide(kWhite);
    ASSERT_GE(wing, 45);
    EXPECT_EQ(ShelterOf[kWhite], wing - 45);
}

TEST_F(EvalTest, PieceTerms) {
    struct Case { const char* fen; int (EvalTrace::*term)[2]; int expected; const char* what; };
    const Case cases[] = {
        {"6k1/7p/4q3/8/2n5/3P4/B7/6K1 w - - 0 1", &EvalTrace::pin, 90, "x-ray on a knight a white pawn attacks"},
        {"6k1/7p/4q3/8/2n5/8/B6P/6K1 w - - 0 1", &EvalTrace::pin, 24, "x-ray on an undefended knight"},
        {"6k1/7p/4q3/3p4/2n5/8/B6P/6K1 w - - 0 1", &EvalTrace::pin, 0, "x-ray on a knight a black pawn defends"},
        {"6k1/7p/8/8/8/8/7P/5R1K w - - 0 1", &EvalTrace::rookFile, 22, "open file next to the king's file"},
        {"6k1/8/8/8/8/8/1P6/1R5K w - - 0 1", &EvalTrace::rookFile, 8, "file with only its own pawn"},
        {"6k1/p6p/8/8/8/8/4N3/7K w - - 0 1", &EvalTrace::knightSpan, -28, "lone knight against pawns a and h"},
        {"r3k3/8/8/8/8/8/1P1P4/2B1K3 w - - 0 1", &EvalTrace::opening, 0, "no castling rights: no opening patterns"},
        {"r3k2r/8/8/8/8/8/1P1P4/2B1K3 w kq - 0 1", &EvalTrace::opening, -10, "bishop c1 hemmed in by b2 and d2"},
        {"6k1/B7/1p6/8/8/8/8/6K1 w - - 0 1", &EvalTrace::patterns, -150, "bishop a7 trapped by b6"},
        {"6k1/7p/8/8/8/8/7P/2B2BK1 w - - 0 1", &EvalTrace::patterns, 30, "two bishops"},
    };
    for (const Case& c : cases) {
        Score(c.fen);
        EXPECT_EQ((Trace.*c.term)[kWhite], c.expected) << c.what;
    }
}

// The colour mirror: ranks flipped, colours and the side to move swapped.
std::string Mirror(const std::string& fen) {
    std::istringstream in(fen);
    std::string board, side, castle, ep;
    in >> board >> side >> castle >> ep;
    std::vector<std::string> rows;
    std::string row;
    for (char c : board) {
        if (c == '/') {
            rows.push_back(row);
            row.clear();
        } else {
            row += std::isalpha(static_cast<unsigned char>(c)) ? static_cast<char>(std::isupper(c) ? std::tolower(c) : std::toupper(c)) : c;
        }
    }
    rows.push_back(row);
    std::string out;
    for (int i = static_cast<int>(rows.size()) - 1; i >= 0; --i) out += rows[i] + (i ? "/" : "");
    std::string c2;
    for (char c : castle) c2 += c == '-' ? '-' : static_cast<char>(std::isupper(c) ? std::tolower(c) : std::toupper(c));
    std::sort(c2.begin(), c2.end(), [](char a, char b) { return std::isupper(a) && !std::isupper(b); });
    if (ep != "-") ep[1] = ep[1] == '3' ? '6' : '3';
    return out + (side == "w" ? " b " : " w ") + (c2.empty() ? "-" : c2) + " " + ep;
}

TEST_F(EvalTest, ColourMirrorScoresTheSame) {
    std::mt19937 random(7);
    int checked = 0;
    for (int game = 0; game < 6; ++game) {
        ASSERT_TRUE(Load(InitialFen));
        for (int ply = 0; ply < 60; ++ply) {
            const auto moves = RootMoves();
            std::vector<int> legal;
            for (std::size_t i = 0; i < moves.size(); ++i) {
                MoveRec& m = MoveStack[MoveStart[1] + i];
                const int mover = SideToMove;
                MakeMove(m);
                if (!Attacked(KingSquare[mover], SideToMove)) legal.push_back(static_cast<int>(i));
                UnmakeMove(m);
            }
            if (legal.empty()) break;
            MakeMove(MoveStack[MoveStart[1] + legal[random() % legal.size()]]);
            const std::string fen = BoardToEpd();
            TreePly = 0;
            if (ply % 5 != 4) {
                ASSERT_TRUE(Load(fen));
                continue;
            }
            const int here = Score(fen);
            const int mirrored = Score(Mirror(fen));
            EXPECT_EQ(here, mirrored) << fen << " / " << Mirror(fen);
            ++checked;
            ASSERT_TRUE(Load(fen));
        }
    }
    EXPECT_GT(checked, 30);
}

} // namespace
} // namespace zebb::test

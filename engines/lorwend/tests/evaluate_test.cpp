// Evaluation terms and colour symmetry.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "eval/evaluate.h"
#include "test_util.h"

namespace lorwend {
namespace {

using test::FromFen;

TEST(Evaluate, DrawnMaterialIsZero) {
    const char* const drawn[] = {
        "8/8/8/3k4/8/8/8/3K4 w - - 0 1",     // bare kings
        "8/8/8/3k4/8/8/8/3KN3 w - - 0 1",    // K+N v K
        "8/8/8/3kb3/8/8/8/3K4 b - - 0 1",    // K v K+B
        "8/8/8/3kb3/8/8/8/3KR3 w - - 0 1",   // K+R v K+B
        "8/8/8/3k4/8/8/8/2NKN3 w - - 0 1",   // K+N+N v K
        "8/8/8/3kr3/8/8/8/2BKR3 w - - 0 1",  // K+R+B v K+R
        "8/8/8/3kq3/8/8/8/3KQ3 w - - 0 1",   // K+Q v K+Q
    };
    for (const char* fen : drawn) EXPECT_EQ(Evaluate(FromFen(fen)), 0) << fen;
    const char* const live[] = {
        "8/8/8/3k4/8/8/4P3/3K4 w - - 0 1",   // K+P v K
        "8/8/8/3k4/8/8/8/3KR3 w - - 0 1",    // K+R v K
        "8/8/8/3kr3/8/8/8/3KQ3 w - - 0 1",   // K+Q v K+R
        "8/8/8/3kp3/8/8/8/3KN3 w - - 0 1",   // K+N v K+P
    };
    for (const char* fen : live) EXPECT_NE(Evaluate(FromFen(fen)), 0) << fen;
}

TEST(Evaluate, MaterialStepRewardsTheSideAhead) {
    static PositionRecord p;
    SetStartPosition(p);
    p.material = 150;
    p.whiteCount = 16;
    p.blackCount = 10;
    EXPECT_EQ(evalterms::MaterialTerm(p), 156);
    p.material = -150;
    p.whiteCount = 12;
    EXPECT_EQ(evalterms::MaterialTerm(p), -154);
    p.material = 100;
    EXPECT_EQ(evalterms::MaterialTerm(p), 100);
}

TEST(Evaluate, PassedPawnBonus) {
    // e7, nothing behind it, no neighbour; black still has a rook: not unstoppable.
    EXPECT_EQ(evalterms::PassedBonus(FromFen("r6k/4P3/8/8/8/8/8/K7 w - - 0 1"), 52, 0), 128);
    // Only kings and pawns against it, the black king too far, the path free.
    EXPECT_EQ(evalterms::PassedBonus(FromFen("7k/4P3/8/8/8/8/8/K7 w - - 0 1"), 52, 0), 320);
    // The same with a man in front of it.
    EXPECT_EQ(evalterms::PassedBonus(FromFen("4n2k/4P3/8/8/8/8/8/K7 b - - 0 1"), 52, 0), 128);
    EXPECT_EQ(evalterms::PassedBonus(FromFen("4N2k/4P3/8/8/8/8/8/K7 w - - 0 1"), 52, 0), 6 * 32);
    // A rook of its own colour behind it.
    EXPECT_EQ(evalterms::PassedBonus(FromFen("r6k/4P3/8/8/8/8/8/K3R3 w - - 0 1"), 52, 0), 3 * 64);
    // A black pawn on d2 with an enemy rook behind it on d8.
    EXPECT_EQ(evalterms::PassedBonus(FromFen("3R3k/8/8/8/8/8/3p4/K7 b - - 0 1"), 11, BlackOffset), 64);
}

TEST(Evaluate, NeighbourTermLooksBesideAndDiagonallyBehind) {
    // Both pawns are blocked by black pawns so that only the neighbour term changes.
    const int supported = evalterms::PawnTerms(FromFen("7k/8/3p4/3pp3/4P3/3P4/8/K7 w - - 0 1"), 0);
    const int ahead = evalterms::PawnTerms(FromFen("7k/3p4/4p3/3P4/4P3/8/8/K7 w - - 0 1"), 0);
    // e4 + d3: 3+5 and 2+5, +9 for e4 (d3 is behind it), none for d3 (e4 is in front of it).
    EXPECT_EQ(supported, (3 + 5) + (2 + 5) + 9);
    // e4 + d5: 3+5 and 4+5, none for e4 (d5 is in front of it), +9 for d5.
    EXPECT_EQ(ahead, (3 + 5) + (4 + 5) + 9);
}

std::string ColourFlipped(const std::string& fen) {
    std::string board = fen.substr(0, fen.find(' '));
    std::string rest = fen.substr(fen.find(' ') + 1);
    std::vector<std::string> ranks;
    std::size_t start = 0;
    for (std::size_t slash; (slash = board.find('/', start)) != std::string::npos; start = slash + 1)
        ranks.push_back(board.substr(start, slash - start));
    ranks.push_back(board.substr(start));
    std::string flipped;
    for (auto it = ranks.rbegin(); it != ranks.rend(); ++it) {
        if (!flipped.empty()) flipped += '/';
        for (char c : *it) {
            const unsigned char u = static_cast<unsigned char>(c);
            flipped += static_cast<char>(std::isupper(u) ? std::tolower(u) : std::toupper(u));
        }
    }
    char side = rest[0] == 'w' ? 'b' : 'w';
    return flipped + ' ' + side + " - - 0 1";
}

TEST(Evaluate, ColourFlipLeavesTheScore) {
    const char* const fens[] = {
        test::StartFen,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8",
        "2r3k1/5pp1/p3p2p/1p1bP3/3P4/P4N2/1P3PPP/2R3K1 b - - 0 25",
        "8/5k2/3p4/2pP1p2/2P2P2/4K3/8/8 w - - 0 50",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
        "4k3/1P6/8/8/8/8/6p1/4K3 b - - 0 1",
        "r4rk1/1b3ppp/pq2p3/1p1nP3/3N4/P1Q5/1P3PPP/R1B2RK1 w - - 0 16",
        "3q2k1/6b1/8/8/8/2B5/3Q4/6K1 w - - 0 1",
    };
    for (const char* fen : fens) {
        const int score = Evaluate(FromFen(fen));
        EXPECT_EQ(Evaluate(FromFen(ColourFlipped(fen))), score) << fen;
    }
}

} // namespace
} // namespace lorwend

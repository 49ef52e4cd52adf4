// The evaluation's later stages: king shelter, checked on fixtures and against colour-flipped copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <random>
#include <string>

#include "app/engine_state.h"
#include "board/bitboard.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/text.h"
#include "eval/drawish.h"
#include "eval/evaluate.h"
#include "eval/king_safety.h"
#include "eval/king_shelter.h"
#include "eval/majors.h"
#include "eval/minors.h"
#include "eval/passers.h"
#include "eval/threats.h"
#include "search/exchange.h"
#include "eval/pawn_record.h"
#include "hash/hash_tables.h"
#include "eval_fixture.h"
#include "test_support.h"

namespace brint {
namespace {

using test::sq;

// The same position with ranks flipped, colours and the side to move swapped.
std::string flip_fen(const std::string& fen)
{
    std::string fields[6];
    int n = 0;
    for (char ch : fen) {
        if (ch == ' ' && n < 5)
            ++n;
        else
            fields[n] += ch;
    }
    auto swap_case = [](std::string s) {
        for (char& ch : s)
            ch = std::isupper(static_cast<unsigned char>(ch)) ? static_cast<char>(std::tolower(ch))
                                                              : static_cast<char>(std::toupper(ch));
        return s;
    };
    std::string ranks, rank;
    for (char ch : fields[0] + "/") {
        if (ch == '/') {
            ranks = ranks.empty() ? rank : rank + "/" + ranks;
            rank.clear();
        } else {
            rank += ch;
        }
    }
    std::string castle = fields[2] == "-" ? "-" : "";
    for (const char* order = "KQkq"; *order; ++order)
        if (castle != "-" && swap_case(fields[2]).find(*order) != std::string::npos)
            castle += *order;
    std::string ep = fields[3];
    if (ep != "-")
        ep[1] = ep[1] == '3' ? '6' : '3';
    return swap_case(ranks) + (fields[1] == "w" ? " b " : " w ") + castle + " " + ep + " " + fields[4] + " " +
           fields[5];
}

class ShelterTest : public ::testing::Test {
protected:
    void SetUp() override { test::ensure_tables(); }
    const PawnRecord& shelter(const std::string& fen)
    {
        int used = 0;
        EXPECT_EQ(set_board_from_fen(*board, fen.c_str(), &used), PARSE_OK) << fen;
        pawn_stage = PawnRecord{};
        evaluate_pawns(*board, pawn_stage);
        record = pawn_stage;
        evaluate_king_shelter(*board, record);
        return record;
    }
    std::unique_ptr<Board> board = std::make_unique<Board>();
    PawnRecord pawn_stage{};
    PawnRecord record{};
};

TEST_F(ShelterTest, CastledBehindTheStartPawnsIsSafe)
{
    const PawnRecord& r = shelter("rnbq1rk1/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1RK1 w - - 0 1");
    EXPECT_EQ(r.king_danger[WHITE], 0);
    EXPECT_EQ(r.king_danger[BLACK], 0);
    EXPECT_EQ(r.flags & KINGS_OPPOSITE_WINGS, 0u);
    EXPECT_EQ(king_open_count(sq("g1"), board->all_pawns), 3); // f1, g1, h1 only
}

TEST_F(ShelterTest, OpenCountsAndOpenFiles)
{
    const Bitboard c2 = Bitboard{1} << sq("c2");
    // From a1 with b1 free the count starts on b1: files a, b (4 each) and c (c1 only).
    EXPECT_EQ(king_open_count(sq("a1"), c2), 9);
    EXPECT_EQ(king_open_count(sq("b1"), c2), 9);
    EXPECT_EQ(king_open_count(sq("a1"), c2 | Bitboard{1} << sq("b1")), 4 + 0);
    // Every file open around a centre king: 3 × 4.
    EXPECT_EQ(king_open_count(sq("e4"), 0), 12);
    // Upward for White, downward for Black; a pawn shuts its file.
    const Bitboard e5 = Bitboard{1} << sq("e5");
    EXPECT_EQ(open_toward_enemy(Bitboard{1} << sq("e1") | Bitboard{1} << sq("f1"), e5, WHITE), 0x20);
    EXPECT_EQ(open_toward_enemy(Bitboard{1} << sq("e8") | Bitboard{1} << sq("f8"), e5, BLACK), 0x20);
    EXPECT_EQ(open_toward_enemy(Bitboard{1} << sq("e8"), 0, BLACK), 0x10);
}

TEST_F(ShelterTest, PawnStorms)
{
    const struct {
        const char* fen;
        const char* without; // the same but for the storm
        int added;           // to White's danger
        bool wings;
    } cases[] = {
        // g4 (advancement 4): STORM 2, g3 free in front of it with f2/h2 beside: +1.
        {"6k1/8/8/8/6p1/8/5PPP/6K1 w - - 0 1", "6k1/8/6p1/8/8/8/5PPP/6K1 w - - 0 1", 3, false},
        // A defender outside the wide zone adds nothing at row 1.
        {"6k1/8/8/7p/6p1/8/5PPP/6K1 w - - 0 1", "6k1/8/6p1/7p/8/8/5PPP/6K1 w - - 0 1", 3, false},
        // g3 (row 2) defended by h4 inside the wide zone: 8 + 2; g2 stops the free-square bonus.
        {"6k1/8/8/8/7p/6p1/5PPP/6K1 w - - 0 1", "6k1/8/6p1/8/7p/8/5PPP/6K1 w - - 0 1", 10, false},
        // Kings on opposite wings: STORM_OPPOSITE[4] on top.
        {"2k5/8/8/8/6p1/8/5PPP/6K1 w - - 0 1", "2k5/8/6p1/8/8/8/5PPP/6K1 w - - 0 1", 4, true},
    };
    for (const auto& c : cases) {
        const int with = shelter(c.fen).king_danger[WHITE];
        EXPECT_EQ((record.flags & KINGS_OPPOSITE_WINGS) != 0, c.wings) << c.fen;
        EXPECT_EQ(with - shelter(c.without).king_danger[WHITE], c.added) << c.fen;
    }
}

TEST_F(ShelterTest, FixtureDangers)
{
    const struct {
        const char* fen;
        int white, black;
    } cases[] = {
        // Bare kings on their squares: open lines and no enemy pawn on any file.
        // g1: KING_OPEN[4 + 4 + 4] 30, KING_LINES[29] 6 (back rank kept: all files open),
        // and files without enemy pawns g, f, h: 4 + 3 + 3.
        {"6k1/8/8/8/8/8/8/6K1 w - - 0 1", 30 + 6 + 4 + 3 + 3, 30 + 6 + 4 + 3 + 3},
        // An advanced king: KING_RANK for rank 4 on top.
        {"6k1/8/8/8/6K1/8/8/8 w - - 0 1", 15 + 30 + 6 + 4 + 3 + 3, 30 + 6 + 4 + 3 + 3},
    };
    for (const auto& c : cases) {
        const PawnRecord& r = shelter(c.fen);
        EXPECT_EQ(r.king_danger[WHITE], c.white) << c.fen;
        EXPECT_EQ(r.king_danger[BLACK], c.black) << c.fen;
    }
}

TEST_F(ShelterTest, WeakPawnBesideItsKing)
{
    // An isolated h2 beside Kg1 on a file without enemy pawns: 18 × 12 / 32 = 6 off the penalty.
    shelter("k7/p7/8/8/8/8/7P/6K1 w - - 0 1");
    EXPECT_EQ(record.open_weakness[WHITE] - pawn_stage.open_weakness[WHITE], -6);
    // An enemy pawn ahead on the file keeps the penalty.
    shelter("k7/p7/8/7p/8/8/7P/6K1 w - - 0 1");
    EXPECT_EQ(record.open_weakness[WHITE], pawn_stage.open_weakness[WHITE]);
    // Black likewise from 63 - s.
    shelter("6k1/7p/8/8/8/8/P7/K7 b - - 0 1");
    EXPECT_EQ(record.open_weakness[BLACK] - pawn_stage.open_weakness[BLACK], -6);
}

TEST_F(ShelterTest, ColourFlipSwapsTheRecord)
{
    const char* fens[] = {
        "r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R2QK2R w KQ - 0 8",
        "2kr3r/ppp2ppp/2n5/3q4/6P1/2P2N1P/PP3P2/R2Q1RK1 b - - 0 14",
        "6k1/5p1p/6p1/8/1P6/P7/2K5/8 w - - 0 40",
        "r4rk1/1pp2p1p/p2p2p1/4n3/2P1P2q/1P3P1P/PB4P1/R2Q1R1K w - - 0 20",
        "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1",
    };
    for (const char* fen : fens) {
        const PawnRecord r = shelter(fen);
        const PawnRecord& f = shelter(flip_fen(fen));
        EXPECT_EQ(r.king_danger[WHITE], f.king_danger[BLACK]) << fen;
        EXPECT_EQ(r.king_danger[BLACK], f.king_danger[WHITE]) << fen;
        EXPECT_EQ(r.open_weakness[WHITE], f.open_weakness[BLACK]) << fen;
        EXPECT_EQ(r.flags & KINGS_OPPOSITE_WINGS, f.flags & KINGS_OPPOSITE_WINGS) << fen;
    }
}

class MirrorTest : public test::EvalFixture {};

class MinorTest : public test::EvalFixture {
protected:
    // The knight and bishop terms of a position: the stage rerun on the frame the evaluation filled.
    std::int32_t minor_terms(const char* fen)
    {
        eval(fen);
        std::int32_t M = 0;
        evaluate_minors(cpu->board, cpu->frames[0], M);
        return M;
    }
};

TEST_F(MinorTest, KnightOutposts)
{
    const struct {
        const char* fen;
        std::int32_t term;
    } cases[] = {
        // d5 in a hole, defended from c4 and e4, nothing ahead: f 350, t 25: 34 on KNIGHT_PST 44 and base -5
        // (span 7, two pawns each).
        {"7k/p6p/8/3N4/2P1P3/8/8/K7 w - - 0 1", 44 - 5 + 34},
        // Undefended, a Black pawn on d6: f 150, 14 (span 7, one pawn on average: base -5).
        {"7k/p6p/3p4/3N4/8/8/8/K7 w - - 0 1", 44 - 5 + 14},
    };
    for (const auto& c : cases)
        EXPECT_EQ(minor_terms(c.fen), c.term) << c.fen;
}

TEST_F(MinorTest, TrappedBishopsAndThePair)
{
    const struct {
        const char* fen;
        int white_trapped, black_trapped, pair;
    } cases[] = {
        {"7k/B7/1p6/8/8/8/8/K7 w - - 0 1", 125, 0, 0},
        {"k7/B6B/1p4p1/8/8/8/8/K7 w - - 0 1", 125, 0, 20}, // once, with a second trapped bishop
        {"7k/B7/8/1p6/8/8/8/K7 w - - 0 1", 0, 0, 0},
        {"7k/8/8/8/8/1P4P1/b6b/K7 w - - 0 1", 0, 125, -20},
        {"rn1qk1nr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 0, 15},  // 16 pawns
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 0, 0},  // both pairs
    };
    for (const auto& c : cases) {
        eval(c.fen);
        EXPECT_EQ(trapped_bishop(cpu->board, WHITE), c.white_trapped) << c.fen;
        EXPECT_EQ(trapped_bishop(cpu->board, BLACK), c.black_trapped) << c.fen;
        EXPECT_EQ(bishop_pair(cpu->board), c.pair) << c.fen;
    }
}

TEST_F(MinorTest, KingAttackNeedsQueenAndAnotherPiece)
{
    const struct {
        const char* fen;
        int queen_attack, attack_on_black, white_defence;
    } cases[] = {
        // Knight three squares from g8: KNIGHT_KING_ATTACK 7; beside its own king: -4. The queen on e1
        // adds its floor at distance 7 (-18) to Black's count and, seeing e4 by its king, -1 to White's.
        {"6k1/8/8/4KN2/8/8/8/4Q3 w - - 0 1", 1, 7 - 18, -4 - 1},
        {"6k1/8/8/4KN2/8/8/8/8 w - - 0 1", 0, 0, -4},
        {"6k1/8/8/4K3/8/8/8/4Q3 w - - 0 1", 0, -18, -1},
    };
    for (const auto& c : cases) {
        eval(c.fen);
        const SearchFrame& ply = cpu->frames[0];
        EXPECT_EQ(ply.queen_attack[WHITE], c.queen_attack) << c.fen;
        EXPECT_EQ(ply.attack_count[BLACK], c.attack_on_black) << c.fen;
        EXPECT_EQ(ply.attack_count[WHITE], c.white_defence) << c.fen;
    }
    // The start position: every minor far from the enemy king, no outposts or traps: symmetric 0.
    EXPECT_EQ(minor_terms("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"), 0);
}

class MajorTest : public test::EvalFixture {
protected:
    int rook(const char* fen, const char* square)
    {
        eval(fen);
        return rook_term(cpu->board, cpu->frames[0], WHITE, sq(square));
    }
};

TEST_F(MajorTest, RookTermsByDifference)
{
    // Pairs of positions that differ only in what one rule looks at, so mobility cancels.
    const struct {
        const char* with;
        const char* without;
        const char* rook;
        int difference;
    } cases[] = {
        // c7 against Ka8 shuts the king in (25; against Kb8 the c7 square itself is not attacked: 12 only).
        {"k7/2R5/8/8/8/8/8/K7 w - - 0 1", "1k6/2R5/8/8/8/8/8/K7 w - - 0 1", "c7", 25},
        // A free passer on rank 5: 45 more.
        {"k7/2R5/8/4P3/8/8/8/K7 w - - 0 1", "k7/2R5/4b3/4P3/8/8/8/K7 w - - 0 1", "c7", 45},
        // A Black rook on e7 seen along the rank cancels the whole seventh-rank term (12 + 25).
        {"k3r3/2R5/8/8/8/8/8/K7 w - - 0 1", "k7/2R1r3/8/8/8/8/8/K7 w - - 0 1", "c7", 37},
        // Behind the own passer on e6: ROOK_OWN_PASSER[5]; f7 makes e6 no passer.
        {"k7/8/4P3/8/8/8/8/K3R3 w - - 0 1", "k7/5p2/4P3/8/8/8/8/K3R3 w - - 0 1", "e1", 25},
        {"k7/8/4P3/8/8/4R3/8/K3R3 w - - 0 1", "k7/5p2/4P3/8/8/4R3/8/K3R3 w - - 0 1", "e1", 0},
        {"k7/8/4P3/8/8/4R3/8/K3R3 w - - 0 1", "k7/5p2/4P3/8/8/4R3/8/K3R3 w - - 0 1", "e3", 25},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rook(c.with, c.rook) - rook(c.without, c.rook), c.difference) << c.with;
}

TEST_F(MajorTest, QueensAndAttackSets)
{
    // The start position: no safe square for either queen, QUEEN_PST 0 on d1: only the tropism at distance 7.
    eval("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    SearchFrame& ply = cpu->frames[0];
    EXPECT_EQ(queen_term(cpu->board, ply, WHITE, sq("d1")), -1);
    EXPECT_EQ(queen_term(cpu->board, ply, BLACK, sq("d8")), -1);
    // The sets the pickers read: all attacks, with and without the king.
    eval("4k3/8/8/8/8/8/8/R3K2Q w - - 0 1");
    EXPECT_TRUE(ply.attacks_below_queen[WHITE] & (Bitboard{1} << sq("a8")));
    EXPECT_FALSE(ply.attacks_below_queen[WHITE] & (Bitboard{1} << sq("h8")));
    EXPECT_TRUE(ply.queen_attacks[WHITE] & (Bitboard{1} << sq("h8")));
    EXPECT_TRUE(ply.attacks_no_king[WHITE] & (Bitboard{1} << sq("h8")));
    EXPECT_FALSE(ply.attacks_no_king[WHITE] & (Bitboard{1} << sq("e2")));
    EXPECT_TRUE(ply.attacks_all[WHITE] & (Bitboard{1} << sq("e2")));
}

class ThreatTest : public test::EvalFixture {
protected:
    // The threat stage's score, rerun on the frame the evaluation filled; `count` gets what it adds
    // to White's attack count.
    std::int32_t threats(const char* fen, int* count = nullptr)
    {
        eval(fen);
        SearchFrame& ply = cpu->frames[0];
        const int before = ply.attack_count[WHITE];
        std::int32_t E = 0;
        evaluate_threats(cpu->board, ply, E);
        if (count)
            *count = ply.attack_count[WHITE] - before;
        return E;
    }
    int gain(int square, int colour) { return -exchange_loss(cpu->board, square, colour); }
};

TEST_F(ThreatTest, MaterialRules)
{
    const struct {
        const char* fen;
        int term;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/R3K2n w - - 0 1", 45},      // the exchange
        {"4k3/8/8/8/8/8/8/R1B1K1bb w - - 0 1", 15},   // against two bishops
        {"r3k2N/8/8/8/8/8/8/4K3 w - - 0 1", -45},     // Black's exchange
        {"4k3/8/8/8/8/8/8/RN2K1N1 w - - 0 1", 50},    // two pieces more (and no exchange rule)
    };
    for (const auto& c : cases)
        EXPECT_EQ(threats(c.fen), c.term) << c.fen;
}

TEST_F(ThreatTest, ThreatenedPiecesPinsAndBatteries)
{
    // Knight c4 attacked by a pawn and bishop h1 by a rook, nothing of Black's threatened: half the smaller gain.
    const std::int32_t two = threats("8/8/4k3/3p4/2N5/8/4K3/1r5B w - - 0 1");
    const int smaller = std::min(gain(test::sq("c4"), BLACK), gain(test::sq("h1"), BLACK));
    EXPECT_GT(smaller, 0);
    EXPECT_EQ(two, -(smaller / 2));
    // Only the knight: nothing.
    EXPECT_EQ(threats("8/8/4k3/3p4/2N5/8/4K3/8 w - - 0 1"), 0);
    // The same with Black to move: Black is not the side in danger.
    EXPECT_EQ(threats("8/8/4k3/3p4/2N5/8/4K3/1r5B b - - 0 1"), 0);

    // Qh3 and Bb7 threaten mate on g2: the king counts as a threatened piece worth 500, so the knight
    // attacked by b5 costs half its gain; 10 on White's attack count.
    int mate_count = 0;
    const std::int32_t contact = threats("k7/1b6/8/1p6/2N5/7q/5P1P/6K1 w - - 0 1", &mate_count);
    EXPECT_EQ(contact, -(gain(test::sq("c4"), BLACK) / 2));
    EXPECT_EQ(mate_count, 10);

    // Bb4 pins Nc3 to Ke1: max(33, half of Black's gain on c3).
    const std::int32_t pinned = threats("4k3/8/8/8/1b6/2N5/8/4K3 w - - 0 1");
    EXPECT_EQ(pinned, -std::max(33, gain(test::sq("c3"), BLACK) / 2));
    // A bishop on the line moves along it: no pin term.
    EXPECT_EQ(threats("4k3/8/8/8/1b6/8/3B4/4K3 w - - 0 1"), 0);
    // Re8 behind Ne5 against Ke1: a battery, 10 on White's attack count and -24.
    int count = 0;
    EXPECT_EQ(threats("4r1k1/8/8/4n3/8/8/8/R3K2N w - - 0 1", &count), -24);
    EXPECT_EQ(count, 10);
}

TEST(KingSafety, CombineKingDanger)
{
    const struct {
        int a, b, combined;
    } cases[] = {{0, 0, 0}, {10, 45, 60}, {40, 5, 15}, {5, 80, 110}, {29, 61, 30 + 61}, {0, -5, -10}};
    for (const auto& c : cases)
        EXPECT_EQ(combine_king_danger(c.a, c.b), c.combined) << c.a << ", " << c.b;
}

class KingSafetyTest : public test::EvalFixture {
protected:
    // The king stage rerun with the given static dangers and empty attack counts, on a running score
    // of the material alone.
    std::int32_t king_terms(const char* fen, int white_danger = 0, int black_danger = 0, bool wings = false)
    {
        eval(fen);
        SearchFrame& ply = cpu->frames[0];
        ply.static_danger[WHITE] = white_danger;
        ply.static_danger[BLACK] = black_danger;
        ply.attack_count[WHITE] = ply.attack_count[BLACK] = 0;
        ply.pawn_record.flags = wings ? ply.pawn_record.flags | KINGS_OPPOSITE_WINGS
                                      : ply.pawn_record.flags & ~KINGS_OPPOSITE_WINGS;
        std::int32_t S = cpu->board.mat_balance;
        evaluate_king_safety(cpu->board, ply, S);
        return S - cpu->board.mat_balance;
    }
};

TEST_F(KingSafetyTest, AttackCase)
{
    // Queen, rook and knight a side, nothing near either king: only the static term of White's danger 20.
    const char* full = "r2q2kn/8/8/8/8/8/8/N2Q2KR w - - 0 1";
    EXPECT_EQ(king_terms(full, 20), -60);
    EXPECT_EQ(king_terms(full, 20, 0, true), -60 * 128 / 90); // -85 with the kings on opposite wings
    EXPECT_EQ(king_terms(full), 0);
    // Against queen and rook only the danger is cut to 30 and the term stops at -25.
    EXPECT_EQ(king_terms("r2q2k1/8/8/8/8/8/8/N2Q2KR w - - 0 1", 45), -25);
    EXPECT_EQ(cpu->frames[0].static_danger[WHITE], 30);
    // The fianchetto with its bishop: +12.
    EXPECT_EQ(king_terms("rn1q2k1/8/8/8/8/6P1/5PBP/1N1Q2K1 w - - 0 1"), 12);
}

TEST_F(KingSafetyTest, EndgamesShutInRooksAndMaterialAhead)
{
    const struct {
        const char* fen;
        int term;
    } cases[] = {
        // Kingside table, factor 170: Kg1 -30 -> -39, Ka8 -100 -> -132; Rh1 shut in by Kg1 and h2: -45;
        // a rook and a pawn ahead with no pieces left: +110.
        {"k7/8/8/8/8/8/7P/6KR w - - 0 1", -39 + 132 - 45 + 110},
        {"k7/8/8/7P/8/8/8/6KR w - - 0 1", -39 + 132 + 110},
        // No pawns: the open table, ahead equal to here: Ke1 -25 -> -33, Ka8 -65 -> -86.
        {"k7/8/8/8/8/8/8/4K2R w - - 0 1", -33 + 86 + 110},
    };
    for (const auto& c : cases)
        EXPECT_EQ(king_terms(c.fen), c.term) << c.fen;
}

class DrawTest : public test::EvalFixture {
protected:
    // The index for a score of `S` (its sign names the strong side) on the frame the evaluation filled.
    int index(const char* fen, std::int32_t S)
    {
        eval(fen);
        return draw_scale_index(cpu->board, cpu->frames[0], S);
    }
};

TEST_F(DrawTest, DrawishnessIndex)
{
    const struct {
        const char* fen;
        std::int32_t S;
        int k;
    } cases[] = {
        {"rnb1kbnr/8/8/8/8/8/8/RNB1KBNR w - - 0 1", 100, 0}, // more than six pieces
        {"7k/8/8/8/7P/8/7P/1B2K3 w - - 0 1", 300, 18},       // light bishop, h-pawns, king in the h8 corner
        {"7k/8/8/8/7P/8/7P/2B1K3 w - - 0 1", 300, 0},        // the right bishop: ended by the material
        {"k7/p7/8/8/8/8/8/K6b b - - 0 1", -300, 18},          // Black's wrong corner at a1
        {"7k/8/8/8/8/8/8/N3K3 w - - 0 1", 300, 18},          // a knight up without pawns
        {"r6k/8/8/8/8/8/8/RN2K3 w - - 0 1", 300, 18},
        {"b6k/8/8/8/8/8/8/R3K3 w - - 0 1", 200, 18},         // the exchange up without pawns
        // Opposite bishops, no passer: 1 + 10.
        {"2b1k3/p4p2/8/8/8/8/P4P2/2B1K3 w - - 0 1", 50, 11},
    };
    for (const auto& c : cases)
        EXPECT_EQ(index(c.fen, c.S), c.k) << c.fen;
    // Queens on the board: never an opposite-bishop ending.
    EXPECT_LT(index("2bqk3/p4p2/8/8/8/8/P4P2/2BQK3 w - - 0 1", 50), 6);
}

// The board as FEN text (no en-passant square: the evaluation does not read it).
std::string board_fen(const Board& b)
{
    std::string fen;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const int code = b.square[rank * 8 + file];
            if (code == EMPTY) {
                ++empty;
                continue;
            }
            if (empty)
                fen += static_cast<char>('0' + empty);
            empty = 0;
            fen += piece_letter(code);
        }
        if (empty)
            fen += static_cast<char>('0' + empty);
        if (rank)
            fen += '/';
    }
    fen += b.turn == WHITE ? " w " : " b ";
    std::string castle;
    if (b.castle & WKC)
        castle += 'K';
    if (b.castle & WQC)
        castle += 'Q';
    if (b.castle & BKC)
        castle += 'k';
    if (b.castle & BQC)
        castle += 'q';
    return fen + (castle.empty() ? "-" : castle) + " - 0 1";
}

// The king's open-line count fills downward from a pawn beside the king but upward only from empty
// squares (as the shelter rule is given), so a pawn on the king's rank near it breaks the mirror.
bool one_sided_open_count(const Board& b)
{
    for (int c : {BLACK, WHITE}) {
        const int k = b.king_square[c];
        const int from = std::max(0, (k & 7) - 2), to = std::min(7, (k & 7) + 2);
        for (int f = from; f <= to; ++f)
            if (b.all_pawns & (Bitboard{1} << ((k & ~7) + f)))
                return true;
    }
    return false;
}

// Random games that favour promotions (to queens and knights alike): every position scores the same as
// its colour-flipped copy, and no table lookup of the evaluation leaves its table (checked in the
// sanitizer build).
TEST_F(MirrorTest, RandomPlayouts)
{
    std::mt19937 random(20261215);
    Board game;
    Move moves[256];
    int positions = 0;
    for (int playout = 0; playout < 24; ++playout) {
        int used = 0;
        ASSERT_EQ(set_board_from_fen(game, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", &used), PARSE_OK);
        for (int ply = 0; ply < 160; ++ply) {
            const int count = legal_moves(game, moves);
            if (count == 0)
                break;
            Move chosen = moves[random() % count];
            for (int i = 0; i < count; ++i)
                if (move_promotion(moves[i]) && random() % 2 == 0)
                    chosen = moves[i];
            make_move(game, chosen);
            if (one_sided_open_count(game))
                continue;
            const std::string fen = board_fen(game);
            const std::int32_t score = eval(fen);
            EXPECT_EQ(score, eval(flip_fen(fen))) << fen;
            EXPECT_LE(std::abs(score), kEvalLimit);
            ++positions;
        }
    }
    EXPECT_GT(positions, 500);
}

TEST_F(MirrorTest, RacesAndPawnEndings)
{
    const struct {
        const char* fen;
        int race, ending;
    } cases[] = {
        // a4 and a king in the corner: outside both squares; the king beside the pawn has a free step (+200).
        {"7k/8/8/8/P7/1K6/8/8 w - - 0 1", 540, 25 + 30 + 200},
        // f6 is outside the plain square only: a runner with White to move, caught with Black to move.
        {"8/8/5k2/8/P7/8/8/7K w - - 0 1", 540, 25 + 30},
        {"8/8/5k2/8/P7/8/8/7K b - - 0 1", 0, 25 + 30},
        {"8/8/6k1/8/P7/8/8/7K b - - 0 1", 540, 25 + 30},
        // Both queen in three: nothing, unless the first queen checks (Kh8 on b8's rank) or sees h1 from a8.
        {"8/8/8/1P4k1/7p/8/K7/8 w - - 0 1", 0, 0},
        {"7k/8/8/1P6/7p/8/K7/8 w - - 0 1", 540, 0},
        {"8/8/8/P5k1/7p/8/8/1K6 w - - 0 1", 540, 0},
        // Black a tempo ahead with Black to move: Black queens first and wins the race.
        {"8/8/8/1P4k1/7p/8/K7/8 b - - 0 1", 0, 0},
        {"8/8/8/1P4k1/8/7p/K7/8 b - - 0 1", -540, 0},
        // Kings cut off: White's on e4 is right of the Black king and left of all Black pawns.
        {"8/8/8/1k4pp/4K3/8/6PP/8 w - - 0 1", 0, 150},
    };
    for (const auto& c : cases) {
        eval(c.fen);
        const SearchFrame& ply = cpu->frames[0];
        EXPECT_EQ(race_score(cpu->board, ply.pawn_record), c.race) << c.fen;
        EXPECT_EQ(pawn_ending_score(cpu->board, ply.pawn_record, ply), c.ending) << c.fen;
    }
}

class PasserTest : public test::EvalFixture {
protected:
    // The passed and candidate pawn terms of a position, before the weights: the stage rerun on the
    // frame the evaluation filled, with the passed-pawn weight in and out.
    std::int32_t passer_terms(const char* fen)
    {
        eval(fen);
        SearchFrame& ply = cpu->frames[0];
        auto stage = [&](std::int32_t weight) {
            g_state.options.eval_passed_pawn_scoring = weight;
            std::int32_t P = 0;
            evaluate_passers(cpu->board, ply.pawn_record, ply, P);
            return P;
        };
        return stage(128) - stage(0);
    }
};

TEST_F(PasserTest, PassedPawnTerms)
{
    const struct {
        const char* fen;
        std::int32_t term;
    } cases[] = {
        // e7 free, Black king far beyond it (distance 4: factor 128, +1), no Black rook, queen or bishop (+2):
        // curve[23] = 142.
        {"k7/4P3/8/8/8/8/8/K7 w - - 0 1", 142},
        // Held by the king on e8: factor 80 on curve[22] = 135.
        {"4k3/4P3/8/8/8/8/8/K7 w - - 0 1", 84},
        // e5 blockaded: rook 72, bishop on the d/e-file ranks 4-5 64, each on curve[9] = 47,
        // at least 25 on rank 5; the own king beside the pawn adds 32 to the factor.
        {"7k/8/4r3/4P3/8/8/8/K7 w - - 0 1", 26},
        {"7k/8/4b3/4P3/8/8/8/K7 w - - 0 1", 25},
        {"7k/8/4r3/3KP3/8/8/8/8 w - - 0 1", 47 * 104 / 128},
        {"7k/8/4b3/3KP3/8/8/8/8 w - - 0 1", 47 * 96 / 128},
        // Far passers a5 and h5 against a bare king on e8: 6 each; a5 128, h5 121.
        {"4k3/8/8/P6P/8/8/8/K7 w - - 0 1", 128 + 121},
        // With three Black pieces no far-passer bonus: curve[15] and curve[14].
        {"4k3/8/8/P6P/8/8/8/K4nnn w - - 0 1", 86 + 79},
        // Candidate a4 (majority against b6): base 10, king distance 7 (+2), b4 beside with b5 free (+3):
        // candidate curve[15] = 29.
        {"7k/8/1p6/8/PPP5/8/8/K7 w - - 0 1", 29},
    };
    for (const auto& c : cases)
        EXPECT_EQ(passer_terms(c.fen), c.term) << c.fen;
}

TEST_F(MirrorTest, FlippedPositionsScoreTheSame)
{
    EXPECT_EQ(flip_fen("4k3/8/8/3pP3/8/8/8/R3K2R w KQ d6 0 1"), "r3k2r/8/8/8/3Pp3/8/8/4K3 b kq d3 0 1");
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R2QK2R w KQ - 0 8",
        "2kr3r/ppp2ppp/2n5/3q4/6P1/2P2N1P/PP3P2/R2Q1RK1 b - - 0 14",
        "r4rk1/1pp2p1p/p2p2p1/4n3/2P1P2q/1P3P1P/PB4P1/R2Q1R1K w - - 0 20",
        "6k1/5p1p/6p1/8/1P6/P7/2K5/8 w - - 0 40",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "4k3/8/8/P6P/8/8/8/K4nnn w - - 0 1",
        "7k/8/4r3/3KP3/8/8/8/8 b - - 0 1",
        "8/5k2/1p6/1Pp5/2P2K2/8/8/8 w - - 0 1",
        "2r3k1/1P3ppp/8/8/p7/8/5PPP/2R3K1 w - - 0 1",
        "7k/8/8/8/P7/1K6/8/8 w - - 0 1",
        "8/8/5k2/8/P7/8/8/7K b - - 0 1",
        "8/8/8/P5k1/7p/8/8/1K6 w - - 0 1",
        "8/8/8/1P4k1/8/7p/K7/8 b - - 0 1",
        "8/8/8/1k4pp/4K3/8/6PP/8 w - - 0 1",
        "7k/p6p/8/3N4/2P1P3/8/8/K7 w - - 0 1",
        "k7/B6B/1p4p1/8/8/8/8/K7 w - - 0 1",
        "6k1/8/8/4KN2/8/8/8/4Q3 b - - 0 1",
        "k7/2R5/8/4P3/8/8/8/K7 w - - 0 1",
        "k7/8/4P3/8/8/4R3/8/K3R3 b - - 0 1",
        "r4rk1/pp3ppp/2q5/3p4/3P4/2Q5/PP3PPP/R4RK1 w - - 0 1",
        "8/8/4k3/3p4/2N5/8/4K3/1r5B w - - 0 1",
        "4k3/8/8/8/1b6/2N5/8/4K3 w - - 0 1",
        "4r1k1/8/8/4n3/8/8/8/R3K2N b - - 0 1",
        "4k3/8/8/8/8/8/8/R1B1K1bb w - - 0 1",
        "rn1q2k1/8/8/8/8/6P1/5PBP/1N1Q2K1 w - - 0 1",
        "k7/8/8/8/8/8/7P/6KR b - - 0 1",
        "7k/8/8/8/7P/8/7P/1B2K3 w - - 0 1",
        "2b1k3/p4p2/8/8/8/8/P4P2/2B1K3 b - - 0 1",
        "r6k/8/8/8/8/8/8/RN2K3 w - - 0 1",
        "r1bq1rk1/ppp2ppp/2n2n2/3pp3/8/2NP1NP1/PPP1PPBP/R1BQ1RK1 w - - 0 8",
        "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq - 0 5",
    };
    for (const char* fen : fens)
        EXPECT_EQ(eval(fen), eval(flip_fen(fen))) << fen;
}

} // namespace
} // namespace brint

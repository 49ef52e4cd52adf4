// Recognisers and the built-in endgame tables.
#include <cstring>
#include <fstream>
#include <iterator>

#include "endgame/egtb_index.h"
#include "endgame/recognisers.h"
#include "eval/eval_tables.h"
#include "fixture.h"
#include "moves/movegen.h"

namespace dvin {
namespace {

using test::sq;

std::vector<std::uint8_t> read_file(const std::string& name)
{
    std::ifstream in(std::string(DVIN_EGTB_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A three- or two-man position without the FEN parser (fast enough for every placement).
void place(Position& p, std::initializer_list<std::pair<int, int>> men, int whiteToMove)
{
    std::memset(&p, 0, offsetof(Position, ply));
    p.w_king_square = p.b_king_square = 64;
    p.ply = 0;
    p.state[0] = PositionState{};
    for (auto [code, square] : men)
        position_addPiece(p, code, square);
    p.side_to_move = whiteToMove;
    int own = whiteToMove ? p.w_king_square : p.b_king_square;
    p.state[0].in_check = u8(movegen_isSquareAttacked(p, own, !whiteToMove));
    p.key_history_count = 1;
}

class EndgameTest : public test::EngineTest {
public:
    Position pos;
    int recognise(int& score, int& bound)
    {
        Recogniser r = recogniser_table[pos.w_signature][pos.b_signature];
        return r ? r(pos, score, bound) : 0;
    }
    int kqk_entry(const std::uint8_t* t, int i) { return (t[i / 2] >> (i % 2 ? 4 : 0)) & 15; }
};

TEST_F(EndgameTest, TellingEntries)
{
    int i = egtb_kxkIndex(sq("b6"), sq("a8"), sq("h7"));
    EXPECT_EQ(kqk_entry(kqkStrong, i), 1);
    EXPECT_EQ(kqk_entry(kqkWeak, egtb_kxkIndex(sq("b6"), sq("a8"), sq("b7"))), 15);
    EXPECT_EQ(krkWeak[egtb_kxkIndex(sq("b6"), sq("a8"), sq("h8"))], 31);
    struct Case {
        const char *k, *p, *bare;
        int strong, weak;
    } cases[] = {{"e6", "e5", "e8", 11, 12}, {"e1", "e2", "e8", 22, 0}, {"a6", "a5", "a8", 0, 0}};
    for (const Case& c : cases) {
        int idx = egtb_kpkIndex(sq(c.k), sq(c.bare), sq(c.p));
        EXPECT_EQ(kpkStrong[idx], c.strong) << c.k;
        EXPECT_EQ(kpkWeak[idx], c.weak) << c.k;
    }
}

TEST_F(EndgameTest, RangesAndSizes)
{
    auto range = [](auto get, int n) {
        std::set<int> values;
        for (int i = 0; i < n; ++i)
            values.insert(get(i));
        return values;
    };
    auto kqs = range([&](int i) { return kqk_entry(kqkStrong, i); }, KXK_ENTRIES);
    auto kqw = range([&](int i) { return kqk_entry(kqkWeak, i); }, KXK_ENTRIES);
    auto krs = range([&](int i) { return int(krkStrong[i]); }, KXK_ENTRIES);
    auto krw = range([&](int i) { return int(krkWeak[i]); }, KXK_ENTRIES);
    auto kps = range([&](int i) { return int(kpkStrong[i]); }, KPK_ENTRIES);
    auto kpw = range([&](int i) { return int(kpkWeak[i]); }, KPK_ENTRIES);
    EXPECT_EQ(*kqs.rbegin(), 10);
    EXPECT_EQ(*std::prev(kqw.end(), 2), 10);
    EXPECT_EQ(*kqw.rbegin(), 15);
    EXPECT_EQ(*krs.rbegin(), 16);
    EXPECT_EQ(*std::prev(krw.end(), 2), 16);
    EXPECT_EQ(*krw.rbegin(), 31);
    EXPECT_EQ(*kps.rbegin(), 28);
    EXPECT_EQ(*kpw.rbegin(), 28);

    const char* names[6] = {"kqk_strong", "kqk_weak", "krk_strong", "krk_weak", "kpk_strong", "kpk_weak"};
    for (int t = 0; t < 6; ++t) {
        std::vector<std::uint8_t> packed = read_file(std::string(names[t]) + ".pack");
        std::vector<std::uint8_t> raw = read_file(std::string(names[t]) + ".bin");
        ASSERT_EQ(raw.size(), ENDGAME_TABLE_SIZES[t]) << names[t];
        std::vector<std::uint8_t> out(ENDGAME_TABLE_SIZES[t] + 16, 0);
        EXPECT_EQ(data_unpack(packed.data(), packed.size(), out.data(), out.size()), ENDGAME_TABLE_SIZES[t]) << names[t];
        out.resize(ENDGAME_TABLE_SIZES[t]);
        EXPECT_EQ(out, raw) << names[t];
        EXPECT_EQ(std::memcmp(endgame_table(t), raw.data(), raw.size()), 0) << names[t];
    }
}

// Every placement, both sides to move, either colour strong: the recogniser
// gives the generator's full-board value, or declines in an illegal position.
void check_ending(EndgameTest& t, Position& pos, const char* file, int piece, int flag)
{
    std::vector<std::uint8_t> full = read_file(file);
    ASSERT_EQ(full.size(), 2u * 64 * 64 * 64);
    const bool pawn = piece == WP;
    int checked = 0, mismatches = 0;
    for (int white = 1; white >= 0; --white)
        for (int pc = 0; pc < 64; ++pc) {
            if (pawn && (pc < 8 || pc > 55))
                continue;
            for (int bk = 0; bk < 64; ++bk)
                for (int sk = 0; sk < 64; ++sk) {
                    if (sk == bk || sk == pc || bk == pc)
                        continue;
                    int m = white ? 0 : 56;  // Black strong: the same position with ranks mirrored
                    for (int stm = 0; stm < 2; ++stm) {
                        int strongToMove = stm == 0;
                        place(pos, {{white ? WK : BK, sk ^ m}, {white ? BK : WK, bk ^ m}, {white ? piece : piece + 6, pc ^ m}},
                              strongToMove ? white : !white);
                        bool adjacentKings = distance[sk][bk] <= 1;
                        int other = pos.side_to_move ? pos.b_king_square : pos.w_king_square;
                        bool illegal = adjacentKings || movegen_isSquareAttacked(pos, other, pos.side_to_move);
                        int score = 12345, bound = 0;
                        int answered = t.recognise(score, bound);
                        if (illegal) {
                            if (answered && mismatches++ < 5)
                                ADD_FAILURE() << file << " answered an illegal position " << sk << " " << bk << " " << pc;
                            continue;
                        }
                        int v = full[stm * 262144 + sk + 64 * bk + 4096 * pc];
                        int expected = strongToMove ? (v ? 64000 - 2 * v : 0) : (v == 0 ? 0 : v >= flag ? -63999 : 2 * v - 63999);
                        ++checked;
                        if ((!answered || bound != 1 || score != expected) && mismatches++ < 5)
                            ADD_FAILURE() << file << " sk " << sk << " bk " << bk << " pc " << pc << " white " << white
                                          << " stm " << stm << ": " << answered << " " << score << " want " << expected;
                    }
                }
        }
    EXPECT_EQ(mismatches, 0) << file;
    EXPECT_GT(checked, 100000) << file;
}

TEST_F(EndgameTest, RecognisersAgreeWithTheGenerator)
{
    check_ending(*this, pos, "kqk_full.bin", WQ, 15);
    check_ending(*this, pos, "krk_full.bin", WR, 31);
    check_ending(*this, pos, "kpk_full.bin", WP, 1000);
}

TEST_F(EndgameTest, DrawsAndBounds)
{
    struct Case {
        const char* fen;
        int answers;  // -1: declines
        int score, bound;
    } cases[] = {
        {"k7/8/8/8/8/8/8/7K w", 1, 0, 1},
        {"k7/8/8/8/8/8/8/5N1K w", 1, 0, 1},
        {"k7/8/8/8/8/8/8/5B1K b", 1, 0, 1},
        {"k7/8/8/8/8/8/8/4NN1K w", -1, 0, 0},
        {"k7/8/8/8/8/8/8/3B1B1K w", 1, 0, 1},                 // both bishops on light squares
        {"8/8/8/3k4/8/8/8/4BB1K w", 1, 9000 - 128 * 4 - 256 * 3, 2},  // both colours: bound for White to move
        {"8/8/8/3k4/8/8/8/4BB1K b", 1, -(9000 - 128 * 4 - 256 * 3), 3},
        {"7k/8/8/8/8/8/3N4/K6B w", 1, 9500 - 512 * 7 - 128 * 7, 2},  // light bishop, king in the dark corner
        {"7k/8/8/8/8/8/3N4/K6B b", 1, -(9500 - 512 * 7 - 128 * 7), 3},
        {"8/8/8/8/8/8/3N4/K2k3B w", -1, 0, 0},               // on the edge, d = 2? no: next to the knight
    };
    for (const Case& c : cases) {
        position_set(g_position, c.fen);
        pos = g_position;
        int score = 777, bound = 0;
        int answered = recognise(score, bound);
        if (c.answers < 0) {
            EXPECT_EQ(answered, 0) << c.fen;
        } else {
            EXPECT_EQ(answered, 1) << c.fen;
            EXPECT_EQ(score, c.score) << c.fen;
            EXPECT_EQ(bound, c.bound) << c.fen;
        }
    }
    struct Corner {
        const char* fen;
        int answers;
    } corners[] = {
        {"8/8/8/8/8/8/b6B/5k1K w", 0},      // KBKB: Kh1, Bh2, light black bishop, Black Kf1
        {"8/8/8/4k3/8/8/b6B/7K b", 1},      // the Black king on e5 instead: draw
        {"7k/8/8/8/8/8/1N6/K6n w", 0},      // KNKN: Ka1 with Nb2
        {"7k/8/8/8/8/2N5/8/K6n w", 1},      // knight on c3: draw
    };
    for (const Corner& c : corners) {
        std::string fen = c.fen;
        position_set(g_position, fen.c_str());
        pos = g_position;
        int score = 777, bound = 0;
        EXPECT_EQ(recognise(score, bound), c.answers) << fen;
        if (c.answers) {
            EXPECT_EQ(score, 0) << fen;
            EXPECT_EQ(bound, 1) << fen;
        }
    }
    // Positions the set-up refuses, reached only by unchecked captures: declined.
    int score, bound;
    place(pos, {{WK, sq("b1")}, {BK, sq("a1")}}, 1);
    EXPECT_EQ(recognise(score, bound), 0);
    place(pos, {{WK, sq("b6")}, {BK, sq("a8")}, {WQ, sq("a1")}}, 1);
    EXPECT_EQ(recognise(score, bound), 0);
    place(pos, {{WK, sq("b6")}, {BK, sq("a8")}, {WQ, sq("a1")}}, 0);
    EXPECT_EQ(recognise(score, bound), 1);
    EXPECT_EQ(score, 2 * 1 - 63999);  // mated after the next move
    place(pos, {{WK, sq("b6")}, {BK, sq("a8")}, {WQ, sq("b7")}}, 0);
    EXPECT_EQ(recognise(score, bound), 1);
    EXPECT_EQ(score, -63999);  // checkmated
}

} // namespace
} // namespace dvin

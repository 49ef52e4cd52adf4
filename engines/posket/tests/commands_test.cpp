#include <regex>
#include <sstream>

#include "bench.h"
#include "eval.h"
#include "fixture.h"
#include "testing/engine_process.h"

namespace posket::test {
namespace {

class Commands : public PosketTest {
protected:
    void SetUp() override
    {
        PosketTest::SetUp();
        ENG_NAME_VER = "Posket 1800";
        si.check_input = true;
        si.bench_mode = si.fixed_time = false;
    }
    void TearDown() override { bench_depth_limit = 0; }
    template <typename F>
    static std::vector<std::string> lines_of(F f)
    {
        testing::internal::CaptureStdout();
        f();
        std::istringstream in(testing::internal::GetCapturedStdout());
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
    static int count_matching(const std::vector<std::string>& lines, const char* pattern)
    {
        const std::regex re(pattern);
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return std::regex_match(l, re); }));
    }
};

TEST_F(Commands, PrintBoardOfTheStart)
{
    const auto out = lines_of([] { print_board(); });
    const std::vector<std::string> expected = {"",
                                               "8  r n b q k b n r",
                                               "7  o o o o o o o o",
                                               "6  . . . . . . . .",
                                               "5  . . . . . . . .",
                                               "4  . . . . . . . .",
                                               "3  . . . . . . . .",
                                               "2  P P P P P P P P",
                                               "1  R N B Q K B N R",
                                               "",
                                               "   a b c d e f g h",
                                               ""};
    EXPECT_EQ(out, expected);
}

TEST_F(Commands, BenchPrintsItsBlocksAndTableAndRepeatsItsNodes)
{
    bench_depth_limit = 2;
    const auto first = lines_of([] { HandleLine("bench"); });
    ASSERT_GE(first.size(), 3u);
    EXPECT_EQ(first[0], "");
    EXPECT_EQ(first[1], "# Benchmark on 10 positions:");
    EXPECT_EQ(first[2], "");
    for (int i = 0; i < 10; ++i) {
        const auto at = std::find(first.begin(), first.end(), "# Position no. " + std::to_string(i + 1) + "/10");
        ASSERT_NE(at, first.end()) << i;
        ASSERT_LT(at + 2, first.end());
        EXPECT_EQ(*(at + 1), std::string("# ") + BTestPosition[i]);
        EXPECT_EQ(*(at + 2), "");
    }
    const auto head = std::find(first.begin(), first.end(), "# Posket 1800 fixed depth Bench Results");
    ASSERT_NE(head, first.end());
    EXPECT_EQ(*(head - 1), "");
    EXPECT_EQ(*(head + 1), "# Pos Depth      Nodes    Time(sec)");
    EXPECT_EQ(*(head + 2), "# ----------------------------------");
    std::vector<std::string> rows(head + 3, head + 13);
    for (int i = 0; i < 10; ++i) {
        char number[4];
        std::snprintf(number, sizeof number, "%2d", i + 1);
        EXPECT_TRUE(std::regex_match(rows[i], std::regex(std::string("# ") + number + R"(    2 +\d+ +\d+\.\d{3})"))) << rows[i];
    }
    EXPECT_EQ(*(head + 13), "");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(*(head + 14), m, std::regex(R"(# t_time=\d+ msec, t_nodes=(\d+), ave_nps=\d+K, t_score=(\d+)\.)")))
        << *(head + 14);
    // The start position is back with its moves, the fixed-time flag stays.
    char fen_text[128];
    get_fen(fen_text);
    EXPECT_STREQ(fen_text, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    EXPECT_EQ(first_move[1] - first_move[0], 20);
    EXPECT_TRUE(si.fixed_time);
    EXPECT_FALSE(si.bench_mode);
    EXPECT_TRUE(si.check_input);
    // t_score: 10 for every best move equal to the expected one.
    int score = 0;
    for (int i = 0; i < 10; ++i) {
        init_board(BTestPosition[i]);
        think_to_depth(2);
        if (std::string(move_str(pv[0][0])) == BTestPosition_Sol[i]) score += 10;
    }
    EXPECT_EQ(std::stoi(m[2]), score);
    // Node counts repeat exactly.
    const auto second = lines_of([] { bench(); });
    const auto head2 = std::find(second.begin(), second.end(), "# Posket 1800 fixed depth Bench Results");
    ASSERT_NE(head2, second.end());
    for (int i = 0; i < 10; ++i) {
        auto nodes_of = [](const std::string& row) { return row.substr(0, 23); };
        EXPECT_EQ(nodes_of(*(head2 + 3 + i)), nodes_of(rows[i]));
    }
}

TEST_F(Commands, ResultRowsAndTotals)
{
    EXPECT_EQ(bench_row(3, 7, 1840825, 861), "#  3    7      1840825      0.861\n");
    EXPECT_EQ(bench_totals(15373, 29715768, 50), "# t_time=15373 msec, t_nodes=29715768, ave_nps=1933K, t_score=50.\n\n");
    EXPECT_EQ(bench_totals(0, 512, 0), "# t_time=0 msec, t_nodes=512, ave_nps=0K, t_score=0.\n\n");
    // Whole seconds in the profile table: 4999 ms is 4.
    EXPECT_EQ(profile_row(12, 9, 2500000, 4999, "e2e4"), "# 12    9      2500000            4       e2e4\n");
    EXPECT_EQ(profile_totals(100999, 250000000), "# total_time=100 sec, total_nodes=250M, average nps=2475K.\n");
    EXPECT_EQ(profile_totals(0, 0), "# total_time=0 sec, total_nodes=0M, average nps=0K.\n");
}

TEST_F(Commands, ProfileRunsTheTwentyPositions)
{
    bench_depth_limit = 1;
    const auto out = lines_of([] { HandleLine("profile"); });
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0], "# Running 20 profile positions");
    EXPECT_EQ(count_matching(out, R"(8 ( [.a-zA-Z]){8})"), 20);
    for (int i = 0; i < 20; ++i) {
        const auto at = std::find(out.begin(), out.end(), "# Profile position no. " + std::to_string(i + 1) + "/20");
        ASSERT_NE(at, out.end());
        EXPECT_EQ(*(at + 1), std::string("# Title: ") + PTitle[i]);
    }
    EXPECT_EQ(count_matching(out, R"(# Pos \d+, best move [a-h][1-8][a-h][1-8][nbrq]?)"), 20);
    const auto head = std::find(out.begin(), out.end(), "# Posket 1800 Profile Results:");
    ASSERT_NE(head, out.end());
    EXPECT_EQ(*(head + 1), "# Pos Depth      Nodes    Time(sec) SearchedMove");
    EXPECT_EQ(*(head + 2), "# -----------------------------------------------");
    EXPECT_EQ(count_matching(out, R"(# [ \d]\d    0 +\d+ +0 +[a-h][1-8][a-h][1-8][nbrq]?)"), 20);
    EXPECT_TRUE(std::regex_match(out.back(), std::regex(R"(# total_time=\d+ sec, total_nodes=\d+M, average nps=\d+K\.)"))) << out.back();
    // The last position stays on the board.
    char fen_text[128];
    get_fen(fen_text);
    EXPECT_EQ(std::string(PTestPosition[19]).rfind(fen_text, 0), 0u) << fen_text;
    EXPECT_FALSE(si.bench_mode);
    EXPECT_TRUE(si.check_input);
}

TEST_F(Commands, SymmetryCheckCountsThePairs)
{
    EXPECT_EQ(lines_of([] { HandleLine("symtestpos"); }),
              std::vector<std::string>{"# Total=152, Correct=152, Mistake=0, Correct=100%"});
    std::vector<const char*> spoiled(SymTestPosition, SymTestPosition + 304);
    spoiled[1] = "8/p4k2/8/8/8/8/8/5K2 b - - 0 1";
    EXPECT_EQ(lines_of([&] { symtestpos(spoiled.data(), 304); }),
              (std::vector<std::string>{"# Pos 0 & 1 is Not OK ??", "# Total=152, Correct=151, Mistake=1, Correct=99%"}));
}

// Square, piece and colour of the board, read through the FEN reader.
std::vector<std::pair<int, int>> board_of(const char* text, int& stm, int& rights, int& ep_square)
{
    init_board(text);
    std::vector<std::pair<int, int>> b;
    for (int s = 0; s < 64; ++s) b.emplace_back(piece[s], color[s]);
    stm = side;
    rights = castle;
    ep_square = ep;
    return b;
}

TEST_F(Commands, EverySecondSymmetryTextIsTheMirrorOfTheFirst)
{
    for (int k = 0; k < 152; ++k) {
        int s1, c1, e1, s2, c2, e2;
        const auto a = board_of(SymTestPosition[2 * k], s1, c1, e1);
        const auto b = board_of(SymTestPosition[2 * k + 1], s2, c2, e2);
        for (int s = 0; s < 64; ++s) {
            const auto [p, c] = b[s ^ 56];
            EXPECT_EQ(a[s].first, p) << k << " square " << s;
            if (p != EMPTY) {
                EXPECT_EQ(a[s].second, c ^ 1) << k << " square " << s;
            }
        }
        EXPECT_EQ(s1, s2 ^ 1) << k;
        EXPECT_EQ(c1, ((c2 & 3) << 2) | (c2 >> 2)) << k;
        EXPECT_EQ(e1, e2 == -1 ? -1 : e2 ^ 56) << k;
    }
}

TEST_F(Commands, TestSuitePrintsItsTable)
{
    bench_depth_limit = 1;
    si.check_input = false;
    const auto out = lines_of([] { testpos(); });
    EXPECT_EQ(count_matching(out, R"(# Calculating Position no\. [1-6])"), 6);
    EXPECT_EQ(count_matching(out, R"(# Pos Depth     Nodes    Time\(sec\) SearchedMove SolutionMove  Saving\(time\))"), 1);
    const auto rows = count_matching(out, R"(#  [1-6]  0 +\d+ +\d+ +[a-h][1-8][a-h][1-8] +[a-z0-9, ]+, +\d+\.\d%)");
    EXPECT_EQ(rows, 6);
    EXPECT_TRUE(std::regex_match(out.back(), std::regex(R"(# Average savings = *\d+\.\d%\.)"))) << out.back();
}

TEST_F(Commands, MinutesAndSecondsAndPathCounts)
{
    const std::pair<const char*, int> cases[] = {{"5:30", 330}, {"7", 420}, {":45", 45}, {"1:2:3", 83}, {"", 0}};
    for (auto [text, total] : cases) {
        int got = 0;
        const auto out = lines_of([&] { got = get_mps(text); });
        EXPECT_EQ(got, total) << text;
        EXPECT_EQ(out, std::vector<std::string>{"# Total Initial Time = " + std::to_string(total) + " sec."}) << text;
    }
    init_board(START_FEN);
    EXPECT_EQ(perft(0), 1);
    EXPECT_EQ(perft(1), 20);
    EXPECT_EQ(perft(2), 400);
}

TEST(PerftProgram, KiwipeteAtDepthFour)
{
    enginetest::EngineProcess p;
    ASSERT_TRUE(p.start(enginetest::programPath("posket_bench"),
                        {"perft", "4", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R", "w", "KQkq", "-", "0", "1"}));
    const enginetest::ExitResult r = p.readUntilExit(enginetest::scaled(std::chrono::milliseconds(60000)));
    ASSERT_TRUE(r.exited);
    EXPECT_TRUE(std::find(r.lines.begin(), r.lines.end(), " Nodes: 4085603") != r.lines.end());
    EXPECT_TRUE(std::find(r.lines.begin(), r.lines.end(), " Perft 4 Summary") != r.lines.end());
}

} // namespace
} // namespace posket::test

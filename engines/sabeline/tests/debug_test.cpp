// Debug commands and the tuner's "error" over the real program.
#include <gmock/gmock.h>

#include <fstream>
#include <numeric>

#include "protocol.h"

namespace sabeline {
namespace {

using test::count_prefix;
using test::Lines;

class DebugTest : public test::ProgramTest {};

std::uint64_t breakdown_sum(const Lines& lines, int& count)
{
    std::uint64_t sum = 0;
    count = 0;
    std::regex row("[a-h][1-8][a-h][1-8][qrbn]? ([0-9]+)");
    for (const std::string& l : lines) {
        std::smatch m;
        if (std::regex_match(l, m, row)) {
            sum += std::stoull(m[1]);
            ++count;
        }
    }
    return sum;
}

TEST_F(DebugTest, Perft)
{
    start();
    send({"perft 3"});
    auto total = engine.expectMatch("PERFT \\(3 mov\\): 8902 pos [0-9]+ msec \\([0-9]+ KNPS\\)");
    ASSERT_TRUE(total);
    int rows = 0;
    EXPECT_EQ(breakdown_sum(engine.before(), rows), 8902u);
    EXPECT_EQ(rows, 20);
    EXPECT_EQ(engine.readLine(), ""); // the format's own line break

    Lines one = exchange({"perft 1"});
    ASSERT_EQ(one.size(), 2u);
    EXPECT_THAT(one[0], ::testing::MatchesRegex("PERFT \\(1 mov\\): 20 pos [0-9]+ msec \\([0-9]+ KNPS\\)"));

    send({"position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "perft 3"});
    EXPECT_TRUE(engine.expectMatch("PERFT \\(3 mov\\): 97862 pos .*"));
    send({"position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", "perft 4"});
    EXPECT_TRUE(engine.expectMatch("PERFT \\(4 mov\\): 43238 pos .*"));
    EXPECT_EQ(engine.readLine(), "");

    for (const char* line : {"perft", "perft 0", "perft -2", "perft x"}) {
        Lines out = exchange({line});
        ASSERT_EQ(out.size(), 2u) << line;
        EXPECT_THAT(out[0], ::testing::MatchesRegex("PERFT \\(0 mov\\): 1 pos [0-9]+ msec \\([0-9]+ KNPS\\)")) << line;
    }
}

TEST_F(DebugTest, MoveLists)
{
    start();
    send({"gen", "isready"});
    EXPECT_TRUE(engine.expect("20 moves"));
    auto list = engine.readLine();
    ASSERT_TRUE(list);
    // The moves and no line break, so "readyok" follows on the same line.
    EXPECT_THAT(*list, ::testing::MatchesRegex("([a-h][1-8][a-h][1-8] ){20}readyok"));

    Lines captures = exchange({"position fen 4k3/8/2p5/3n4/4P3/8/8/3QK3 w - - 0 1", "gencap"});
    ASSERT_EQ(captures.size(), 5u);
    EXPECT_EQ(captures[0], "2 moves");
    EXPECT_EQ(captures[1], "e4d5 d1d5 ");   // best first
    EXPECT_EQ(captures[2], "1 moves");      // quiet checks
    EXPECT_EQ(captures[3], "d1h5 ");
    EXPECT_EQ(captures[4], "");

    Lines quiets = exchange({"position fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "genquiet"});
    ASSERT_EQ(quiets.size(), 2u);
    EXPECT_EQ(quiets[0], "9 moves");
    // Best first: the queen promotion leads.
    EXPECT_EQ(quiets[1].substr(0, 6), "a7a8q ");
}

TEST_F(DebugTest, BoardDisplayAndMoves)
{
    start();
    Lines board = exchange({"debug"});
    const Lines want = {
        "",
        "r n b q k b n r  8",
        "p p p p p p p p  7",
        ". . . . . . . .  6",
        ". . . . . . . .  5",
        ". . . . . . . .  4",
        ". . . . . . . .  3",
        "P P P P P P P P  2",
        "R N B Q K B N R  1",
        "",
        "a b c d e f g h",
        "",
        "Turn: White",
        "ep.square: 0",
        "Plynum: 0",
        "Key: 2C1717C8B76668CF",
        "PawnKey: 5C7BA93D147F5705",
        "",
        "Phase: 480",
        "OP: Material: 0\t PST: 0 ",
        "EG: Material: 0\t PST: 0 ",
    };
    EXPECT_EQ(board, want);

    Lines after = exchange({"move e2e4", "debug"});
    EXPECT_EQ(count_prefix(after, "ep.square: 20"), 1);
    EXPECT_EQ(count_prefix(after, "Plynum: 1"), 1);
    EXPECT_EQ(count_prefix(after, "Key: 7A7A85A558D88A07"), 1);
    EXPECT_EQ(count_prefix(after, "Turn: Black"), 1);

    EXPECT_EQ(exchange({"move e7e4"}), Lines{"ILLEGAL MOVE e7e4"});
    EXPECT_EQ(exchange({"move e7"}), Lines{"ILLEGAL MOVE e7"});
    EXPECT_EQ(exchange({"move 0000"}), Lines{});
    EXPECT_EQ(count_prefix(exchange({"debug"}), "Turn: White"), 1);
    EXPECT_EQ(count_prefix(exchange({"back", "debug"}), "Turn: Black"), 1);
    EXPECT_EQ(count_prefix(exchange({"back", "back", "back", "debug"}), "Plynum: 0"), 1);
    EXPECT_EQ(exchange({"move e2e5"}), Lines{"ILLEGAL MOVE e2e5"});
}

TEST_F(DebugTest, EvalPrettyAndWeights)
{
    start();
    EXPECT_EQ(exchange({"eval"}), Lines{"eval 0"});
    EXPECT_EQ(exchange({"pretty e1g1"}), Lines{"pretty 0-0"});
    EXPECT_EQ(exchange({"pretty g1f3"}), Lines{"pretty Nf3"});
    EXPECT_EQ(exchange({"pretty e2"}), Lines{"pretty "});
    // The weights change and the board goes back to the start.
    Lines lines = exchange({"move e2e4", "adn FH_MARGIN 200,250", "debug"});
    EXPECT_EQ(count_prefix(lines, "Plynum: 0"), 1);
    lines = exchange({"move e2e4", "adn material 300 300 500 900", "debug"});
    EXPECT_EQ(count_prefix(lines, "Plynum: 0"), 1);
    EXPECT_EQ(count_prefix(lines, "OP: Material: 0\t PST: 0 "), 1);
    EXPECT_EQ(exchange({"adn", "adn mobility", "adn nothing 1 2"}), Lines{});
}

TEST_F(DebugTest, StandAloneSearches)
{
    start();
    Lines ab = exchange({"alphabeta 3"});
    ASSERT_EQ(ab.size(), 1u);
    EXPECT_THAT(ab[0], ::testing::MatchesRegex("alphabeta \\(3 mov\\): -?[0-9]+ cp [0-9]+ pos [0-9]+ msec \\([0-9]+ KNPS\\)"));

    Lines pvs = exchange({"pvs 4"}, std::chrono::seconds(20));
    EXPECT_EQ(count_prefix(pvs, "pv: "), 4);
    for (int d = 1; d <= 4; ++d)
        EXPECT_EQ(count_prefix(pvs, "Search (" + std::to_string(d) + " mov): "), 1);
    ASSERT_FALSE(pvs.empty());
    EXPECT_THAT(pvs.back(), ::testing::MatchesRegex("PV Search \\(4 mov\\): -?[0-9]+ cp [0-9]+ pos [0-9]+ msec \\([0-9]+ KNPS\\)"));
    // Each "pv:" line comes before its "Search" line.
    for (std::size_t i = 0; i + 1 < pvs.size(); ++i) {
        if (pvs[i].rfind("pv: ", 0) == 0) {
            EXPECT_EQ(pvs[i + 1].rfind("Search (", 0), 0u);
        }
    }

    Lines forced = exchange({"position fen 4k3/8/2p5/3n4/4P3/8/8/3QK3 w - - 0 1", "forced"});
    ASSERT_EQ(forced.size(), 3u);
    EXPECT_THAT(forced[0], ::testing::MatchesRegex("quiescence: -?[0-9]+ cp [0-9]+ pos "));
    EXPECT_EQ(forced[1], "");
    EXPECT_EQ(forced[2].rfind("pv: ", 0), 0u);

    Lines odd = exchange({"alphabeta -1", "pvs 0", "alphabeta"});
    ASSERT_EQ(odd.size(), 3u);
    EXPECT_THAT(odd[0], ::testing::MatchesRegex("alphabeta \\(-1 mov\\): -?[0-9]+ cp [0-9]+ pos .*"));
    EXPECT_THAT(odd[1], ::testing::MatchesRegex("PV Search \\(0 mov\\): 0 cp 0 pos .*"));
}

TEST_F(DebugTest, TunerError)
{
    {
        std::ofstream epd(folder.path() / "tunning.epd");
        epd << "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1; 0\n"
               "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1 ;1\r\n"
               "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1;1\n";
    }
    start();
    Lines out = exchange({"error"}, std::chrono::seconds(20));
    ASSERT_FALSE(out.empty());
    EXPECT_THAT(out.back(), ::testing::MatchesRegex("Error: [0-9]+,[0-9]{6}"));
    EXPECT_EQ(count_prefix(out, "Error = "), 1);
    EXPECT_EQ(count_prefix(out, "Positions = "), 1);
    for (const std::string& l : out) {
        if (l.rfind("Error = ", 0) == 0) {
            EXPECT_THAT(l, ::testing::MatchesRegex("Error = [0-9]+,[0-9]{7}"));
        }
        EXPECT_THAT(l, ::testing::Not(::testing::MatchesRegex("[0-9]+ E=.*")));
    }
    // The board holds the file's last position.
    EXPECT_EQ(count_prefix(exchange({"debug"}), "Key: 2C1717C8B76668CF"), 0);
}

TEST_F(DebugTest, TunerWithoutPositions)
{
    start();
    EXPECT_EQ(exchange({"error"}), Lines{"cannot open tunning.epd"});
    EXPECT_EQ(exchange({"tunning"}), Lines({"Initial guess:", "", "Best found:", "1, 3, 1, 0, 0, 1, 3, 1, ",
                                            "cannot open tunning.epd"}));
    std::ofstream(folder.path() / "tunning.epd").close();
    EXPECT_EQ(exchange({"error"}), Lines{"no positions in tunning.epd"});
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "tunning.log"));
}

} // namespace
} // namespace sabeline

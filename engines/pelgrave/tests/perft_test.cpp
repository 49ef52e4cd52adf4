// Perft counts of well-known positions, with and without the perft cache.
#include <cstring>

#include "moves/legal.h"
#include "test_util.h"
#include "testing/chess960_perft.h"

namespace pelgrave {
namespace {

struct PerftFall {
    const char* fen;
    std::vector<std::uint64_t> anzahlen; // depth 1, 2, ...
};

const PerftFall Faelle[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {20, 400, 8902, 197281, 4865609}},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", {48, 2039, 97862, 4085603}},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", {14, 191, 2812, 43238, 674624}},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", {6, 264, 9467, 422333}},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", {44, 1486, 62379, 2103487}},
};

class Perft : public ::testing::TestWithParam<std::size_t> {
protected:
    void SetUp() override { StartInit(); }
};

void PerftPruefen(std::size_t cacheBytes)
{
    PerftCache cache(cacheBytes);
    for (const PerftFall& f : Faelle) {
        Stellung_t s{};
        StellungsInfo_t info;
        ASSERT_TRUE(StellungSetzen(f.fen, info, s));
        const Stellung_t vorher = s;
        for (std::size_t tiefe = 1; tiefe <= f.anzahlen.size(); ++tiefe)
            EXPECT_EQ(PerftZaehlen(cache, info, s, int(tiefe)), f.anzahlen[tiefe - 1]) << f.fen << " depth " << tiefe;
        EXPECT_EQ(std::memcmp(&vorher, &s, sizeof s), 0);
    }
}

TEST_P(Perft, KnownCounts) { PerftPruefen(GetParam()); }

INSTANTIATE_TEST_SUITE_P(CacheSizes, Perft, ::testing::Values(std::size_t{0}, std::size_t{64} << 20),
                         [](const auto& info) { return info.param == 0 ? "NoCache" : "Cache64MB"; });

TEST(PerftRules, DepthZeroAndCacheLength)
{
    StartInit();
    Stellung_t s{};
    StellungsInfo_t info;
    StellungSetzen(nullptr, info, s);
    PerftCache keiner(0);
    EXPECT_EQ(keiner.Laenge(), 0u);
    EXPECT_EQ(PerftZaehlen(keiner, info, s, 0), 0u);
    EXPECT_EQ(PerftZaehlen(keiner, info, s, -3), 0u);
    EXPECT_EQ(PerftCache(24 * 1000).Laenge(), 512u);
    EXPECT_EQ(PerftCache(23).Laenge(), 0u);
    EXPECT_EQ(PerftCache(24).Laenge(), 1u);
}

// Castling fields as rook files and as KQkq, against the rules module's count.
TEST(PerftChess960, AgreesWithTheRulesModule)
{
    StartInit();
    PerftCache cache(0);
    for (const auto& c : enginetest::chess::kChess960PerftCases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.fen);
        std::string why;
        const std::uint64_t expected = enginetest::chess::referencePerft(c, &why);
        ASSERT_TRUE(why.empty()) << why;
        Stellung_t s{};
        StellungsInfo_t info;
        ASSERT_TRUE(StellungSetzen(c.fen, info, s));
        EXPECT_TRUE(s.chess960);
        EXPECT_EQ(PerftZaehlen(cache, info, s, c.depth), expected) << "depth " << c.depth;
    }
}

} // namespace
} // namespace pelgrave

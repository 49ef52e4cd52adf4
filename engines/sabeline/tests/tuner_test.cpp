// The tuner's coordinate search with an error function of the test's own.
#include <fstream>
#include <map>

#include "fixture.h"
#include "io/io.h"
#include "testing/scratch_dir.h"
#include "uci/tuner.h"

namespace sabeline {
namespace {

class TunerTest : public test::CapturingTest {
protected:
    std::string log_text()
    {
        std::ifstream in(TUNER_LOG_FILE);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    enginetest::ScratchDir folder{enginetest::ScratchDir::Enter::yes};
};

TEST(DecimalCommaTest, Formats)
{
    EXPECT_EQ(decimal_comma(0.0512345678, 7), "0,0512346");
    EXPECT_EQ(decimal_comma(1.5, 6), "1,500000");
    EXPECT_EQ(decimal_comma(-2.0, 1), "-2,0");
}

TEST_F(TunerTest, CoordinateSearchTakesSingleUnitSteps)
{
    const FactorSet target = {0, 4, 1, 2, 0, 1, 3, 0};
    auto quadratic = [&](const FactorSet& set) {
        double e = 0.01;
        for (int i = 0; i < 8; ++i)
            e += 0.001 * (set[i] - target[i]) * (set[i] - target[i]);
        return e;
    };
    std::vector<FactorSet> tried;
    tune([&](const FactorSet& set) -> std::optional<double> {
        tried.push_back(set);
        return quadratic(set);
    });

    // Replay: each trial differs from the best so far in one factor by one unit.
    FactorSet best = {1, 3, 1, 0, 0, 1, 3, 1};
    ASSERT_EQ(tried.front(), best);
    double best_error = quadratic(best);
    for (std::size_t i = 1; i < tried.size(); ++i) {
        const FactorSet& t = tried[i];
        int changed = 0;
        for (int k = 0; k < 8; ++k) {
            EXPECT_GE(t[k], 0);
            if (t[k] != best[k]) {
                ++changed;
                EXPECT_EQ(std::abs(t[k] - best[k]), 1);
            }
        }
        EXPECT_EQ(changed, 1);
        double e = quadratic(t);
        if (best_error - e >= 0.0000001) {
            best = t;
            best_error = e;
        }
    }
    EXPECT_EQ(best, target);
    // A factor at 0 is never tried at -1.
    for (const FactorSet& t : tried)
        for (int v : t)
            EXPECT_GE(v, 0);
    EXPECT_NE(out.find("\nEND. Best Error = 0,010000"), std::string::npos);

    std::string log = log_text();
    EXPECT_EQ(log.rfind("\nBest found E=0,0170000:\n1, 3, 1, 0, 0, 1, 3, 1, \n", 0), 0u) << log;
    EXPECT_NE(log.find("\nGradient after Iteration 1 param 1:\n"), std::string::npos);
    EXPECT_NE(log.find("\nBest found E=0,0100000:\n0, 4, 1, 2, 0, 1, 3, 0, \n"), std::string::npos);
}

TEST_F(TunerTest, TooSmallAGainIsNotTaken)
{
    const FactorSet start = {1, 3, 1, 0, 0, 1, 3, 1};
    auto error = [&](const FactorSet& set) -> std::optional<double> {
        return set == start ? 1.0 : 1.0 - 0.00000005;
    };
    tune(error);
    std::string log = log_text();
    // The first entry and the last are both the starting set.
    EXPECT_EQ(log.rfind("\nBest found E=1,0000000:\n1, 3, 1, 0, 0, 1, 3, 1, \n", 0), 0u);
    std::string last = "\nBest found E=1,0000000:\n1, 3, 1, 0, 0, 1, 3, 1, \n";
    EXPECT_EQ(log.substr(log.size() - last.size()), last);
    EXPECT_NE(out.find("Gradient after Iteration 1 param 8:\n0, 0, 0, 0, 0, 0, 0, 0, \n"), std::string::npos);
    // Factors at 0 (d and e files) were tried at +1 only.
    EXPECT_EQ(out.find("Param: 3 (of 8)= -1"), std::string::npos);
    EXPECT_NE(out.find("Param: 3 (of 8)= 1"), std::string::npos);
}

} // namespace
} // namespace sabeline

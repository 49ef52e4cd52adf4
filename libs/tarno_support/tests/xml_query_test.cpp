#include <string>

#include <gtest/gtest.h>

#include "tarno_support/xml_tree.h"
#include "testing/scratch_dir.h"

namespace {

using tarno_support::String;
using tarno_support::XMLTree;
using TempDir = enginetest::ScratchDir;

const char* const kUci = "//tarno/setting[@protocol=\"uci\"]";
const char* const kWinboard = "//tarno/setting[@protocol=\"winboard\"]";

class XMLQuery : public ::testing::Test {
protected:
    void Load(const std::string& text) { ASSERT_TRUE(tree.Load(dir.write("q.xml", text).c_str())); }

    // The value of a path, or "<none>", or "throw:" and the error text.
    std::string Value(const std::string& path)
    {
        try {
            String out;
            return tree.Find(path.c_str(), out) ? std::string(out.Text()) : std::string("<none>");
        } catch (const String& error) {
            return std::string("throw:") + error.Text();
        }
    }

    TempDir dir;
    XMLTree tree;
};

const char* const kDoc =
    "<tarno>\n"
    "  <setting protocol=\"uci\" id=\"x1\" kind=\"a\">\n"
    "    <hash size=\"16\"/>\n"
    "    <inner><hash size=\"99\"/></inner>\n"
    "  </setting>\n"
    "  <other/>\n"
    "  <setting protocol=\"winboard\" kind=\"b\">\n"
    "    <hash size=\"64\"/>\n"
    "    <bad long=\"12abc\" empty=\"\" word=\"abc\" yes=\"YES\" t=\"True\" sp=\" yes\" no=\"no\" f=\"FALSE\"/>\n"
    "  </setting>\n"
    "</tarno>\n"
    "<hash size=\"1\"/>\n";

TEST_F(XMLQuery, Paths)
{
    Load(kDoc);
    struct Case { std::string path; std::string value; };
    const Case cases[] = {
        {std::string(kWinboard) + "/hash/@size", "64"},
        {std::string(kUci) + "/hash/@size", "16"},
        {"/tarno/setting[@protocol=\"winboard\"]/hash/@size", "64"},
        {"//tarno/setting/hash/@size", "16"},          // first match in document order
        {"//tarno/setting/inner/hash/@size", "99"},
        {"/hash/@size", "1"},                          // top level only, no descendant search
        {"//tarno/hash/@size", "<none>"},
        {"//tarno/setting/hash", "<none>"},            // no attribute step
        {"//tarno/setting[2]/hash/@size", "64"},       // counts same-named siblings only
        {"//tarno/setting[1]/hash/@size", "16"},
        {"//tarno/setting[0]/hash/@size", "<none>"},
        {"//tarno/setting[3]/hash/@size", "<none>"},
        {"//tarno/setting[@protocol=\"chess\" or @kind=\"b\"]/hash/@size", "64"},
        {"//tarno/setting[@protocol=\"uci\" or @kind=\"b\"]/hash/@size", "16"},
        {"//tarno/setting[@protocol=\"uci\" and @kind=\"b\"]/hash/@size", "<none>"},
        // Left to right: (P or Q) and R.
        {"//tarno/setting[@kind=\"b\" or @protocol=\"uci\" and @kind=\"a\"]/hash/@size", "16"},
        {"//tarno/setting[@kind=\"a\" or @protocol=\"winboard\" and @kind=\"b\"]/hash/@size", "64"},
        {"//tarno/setting[@id=x1 ]/hash/@size", "16"},
        {"//tarno/setting[@id=\"x1\"  and  @kind=\"a\" ]/hash/@size", "16"},
        {"//tarno/setting[ @id=x1]/hash/@size", "<none>"}, // "[" must be followed by "@" or a digit
        {"//tarno/setting[protocol=\"uci\"]/@id", "<none>"},
        {"//tarno/setting[@protocol=\"uci\"][1]/hash/@size", "<none>"}, // a bracket resets the index
        {"//tarno/setting[@protocol=\"uci\"]/@id", "x1"},
        {"//tarno/setting[@protocol=\"uci\"]/@id/ignored", "x1"},
        {"//tarno/setting[@protocol=\"uci\"]/@missing", "<none>"},
        {"", "<none>"},
        {"//tarno/setting[x]/@id", "<none>"},
    };
    for (const auto& c : cases) {
        tree.ClearPathCache();
        EXPECT_EQ(Value(c.path), c.value) << c.path;
    }
}

TEST_F(XMLQuery, MalformedPathsThrow)
{
    Load(kDoc);
    struct Case { std::string path; std::string error; };
    const Case cases[] = {
        {"//tarno/setting[@protocol=12]/@id", "\" expected 12]/@id"},
        {"//tarno/setting[@protocol]/@id", "= expected ]/@id"},
        {"//tarno/setting[@protocol=\"uci\" xor @id=x1]/@id", "\"]\", \"or\", \"and\" expected ]/@id"},
        {"//tarno/setting[@protocol=\"uci]/@id", "no closing \"\"uci]/@id"},
        {"//tarno/setting[@protocol=\"uci\" and id=x1]/@id", "\"@\" expected id=x1]/@id"},
        {"//tarno/setting[2/@id", "] expected /@id"},
        {"//tarno/1setting/@id", "ID expected 1setting/@id"},
        {"//tarno/setting[@protocol=\"uci\"]/@9", "ID expected 9"},
        {"//tarno/setting[@protocol=abc]/@id", "\"@\" expected ]/@id"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Value(c.path), "throw:" + c.error) << c.path;
    }
    // Data the program did not build: a missing element never throws.
    EXPECT_EQ(Value("//nothing/here/@x"), "<none>");
}

TEST_F(XMLQuery, TypedGetters)
{
    Load(kDoc);
    const std::string bad = std::string(kWinboard) + "/bad/@";
    EXPECT_EQ(tree.GetLong((bad + "long").c_str(), -1), 12);
    EXPECT_EQ(tree.GetLong((bad + "empty").c_str(), -1), -1);
    EXPECT_EQ(tree.GetLong((bad + "word").c_str(), -1), -1);
    EXPECT_EQ(tree.GetLong((bad + "absent").c_str(), 7), 7);
    EXPECT_TRUE(tree.GetBool((bad + "yes").c_str(), false));
    EXPECT_TRUE(tree.GetBool((bad + "t").c_str(), false));
    EXPECT_FALSE(tree.GetBool((bad + "no").c_str(), true));
    EXPECT_FALSE(tree.GetBool((bad + "f").c_str(), true));
    EXPECT_TRUE(tree.GetBool((bad + "sp").c_str(), true));
    EXPECT_FALSE(tree.GetBool((bad + "sp").c_str(), false));
    EXPECT_FALSE(tree.GetBool((bad + "long").c_str(), false));
    EXPECT_STREQ(tree.GetString((bad + "word").c_str(), "d").Text(), "abc");
    EXPECT_STREQ(tree.GetString((bad + "absent").c_str(), "d").Text(), "d");
    EXPECT_STREQ(tree.GetString((bad + "absent").c_str(), String("s")).Text(), "s");
    EXPECT_THROW(tree.GetLong("//tarno/setting[@b=1]/@c", 0), String);
}

TEST_F(XMLQuery, NumberedWalksGiveTheSameAnswersWithAndWithoutTheCache)
{
    std::string text = "<list>\n";
    for (int i = 1; i <= 12; ++i) {
        text += "  <item n=\"" + std::to_string(i) + "\"><v x=\"" + std::to_string(i * 10) + "\"/></item>\n";
        if (i % 4 == 0)
            text += "  <gap/>\n";
    }
    text += "</list>\n<list><item n=\"other\"/></list>\n";
    Load(text);

    auto walk = [&](bool cached, const std::vector<int>& order) {
        std::string answers;
        for (int k : order) {
            if (!cached)
                tree.ClearPathCache();
            std::string base = "//list/item[" + std::to_string(k) + "]";
            answers += Value(base + "/@n") + ":" + Value(base + "/v/@x") + " ";
        }
        return answers;
    };
    const std::vector<int> orders[] = {
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
        {1, 3, 2, 7, 7, 12, 1, 0, 5},
        {12, 11, 10, 1, 2},
    };
    for (const auto& order : orders) {
        tree.ClearPathCache();
        std::string uncached = walk(false, order);
        tree.ClearPathCache();
        EXPECT_EQ(walk(true, order), uncached);
    }
    tree.ClearPathCache();
    EXPECT_EQ(walk(true, {1, 2, 3}), "1:10 2:20 3:30 ");
}

TEST_F(XMLQuery, ReloadEmptiesTheCache)
{
    Load("<l><i a=\"1\"/><i a=\"2\"/><i a=\"3\"/></l>");
    EXPECT_EQ(Value("//l/i[2]/@a"), "2");
    Load("<l><i a=\"x\"/><i a=\"y\"/><i a=\"z\"/></l>");
    EXPECT_EQ(Value("//l/i[3]/@a"), "z");
    EXPECT_EQ(Value("//l/i[1]/@a"), "x");
}

} // namespace

#include "tarno_settings/protocol_config.h"

#include <string>

#include <gtest/gtest.h>

#include "tarno_support/xml_tree.h"
#include "testing/scratch_dir.h"

namespace {

using tarno_settings::ProtocolConfig;
using tarno_support::String;
using tarno_support::XMLTree;
using TempDir = enginetest::ScratchDir;

void ExpectDefaults(const ProtocolConfig& c)
{
    EXPECT_TRUE(c.bibliothekEnabled.value);
    EXPECT_STREQ(c.bibliothekFilename.value.Text(), "");
    EXPECT_FALSE(c.logEnabled.value);
    EXPECT_STREQ(c.logFilename.value.Text(), "Tarno.log");
    EXPECT_STREQ(c.posLearningFilename.value.Text(), "TarnoPosLearn.txt");
    EXPECT_FALSE(c.posLearningEnabled.value);
    EXPECT_STREQ(c.bookLearningFilename.value.Text(), "TarnoBookLearn.tcbl");
    EXPECT_TRUE(c.bookLearningEnabled.value);
    EXPECT_TRUE(c.tablebasesEnabled.value);
    EXPECT_EQ(c.tablebasesHash.value, 4);
    EXPECT_STREQ(c.tablebasesPath.value.Text(), "C:\\TB");
    EXPECT_EQ(c.tablebasesDepth.value, 4);
    EXPECT_TRUE(c.resignEnabled.value);
    EXPECT_EQ(c.resignValue.value, 700);
    EXPECT_EQ(c.contemptValue.value, 0);
    EXPECT_EQ(c.hashSize.value, 32);
    const int tuning[] = {1, 1, 3, 4, 3, 3, 0, 2};
    for (int i = 0; i < ProtocolConfig::kTuningCount; ++i)
        EXPECT_EQ(c.searchTuning[i].value, tuning[i]) << i;
    EXPECT_FALSE(c.futilityPruning.value);
    EXPECT_TRUE(c.historyPruning.value);
    EXPECT_EQ(c.cpuCount.value, 1);
}

class ReadBlock : public ::testing::Test {
protected:
    // A file with one setting element holding the given children.
    void Read(ProtocolConfig& config, const std::string& protocol, const std::string& children)
    {
        std::string text = "<tarno>\n  <setting protocol=\"" + protocol + "\" enabled=\"yes\">\n" + children +
            "  </setting>\n</tarno>\n";
        XMLTree tree;
        ASSERT_TRUE(tree.Load(dir.write("c.cnfg", text).c_str()));
        config.ReadFromXml(tree, ProtocolConfig::BlockPath("uci"));
    }
    TempDir dir;
};

TEST(ProtocolConfig, DefaultsAndBlockPath)
{
    ProtocolConfig config;
    ExpectDefaults(config);
    EXPECT_STREQ(ProtocolConfig::BlockPath("winboard").Text(), "//tarno/setting[@protocol=\"winboard\"]");
}

TEST(ProtocolConfig, LockedValuesSurviveDefaultsAndAssignmentCopiesFlags)
{
    ProtocolConfig config;
    config.cpuCount.Set(4);
    config.cpuCount.locked = true;
    config.logFilename.Set("mine.log");
    config.logFilename.locked = true;
    config.hashSize.Set(128);
    config.searchTuning[7].Set(5);
    config.searchTuning[7].locked = true;
    config.cpuCount.Set(2); // locked: ignored
    EXPECT_EQ(config.cpuCount.value, 4);

    config.SetDefaults();
    EXPECT_EQ(config.cpuCount.value, 4);
    EXPECT_STREQ(config.logFilename.value.Text(), "mine.log");
    EXPECT_EQ(config.searchTuning[7].value, 5);
    EXPECT_EQ(config.hashSize.value, 32);

    ProtocolConfig copy;
    copy = config;
    EXPECT_TRUE(copy.cpuCount.locked);
    EXPECT_EQ(copy.cpuCount.value, 4);
    EXPECT_STREQ(copy.logFilename.value.Text(), "mine.log");
    ProtocolConfig& same = copy;
    copy = same;
    EXPECT_EQ(copy.cpuCount.value, 4);
}

TEST_F(ReadBlock, Leniency)
{
    struct Case { const char* children; void (*check)(const ProtocolConfig&); };
    const Case cases[] = {
        {"<log enabled=\"YES\"/><resign enabled=\"True\"/><booklearning enabled=\"no\"/>",
         [](const ProtocolConfig& c) {
             EXPECT_TRUE(c.logEnabled.value);
             EXPECT_TRUE(c.resignEnabled.value);
             EXPECT_FALSE(c.bookLearningEnabled.value);
         }},
        {"<log enabled=\"1\"/><tablebases enabled=\" no\"/>",
         [](const ProtocolConfig& c) {
             EXPECT_FALSE(c.logEnabled.value); // unchanged
             EXPECT_TRUE(c.tablebasesEnabled.value);
         }},
        {"<hash size=\"64abc\"/><contempt value=\"-35\"/><resign value=\"x\"/><MPSetting cpu=\"\"/>",
         [](const ProtocolConfig& c) {
             EXPECT_EQ(c.hashSize.value, 64);
             EXPECT_EQ(c.contemptValue.value, -35);
             EXPECT_EQ(c.resignValue.value, 700);
             EXPECT_EQ(c.cpuCount.value, 1);
         }},
        {"<hash size=\"99999999999\"/><tablebases depth=\"7\" hash=\"-3\"/>",
         [](const ProtocolConfig& c) {
             EXPECT_EQ(c.hashSize.value, 2147483647); // saturated, out of range kept
             EXPECT_EQ(c.tablebasesDepth.value, 7);
             EXPECT_EQ(c.tablebasesHash.value, -3);
         }},
        {"<FutilityPruning enabled=\"yes\"/><HistoryPruning enabled=\"no\"/>",
         [](const ProtocolConfig& c) {
             EXPECT_TRUE(c.futilityPruning.value);
             EXPECT_FALSE(c.historyPruning.value);
         }},
        {"<MPSetting cpu=\"3\"/><hash size=\"8\"/><log filename=\"a &amp; b.log\" enabled=\"yes\"/>"
         "<tablebases path=\"/tb/one;/tb/two\"/><bibliothek filename=\"book.tcb\"/>",
         [](const ProtocolConfig& c) {
             EXPECT_EQ(c.cpuCount.value, 3);
             EXPECT_EQ(c.hashSize.value, 8);
             EXPECT_STREQ(c.logFilename.value.Text(), "a &amp; b.log");
             EXPECT_STREQ(c.tablebasesPath.value.Text(), "/tb/one;/tb/two");
             EXPECT_STREQ(c.bibliothekFilename.value.Text(), "book.tcb");
         }},
        {"<Hash size=\"8\"/><hash Size=\"9\"/>", // names are case-sensitive
         [](const ProtocolConfig& c) { EXPECT_EQ(c.hashSize.value, 32); }},
    };
    for (const auto& c : cases) {
        ProtocolConfig config;
        Read(config, "uci", c.children);
        SCOPED_TRACE(c.children);
        c.check(config);
    }
}

TEST_F(ReadBlock, OtherProtocolsBlockLeavesDefaults)
{
    ProtocolConfig config;
    Read(config, "winboard", "<hash size=\"64\"/><MPSetting cpu=\"4\"/>");
    ExpectDefaults(config);
}

TEST_F(ReadBlock, LockedValuesKeepTheirValue)
{
    ProtocolConfig config;
    config.cpuCount.Set(6);
    config.cpuCount.locked = true;
    config.bibliothekFilename.Set("cmd.tcb");
    config.bibliothekFilename.locked = true;
    Read(config, "uci", "<MPSetting cpu=\"2\"/><bibliothek filename=\"file.tcb\" enabled=\"no\"/>");
    EXPECT_EQ(config.cpuCount.value, 6);
    EXPECT_STREQ(config.bibliothekFilename.value.Text(), "cmd.tcb");
    EXPECT_FALSE(config.bibliothekEnabled.value);
}

TEST(ProtocolConfig, UnwritableValues)
{
    ProtocolConfig config;
    EXPECT_STREQ(config.UnwritableValue().Text(), "");
    config.tablebasesPath.Set("a\"b");
    EXPECT_STREQ(config.UnwritableValue().Text(), "tablebases/path");
    config.logFilename.Set("x\ny");
    EXPECT_STREQ(config.UnwritableValue().Text(), "log/filename");
}

} // namespace

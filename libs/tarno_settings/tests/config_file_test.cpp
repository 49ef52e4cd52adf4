#include "tarno_settings/config_file.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "testing/scratch_dir.h"

namespace {

using tarno_settings::ProtocolConfig;
using tarno_support::String;
using TempDir = enginetest::ScratchDir;

const std::string kDefaultFile = TempDir::read(TARNO_SUPPORT_TEST_DATA "/Tarno.cnfg");

TEST(ConfigFile, DefaultsGiveTheTwentySevenLines)
{
    ProtocolConfig uci;
    ProtocolConfig winboard;
    String text = tarno_settings::ConfigFileText(uci, winboard);
    ASSERT_EQ(std::count(kDefaultFile.begin(), kDefaultFile.end(), '\n'), 27);
    EXPECT_EQ(std::string(text.Text(), static_cast<std::size_t>(text.Length())), kDefaultFile);

    TempDir dir;
    String path(dir.file(tarno_settings::kConfigFileName).c_str());
    EXPECT_STREQ(tarno_settings::WriteConfigFile(path, uci, winboard).Text(), "");
    std::string bytes = TempDir::read(path.Text());
    EXPECT_EQ(bytes, kDefaultFile);
    EXPECT_EQ(bytes.find('\r'), std::string::npos);
    EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF");
}

TEST(ConfigFile, RoundTripKeepsBothBlocks)
{
    TempDir dir;
    String path(dir.file("Tarno.cnfg").c_str());
    ProtocolConfig uci;
    ProtocolConfig winboard;
    uci.hashSize.Set(256);
    uci.logEnabled.Set(true);
    uci.tablebasesPath.Set("/opt/tb");
    uci.contemptValue.Set(-200);
    winboard.cpuCount.Set(8);
    winboard.tablebasesDepth.Set(3);
    winboard.bibliothekFilename.Set("my book.tcb");
    winboard.resignEnabled.Set(false);
    ASSERT_STREQ(tarno_settings::WriteConfigFile(path, uci, winboard).Text(), "");

    ProtocolConfig uciRead;
    ProtocolConfig winboardRead;
    ASSERT_TRUE(tarno_settings::ReadConfigFile(path, uciRead, winboardRead));
    String again = tarno_settings::ConfigFileText(uciRead, winboardRead);
    EXPECT_STREQ(again.Text(), tarno_settings::ConfigFileText(uci, winboard).Text());
    EXPECT_EQ(uciRead.hashSize.value, 256);
    EXPECT_EQ(uciRead.contemptValue.value, -200);
    EXPECT_EQ(winboardRead.cpuCount.value, 8);
    EXPECT_EQ(winboardRead.hashSize.value, 32);
    EXPECT_STREQ(winboardRead.bibliothekFilename.value.Text(), "my book.tcb");
}

TEST(ConfigFile, ReadingTheDefaultFileChangesNothing)
{
    ProtocolConfig uci;
    ProtocolConfig winboard;
    uci.hashSize.Set(77); // the file's value replaces it
    ASSERT_TRUE(tarno_settings::ReadConfigFile(TARNO_SUPPORT_TEST_DATA "/Tarno.cnfg", uci, winboard));
    EXPECT_EQ(uci.hashSize.value, 32);
    String text = tarno_settings::ConfigFileText(uci, winboard);
    EXPECT_EQ(std::string(text.Text()), kDefaultFile);
}

TEST(ConfigFile, MissingFileLeavesValues)
{
    TempDir dir;
    ProtocolConfig uci;
    ProtocolConfig winboard;
    uci.hashSize.Set(77);
    EXPECT_FALSE(tarno_settings::ReadConfigFile(dir.file("none.cnfg").c_str(), uci, winboard));
    EXPECT_EQ(uci.hashSize.value, 77);
}

TEST(ConfigFile, FileWithoutTarnoElementIsNoConfigurationFile)
{
    TempDir dir;
    for (const char* text : {"just some text\n", "", "<other><setting protocol=\"uci\"><hash size=\"9\"/></setting></other>\n"}) {
        ProtocolConfig uci;
        ProtocolConfig winboard;
        EXPECT_FALSE(tarno_settings::ReadConfigFile(dir.write("x.cnfg", text).c_str(), uci, winboard)) << text;
        EXPECT_EQ(uci.hashSize.value, 32);
    }
    ProtocolConfig uci;
    ProtocolConfig winboard;
    EXPECT_TRUE(tarno_settings::ReadConfigFile(dir.write("y.cnfg", "<?xml version=\"1.0\"?>\n<tarno/>\n").c_str(), uci, winboard));
}

TEST(ConfigFile, UnwritableValueIsRefusedAndTheOldFileStays)
{
    TempDir dir;
    std::string path = dir.write("Tarno.cnfg", "old content\n");
    ProtocolConfig uci;
    ProtocolConfig winboard;
    winboard.logFilename.Set("bad\"name.log");
    String error = tarno_settings::WriteConfigFile(path.c_str(), uci, winboard);
    EXPECT_STREQ(error.Text(),
                 "Cannot save log/filename of the winboard settings: a double quote or a line break cannot be stored in the file");
    EXPECT_EQ(TempDir::read(path), "old content\n");
}

TEST(ConfigFile, ReplacingKeepsAccessRights)
{
    TempDir dir;
    std::string path = dir.write("Tarno.cnfg", "old\n");
    namespace fs = std::filesystem;
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    ProtocolConfig uci;
    ProtocolConfig winboard;
    ASSERT_STREQ(tarno_settings::WriteConfigFile(path.c_str(), uci, winboard).Text(), "");
    EXPECT_EQ(TempDir::read(path), kDefaultFile);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST(ConfigFile, WriteFailureLeavesNoFile)
{
    TempDir dir;
    ProtocolConfig uci;
    ProtocolConfig winboard;
    std::string path = dir.file("missing/Tarno.cnfg");
    String error = tarno_settings::WriteConfigFile(path.c_str(), uci, winboard);
    EXPECT_EQ(std::string(error.Text()).rfind("Cannot write file \"" + path + "\"\n", 0), 0u) << error.Text();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

} // namespace

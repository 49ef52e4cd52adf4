// Command lookup, the input line buffer and size texts.
#include <gtest/gtest.h>

#include <string>

#include "app/command_table.h"
#include "app/engine_state.h"
#include "app/input_lines.h"
#include "app/log.h"
#include "app/options.h"

namespace brint {
namespace {

const CommandTable& table()
{
    static CommandTable built = [] {
        CommandTable t;
        build_command_table(t);
        return t;
    }();
    return built;
}

struct LookupCase {
    const char* line;
    std::uint32_t mode;
    const char* name; // nullptr: no match
    CommandId id;
    int offset;
};

TEST(FindCommand, ModesAndSeparators)
{
    const LookupCase cases[] = {
        {"ping 5\n", NORMAL, "ping", CommandId::Ping, 5},
        {"ping\n", NORMAL, "ping", CommandId::Ping, 5},
        {"ping", NORMAL, "ping", CommandId::Ping, 4},
        {"pingx\n", NORMAL, nullptr, CommandId::Empty, 0},
        {"pin\n", NORMAL, nullptr, CommandId::Empty, 0},
        {"go\n", NORMAL, nullptr, CommandId::Empty, 0},
        {"go\n", XBOARD, "go", CommandId::XboardGo, 3},
        {"go depth 3\n", UCI, "go", CommandId::UciGo, 3},
        {"exit\n", XBOARD_ANALYSIS, "exit", CommandId::ExitAnalysis, 5},
        {"exit\n", XBOARD, "exit", CommandId::Quit, 5},
        {"quit\n", UCI, "quit", CommandId::Quit, 5},
        {"exit\n", UCI, nullptr, CommandId::Empty, 0},
        {"\n", NORMAL, "", CommandId::Empty, 1},
        {" x\n", NORMAL, "", CommandId::Empty, 1},
        {"\n", XBOARD, nullptr, CommandId::Empty, 0},
        {"help\n", UCI, nullptr, CommandId::Empty, 0},
        {"sleep 1\n", UCI, "sleep", CommandId::Sleep, 6},
        {"sleep 1\n", 16, "sleep", CommandId::Sleep, 6},
        {"PING 5\n", NORMAL, nullptr, CommandId::Empty, 0},
        {"usermove e2e4\n", XBOARD_ANALYSIS, "usermove", CommandId::UserMove, 9},
        {".\n", XBOARD, ".", CommandId::Status, 2},
    };
    for (const LookupCase& c : cases) {
        int offset = -1;
        const CommandEntry* entry = find_command(c.line, table(), c.mode, &offset);
        SCOPED_TRACE(std::string("line \"") + c.line + "\" mode " + std::to_string(c.mode));
        if (c.name == nullptr) {
            EXPECT_EQ(entry, nullptr);
            EXPECT_EQ(offset, 0);
            continue;
        }
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(entry->name, c.name);
        EXPECT_EQ(entry->id, c.id);
        EXPECT_EQ(offset, c.offset);
    }
}

TEST(FindCommand, TableHoldsEveryEntryOnce)
{
    ASSERT_EQ(table().count, kCommandCount);
    EXPECT_STREQ(table().entries[0]->name, "");
    EXPECT_STREQ(table().entries[kCommandCount - 1]->name, "xboard");
    EXPECT_STREQ(table().entries[49]->help, "Tells Brint that the current position represents a new game");
}

TEST(UnitText, WholeUnitsAboveEachUnit)
{
    EXPECT_EQ(unit_text(1024), "1024");
    EXPECT_EQ(unit_text(1025), "1K");
    EXPECT_EQ(unit_text(1048576), "1024K");
    EXPECT_EQ(unit_text(16777216), "16M");
    EXPECT_EQ(unit_text(200000000), "190M");
    EXPECT_EQ(unit_text(1073741824), "1024M");
    EXPECT_EQ(unit_text(2147483647), "1G");
}

class InputLinesTest : public ::testing::Test {
protected:
    void SetUp() override { log_clear_targets(); }
    void add(const std::string& text) { lines.append(text.data(), text.size()); }
    std::string next()
    {
        std::string line;
        return lines.take(line) ? line : "<none>";
    }
    InputLines lines;
};

TEST_F(InputLinesTest, LinesWaitForTheirLineFeed)
{
    add("ping 1\npi");
    EXPECT_EQ(next(), "ping 1\n");
    EXPECT_EQ(next(), "<none>");
    EXPECT_FALSE(lines.has_complete_line());
    add("ng 2\r\n");
    EXPECT_EQ(next(), "ping 2\n");
}

TEST_F(InputLinesTest, NulBytesAreDropped)
{
    add(std::string("pi\0ng 3\n", 8));
    EXPECT_EQ(next(), "ping 3\n");
}

TEST_F(InputLinesTest, OverlongLineIsDroppedUpToItsLineFeed)
{
    std::string line(40001, 'x');
    line.back() = '\n';
    add(line);
    EXPECT_EQ(next().size(), 40001u);
    add(std::string(InputLines::kCapacity, 'y'));
    EXPECT_EQ(lines.space(), InputLines::kCapacity);
    EXPECT_FALSE(lines.has_complete_line());
    add("yyyy\nping 4\n");
    EXPECT_EQ(next(), "ping 4\n");
    EXPECT_EQ(next(), "<none>");
}

} // namespace
} // namespace brint

#include <cstring>
#include <string>

#include "fixture.h"
#include "uci/options.h"

namespace bellowin {
namespace {

class Options : public test::EngineTables {
protected:
    void SetUp() override {
        EngineTables::SetUp();
        createUciOptions(list, values, settings, "Bellowin 0.5 by Ansel Varga", false);
    }
    void TearDown() override {
        list.clear();
        delete[] values.about;  // the about text belongs to the values record
        EngineTables::TearDown();
    }
    std::string describe(const char* name) {
        UciOption* o = list.find(name);
        if (!o) return "(none)";
        char* text = o->describe();
        std::string out = text;
        delete[] text;
        return out;
    }
    OptionList list;
    UciOptionValues values;
    EngineSettings settings;
};

TEST_F(Options, ThirtyOneOptionsDescribeThemselves) {
    EXPECT_EQ(list.count(), 31);
    const struct {
        const char* name;
        const char* line;
    } cases[] = {
        {"Hash", "option name Hash type spin default 1 min 1 max 1024"},
        {"Clear Hash", "option name Clear Hash type button"},
        {"UCI_Chess960", "option name UCI_Chess960 type check default false"},
        {"UCI_EngineAbout", "option name UCI_EngineAbout type string default Bellowin 0.5 by Ansel Varga"},
        {"Blunder", "option name Blunder type combo default Disabled var Disabled var Normal var Medium var Hard var Very Hard"},
        {"Hide PV Threshold", "option name Hide PV Threshold type spin default 500 min 0 max 500"},
        {"Pick Percent Max", "option name Pick Percent Max type spin default 10 min 0 max 100"},
    };
    for (const auto& c : cases) EXPECT_EQ(describe(c.name), c.line);
    EXPECT_EQ(std::string(list.at(0)->name()), "Leader");
    EXPECT_EQ(std::string(list.at(30)->name()), "Pick Percent Max");
}

TEST_F(Options, SetAcceptsAndRefuses) {
    const struct {
        const char* name;
        const char* value;
        int result;
    } cases[] = {
        {"MultiPV", "9", -2}, {"MultiPV", "3", 0},       {"UCI_Chess960", "yes", -1}, {"UCI_Chess960", "TRUE", 0},
        {"Pawn", "abc", -1},  {"Blunder", "hard", -1},   {"Blunder", "Hard", 0},       {"Pawn", "24", -2},
        {"Pawn", "400", 0},   {"UCI_Elo", "1500", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.value);
        EXPECT_EQ(list.find(c.name)->set(c.value), c.result);
    }
    EXPECT_EQ(values.multiPv, 3);
    EXPECT_TRUE(values.chess960);
    EXPECT_TRUE(chess960Text);
    EXPECT_EQ(values.blunder, 3);
    EXPECT_EQ(blunderDistanceOf(values.blunder), 8);
    EXPECT_EQ(settings.pawnMid, 400);
    EXPECT_EQ(values.elo, 1500);
    // Names compare in any case; the names printed stay.
    list.set("hash", "4");
    EXPECT_EQ(values.hashMegabytes, 4);
    EXPECT_EQ(tableInfo().bytes, std::size_t{4} << 20);
    EXPECT_EQ(list.find("MULTIPV"), list.find("MultiPV"));
    EXPECT_STREQ(list.find("uci_chess960")->name(), "UCI_Chess960");
    list.set("uci_chess960", "False");
    EXPECT_FALSE(values.chess960);
    list.set("Hash", "3");
    EXPECT_EQ(values.hashMegabytes, 3);
    EXPECT_EQ(tableInfo().bytes, std::size_t{2} << 20);
    list.set("Hash", "1");
    EXPECT_EQ(blunderDistanceOf(0), 0);
    EXPECT_EQ(blunderDistanceOf(1), 4);
    EXPECT_EQ(blunderDistanceOf(4), 10);
}

TEST_F(Options, ClearHashEmptiesTheTable) {
    const Board b = test::boardOf("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    const PositionKeys k = computeKeys(b);
    store(k, 1, 4, 0, 3);
    ASSERT_NE(probe(k), nullptr);
    list.set("Clear Hash", "");
    EXPECT_EQ(tableInfo().stores, 0u);
    EXPECT_EQ(probe(k), nullptr);
}

TEST(OptionClasses, ComboSplitsOnCommasAndStringReplacesItsText) {
    int choice = 1;
    ComboOption combo("Style", &choice, "a,b c,,d");
    EXPECT_EQ(combo.choiceCount(), 4);
    char* text = combo.describe();
    EXPECT_STREQ(text, "option name Style type combo default b c var a var b c var  var d");
    delete[] text;
    char* value = nullptr;
    StringOption s("Name", &value);
    text = s.describe();
    EXPECT_STREQ(text, "option name Name type string");
    delete[] text;
    EXPECT_EQ(s.set("x y"), 0);
    EXPECT_STREQ(value, "x y");
    delete[] value;
}

}  // namespace
}  // namespace bellowin

#include "program.h"
#include "trace_writer.h"

namespace bellowin {
namespace {

using test::Lines;
using test::TraceTree;
using test::TraceWriter;

const char* const kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Depth 1: e2e4 (a leaf) and d2d4 with replies d7d5 (with a child c2c4) and g8f6; depth 2: one root move.
std::vector<std::vector<TraceTree>> sampleTree() {
    TraceTree c4{"c2c4", 12, -30, 30, 0, 1, 2, {}};
    TraceTree d5{"d7d5", -8, -30, 30, 4, 9, 1, {c4}};
    TraceTree f6{"g8f6", -10, -30, 30, 4, 7, 1, {}};
    TraceTree d4{"d2d4", 10, -20000, 20000, 8, 9, 0, {d5, f6}};
    TraceTree e4{"e2e4", 20, -20000, 20000, 8, 3, 0, {}};
    TraceTree nf3{"g1f3", 5, -20000, 20000, 4, 9, 0, {}};
    return {{e4, d4}, {nf3}};
}

class TraceBrowser : public test::ProgramTest {
protected:
    void startWith(const std::string& bytes) {
        folder.write("trace.bin", bytes);
        start();
        ASSERT_TRUE(engine.expect("Bellowin 0.5 by Ansel Varga", test::kWait));
    }
    // Lines up to (and without) the one that starts with `prefix`.
    Lines until(const std::string& prefix) {
        if (!engine.expectPrefix(prefix, test::kWait)) ADD_FAILURE() << "no " << prefix;
        return engine.before();
    }
};

TEST_F(TraceBrowser, WalksATree) {
    TraceWriter writer;
    startWith(writer.build(kStart, sampleTree()));
    engine.send("b");
    until(kStart);
    ASSERT_TRUE(engine.expect("Search tree browser, depths: 1, 2", test::kWait));
    engine.send("1");
    ASSERT_TRUE(engine.expect("Search tree, depth 1", test::kWait));
    ASSERT_TRUE(engine.expect("----------------------------------------", test::kWait));
    ASSERT_TRUE(engine.expect(kStart, test::kWait));
    ASSERT_TRUE(engine.expect("_id _move __value __alpha ___beta _depth", test::kWait));
    // Rows from the last record to the first.
    EXPECT_TRUE(engine.expect("  1    d4     -10  -20000   20000   2.00        2  ROOT SEARCH ", test::kWait));
    EXPECT_TRUE(engine.expect("  2    e4     -20  -20000   20000   2.00        1  ROOT HASH * ", test::kWait));
    engine.send("2");
    EXPECT_TRUE(engine.expect("Node 2 is a leaf!", test::kWait));
    engine.send("1");
    ASSERT_TRUE(engine.expect("----------------------------------------", test::kWait));
    EXPECT_TRUE(engine.expect("d4 ", test::kWait));  // the path in algebraic notation
    EXPECT_TRUE(engine.expect("rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq - 0 1", test::kWait));
    EXPECT_TRUE(engine.expect("  1   Nf6      10     -30      30   1.00        4  I STAND * ", test::kWait));
    EXPECT_TRUE(engine.expect("  2    d5       8     -30      30   1.00        3  I SEARCH ", test::kWait));
    engine.send("2");
    EXPECT_TRUE(engine.expect("d4 d5 ", test::kWait));
    EXPECT_TRUE(engine.expect("  1    c4     -12     -30      30   0.00        5  Q EVAL * ", test::kWait));
    // "r": back to the root list of depth 1, the board at the root.
    engine.send("r");
    ASSERT_TRUE(engine.expect("Search tree, depth 1", test::kWait));
    ASSERT_TRUE(engine.expect("----------------------------------------", test::kWait));
    EXPECT_TRUE(engine.expect(kStart, test::kWait));
    // "t": the depth prompt; depth 2; "b" back up; "q" leaves.
    engine.send("t");
    EXPECT_TRUE(engine.expect("Search tree browser, depths: 1, 2", test::kWait));
    engine.send("2");
    EXPECT_TRUE(engine.expect("  1   Nf3      -5  -20000   20000   1.00        6  ROOT SEARCH * ", test::kWait));
    engine.send("b");
    EXPECT_TRUE(engine.expect("Search tree browser, depths: 1, 2", test::kWait));
    engine.send("q");
    EXPECT_TRUE(engine.expect("Goodbye!", test::kWait));
    // Back at the console.
    engine.send("e");
    EXPECT_TRUE(engine.expect("Value (relative to White): 16", test::kWait));
}

TEST_F(TraceBrowser, ListsAndPrompts) {
    // 97 siblings: 96 rows.
    std::vector<TraceTree> many;
    const char* moves[] = {"a2a3", "a2a4", "b2b3", "b2b4"};
    for (int i = 0; i < 97; ++i) {
        TraceTree t;
        t.move = moves[i % 4];
        t.value = i;
        many.push_back(t);
    }
    TraceWriter writer;
    startWith(writer.build(kStart, {many}));
    engine.send("b");
    ASSERT_TRUE(engine.expect("Search tree browser, depths: 1", test::kWait));
    engine.send("1");
    ASSERT_TRUE(engine.expect("_id _move __value __alpha ___beta _depth", test::kWait));
    ASSERT_TRUE(engine.expectPrefix(" 96 ", test::kWait));
    const auto after = engine.readLine(test::kWait);
    ASSERT_TRUE(after);
    EXPECT_EQ(*after, "");
    engine.send("97");  // no such row
    engine.send("x");
    EXPECT_TRUE(engine.expect("Goodbye!", test::kWait));
    for (const std::string& l : engine.before()) EXPECT_EQ(l.rfind(" 97 ", 0), std::string::npos);
    // End of input inside the browser ends the program.
    engine.send("b");
    ASSERT_TRUE(engine.expect("Search tree browser, depths: 1", test::kWait));
    const enginetest::ExitResult r = engine.readUntilExit(test::kWait);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 0);
}

TEST_F(TraceBrowser, NoDepthsAndNoFile) {
    TraceWriter writer;
    startWith(writer.build(kStart, {}) + std::string(26, '\0'));
    engine.send("b");
    ASSERT_TRUE(engine.expect("Search tree browser, depths: ", test::kWait));
    engine.send("1");
    engine.send("t");
    engine.send("q");
    EXPECT_TRUE(engine.expect("Goodbye!", test::kWait));
    engine.kill();
    // Without a trace file "b" does nothing.
    std::filesystem::remove(folder.file("trace.bin"));
    start();
    EXPECT_EQ(console({"b"}), (Lines{"Bellowin 0.5 by Ansel Varga"}));
}

TEST_F(TraceBrowser, DamagedFiles) {
    TraceWriter writer;
    const std::string good = writer.build(kStart, sampleTree());
    std::string shortRecord = good.substr(0, TraceWriter::offsetOf(2) + 10);
    std::string cycle = good;
    TraceWriter::put32(cycle, TraceWriter::offsetOf(2) + 8, 1);  // d2d4's next sibling: e2e4 again
    std::string parent = good;
    TraceWriter::put32(parent, TraceWriter::offsetOf(5) + 4, 3);  // c2c4's child: the list it stands in
    TraceWriter::put32(parent, TraceWriter::offsetOf(5) + 12, 0);
    std::string illegal = good;
    TraceWriter::put16(illegal, TraceWriter::offsetOf(2) + 12, compactMove(makeMoveWord(makeSquare(3, 1), makeSquare(3, 5))));
    std::string badFen = good;
    badFen.replace(0, 8, "xxxxxxxx");
    std::string unterminated = good;
    for (int i = 0; i < 96; ++i) unterminated[i] = 'p';
    std::string tinyRecords = good;
    TraceWriter::put32(tinyRecords, 96, 352 + 10);
    const struct {
        const char* name;
        std::string bytes;
        Lines commands;
        const char* expected;  // a line the browser prints before the console prompt returns
    } cases[] = {
        {"short header", good.substr(0, 200), {}, "Trace file too short"},
        {"short record", shortRecord, {"1", "1", "b", "q"}, "Goodbye!"},
        {"sibling cycle", cycle, {"1", "q"}, "Goodbye!"},
        {"child points at its list", parent, {"1", "1", "2", "1", "1", "q"}, "Goodbye!"},
        {"illegal stored move", illegal, {"1", "1", "q"}, "Node 1 cannot be entered"},
        {"bad position", badFen, {}, "Trace file holds a bad position"},
        {"position not ended", unterminated, {}, "Trace file holds no position"},
        {"record size below 24", tinyRecords, {}, "Trace file has a bad record size"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startWith(c.bytes);
        engine.send("b");
        send(c.commands);
        EXPECT_TRUE(engine.expect(c.expected, test::kWait));
        engine.send("q");
        engine.send("q");
        const enginetest::ExitResult r = engine.readUntilExit(test::kWait);
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.code, 0);
        engine.kill();
    }
}

}  // namespace
}  // namespace bellowin

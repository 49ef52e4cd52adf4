#include <regex>

#include "program.h"

namespace bellowin {
namespace {

using test::Lines;

const Lines kHelp = {
    "a [fen]    analyze specified or current position",
    "d          show current position",
    "e [fen]    evaluate specified or current position",
    "h [mb]     get or set hash size",
    "p [depth]  run perft",
    "q          quit",
    "s [fen]    set position / stop (if searching)",
    "u/uci      switch to UCI mode",
    "[move]     play move from current position",
};

Lines joined(std::initializer_list<Lines> parts) {
    Lines out;
    for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

class Console : public test::ProgramTest {};

TEST_F(Console, Commands) {
    const Lines startBoard = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "",
        "   +-----------------+ W",
        " 8 | r n b q k b n r |  ",
        " 7 | p p p p p p p p |  ",
        " 6 |   .   .   .   . |  ",
        " 5 | .   .   .   .   |  ",
        " 4 |   .   .   .   . |  ",
        " 3 | .   .   .   .   |  ",
        " 2 | P P P P P P P P |  ",
        " 1 | R N B Q K B N R |  ",
        "   +-----------------+",
        "     a b c d e f g h  ",
        "",
    };
    const struct {
        Lines input;
        Lines output;  // exactly the lines printed
    } cases[] = {
        {{"?"}, joined({{"Bellowin 0.5 by Ansel Varga", ""}, kHelp})},
        {{"help"}, joined({{"Bellowin 0.5 by Ansel Varga", ""}, kHelp})},
        {{"d"}, joined({startBoard, {"20 move(s): a3 a4 b3 b4 c3 c4 d3 d4 e3 e4 f3 f4 g3 g4 h3 h4 Na3 Nc3 Nf3 Nh3"}})},
        {{"e"}, joined({startBoard, {"Value (relative to White): 16"}})},
        {{"h 3", "h"}, {"Hash size set to 2 Mb", "Hash size: 2 Mb (131072 entries)"}},
        {{"h 0", "h -5"}, {"Hash size: 32 Mb (2097152 entries)", "Hash size: 32 Mb (2097152 entries)"}},
        {{"o san z", "o san 00", "o size 1", "o san 0"}, {"Invalid bool value for option 'san'"}},
        {{"p", "p 0", "p x"}, {}},
        {{"s"}, {"Start position restored!"}},
        {{"s 8/8/8/8/8/8/8/8 w - - 0 1"}, {"Invalid FEN, error code: -11"}},
        // A pawn on the back rank is refused; the unchanged board is shown and evaluated.
        {{"e 4k3/8/8/8/8/8/8/4KP2 w - - 0 1"},
         joined({{"Invalid FEN, error code: -13"}, startBoard, {"Value (relative to White): 16"}})},
        {{"e2e4 e2e4"}, {"Illegal move: e2e4"}},
        {{"foo"}, joined({{"Unknown command!"}, kHelp})},
        {{"   ", "", "\t"}, {}},
        {{"b"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.front());
        start();
        ASSERT_TRUE(engine.expect("Bellowin 0.5 by Ansel Varga", test::kWait));
        EXPECT_EQ(console(c.input), c.output);
        engine.kill();
    }
}

TEST_F(Console, MovesPerftAndPositions) {
    start();
    engine.send("p 3");
    const auto d1 = engine.expectPrefix("D = 1, N = 20 / 20, ", test::kWait);
    const auto d2 = engine.expectPrefix("D = 2, N = 400 / 420, ", test::kWait);
    const auto d3 = engine.expectPrefix("D = 3, N = 8902 / 9322, ", test::kWait);
    EXPECT_TRUE(d1 && d2 && d3);
    const Lines played = console({"e2e4 e7e5 g1f3", "d"});
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(played.front(), "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 1");
    // Algebraic moves and castling.
    const Lines castled = console({"s r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "O-O", "e8c8", "d"});
    ASSERT_FALSE(castled.empty());
    EXPECT_EQ(castled.front(), "2kr3r/8/8/8/8/8/8/R4RK1 w - - 2 1");
    const Lines evaluated = console({"e 4k3/8/8/8/8/8/8/4K3 w - - 0 1"});
    ASSERT_FALSE(evaluated.empty());
    EXPECT_EQ(evaluated.back(), "Value (relative to White): 0");
}

TEST_F(Console, AnalysisStopsOnS) {
    start();
    engine.send("a");
    pause(300);
    engine.send("s");
    const auto move = engine.expectMatch("Move: [A-Za-z0-9+#=-]+", test::kWait);
    ASSERT_TRUE(move) << "no best move";
    // Variation lines in algebraic notation, then coordinate text after "o san 0".
    bool sawVariation = false;
    for (const std::string& l : engine.before())
        sawVariation = sawVariation || std::regex_search(l, std::regex("^ ?\\d+/ ?\\d+ \\d+:\\d\\d\\.\\d\\d -?\\d+ \\d+ [A-Za-z]"));
    EXPECT_TRUE(sawVariation);
    console({"o san 0"});
    engine.send("a 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
    pause(200);
    engine.send("stop");
    EXPECT_TRUE(engine.expect("Move: Rd8+", test::kWait));  // mate is marked "+" too
    bool coordinate = false;
    for (const std::string& l : engine.before()) coordinate = coordinate || (l.find("+M1 ") != std::string::npos && l.find(" d1d8") != std::string::npos);
    EXPECT_TRUE(coordinate);
    // Other lines during analysis are dropped; the quit word ends the program at once.
    engine.send("a");
    engine.send("d");
    engine.send("q");
    const enginetest::ExitResult r = engine.readUntilExit(test::kWait);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 0);
    for (const std::string& l : r.lines) EXPECT_EQ(l.find("move(s)"), std::string::npos) << l;
}

TEST_F(Console, MalformedInput) {
    start();
    send({std::string(10000, 'e'), "", "d\r", std::string("\x01\x02\xff\xfe\x7f"), "s garbage", "s 8/8/8 w",
          "e rnbqkbnr/pppppppp w", "p -3", "h -99999999999", "h x", "o", "o san", "zz e2e4",
          "e2e4 e7e5 e1e3", std::string(3000, ' ') + "d"});
    engine.send("e");
    EXPECT_TRUE(engine.expectPrefix("Value (relative to ", test::kWait));
    // "u" twice: the second is an unknown word of UCI mode.
    send({"u", "u"});
    ASSERT_TRUE(engine.expect("uciok", test::kWait));
    engine.send("isready");
    EXPECT_TRUE(engine.expect("readyok", test::kWait));
}

TEST_F(Console, QuitWordsAndEndOfInputExitZero) {
    for (const char* word : {"q", "quit", "x", ""}) {
        SCOPED_TRACE(word);
        start();
        if (*word) engine.send(word);
        const enginetest::ExitResult r = engine.readUntilExit(test::kWait);
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.code, 0);
    }
}

}  // namespace
}  // namespace bellowin

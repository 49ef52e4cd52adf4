// The real program in a scratch folder: start-up, the XBoard commands and the
// outcome lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <regex>
#include <string>
#include <vector>

#include "program.h"

namespace keltu::test {
namespace {

TEST(KeltuProgram, BannerPromptAndEnd) {
    for (const bool quit : {true, false}) {
        Program p;
        ASSERT_TRUE(p.started);
        p.send({"", "hello"});
        if (quit) p.send({"quit"});
        const enginetest::ExitResult r = p.process.readUntilExit(wait);
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.code, 0);
        ASSERT_GE(r.lines.size(), 6u);
        EXPECT_EQ(r.lines[0].rfind("// Keltu", 0), 0u);
        EXPECT_NE(r.lines[0].find("version 1.62,"), std::string::npos);
        EXPECT_EQ(r.lines[1], "// use this with an interface... what are you doing here...");
        EXPECT_EQ(r.lines[2], "");
        const std::string prompt = "// first command can be 'xboard' or 'uci'";
        EXPECT_EQ(r.lines[3], prompt);
        EXPECT_EQ(r.lines[4], prompt);  // after the empty line
        EXPECT_EQ(r.lines[5], prompt);  // after "hello"
    }
}

TEST(KeltuProgram, FeaturesAndHelp) {
    Program p;
    const Lines start = p.enter(true);
    const Lines expected = {"feature done=0", "Hashtable: 8 MB.", "0 positions in book."};
    ASSERT_GE(start.size(), 3u);
    EXPECT_EQ(Lines(start.end() - 3, start.end()), expected);
    Lines features = p.sync();
    EXPECT_EQ(features, (Lines{"feature setboard=1", "feature analyze=1", "feature ping=1",
                               "feature playother=1", "feature colors=0", "feature myname=\"Keltu 1.62\"",
                               "feature done=1"}));
    p.send({"protover 1", "protover"});
    EXPECT_TRUE(p.sync().empty());
    p.send({"help"});
    const Lines help = p.sync();
    ASSERT_EQ(help.size(), 20u);
    EXPECT_EQ(help.front(), "?         - stop search and move");
    EXPECT_EQ(help[8], "level <MPS> <BASE> <INC> - moves per t.c.(0 if n/a), then min. base, then sec. increment");
    EXPECT_EQ(help.back(), "undo      - back up one half-move in force mode.");
}

TEST(KeltuProgram, CommandsAndMoveTest) {
    Program p;
    p.enter();
    p.send({"ping 7", "ping", "human", "usermove", "e2e5", "e2e9", "force", "e2e4", "sd", "time", "level",
            "setboard", "name", "fritz", "otim 100", "?", "\r"});
    EXPECT_EQ(p.sync(), (Lines{"pong 7", "Error (unknown command): human", "Error (unknown command): usermove",
                               "Illegal move: e2e5", "Illegal move: e2e9", "tellusererror Illegal position"}));
    ASSERT_EQ(::kill(p.pid(), SIGINT), 0);
    p.send({"ping 1"});
    EXPECT_TRUE(p.process.expect("pong 1", wait));
    p.send({"quit"});
    EXPECT_EQ(p.process.readUntilExit(wait).code, 0);
}

TEST(KeltuProgram, BoardStateThroughEvale) {
    Program p;
    p.enter();
    const std::string startKeys = "telluser **130163336,87546292** ******material(blanco-negro):0";
    p.send({"evale"});
    const Lines first = p.sync();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].rfind(startKeys, 0), 0u);
    EXPECT_EQ(first[0].rfind(startKeys + " *****bonus_blancas=*pp=", 0), 0u);
    // The start position is symmetric: both term lists are the same.
    const std::size_t white = first[0].find("bonus_blancas="), black = first[0].find("bonus_negras=");
    const std::size_t total = first[0].find(" *****evaluacion_total(blanco-negro)=0******");
    ASSERT_NE(black, std::string::npos);
    ASSERT_NE(total, std::string::npos);
    EXPECT_EQ(first[0].substr(white + 14, black - 6 - (white + 14)), first[0].substr(black + 13, total - (black + 13)));
    EXPECT_EQ(first[0].substr(total), " *****evaluacion_total(blanco-negro)=0******");
    // The dump recomputes: a second one is the same line.
    p.send({"evale"});
    EXPECT_EQ(p.sync(), first);
    p.send({"new", "force", "e2e4", "e7e5", "evale"});
    const Lines moved = p.sync();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_NE(moved[0].rfind(startKeys, 0), 0u);
    p.send({"remove", "evale"});
    EXPECT_EQ(p.sync(), Lines{first[0]});
    p.send({"setboard 8/8/8 w - - 0 1", "evale"});
    EXPECT_EQ(p.sync(), (Lines{"tellusererror Illegal position", first[0]}));
}

TEST(KeltuProgram, EvaleShowsTheTrappedBishop) {
    Program p;
    p.enter();
    for (const auto& [fen, part] : {std::pair<std::string, std::string>{"4k3/B1p5/1p6/8/8/8/8/4K3 w - - 0 1", "bonus_negras"},
                                    {"4k3/8/8/8/8/1P6/b1P5/4K3 b - - 0 1", "bonus_blancas"}}) {
        p.send({"setboard " + fen, "evale"});
        const Lines lines = p.sync();
        ASSERT_EQ(lines.size(), 1u);
        const std::size_t start = lines[0].find(part);
        ASSERT_NE(start, std::string::npos);
        const std::size_t end = lines[0].find(" *****", start);
        EXPECT_NE(lines[0].substr(start, end - start).find(",otros=450"), std::string::npos) << lines[0];
    }
}

TEST(KeltuProgram, RefusedBoardIsNeitherSearchedNorPlayed) {
    // The game kept under a refused board is a mate in one: a search of it
    // would show at once, and a thinking search answers "ping" only after its move.
    const std::string mateInOne = "setboard 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1";
    const char* refused[] = {"8/8/8/8/8/8/8/4K3 w - - 0 1", "4k3/8/8/8/8/8/8/4R1K1 w - - 0 1",
                             "P3k3/8/8/8/8/8/8/4K3 w - - 0 1", "4k3/8/8/8/8/8/8/4K3 x - - 0 1",
                             "4k3/8/8/8/8/8/4K3 w - - 0 1"};
    const struct {
        Lines commands;
        Lines expected;
    } steps[] = {
        {{"go"}, {}},
        {{"force", "a1a8"}, {"Illegal move: a1a8"}},
        {{"hint", "bk"}, {"Error (unknown command): hint", "Error (unknown command): bk"}},
        {{"playother", "a1a8"}, {"Illegal move: a1a8"}},
        {{"analyze"}, {}},
        {{"a1a8", "undo"}, {"Illegal move: a1a8"}},
        {{"exit", "force"}, {}},
    };
    for (const char* fen : refused) {
        SCOPED_TRACE(fen);
        Program p;
        p.enter();
        p.send({"post", "force", mateInOne, std::string("setboard ") + fen});
        EXPECT_EQ(p.sync(), Lines{"tellusererror Illegal position"});
        for (const auto& step : steps) {
            p.send(step.commands);
            EXPECT_EQ(p.sync(), step.expected) << step.commands.front();
        }
        // A board taken again is played.
        p.send({mateInOne, "go"});
        EXPECT_EQ(withoutThinking(p.sync()), (Lines{"move a1a8", "1-0 {White mates}"}));
        // After another refusal "new" plays from the start position.
        p.send({std::string("setboard ") + fen, "new", "sd 2", "e2e4"});
        const Lines reply = withoutThinking(p.sync());
        ASSERT_EQ(reply.size(), 2u);
        EXPECT_EQ(reply[0], "tellusererror Illegal position");
        EXPECT_EQ(reply[1].rfind("move ", 0), 0u) << reply[1];
    }
}

TEST(KeltuProgram, OutcomeLines) {
    struct Case {
        Lines commands;
        Lines expected;
    };
    const Lines round = {"g1f3", "g8f6", "f3g1", "f6g8"};
    auto rounds = [&](int n) {
        Lines l = {"new", "force"};
        for (int i = 0; i < n; ++i) l.insert(l.end(), round.begin(), round.end());
        l.push_back("go");
        return l;
    };
    const Lines draw = {"1/2-1/2 {Draw}"};
    const Case cases[] = {
        {{"force", "setboard 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "go"}, draw},
        {{"force", "setboard 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "go"}, {"1-0 {White mates}"}},
        {{"force", "setboard 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "undo", "go"}, {"1-0 {White mates}"}},
        // No move was played: a second go names the same winner.
        {{"force", "setboard 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "go", "go"}, {"1-0 {White mates}", "1-0 {White mates}"}},
        {{"force", "setboard 6k1/8/8/8/8/8/5PPP/3r2K1 w - - 0 1", "go", "go"}, {"0-1 {Black mates}", "0-1 {Black mates}"}},
        {{"force", "setboard 8/8/8/4k3/8/8/3B4/4K3 w - - 0 1", "go"}, draw},
        // A bare king against bishops all on light squares, on "go" and after the opponent's move.
        {{"force", "setboard k7/8/8/8/2B5/4p3/4K3/5B2 w - - 0 61", "e2e3", "go"}, draw},
        {{"setboard k7/8/8/8/2B5/4p3/4K3/5B2 w - - 0 61", "e2e3"}, draw},
        // Mate can still arise: no claim; the engine moves unless it is lost.
        {{"force", "setboard k7/8/8/8/2B5/8/4K3/6b1 b - - 0 1", "go"}, {"move *"}},
        {{"force", "setboard 8/8/8/3k4/8/8/4K3/5NN1 b - - 0 1", "go"}, {"move *"}},
        {{"force", "setboard k7/8/8/8/2B5/8/4K3/6B1 w - - 0 1", "sd 3", "go"}, {"move *"}},
        {{"force", "setboard k7/8/8/8/2B5/8/4K3/6B1 b - - 0 1", "sd 3", "go"}, {"resign", "tellics resign"}},
        {{"force", "setboard 8/8/8/4k3/8/8/3R4/4K3 w - - 100 80", "go"}, {"1/2-1/2 {Draw by 50th move rule}"}},
        {rounds(3), {"1/2-1/2 {Draw by repetition}"}},
        {rounds(2), {"move *"}},  // any move
        {{"force", "setboard kn3r2/8/8/8/8/7p/7P/7K w - - 0 1", "force", "h1g1", "b8c6", "g1h1", "c6b8", "h1g1",
          "b8c6", "g1h1", "c6b8", "go"},
         {"move h1g1", "1/2-1/2 {Draw by repetition}"}},
    };
    for (const Case& c : cases) {
        Program p;
        p.enter();
        p.send(c.commands);
        Lines got = withoutThinking(p.sync());
        if (c.expected == Lines{"move *"} && got.size() == 1 && got[0].rfind("move ", 0) == 0) got[0] = "move *";
        std::string sent;
        for (const std::string& l : c.commands) sent += l + "; ";
        EXPECT_EQ(got, c.expected) << sent;
    }
}

TEST(KeltuProgram, AnalysisTakesMovesUndoAndSetboard) {
    Program p;
    p.enter();
    p.send({"force", "e2e4", "evale"});
    const Lines afterE4 = p.sync();
    p.send({"new", "evale"});
    const Lines start = p.sync();
    ASSERT_EQ(start.size(), 1u);
    // Lines other than the ones that end an analysis are dropped while it runs.
    p.send({"analyze", "bk", ".", "e2e4", "e7e5", "undo", "exit", "evale"});
    EXPECT_EQ(withoutThinking(p.sync()), afterE4);
    p.send({"analyze", "setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "exit", "force", "e1d1", "e8d8", "remove",
            "setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "evale"});
    const Lines twice = withoutThinking(p.sync());
    ASSERT_EQ(twice.size(), 1u);
    p.send({"setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "evale"});
    EXPECT_EQ(p.sync(), twice);
    p.send({"analyze", "quit"});
    EXPECT_EQ(p.process.readUntilExit(wait).code, 0);
}

// XBoard lines carry no bound words: a mated best-so-far (Kg6, mated in 2
// where Kg7 lasts 3) waits until the root list is done.
TEST(KeltuProgram, MatedBestSoFarWaitsForTheWholeList) {
    Program p;
    p.enter(true);
    p.send({"post", "force", "setboard 3Q4/7k/8/8/P6K/5BP1/8/8 b - - 0 69", "sd 6", "go"});
    // Lost on the board: the engine resigns rather than move.
    const auto answer = p.process.expectMatch("^(move .*|resign)$", wait);
    ASSERT_TRUE(answer);
    const std::regex mated(R"(^\d+ (-?\d+) \d+ \d+ \. .*)");
    for (const std::string& line : p.process.before()) {
        std::smatch m;
        // A score below -11979 is the side to move being mated.
        if (std::regex_match(line, m, mated)) {
            EXPECT_GE(std::stoi(m[1]), -11979) << line;
        }
    }
}

TEST(KeltuProgram, EndOfInputEndsTheLoop) {
    Program p;
    p.enter();
    p.send({"force", "analyze"});
    const enginetest::ExitResult r = p.process.readUntilExit(wait);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 0);
}

TEST(KeltuProgram, StyleFiles) {
    {
        Program p(Program::Files{{"style.ini", "hash=64\nbook=0\nx=0\nresign=8\ndepth=0\nopponent=2\nnotation=1\n-\na=10\nb=200\n"}});
        EXPECT_EQ(p.enter().back(), "0 positions in book.");
        EXPECT_TRUE(std::find(p.process.before().begin(), p.process.before().end(), "Hashtable: 64 MB.") !=
                    p.process.before().end());
    }
    {
        Program p(Program::Files{{"style.ini", "hash=64\n"}, {"estilo.ini", "hash=2\n"}});
        const Lines lines = p.enter();
        EXPECT_TRUE(std::find(lines.begin(), lines.end(), "Hashtable: 2 MB.") != lines.end());
    }
}

// Every number of the style file is checked before use: one out of range is
// named in a comment line and replaced by its nearest bound, or left unset.
TEST(KeltuProgram, StyleFileNumbersOutOfRange) {
    const std::string range = "# style file: ";
    const std::pair<std::string, Lines> cases[] = {
        {"hash=8\nbook=1\nx=0\nresign=-2147483648\n",
         {range + "resign threshold -2147483648 is out of range -125..125, -125 taken", "Hashtable: 8 MB."}},
        {"hash=-16\nbook=0\n", {range + "hash size -16 is out of range 1..10000, 1 taken", "Hashtable: 1 MB."}},
        {"hash=2\nbook=1\nx=0\nresign=99999\ndepth=99\nopponent=5\nnotation=9\n",
         {range + "resign threshold 99999 is out of range -125..125, 125 taken",
          range + "fixed depth 99 is out of range -1..52, 52 taken",
          range + "opponent 5 is out of range 0..1, left unset", range + "notation 9 is out of range 0..2, left unset",
          "Hashtable: 2 MB."}},
        {"hash=2\n-\na=101\nb=50\nc=-5\n",
         {range + "weight ET01 101 is out of range 0..100, 100 taken",
          range + "weight ET03 -5 is out of range 0..100, 0 taken", "Hashtable: 2 MB."}},
    };
    for (const auto& [text, expected] : cases) {
        Program p(Program::Files{{"style.ini", text}});
        Lines lines = p.enter();
        const auto done = std::find(lines.begin(), lines.end(), "feature done=0");
        ASSERT_NE(done, lines.end()) << text;
        EXPECT_EQ(Lines(done + 1, lines.end() - 1), expected) << text;
        p.send({"new", "sd 2", "go"});
        const Lines played = withoutThinking(p.sync());
        ASSERT_FALSE(played.empty()) << text;
        EXPECT_TRUE(played.back().rfind("move ", 0) == 0 || played.back() == "tellics resign") << played.back();
    }
}

} // namespace
} // namespace keltu::test

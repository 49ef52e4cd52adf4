// Books built from PGN, the book probe and choice, merging, the PGN reader.
#include <gtest/gtest.h>

#include "engine.h"

namespace cavore::test {
namespace {

const char* const pgn =
    "[Event \"a\"]\n[Result \"1-0\"]\n\n1. e4! e5 2. Nf3 1-0\n\n"
    "[Event \"b\"]\n[Result \"1-0\"]\n\n1. e4 c5 1-0\n\n"
    "[Event \"c\"]\n[Result \"1-0\"]\n\n1. e4 {a comment} c5 1-0\n\n"
    "[Event \"d\"]\n[Result \"1-0\"]\n\n1. e4 (1. d4 d5) c5 1-0\n\n"
    "[Event \"e\"]\n[Result \"1-0\"]\n\n1. e4 c5 ; rest\n1-0\n";

TEST(Book, MakeProbeAndMerge)
{
    Program p;
    p.scratch.write("t.pgn", pgn);
    p.send({"uci", "makebook -pgn t.pgn -book t.book -mingame 0 -minscore 0"});
    Lines lines = p.until("4 entries.");
    EXPECT_TRUE(contains(lines, "loading games"));
    EXPECT_TRUE(contains(lines, "applying conditions"));
    EXPECT_TRUE(contains(lines, "5 games with alltogether 4 entries"));
    lines = p.sync();
    EXPECT_TRUE(contains(lines, "sort"));
    EXPECT_TRUE(contains(lines, "save"));
    const std::string bytes = p.file("t.book");
    ASSERT_EQ(bytes.size(), 64u);
    for (int i = 1; i < 4; ++i) EXPECT_LE(bytes.substr((i - 1) * 16, 8), bytes.substr(i * 16, 8));
    p.send({"setoption name BookFile value t.book", "position startpos", "bookmoves"});
    EXPECT_TRUE(contains(p.sync(), "e2e4 : ! (strong move)"));
    p.send({"position startpos moves e2e4", "bookmoves"});
    lines = p.sync();
    EXPECT_TRUE(contains(lines, "e7e5 : ? (never move)"));
    EXPECT_TRUE(contains(lines, "c7c5 : ? (never move)"));
    p.send({"position startpos", "go depth 5"});
    EXPECT_EQ(p.until("bestmove").back().substr(0, 13), "bestmove e2e4");
    p.send({"mergebooks t.book t.book u.book"});
    EXPECT_TRUE(contains(p.until("merge ok"), "merge ok"));
    EXPECT_EQ(p.file("u.book").size(), 64u);
    p.send({"makebook -maxply 0 -book v.book", "makebook white -pgn t.pgn -book w.book -mingame 0 -minscore 0", "mergebooks x"});
    lines = p.sync();
    EXPECT_TRUE(contains(lines, "Error in -maxply. Should be a value > 0"));
    EXPECT_FALSE(std::filesystem::exists(p.scratch.file("v.book")));
    EXPECT_EQ(countPrefix(lines, "unknown parameter in makebook: 'white"), 1);
    EXPECT_EQ(p.file("w.book").size(), 64u);
    EXPECT_TRUE(contains(lines, "No book2 file given"));
    p.send({"help book"});
    EXPECT_TRUE(contains(p.sync(), "1000test\twill get 1000 book moves in current pos and present the reult"));
    p.send({"suite foo"});
    EXPECT_TRUE(contains(p.sync(), "comand should be either 'suite eval ...' or 'suite mgt ...' "));
    EXPECT_TRUE(std::filesystem::exists(p.scratch.file("suite.txt")));
    p.send({"editbook"});
    EXPECT_TRUE(contains(p.sync(), "not yet implemented"));
}

TEST(Book, PgnErrorsEndTheEngine)
{
    Program p;
    p.scratch.write("bad.pgn", "[Event \"a\"]\n\n1. e4 { never closed\n");
    p.send({"uci", "makebook -pgn bad.pgn -book b.book"});
    EXPECT_EQ(p.process.readUntilExit(Wait).code, 1);
    EXPECT_NE(p.file("stderr.txt").find("info string unexpected EOF in PGN file at line 4, pos 0"), std::string::npos);
    Program q;
    q.scratch.write("long.pgn", "[Event \"" + std::string(300, 'x') + "\"]\n");
    q.send({"uci", "makebook -pgn long.pgn -book b.book"});
    EXPECT_EQ(q.process.readUntilExit(Wait).code, 1);
    EXPECT_NE(q.file("stderr.txt").find("PGN file error, string too long in line 1, pos "), std::string::npos);
}

TEST(Book, SuiteRuns)
{
    Program p;
    p.scratch.write("t.epd", "; a comment line\n" + std::string("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - id a;\n") +
                                 "short\n6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - bm Ra8#;\n");
    p.send({"uci", "suite eval missing.epd"});
    EXPECT_TRUE(contains(p.sync(), "can't find the file missing.epd"));
    p.send({"suite eval t.epd"});
    p.sync();
    std::istringstream values(p.file("suite.txt"));
    std::vector<std::string> numbers;
    for (std::string l; std::getline(values, l);) numbers.push_back(l);
    ASSERT_EQ(numbers.size(), 2u);
    EXPECT_GT(std::stoi(numbers[1]), 300);  // a rook up
    p.send({"suite mgt 3 t.epd"});
    const Lines lines = p.until("Tot time: ");
    EXPECT_TRUE(contains(lines, "Number of positions: 2"));
    // ":" before and "-" after each position's search, between its info lines.
    EXPECT_EQ(countPrefix(lines, ":") + countPrefix(lines, "-:"), 2);
    EXPECT_EQ(countPrefix(lines, "Tot nodes: "), 1);
    p.sync();
    std::istringstream report(p.file("suite.txt"));
    int rows = 0;
    for (std::string l; std::getline(report, l);) rows += l.find("  \t") != std::string::npos;
    EXPECT_EQ(rows, 3);  // two positions and the totals
}

TEST(Book, EvalCommand)
{
    Program p;
    p.send({"uci", "eval"});
    EXPECT_EQ(p.until("eval=").back().substr(0, 5), "eval=");
    p.send({"position startpos moves e2e4", "eval"});
    const std::string line = p.until("eval=").back();
    EXPECT_GT(std::stoi(line.substr(5)), 0);
}

} // namespace
} // namespace cavore::test

// PGN scanner: token codes and values, longest match and rule priority, line and
// column counting, buffer refills and the raw buffer operations.
#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "book/pgn_scanner.h"

namespace miret {
namespace {

struct Token {
  int code;
  std::string value;  // text for valued tokens, the character for single characters
  bool operator==(const Token&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Token& t) { return out << t.code << " '" << t.value << "'"; }

Token single(char c) { return {(unsigned char)c, std::string(1, c)}; }

std::vector<Token> scanAll(const std::string& text) {
  std::istringstream in(text);
  YY_PgnScanner_CLASS scanner;
  scanner.inputStream = &in;
  std::vector<Token> out;
  for (;;) {
    TokenValue value;
    int code = scanner.Scan(value);
    if (code == 0) break;
    if (code < 256) out.push_back({code, std::string(1, char(value.character))});
    else out.push_back({code, value.text});
  }
  return out;
}

TEST(PgnScanner, TokenCodesAndValues) {
  struct Case {
    const char* text;
    std::vector<Token> tokens;
  };
  const Case cases[] = {
      {"Re4", {{PIECE_MOVE, "Re4"}}},
      {"Result", {{TAG_RESULT, ""}}},
      {"Rxe4+", {{PIECE_CAPTURE, "Rxe4+"}}},
      {"Nbd7 R1e2 Qh4e1#", {{PIECE_MOVE, "Nbd7"}, {PIECE_MOVE, "R1e2"}, {PIECE_MOVE, "Qh4e1#"}}},
      {"Nbxd7 R1xe2 Qh4xe1", {{PIECE_CAPTURE, "Nbxd7"}, {PIECE_CAPTURE, "R1xe2"}, {PIECE_CAPTURE, "Qh4xe1"}}},
      {"e8", {{PAWN_MOVE, "e8"}}},
      {"e8=Q", {{PAWN_PROMOTION, "e8=Q"}}},
      {"e7=Q", {{PAWN_MOVE, "e7"}, single('='), single('Q')}},
      {"exd6ep", {{PAWN_CAPTURE, "exd6ep"}}},
      {"exd8=N+", {{PAWN_CAPTURE_PROMOTION, "exd8=N+"}}},
      {"O-O O-O-O+ O-O#", {{CASTLE_SHORT, "O-O"}, {CASTLE_LONG, "O-O-O+"}, {CASTLE_SHORT, "O-O#"}}},
      {"10", {{MOVE_NUMBER, ""}}},
      {"0", {single('0')}},
      {"1.", {{MOVE_NUMBER, ""}, single('.')}},
      {"12...", {{MOVE_NUMBER, ""}, {DOUBLE_PERIOD, ""}, single('.')}},
      {"1/2", {{MOVE_NUMBER, ""}, single('/'), {MOVE_NUMBER, ""}}},
      {"1-0 0-1 1/2-1/2 *",
       {{RESULT_WHITE_WINS, ""}, {RESULT_BLACK_WINS, ""}, {RESULT_DRAW, ""}, {RESULT_UNKNOWN, ""}}},
      {"$0", {single('$'), single('0')}},
      {"$14", {{NAG, ""}}},
      {"! ? !! ?? !? ?!",
       {{SUFFIX_GOOD, ""}, {SUFFIX_POOR, ""}, {SUFFIX_VERY_GOOD, ""}, {SUFFIX_VERY_POOR, ""},
        {SUFFIX_SPECULATIVE, ""}, {SUFFIX_DUBIOUS, ""}}},
      {"book", {{BOOK_WORD, ""}}},
      {"Event EventDate EventSponsor", {{TAG_EVENT, ""}, {TAG_EVENT_DATE, ""}, {TAG_EVENT_SPONSOR, ""}}},
      {"Play Count PlyCount", {{TAG_PLAY_COUNT, ""}, {TAG_PLY_COUNT, ""}}},
      {"White WhiteElo WhiteTitle FEN NIC", {{TAG_WHITE, ""}, {TAG_WHITE_ELO, ""}, {TAG_WHITE_TITLE, ""}, {TAG_FEN, ""}, {TAG_NIC, ""}}},
      {"[Site \"a b\"]", {single('['), {TAG_SITE, ""}, {STRING, "\"a b\""}, single(']')}},
      {"{+0.10/8}", {{COMMENT, "{+0.10/8}"}}},
      {"{a {b} c}", {{COMMENT, "{a {b}"}, single('c'), single('}')}},
      {"(", {single('(')}},
  };
  for (const Case& c : cases) EXPECT_EQ(scanAll(c.text), c.tokens) << c.text;
}

TEST(PgnScanner, EmptyInputEndsAtOnce) {
  std::istringstream in("");
  YY_PgnScanner_CLASS scanner;
  scanner.inputStream = &in;
  TokenValue value;
  EXPECT_EQ(scanner.Scan(value), 0);
  EXPECT_EQ(scanner.Scan(value), 0);
}

TEST(PgnScanner, CarriageReturnIsWhiteSpace) {
  EXPECT_EQ(scanAll("e4\r\ne5\r\n"), (std::vector<Token>{{PAWN_MOVE, "e4"}, {PAWN_MOVE, "e5"}}));
}

TEST(PgnScanner, NulByteIsCodeZero) {
  std::string text("e4");
  text += '\0';
  text += "e5";
  std::istringstream in(text);
  YY_PgnScanner_CLASS scanner;
  scanner.inputStream = &in;
  TokenValue value;
  EXPECT_EQ(scanner.Scan(value), PAWN_MOVE);
  EXPECT_EQ(scanner.Scan(value), 0);
  EXPECT_EQ(scanner.Scan(value), PAWN_MOVE);
}

TEST(PgnScanner, CountsLinesAndColumnsOutsideStringsAndComments) {
  std::istringstream in("  e4\n\te5 {one\ntwo\nthree} \"x\ny\"\nNf3");
  YY_PgnScanner_CLASS scanner;
  scanner.inputStream = &in;
  TokenValue value;
  EXPECT_EQ(scanner.Scan(value), PAWN_MOVE);
  EXPECT_EQ(scanner.lineNumber, 1);
  EXPECT_EQ(scanner.columnNumber, 3);
  EXPECT_EQ(scanner.Scan(value), PAWN_MOVE);
  EXPECT_EQ(scanner.lineNumber, 2);
  EXPECT_EQ(scanner.columnNumber, 2);
  EXPECT_EQ(scanner.Scan(value), COMMENT);
  EXPECT_EQ(value.text, "{one\ntwo\nthree}");
  EXPECT_EQ(scanner.lineNumber, 2);  // newlines inside a comment are not counted
  EXPECT_EQ(scanner.Scan(value), STRING);
  EXPECT_EQ(value.text, "\"x\ny\"");
  EXPECT_EQ(scanner.Scan(value), PIECE_MOVE);
  EXPECT_EQ(scanner.lineNumber, 3);
  EXPECT_EQ(scanner.columnNumber, 1);
}

TEST(PgnScanner, TokensAcrossBufferRefills) {
  std::string text;
  for (int i = 1; i <= 3000; ++i) text += std::to_string(i) + ". Nf3 Nf6 ";
  ASSERT_GT(text.size(), 2 * YY_PgnScanner_CLASS::BufferCapacity);
  std::vector<Token> tokens = scanAll(text);
  ASSERT_EQ(tokens.size(), 3000u * 4);
  for (size_t i = 0; i < tokens.size(); i += 4) {
    EXPECT_EQ(tokens[i].code, MOVE_NUMBER);
    EXPECT_EQ(tokens[i + 1], single('.'));
    EXPECT_EQ(tokens[i + 2], (Token{PIECE_MOVE, "Nf3"}));
    EXPECT_EQ(tokens[i + 3], (Token{PIECE_MOVE, "Nf6"}));
  }
}

TEST(PgnScanner, CommentLongerThanTheBufferIsOneToken) {
  std::string comment = "{" + std::string(3 * YY_PgnScanner_CLASS::BufferCapacity, 'x') + "}";
  EXPECT_EQ(scanAll("e4 " + comment + " e5"),
            (std::vector<Token>{{PAWN_MOVE, "e4"}, {COMMENT, comment}, {PAWN_MOVE, "e5"}}));
}

TEST(PgnScanner, UnclosedCommentIsASingleBrace) {
  EXPECT_EQ(scanAll("{e4"), (std::vector<Token>{single('{'), {PAWN_MOVE, "e4"}}));
}

TEST(PgnScanner, RawInputUnputAndRestart) {
  std::istringstream first("ab");
  YY_PgnScanner_CLASS scanner;
  scanner.inputStream = &first;
  EXPECT_EQ(scanner.input(), 'a');
  scanner.Unput('e');
  scanner.Unput('x');
  TokenValue value;
  EXPECT_EQ(scanner.Scan(value), 'x');
  EXPECT_EQ(scanner.input(), 'e');
  EXPECT_EQ(scanner.input(), 'b');
  EXPECT_EQ(scanner.input(), -1);
  std::istringstream second("O-O");
  scanner.Restart(&second);
  EXPECT_EQ(scanner.Scan(value), CASTLE_SHORT);
  EXPECT_EQ(value.text, "O-O");
}

TEST(PgnScanner, EchoWritesTheTokenText) {
  std::istringstream in("Nxe5+");
  std::ostringstream out;
  YY_PgnScanner_CLASS scanner;
  scanner.inputStream = &in;
  scanner.outputStream = &out;
  TokenValue value;
  scanner.Scan(value);
  scanner.EchoToken();
  EXPECT_EQ(out.str(), "Nxe5+");
}

// A stream whose reads fail hard.
struct BrokenBuffer : std::streambuf {
  int_type underflow() override { throw std::ios_base::failure("broken"); }
};

TEST(PgnScannerDeathTest, FailingReadEndsTheProcess) {
  EXPECT_EXIT(
      {
        BrokenBuffer broken;
        std::istream in(&broken);
        YY_PgnScanner_CLASS scanner;
        scanner.inputStream = &in;
        TokenValue value;
        scanner.Scan(value);
      },
      testing::ExitedWithCode(1), "YY_INPUT\\(\\) in flex scanner failed");
}

}  // namespace
}  // namespace miret

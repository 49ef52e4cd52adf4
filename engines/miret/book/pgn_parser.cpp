#include "book/pgn_parser.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <iostream>

#include "board/display.h"
#include "board/move_text.h"
#include "board/pgn_move_tokens.h"
#include "board/position.h"

namespace miret {

namespace {

// Record field of each tag-name token, from TAG_EVENT on; -1: not stored.
constexpr int TagFields[] = {
    GameRecord::Event,     GameRecord::Site,      GameRecord::Date,      GameRecord::White,
    GameRecord::Black,     GameRecord::Result,    GameRecord::Round,     GameRecord::TimeControl,
    GameRecord::WhiteElo,  GameRecord::BlackElo,  GameRecord::Eco,       GameRecord::EventDate,
    GameRecord::PlayCount, GameRecord::PlayCount, GameRecord::Source,    GameRecord::SetUp,
    GameRecord::Fen,       GameRecord::Annotator, GameRecord::Opening,   GameRecord::Variation,
    GameRecord::Nic,       -1,                    -1,                    -1,
    -1,                    -1,                    -1,                    -1,
};
static_assert(sizeof(TagFields) / sizeof(TagFields[0]) == TAG_EVENT_SPONSOR - TAG_EVENT + 1);

// A decimal number at the start of `text` times 1000, truncated toward zero,
// worked out on the digits so that "0.29" gives 290; 0 when there is no number.
int32_t thousandths(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::string digits;
  int exponent = 3;
  bool any = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, any = true) digits += text[i];
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, any = true) {
      digits += text[i];
      --exponent;
    }
  }
  if (!any) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    bool negativeExponent = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) negativeExponent = text[j++] == '-';
    if (j < text.size() && text[j] >= '0' && text[j] <= '9') {
      int e = 0;
      for (; j < text.size() && text[j] >= '0' && text[j] <= '9'; ++j) e = std::min(e * 10 + (text[j] - '0'), 1000);
      exponent += negativeExponent ? -e : e;
    }
  }
  if (exponent < 0) digits.resize(digits.size() > size_t(-exponent) ? digits.size() - size_t(-exponent) : 0);
  int64_t value = 0;
  const int64_t limit = int64_t(INT32_MAX) + 1;
  for (char d : digits) value = std::min(value * 10 + (d - '0'), limit);
  for (int k = 0; exponent > 0 && k < exponent && value; ++k) value = std::min(value * 10, limit);
  if (negative) value = -value;
  return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Optional sign and leading digits, 0 when none; kept in 16 bits.
int16_t leadingInteger(const std::string& text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  uint32_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + uint32_t(text[i] - '0');
  return int16_t(uint16_t(negative ? 0u - value : value));
}

}  // namespace

void readCommentValues(const std::string& comment, PgnMoveRecord& record) {
  record.score = 0;
  record.depth = 0;
  size_t slash = comment.find('/');
  if (slash == std::string::npos) return;
  record.score = thousandths(comment.substr(1, slash - 1));
  size_t blank = comment.find(' ', slash + 1);
  record.depth = leadingInteger(comment.substr(slash + 1, blank == std::string::npos ? std::string::npos : blank - slash - 1));
}

int PgnParser::peek() {
  if (lookahead == -2) lookahead = NextToken();
  return lookahead;
}

TokenValue PgnParser::shift() {
  peek();
  lookahead = -2;
  return std::move(tokenValue);
}

bool PgnParser::expect(int code) {
  if (peek() != code) return fail();
  shift();
  return true;
}

bool PgnParser::fail() {
  ++errorCount;
  SyntaxError("parse error");
  return false;
}

// The lists of the grammar are left-recursive, so a parse never nests deeper than
// one move pair: no parse stack can overflow.
int PgnParser::Parse() {
  errorCount = 0;
  lookahead = -2;
  do {
    if (!parseGame()) return 1;
  } while (peek() != 0);
  return 0;
}

bool PgnParser::parseGame() {
  if (peek() != '[') return fail();
  while (peek() == '[')
    if (!parseTag()) return false;
  if (peek() == MOVE_NUMBER || peek() == NAG) {
    while (peek() == MOVE_NUMBER || peek() == NAG)
      if (!parseMovePairOrSingle()) return false;
    if (!parseResult()) return false;
    GameFinished();
    return true;
  }
  parseOptionalComment();
  return parseResult();
}

bool PgnParser::parseTag() {
  if (!expect('[')) return false;
  int kind = peek();
  if (!isTagToken(kind)) return fail();
  shift();
  if (peek() != STRING) return fail();
  std::string value = shift().text;
  if (!expect(']')) return false;
  int field = TagFields[kind - TAG_EVENT];
  if (field >= 0) game.tags[size_t(field)] = std::move(value);
  return true;
}

bool PgnParser::parseMovePairOrSingle() {
  if (peek() == NAG) {
    shift();
    return true;
  }
  if (!expect(MOVE_NUMBER) || !expect('.')) return false;
  if (peek() == DOUBLE_PERIOD) {
    shift();
    if (!parseAnnotatedMove()) return false;
    parseOptionalComment();
    return true;
  }
  if (!parseAnnotatedMove()) return false;
  parseOptionalComment();
  if (isMoveToken(peek())) {
    if (!parseAnnotatedMove()) return false;
    parseOptionalComment();
  }
  return true;
}

bool PgnParser::parseAnnotatedMove() {
  int code = peek();
  if (!isMoveToken(code)) return fail();
  std::string text = shift().text;
  readMove(code, text);
  if (isSuffixToken(peek())) shift();
  playMove(text);
  return true;
}

void PgnParser::readMove(int code, const std::string& text) {
  const Side& side = *sideToMove;
  Move m = 0;
  switch (code) {
    case PIECE_MOVE: m = readPieceMove(side, text); break;
    case PIECE_CAPTURE: m = readPieceCapture(side, text); break;
    case PAWN_MOVE: m = readPawnPush(side, text); break;
    case PAWN_CAPTURE: m = readPawnCapture(side, text); break;
    case PAWN_PROMOTION: m = readPawnPromotion(side, text); break;
    case PAWN_CAPTURE_PROMOTION: m = readPawnCapturePromotion(side, text); break;
    case CASTLE_SHORT: m = readShortCastle(side, text); break;
    case CASTLE_LONG: m = readLongCastle(side, text); break;
  }
  currentMove.move = m;
}

void PgnParser::playMove(const std::string& text) {
  game.moveTexts.push_back(text);
  game.moveRecords.push_back(currentMove);
  ++game.plyCount;
  Side& side = *sideToMove;
  if (side.isPossible(currentMove.move)) {
    side.makeMove(currentMove.move);
    sideToMove = side.opponent;
    return;
  }
  const Position& position = *side.position;
  writeBoard(std::cout, position) << '\n';
  std::cout << "Pgn parser: invalid move " << longText(currentMove.move) << ' ' << text << " king Square "
            << int(side.kingSquare) << '\n';
  std::cout << int(position.history.top->enPassantSquare) << '\n';
  game.Print(std::cout);
  std::cout.flush();
  std::exit(1);
}

void PgnParser::parseOptionalComment() {
  if (peek() != COMMENT) return;
  std::string text = shift().text;
  // A comment before the game's first move has no record to go to.
  if (!game.moveRecords.empty()) readCommentValues(text, game.moveRecords.back());
}

bool PgnParser::parseResult() {
  switch (peek()) {
    case RESULT_WHITE_WINS: game.result = GameResult::WhiteWins; break;
    case RESULT_BLACK_WINS: game.result = GameResult::BlackWins; break;
    case RESULT_DRAW: game.result = GameResult::Draw; break;
    case RESULT_UNKNOWN: game.result = GameResult::Unfinished; break;
    default: return fail();
  }
  shift();
  return true;
}

}  // namespace miret

#pragma once
// Token codes shared by the PGN scanner and the PGN parser. A single character
// that matches no other rule is its own code (below 256); 0 is the end of input.

namespace miret {

enum PgnToken : int {
  MOVE_NUMBER = 258,
  DOUBLE_PERIOD = 259,
  NAG = 260,
  SUFFIX_GOOD = 261,
  SUFFIX_POOR = 262,
  SUFFIX_VERY_GOOD = 263,
  SUFFIX_VERY_POOR = 264,
  SUFFIX_DUBIOUS = 265,
  SUFFIX_SPECULATIVE = 266,
  BOOK_WORD = 267,
  RESULT_WHITE_WINS = 268,
  RESULT_BLACK_WINS = 269,
  RESULT_DRAW = 270,
  RESULT_UNKNOWN = 271,
  TAG_EVENT = 272,
  TAG_SITE = 273,
  TAG_DATE = 274,
  TAG_WHITE = 275,
  TAG_BLACK = 276,
  TAG_RESULT = 277,
  TAG_ROUND = 278,
  TAG_TIME_CONTROL = 279,
  TAG_WHITE_ELO = 280,
  TAG_BLACK_ELO = 281,
  TAG_ECO = 282,
  TAG_EVENT_DATE = 283,
  TAG_PLAY_COUNT = 284,
  TAG_PLY_COUNT = 285,
  TAG_SOURCE = 286,
  TAG_SETUP = 287,
  TAG_FEN = 288,
  TAG_ANNOTATOR = 289,
  TAG_OPENING = 290,
  TAG_VARIATION = 291,
  TAG_NIC = 292,
  TAG_TERMINATION = 293,
  TAG_MODE = 294,
  TAG_WHITE_TITLE = 295,
  TAG_BLACK_TITLE = 296,
  TAG_SECTION = 297,
  TAG_LONG_ECO = 298,
  TAG_EVENT_SPONSOR = 299,
  PIECE_MOVE = 300,
  PIECE_CAPTURE = 301,
  PAWN_MOVE = 302,
  PAWN_CAPTURE = 303,
  PAWN_PROMOTION = 304,
  PAWN_CAPTURE_PROMOTION = 305,
  CASTLE_SHORT = 306,
  CASTLE_LONG = 307,
  STRING = 308,
  COMMENT = 309,
};

constexpr bool isTagToken(int code) { return code >= TAG_EVENT && code <= TAG_EVENT_SPONSOR; }
constexpr bool isMoveToken(int code) { return code >= PIECE_MOVE && code <= CASTLE_LONG; }
constexpr bool isSuffixToken(int code) { return code >= SUFFIX_GOOD && code <= SUFFIX_SPECULATIVE; }
constexpr bool isResultToken(int code) { return code >= RESULT_WHITE_WINS && code <= RESULT_UNKNOWN; }

}  // namespace miret

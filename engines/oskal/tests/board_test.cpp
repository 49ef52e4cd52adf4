#include <gtest/gtest.h>

#include <cstring>

#include "board.h"
#include "test_util.h"

namespace oskal {
namespace {

using testing::Fen;
using testing::Play;
using testing::Position;

TEST(OskalBoard, StartPositionMaterialAndCounts) {
  Position p = Fen(kStartFen);
  EXPECT_EQ(p.board.whiteMaterial, 3352);
  EXPECT_EQ(p.board.blackMaterial, 3352);
  EXPECT_EQ(p.board.whiteCounts & 0xFF, 16u);
  EXPECT_EQ(p.board.blackCounts & 0xFF, 16u);
  EXPECT_EQ(p.board.whiteCounts >> 24, 7u);  // pieces other than king and pawns
  EXPECT_EQ(p.board.whiteKing, 4);
  EXPECT_EQ(p.board.blackKing, 116);
  EXPECT_EQ(p.board.castling, 0x33);
  // White list a1..h8, black list h8..a1.
  EXPECT_EQ(p.board.whiteList[0], 0);
  EXPECT_EQ(p.board.whiteList[1], 1);
  EXPECT_EQ(p.board.whiteList[15], kBorder);
  EXPECT_EQ(p.board.blackList[0], 119);
  EXPECT_EQ(p.board.whiteFiles, 0x10001001u);  // rooks a and h, queen d
  EXPECT_EQ(p.board.whiteRanks, 0x3u);
  EXPECT_EQ(p.board.blackRanks, 0x30000000u);
}

TEST(OskalBoard, EnPassantSquareOnlyWithAnEnemyPawnBeside) {
  Position p = Fen(kStartFen);
  ASSERT_TRUE(Play(p, "e2e4"));
  EXPECT_EQ(p.board.enPassant, kNoEnPassant);
  for (const char* m : {"d7d5", "e4e5", "f7f5"}) ASSERT_TRUE(Play(p, m));
  EXPECT_EQ(SquareText(p.board.enPassant), "f6");
}

TEST(OskalBoard, FenFields) {
  TBoard b;
  bool white = true;
  EXPECT_FALSE(SetupFromFen(b, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", white));
  ASSERT_TRUE(SetupFromFen(b, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b - e3 0 1", white));
  EXPECT_FALSE(white);
  EXPECT_EQ(b.castling, 0);
  EXPECT_EQ(SquareText(b.enPassant), "e3");
  // A short text stands for the start position.
  ASSERT_TRUE(SetupFromFen(b, "", white));
  EXPECT_TRUE(white);
  EXPECT_EQ(b.whiteMaterial, 3352);
}

TEST(OskalBoard, BogusEnPassantSquareIsDropped) {
  struct Case {
    const char* fen;
    int expected;
  } cases[] = {
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", 5 * 16 + 3},
      {"4k3/8/8/4P3/8/8/8/4K3 w - d6 0 1", kNoEnPassant},   // no pawn in front
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d3 0 1", kNoEnPassant},  // wrong rank for White to move
      {"4k3/8/3n4/3pP3/8/8/8/4K3 w - d6 0 1", kNoEnPassant},  // square not empty
      {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", 2 * 16 + 3},
  };
  for (const Case& c : cases) {
    TBoard b;
    bool white;
    ASSERT_TRUE(SetupFromFen(b, c.fen, white)) << c.fen;
    EXPECT_EQ(b.enPassant, c.expected) << c.fen;
  }
}

TEST(OskalBoard, FailedSetupKeepsThePreviousRecord) {
  const char* bad[] = {
      "8/8/8/8/8/8/8/4K3 w - - 0 1",                              // no black king
      "4k3/8/8/8/8/8/8/3KK3 w - - 0 1",                           // two white kings
      "4k3/8/8/8/8/N7/PPPPPPPP/NNNNKNNN w - - 0 1",                // sixteen non-king men
      "4k3/8/8/8/8/8/8/P3K3 w - - 0 1",                           // pawn on rank 1
      "P3k3/8/8/8/8/8/8/4K3 w - - 0 1",                           // pawn on rank 8
      "4k3/4R3/8/8/8/8/8/4K3 w - - 0 1",                          // Black, not to move, in check
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",              // no blank
      "4k3/8/8/8/8/8/4K3 w - - 0 1",                              // seven ranks
      "4k3/8/8/8/8/8/8/8/4K3 w - - 0 1",                          // nine ranks
      "4k3/8/8/8/8/8/8/4K2 w - - 0 1",                            // short last rank
      "4k3/7/8/8/8/8/8/4K3 w - - 0 1",                            // short rank before a "/"
      "4k3/8/8/8/8/8/8/4K3/ w - - 0 1",                           // "/" after the last rank
  };
  for (const char* fen : bad) {
    Position p = Fen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    TBoard before = p.board;
    bool white = false;
    EXPECT_FALSE(SetupFromFen(p.board, fen, white)) << fen;
    EXPECT_EQ(std::memcmp(&before, &p.board, sizeof before), 0) << fen;
    EXPECT_FALSE(white) << fen;
  }
}

TEST(OskalBoard, MoveTexts) {
  std::int32_t plain = ParseMoveText("e7e8");
  EXPECT_EQ(MoveFrom(plain), 6 * 16 + 4);
  EXPECT_EQ(MoveTo(plain), 7 * 16 + 4);
  EXPECT_EQ(plain & 0x8000, 0);
  EXPECT_EQ(ParseMoveText("e7e8q") & 0x38000, 0x38000);
  EXPECT_EQ(ParseMoveText("e7e8n") & 0x38000, 0x8000);
  EXPECT_EQ(ParseMoveText("e7e8x"), plain);
  EXPECT_EQ(ParseMoveText("e7e"), -1);
  EXPECT_EQ(ParseMoveText("i7e8"), -1);
  EXPECT_EQ(ParseMoveText("e9e8"), -1);
  EXPECT_EQ(MoveText(static_cast<std::uint32_t>(ParseMoveText("b7b8r"))), "b7b8r");
  EXPECT_EQ(MoveText(0), "a1a1");
  EXPECT_EQ(SquareText(119), "h8");
  EXPECT_EQ(SquareText(8), "");
  EXPECT_EQ(SquareText(-1), "");
  EXPECT_EQ(SquareText(120), "");
  std::uint32_t pv[] = {static_cast<std::uint32_t>(ParseMoveText("e2e4")), static_cast<std::uint32_t>(ParseMoveText("e7e5")), 0};
  EXPECT_EQ(PvText(pv), " e2e4 e7e5");
}

TEST(OskalBoard, CastlingMovesTheRookAndResetsTheCounter) {
  Position p = Fen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 7 20");
  p.board.halfMoves = 7;
  ASSERT_TRUE(Play(p, "e1g1"));
  EXPECT_EQ(p.board.at(5), kWRook);
  EXPECT_EQ(p.board.at(7), kEmpty);
  EXPECT_EQ(p.board.at(6), kWKing);
  EXPECT_EQ(p.board.halfMoves, 0);
  EXPECT_EQ(p.board.castling, kBlackShort | kBlackLong);
  ASSERT_TRUE(Play(p, "e8c8"));
  EXPECT_EQ(p.board.at(115), kBRook);
  EXPECT_EQ(p.board.at(112), kEmpty);
  EXPECT_EQ(p.board.castling, 0);
}

TEST(OskalBoard, MirrorTwiceRestoresRecordAndKeys) {
  for (const auto& fen : testing::RichFens()) {
    Position p = Fen(fen);
    TBoard original = p.board;
    MirrorBoard(p.board);
    EXPECT_EQ(p.board.whiteMaterial, original.blackMaterial);
    MirrorBoard(p.board);
    EXPECT_EQ(std::memcmp(&original.squares, &p.board.squares, sizeof original.squares), 0) << fen;
    EXPECT_EQ(p.board.keyLow, original.keyLow);
    EXPECT_EQ(p.board.keyHigh, original.keyHigh);
    EXPECT_EQ(p.board.pawnKeyLow, original.pawnKeyLow);
    EXPECT_EQ(p.board.castling, original.castling);
  }
}

TEST(OskalBoard, IncrementalStateEqualsRecomputedState) {
  int moves = 0;
  testing::RandomGames(40, 120, [&](const Position&, std::uint32_t m, const Position& after) {
    TBoard fresh = after.board;
    ComputeBoardState(fresh);
    const TBoard& b = after.board;
    ASSERT_EQ(b.keyLow, fresh.keyLow) << MoveText(m);
    ASSERT_EQ(b.keyHigh, fresh.keyHigh);
    ASSERT_EQ(b.pawnKeyLow, fresh.pawnKeyLow);
    ASSERT_EQ(b.pawnKeyHigh, fresh.pawnKeyHigh);
    ASSERT_EQ(b.whiteMaterial, fresh.whiteMaterial);
    ASSERT_EQ(b.blackMaterial, fresh.blackMaterial);
    ASSERT_EQ(b.whiteCounts, fresh.whiteCounts);
    ASSERT_EQ(b.blackCounts, fresh.blackCounts);
    ASSERT_EQ(b.whiteFiles, fresh.whiteFiles);
    ASSERT_EQ(b.whiteRanks, fresh.whiteRanks);
    ASSERT_EQ(b.blackFiles, fresh.blackFiles);
    ASSERT_EQ(b.blackRanks, fresh.blackRanks);
    ASSERT_EQ(b.whiteKing, fresh.whiteKing);
    ASSERT_EQ(b.blackKing, fresh.blackKing);
    ++moves;
  });
  EXPECT_GT(moves, 2000);
}

TEST(OskalBoard, SanTexts) {
  struct Case {
    const char* fen;
    const char* move;
    const char* san;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", "b1d2", "Nbd2"},
      {"4k3/8/8/8/8/5N2/8/4KN2 w - - 0 1", "f1d2", "N1d2"},
      {"4k3/8/8/8/8/5N2/8/4KN2 w - - 0 1", "f3g5", "Ng5"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "exd6"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "O-O"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", "O-O-O"},
      {"8/4P3/8/8/8/8/8/k3K3 w - - 0 1", "e7e8q", "e8=Q"},
      {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8q", "e8=Q+"},
      {"k7/8/1K6/8/8/8/8/7R w - - 0 1", "h1h8", "Rh8#"},
      {"k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", "c1c7", "Qc7="},
      {"4k3/8/8/8/8/8/3q4/4K3 w - - 0 1", "e1d2", "Kxd2"},
  };
  for (const Case& c : cases) {
    Position p = Fen(c.fen);
    std::uint32_t move = 0;
    for (auto m : testing::Legal(p)) {
      if (MoveText(m) == c.move) move = m;
    }
    ASSERT_NE(move, 0u) << c.fen << " " << c.move;
    TBoard copy = p.board;
    bool blackMoved = true;
    EXPECT_EQ(SanText(copy, move, blackMoved), c.san) << c.fen;
    EXPECT_FALSE(blackMoved);
  }
}

TEST(OskalBoard, SanVariationMarksBlackMoves) {
  Position p = Fen(kStartFen);
  std::uint32_t pv[4] = {};
  Position q = p;
  for (int i = 0; const char* text : {"e2e4", "e7e5", "g1f3"}) {
    for (auto m : testing::Legal(q)) {
      if (MoveText(m) == text) pv[i] = m;
    }
    ASSERT_TRUE(Play(q, text));
    ++i;
  }
  EXPECT_EQ(SanPvText(p.board, pv), " e4 e5. Nf3");
}

}  // namespace
}  // namespace oskal

namespace oskal {
namespace {

TEST(OskalBoard, MalformedFenTextsFailOrGiveAPlayableRecord) {
  std::mt19937 rng(7);
  const std::string alphabet = "pnbrqkPNBRQK12345678/ wb-KQkqabcdefgh0x";
  int accepted = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    int length = static_cast<int>(rng() % 80);
    for (int j = 0; j < length; ++j) text += alphabet[rng() % alphabet.size()];
    if (i % 3 == 0) text = std::string("4k3/8/8/8/8/8/8/4K3") + text;
    TBoard b = testing::Fen(kStartFen).board, before = b;
    bool white = true;
    if (SetupFromFen(b, text, white)) {
      ++accepted;
      std::uint32_t list[kMaxMoves];
      GenerateMoves(b, list, InCheck(b, !white), true, true, !white);
    } else {
      ASSERT_EQ(std::memcmp(&b, &before, sizeof b), 0) << text;
    }
  }
  EXPECT_GT(accepted, 0);
}

}  // namespace
}  // namespace oskal

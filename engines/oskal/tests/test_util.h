// Small helpers for the Oskal tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "board.h"
#include "gen_move.h"

namespace oskal::testing {

struct Position {
  TBoard board;
  bool black = false;
};

inline Position Fen(const std::string& fen) {
  Position p;
  bool white = true;
  EXPECT_TRUE(SetupFromFen(p.board, fen, white)) << fen;
  p.black = !white;
  return p;
}

inline std::vector<std::uint32_t> Legal(Position& p) {
  std::uint32_t list[kMaxMoves];
  int n = GenerateMoves(p.board, list, InCheck(p.board, p.black), true, true, p.black);
  return n < 0 ? std::vector<std::uint32_t>{} : std::vector<std::uint32_t>(list, list + n);
}

inline std::vector<std::string> Texts(const std::vector<std::uint32_t>& moves) {
  std::vector<std::string> out;
  for (auto m : moves) out.push_back(MoveText(m));
  return out;
}

// Plays the coordinate move that matches a legal move (promotion letter included).
inline bool Play(Position& p, const std::string& text) {
  for (auto m : Legal(p)) {
    if (MoveText(m) == text) {
      MakeMove(p.board, m);
      p.black = !p.black;
      return true;
    }
  }
  return false;
}

// Positions rich in castling, en passant, promotion and checks.
inline const std::vector<std::string>& RichFens() {
  static const std::vector<std::string> fens = {
      kStartFen,
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
  };
  return fens;
}

// Calls visit(position before, move, position after) along random games from the rich positions.
template <typename Visit>
void RandomGames(int games, int plies, Visit visit) {
  std::mt19937 rng(12345);
  for (int g = 0; g < games; ++g) {
    Position p = Fen(RichFens()[g % RichFens().size()]);
    for (int ply = 0; ply < plies; ++ply) {
      auto moves = Legal(p);
      if (moves.empty()) break;
      std::uint32_t m = moves[rng() % moves.size()];
      Position next = p;
      MakeMove(next.board, m);
      next.black = !p.black;
      visit(p, m, next);
      p = next;
    }
  }
}

}  // namespace oskal::testing

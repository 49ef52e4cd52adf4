// Retrograde solver of small endings (win, draw or loss for the side to move),
// used by the table generator.
//
// An ending is a material (both kings and at most three more men, or the one
// five-man material the large table needs). Its positions are cut into
// slices by the squares of its pawns; inside a slice only kings and pieces
// move, so a slice is solved by retrograde counting once every slice its pawn
// moves reach and every ending its captures and promotions reach is solved.
// Pawnless endings keep the white king on a1-d4 (board flips and mirrors);
// endings with pawns keep their first pawn on files a-d (mirrors).
//
// Positions right after a promotion to five men are judged by a rule rather
// than solved: the defender to move may take a man (the four-man result is
// exact), is mated or stalemated, and otherwise loses against a new queen or
// rook and draws against a new bishop or knight.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace oskal::gen {

enum Kind : int { kP = 0, kN = 1, kB = 2, kR = 3, kQ = 4, kK = 5 };
enum Value : int { kLoss = -1, kDraw = 0, kWin = 1 };

// A position: men by colour (0 white, 1 black), kind and 64-index square.
struct Board {
  int n = 0;
  std::int8_t col[6] = {}, kind[6] = {}, sq[6] = {};
  int stm = 0;  // side to move
  int ep = -1;  // square passed over by a double step that can be taken en passant
};

Board MakeBoard(const std::string& white, const std::string& black, const std::vector<int>& whiteSquares,
                const std::vector<int>& blackSquares, int stm);

// Legal, with the side to move's opponent not in check.
bool IsLegal(const Board& b);

class Solver {
 public:
  explicit Solver(int threads);
  ~Solver();

  // Solves every position of the material ("KRP", "KR"), or only the slices
  // with the single pawn on the listed squares.
  void SolveAll(const std::string& white, const std::string& black);
  void SolveSlices(const std::string& white, const std::string& black, const std::vector<int>& pawnSquares);

  // Value for the side to move of a legal position of solved material.
  int Probe(const Board& b) const;

  std::uint64_t PositionsSolved() const { return solved_; }

  struct Ending;

 private:
  Ending* Find(const Board& b, bool& flip) const;
  Ending* Get(const std::string& white, const std::string& black);
  void EnsureAll(Ending* e);
  void EnsureSlice(Ending* e, int config);
  void EnsureSuccessors(Ending* e);
  void SolveSlice(Ending* e, int config);
  int ProbeRule(const Board& b) const;
  int ProbeOneStep(const Board& b) const;

  int threads_;
  std::unordered_map<std::uint64_t, std::unique_ptr<Ending>> endings_;
  std::uint64_t solved_ = 0;
};

}  // namespace oskal::gen

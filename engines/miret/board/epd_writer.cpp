#include "board/epd_writer.h"

#include "board/move_text.h"
#include "board/position.h"

namespace miret {

namespace {

// Side letter at index 0, then the piece letters by type.
const char EpdLetters[2][8] = {"wPNBRQK", "bpnbrqk"};

}  // namespace

void writeEpdLine(const Side& side, std::string& out, const MoveEntry& best, int result) {
  const Position& pos = *side.position;
  const Side& opp = *side.opponent;
  const GameState& st = *pos.history.top;
  out.clear();
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      int s = 8 * rank + file;
      int type = pos.board[s];
      if (!type) {
        ++empty;
        continue;
      }
      if (empty) out += std::to_string(empty);
      empty = 0;
      int colour = contains(side.occupancy, s) ? side.colour : opp.colour;
      out += EpdLetters[colour][type];
    }
    if (empty) out += std::to_string(empty);
    if (rank) out += '/';
  }
  out += ' ';
  out += EpdLetters[side.colour][0];

  if ((st.castling[White] | st.castling[Black]) & 3) {
    out += ' ';
    if (st.castling[White] & 1) out += 'K';
    if (st.castling[White] & 2) out += 'Q';
    if (st.castling[Black] & 1) out += 'k';
    if (st.castling[Black] & 2) out += 'q';
  } else {
    out += " -";
  }

  Move last = st.move;
  if (last && movePiece(last) == Pawn && moveTo(last) - moveFrom(last) == opp.doublePushOffset) {
    out += ' ';
    out += squareText(moveTo(last) - opp.pushOffset);
  } else {
    out += " -";
  }

  out += ' ' + std::to_string(int(st.fiftyMoveClock));
  out += ' ' + std::to_string(pos.history.top - pos.history.begin);
  std::string san;
  moveTextOrUnknown(side, best.move, san);
  out += " bm " + san + ";";
  out += " ce " + std::to_string(best.score) + ";";
  out += " ptp Result";
  if (result == 1) out += " 1-0";
  else if (result == 0) out += " 1/2-1/2";
  else if (result == -1) out += " 0-1";
  out += ";";
}

}  // namespace miret

// Console commands, also reached from both protocols for the words they do not know.
#include <cstdio>

#include "board/attacks.h"
#include "board/perft.h"
#include "board/position.h"
#include "book/book.h"
#include "diag/diagnostics.h"
#include "egbb/bitbases.h"
#include "eval/evaluate.h"
#include "hash/hash.h"
#include "protocol/engine.h"
#include "search/think.h"

namespace wendimor {

namespace {

const char* const kHelpScreen[] = {
    "\n*******************************************\n",
    "help  \t  Show this screen.\n",
    "---Protocols---\n",
    "uci  \t  Enter uci protocol mode.\n",
    "xboard \t  Enter xboard protocol mode.\n",
    "---Options---\n",
    "bookon\t  Enable Opening Book.(default)\n",
    "bookoff\t  Disable Opening Book.\n",
    "ponderon  Enable thinking in user move time.(default)\n",
    "ponderoff Disable thinking in user move time.\n",
    "---Utils---\n",
    "pos  \t  Print current board position.\n",
    "list  \t  List legal moves on current position.\n",
    "evals  \t  Show evaluations on current position.\n",
    "perft n\t  Print legal moves from current position to depth n.\n",
    "divide n  Same as perft but divided by branchs.\n",
    "test  \t  Run a test of 10 positions 30 seconds to calculate nps.\n",
    "vars  \t  Show internal programming technical info.\n",
    "---Playing---\n",
    "move x\t  Play usermove x. e.g. e2e4, e7e8q\n",
    "go  \t  Engine starts thinking.\n",
    "\nquit  \t  Exit.\n",
    "*******************************************\n\n",
};

void PrintCount(int depth, std::uint64_t count, std::uint32_t start) {
  std::printf("legal moves(%i):%llu time:%lims\n", depth, static_cast<unsigned long long>(count),
              static_cast<long>(ReadClockMs() - start));
}

}  // namespace

int HandleConsoleCommand(const std::string& word, const std::string& rest) {
  std::string args = rest;
  std::string arg = TakeWord(args);
  if (word == "pos") {
    ShowBoard();
  } else if (word == "imprimebbs") {
    std::printf("\nBlancas\n");
    ShowBitboard(position.white_pieces);
    std::printf("\nNegras\n");
    ShowBitboard(position.black_pieces);
    std::printf("\nCasillas Blancas\n");
    ShowBitboard(LightSquares);
    std::printf("\nCasilas Negras\n");
    ShowBitboard(DarkSquares);
  } else if (word == "help") {
    for (const char* line : kHelpScreen) std::fputs(line, stdout);
  } else if (word == "egbbon") {
    if (egbb_available) {
      egbb_enabled = 1;
      std::printf("Endgame Bitbases Enabled.\n");
    } else {
      std::printf("Endgame Bitbases not available.\n");
    }
  } else if (word == "egbboff" && egbb_enabled == 1) {
    egbb_enabled = 0;
    std::printf("Endgame Bitbases Disabled.\n");
  } else if (word == "bookon") {
    if (book_available) {
      book_enabled = 1;
      std::printf("Book Enabled.\n");
    } else {
      std::printf("Book not available.\n");
    }
  } else if (word == "bookoff" && book_enabled == 1) {
    book_enabled = 0;
    std::printf("Book Disabled.\n");
  } else if (word == "testeval") {
    TestEvalSymmetry(arg);
  } else if (word == "flip") {
    FlipBoard();
  } else if (word == "list") {
    ListMoves();
  } else if (word == "stats") {
    ShowStatistics();
  } else if (word == "evals") {
    int e = Evaluate(-10000, 10000);
    std::printf("\nmaterial piezas:%i peones:%i eval:%i \n", position.white_piece_material - position.black_piece_material,
                position.white_pawn_material - position.black_pawn_material, e);
  } else if (word == "perft" || word == "perft2") {
    int depth = ReadNumber(arg);
    std::uint32_t start = ReadClockMs();
    std::uint64_t count = word == "perft" ? Perft(depth) : Divide(depth, 0);
    PrintCount(depth, count, start);
  } else if (word == "perfthash") {
    int depth = ReadNumber(arg);
    hash_counters.probes = hash_counters.hits = 0;
    std::uint32_t start = ReadClockMs();
    std::uint64_t count = PerftHashed(depth);
    long probes = static_cast<long>(hash_counters.probes), hits = static_cast<long>(hash_counters.hits);
    // Without probes (depth 0) the percentage reads 0.
    std::printf("legal moves(%i) with hashing:%llu time:%lims hashhits:%li%%(%li/%li) \n", depth,
                static_cast<unsigned long long>(count), static_cast<long>(ReadClockMs() - start),
                probes ? hits * 100 / probes : 0, hits, probes);
  } else if (word == "test") {
    RunTestSuite();
  } else if (word == "vars") {
    ShowSettings();
  } else if (word == "hash") {
    std::printf("\npos: %llu\nznum:%llu\n", static_cast<unsigned long long>(position.key),
                static_cast<unsigned long long>(ComputeKey()));
  } else if (word == "jaque") {
    std::printf("Enjaque: %i\n", InCheck(position.side_to_move) ? 1 : 0);
  } else if (word == "quit") {
    return -1;
  } else if (word == "uci") {
    return HandleUciCommand("uci") ? 1 : -1;
  } else if (word == "xboard") {
    return HandleXboardCommand("xboard") ? 1 : -1;
  } else {
    return 0;
  }
  return 1;
}

}  // namespace wendimor

#include "diag/diagnostics.h"

#include <cstdio>
#include <cstring>
#include <fstream>

#include <platform/input.h>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/perft.h"
#include "board/position.h"
#include "board/random15.h"
#include "eval/evaluate.h"
#include "hash/hash.h"
#include "protocol/engine.h"
#include "search/search.h"
#include "search/think.h"

namespace wendimor {

const char* const kTestSuite[10] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqk1nr/pp4b1/2p1p1B1/3pP2p/3P4/8/PPP2PPP/RNBQK2R b KQkq - 0 8",
    "r1b1kb1r/1pqppppp/p4n2/1Bp5/3nP3/2N2N2/PPPP1PPP/R1BQR1K1 w kq - 0 7",
    "rnbqkb1r/ppp2p1p/3p1n2/8/4PpNP/8/PPPP2P1/RNBQKB1R w KQkq - 0 7",
    "r3k2r/2q1bppp/p1b1pn2/1p2P3/8/P1N2B2/1PP3PP/R1BQ1R1K b kq - 0 14",
    "1n1b1kr1/r4p1p/pp1q4/2pNN2Q/8/6P1/PPP2PBP/2KR4 w - - 0 19",
    "3rr1k1/pp2bppp/1qp1n1b1/3n4/2BP4/P4NNP/1P1B1PP1/2RQR1K1 w - - 0 19",
    "4rbk1/2pb1qpp/p2p1p2/3P4/n1NQNB2/RP1P1P1P/6P1/6K1 b - - 0 26",
    "2rr2k1/pp2Bnq1/4R1p1/5p1p/B2P1P2/2P5/P5P1/4Q1K1 w - - 0 33",
    "8/8/8/3K1P2/2p4p/k2p3P/3Br3/1R6 w - - 0 67",
};

namespace {

std::string Stars(int n) { return std::string(static_cast<std::size_t>(n), '*'); }

void SetPosition(const std::string& fen) {
  std::string buffer = fen;
  ParseFen(buffer.data());
}

char DisplayLetter(int code) {
  if (code > 0) return ".PCATDR"[code];
  if (code < 0) return ".pcatdr"[-code];
  return '.';
}

std::uint64_t Percent(std::uint64_t part, std::uint64_t whole) { return whole ? part * 100 / whole : 0; }

}  // namespace

void RunTestSuite() {
  int saved_book = book_enabled, saved_post = post_enabled;
  book_enabled = 0;
  post_enabled = 0;
  std::uint64_t nodes = 0, qnodes = 0, cutoffs = 0, null_cutoffs = 0, null_tries = 0, hits = 0, hash_cuts = 0,
                probes = 0;
  std::int32_t depth_sum = 0, seldepth_sum = 0;
  std::uint32_t start = ReadClockMs();
  for (int i = 0; i < 10; ++i) {
    SetPosition(kTestSuite[i]);
    fixed_depth = 10;
    time_mode = 3;
    std::printf("\n%s\n", Stars(80).c_str());
    std::printf("Posicion %i de 10 ", i + 1);
    std::printf("(fixed depth %d)\n", 10);
    ShowBoard();
    Think();
    nodes += stats.nodes;
    qnodes += stats.qnodes;
    cutoffs += stats.cutoffs;
    null_cutoffs += stats.null_cutoffs;
    null_tries += stats.null_tries;
    hits += hash_counters.hits;
    hash_cuts += stats.hash_cutoffs;
    probes += hash_counters.probes;
    depth_sum += last_depth;
    seldepth_sum += selective_depth;
  }
  std::uint32_t total_ms = ReadClockMs() - start;
  std::printf("\n\n%sTotales/Medias%s\n", Stars(30).c_str(), Stars(36).c_str());
  std::printf("Tiempo: %dms\n", static_cast<int>(total_ms));
  std::printf("nodes: %llu qnodes: %llu%%", static_cast<unsigned long long>(nodes),
              static_cast<unsigned long long>(Percent(qnodes, nodes)));
  // Speed from the measured total time.
  if (total_ms != 0) std::printf(", nps: %lik", static_cast<long>(nodes / total_ms));
  std::printf(" Depth: %li/%li", static_cast<long>(depth_sum / 10), static_cast<long>(seldepth_sum / 10));
  std::printf("\n");
  std::printf("Cutoffs: %llu%% NullMove_Cutoffs: %llu%%", static_cast<unsigned long long>(Percent(cutoffs, nodes)),
              static_cast<unsigned long long>(Percent(null_cutoffs, null_tries)));
  std::printf("\n");
  std::printf("TT_Cutoffs: %llu%%  TT_Hits: %llu%%", static_cast<unsigned long long>(Percent(hash_cuts, probes)),
              static_cast<unsigned long long>(Percent(hits, probes)));
  std::printf("\n%s\n", Stars(80).c_str());
  book_enabled = saved_book;
  post_enabled = saved_post;
}

std::uint64_t SearchBench(int depth) {
  int saved_mode = engine_mode, saved_book = book_enabled, saved_egbb = egbb_enabled, saved_poll = poll_input;
  SeedRandom15(kRandomStartSeed);
  InitTables();
  ResizeHashTable(32);
  ResizePawnHashTable(4);
  std::memset(KillerMoves, 0, sizeof KillerMoves);
  std::memset(PrincipalVariation, 0, sizeof PrincipalVariation);
  std::memset(HashMoves, 0, sizeof HashMoves);
  engine_mode = 0;
  book_enabled = 0;
  egbb_enabled = 0;
  post_enabled = 0;
  poll_input = 0;
  std::uint64_t nodes = 0;
  for (const char* fen : kTestSuite) {
    SetPosition(fen);
    fixed_depth = depth;
    time_mode = 3;
    Think();
    nodes += stats.nodes;
  }
  engine_mode = saved_mode;
  book_enabled = saved_book;
  egbb_enabled = saved_egbb;
  poll_input = saved_poll;
  post_enabled = 1;
  return nodes;
}

void TestEvalSymmetry(const std::string& file_name) {
  int saved_book = book_enabled, saved_egbb = egbb_enabled;
  book_enabled = 0;
  egbb_enabled = 0;
  std::ifstream in(file_name);
  if (!in) {
    std::printf("\nError de apertura de fichero!\n\n");
  } else {
    std::printf("\nLeyendo Fichero...\n");
    int n = 0, passed = 0;
    for (std::string line; std::getline(in, line);) {
      platform::stripCarriageReturn(line);
      if (line.size() > 119) line.resize(119);
      ++n;
      SetPosition(line);
      int e1 = Evaluate(-10000, 10000);
      char fen1[128], fen2[128];
      WriteFen(fen1);
      FlipBoard();
      int e2 = Evaluate(-10000, 10000);
      WriteFen(fen2);
      if (e1 == e2)
        ++passed;
      else
        std::printf("Pos.%d:(%d,%d)\n%s\n%s \n\n", n, e1, e2, fen1, fen2);
    }
    if (n > 0) std::printf("\n Resultado: %d/%d. \n\n", passed, n);
  }
  book_enabled = saved_book;
  egbb_enabled = saved_egbb;
}

std::uint64_t PerftHashed(int depth) {
  if (depth <= 0) return 1;
  if (HashProbe(depth, 0) != kHashNothing) return static_cast<std::uint32_t>(hash_score);
  Move list[kMoveListSize];
  Move* end = GenerateMoves(list);
  std::uint64_t count = 0;
  for (Move* m = list; m != end; ++m) {
    if (MakeMove(*m) == 0) count += PerftHashed(depth - 1);
    UnmakeMove();
  }
  HashStore(depth, 0, static_cast<std::int32_t>(count), kExact);
  return count;
}

std::uint64_t Divide(int depth, int ply) {
  if (depth <= 0) return 1;
  Move list[kMoveListSize];
  Move* end = GenerateMoves(list);
  std::uint64_t count = 0;
  for (Move* m = list; m != end; ++m) {
    bool illegal = MakeMove(*m);
    std::uint64_t sub = illegal ? 0 : Divide(depth - 1, ply + 1);
    UnmakeMove();
    if (illegal) continue;
    if (ply == 0) {
      PrintMove(*m);
      std::printf("%llu\n", static_cast<unsigned long long>(sub));
    }
    count += sub;
  }
  return count;
}

void ShowBoard() {
  char fen[128];
  WriteFen(fen);
  std::printf("\n%s\n", fen);
  for (int rank = 7; rank >= 0; --rank) {
    for (int file = 0; file < 8; ++file) std::printf("%c ", DisplayLetter(position.board[rank * 8 + file]));
    std::printf("\n");
  }
}

void ShowBitboard(u64 b) {
  std::printf("\n  a b c d e f g h\n");
  for (int rank = 7; rank >= 0; --rank) {
    std::printf("%d", rank + 1);
    for (int file = 0; file < 8; ++file) std::printf((b & SquareMask[rank * 8 + file]) ? " *" : " .");
    std::printf("%d\n", rank + 1);
  }
  std::printf("\n  a b c d e f g h\n");
}

void ListMoves() {
  Move list[kMoveListSize];
  Move* end = GenerateMoves(list);
  OrderMoves(list, end, 0, 1);
  int n = 0;
  for (Move m = PickNextMove(list, end); !IsEmptyMove(m); m = PickNextMove(list, end)) {
    PrintMove(m);
    std::printf("(%i)(Hist:%li)(SEE:%i)\n", m.score,
                static_cast<long>(HistoryTable[position.side_to_move][MoveFrom(m)][MoveTo(m)]), StaticExchange(m));
    ++n;
  }
  std::printf("\n%i jugadas.\n", n);
}

void ShowStatistics() {
  long elapsed = static_cast<long>(ReadClockMs() - search_start_ms);
  auto pct = [](std::uint64_t a, std::uint64_t b) { return static_cast<long>(Percent(a, b)); };
  std::printf("\nEstadisticas:\n");
  if (stats.nodes != 0)
    std::printf("nodes:%li qnodes:%li%% \n", static_cast<long>(stats.nodes), pct(stats.qnodes, stats.nodes));
  if (elapsed != 0) std::printf("nps:%liK ", static_cast<long>(stats.nodes) / elapsed);
  std::printf("Depth:%i/%i ", last_depth, selective_depth);
  std::printf("Time:%lims ", elapsed);
  if (stats.evals > 1000) std::printf("Evals:%liK\n", static_cast<long>(stats.evals / 1000));
  if (stats.cutoffs > 0)
    std::printf("Cutoffs:%li%% Beta_ef:%li%%(1) %li%%(2) ", pct(stats.cutoffs, stats.nodes),
                pct(stats.first_cutoffs, stats.cutoffs), pct(stats.first_cutoffs + stats.second_cutoffs, stats.cutoffs));
  if (stats.null_tries != 0)
    std::printf("Null_cutoffs:%li%% Check_ext:%li\n", pct(stats.null_cutoffs, stats.null_tries),
                static_cast<long>(stats.check_extensions));
  const HashCounters& h = hash_counters;
  if (h.probes != 0)
    std::printf("TT_cutoffs:%li%% TT_Hits:%li%% TT_pruebas:%li TT_uso:%li%% TT_reemplazos:%li\n",
                pct(stats.hash_cutoffs, h.probes), pct(h.hits, h.probes), static_cast<long>(h.probes),
                pct(h.used, hash_entries), static_cast<long>(h.replacements));
  if (h.pawn_probes != 0)
    std::printf("PTT_cutoffs:%li%% PTT_Hits:%li%% PTT_pruebas:%li PTT_records:%li", pct(stats.pawn_eval_hits, h.pawn_probes),
                pct(h.pawn_hits, h.pawn_probes), static_cast<long>(h.pawn_probes), static_cast<long>(h.pawn_stores));
  std::printf("\nebf:");
  for (int i = 4; i < last_depth; ++i) {
    // An iteration that took no measurable time gives a ratio of 0.
    double ratio = iteration_ms[i] ? static_cast<double>(iteration_ms[i + 1]) / iteration_ms[i] : 0.0;
    std::printf("(%i->%i) %2.2f ", i, i + 1, ratio);
  }
  std::printf("\n");
}

void ShowSettings() {
  std::printf("\nVars Settings:\n");
  const char* const on[] = {"Hash ", "Hash Move Ordering ", "Pawn Hash ", "PVS "};
  for (const char* item : on) std::printf("%sON\n", item);
  std::printf("Aspiration OFF\n");
  std::printf("Null Move ON\n");
  std::printf("Extensions ON\n");
  std::printf("LMR ON\n");
  std::printf("History Prunning OFF\n");
  std::printf("Mate Prunning ON\n");
  std::printf("Futility+Advanced Futility+Razoring OFF\n");
  std::printf("Lazy Eval ON\n");
  std::printf("\n\n");
}

}  // namespace wendimor

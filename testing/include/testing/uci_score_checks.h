#pragma once
// Mate scores of UCI info lines held to proofs by the exact mate solver of
// the rules module.

#include "testing/chess_rules.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace enginetest {

// The mate a line claims: its score, bound and first pv move, and whether it
// is the best line (multipv 1, or none given).
struct MateClaim {
    int moves = 0; // N of "score mate N"
    std::string bound; // "lowerbound", "upperbound" or empty
    std::string first; // the first pv move, or empty
    bool best = true;
    int depth = 0, seldepth = 0; // the plies the line reports searched, 0 where it gives none

    std::string score() const
    {
        return "\"score mate " + std::to_string(moves) + (bound.empty() ? "" : " " + bound) + "\"";
    }
    std::string key() const
    {
        return std::to_string(best) + score() + first + " " + std::to_string(depth) + "/" + std::to_string(seldepth);
    }
};

// The claim of an info line with "score mate N", N not 0; nullopt otherwise
// ("mate 0" is the driver's, uciFalseMateScore).
std::optional<MateClaim> mateClaimOf(const std::string& line);

// A "score cp N" with |N| this large or more is a mate written as centipawns:
// no engine's evaluation reaches it (the largest seen for won endings, a
// king and three queens against a king among them, stay under 5,000).
constexpr long long kMateAsCentipawns = 20000;

// The nodes the solver may spend on one question of a claim before it
// leaves the claim unjudged: some 0.1 s.
constexpr std::uint64_t kMateProofBudget = 100'000;

// What is false in the mate score of `line`, an info line of a search of
// `position`, by the exact solver of the rules module, or empty. "score mate
// N" (N > 0) and "mate N lowerbound" claim a mate within N moves, "mate -N"
// and "mate -N upperbound" one against the side that moves within N:
// - the line's first pv move mates within N where N > 0;
// - on the best line (multipv 1, or none given) the side to move mates
//   within N, or is mated within N whatever it plays, where N < 0;
// - an exact distance on the best line longer than the plies the line
//   reports reaching (seldepth) is false where the line (its first move, or
//   the position) has a mate of that sign within the plies it reports
//   searching whole (depth): it comes from the hash, at another distance.
// "mate N upperbound" and "mate -N lowerbound" claim no sooner mate that
// way: the line's first move and, on the best line, the position have none.
// "mate 1 lowerbound" and "mate -1 upperbound" can only be exact and fail as
// they are. Mates of more than five moves either way pass but for the
// distance rule, and so do questions the solver cannot settle within its
// budget (some 0.1 s each) and "mate 0" (uciFalseMateScore judges it).
std::string mateProofFault(const chess::Position& position, const std::string& line);

std::string mateProofFault(const chess::Position& position, const MateClaim& claim);

// The same with the caller's solver, whose table serves every line of a search.
std::string mateProofFault(const chess::Position& position, const MateClaim& claim, chess::MateSolver& solver);

// What is wrong with an info line that prints a mate as "score cp N"
// (|N| >= kMateAsCentipawns), or empty.
std::string mateAsCentipawnsFault(const std::string& line);

// mateProofFault and mateAsCentipawnsFault over the lines of one search of
// `position`: each fault as the line, a colon and what is wrong.
std::vector<std::string> mateProofFaults(const chess::Position& position, const std::vector<std::string>& lines);

} // namespace enginetest

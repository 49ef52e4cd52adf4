#pragma once
// Mate scores of UCI info lines held to proofs by the exact mate solver of
// the rules module.

#include "testing/chess_rules.h"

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

    std::string score() const
    {
        return "\"score mate " + std::to_string(moves) + (bound.empty() ? "" : " " + bound) + "\"";
    }
    std::string key() const { return std::to_string(best) + score() + first; }
};

// The claim of an info line with "score mate N", N not 0; nullopt otherwise
// ("mate 0" is the driver's, uciFalseMateScore).
std::optional<MateClaim> mateClaimOf(const std::string& line);

// What is false in the mate score of `line`, an info line of a search of
// `position`, by the exact solver of the rules module, or empty: "score mate
// N" is the true distance of its first pv move, N moves in all, negative
// for the side that plays it being mated (a bound only holds the true value
// on its side: "lowerbound" at least, "upperbound" at most); the best line
// (multipv 1, or none given) claims no mate for the side to move that is not
// there, none against it sooner than best play gives it, and a bound of it
// holds the position's value. "mate 1
// lowerbound" and "mate -1 upperbound" can only be exact and fail as they
// are. Mates of more than three moves either way pass, and so does "mate 0"
// (uciFalseMateScore judges it).
std::string mateProofFault(const chess::Position& position, const std::string& line);

std::string mateProofFault(const chess::Position& position, const MateClaim& claim);

// mateProofFault over the lines of one search of `position`: each fault as
// the line, a colon and what is wrong.
std::vector<std::string> mateProofFaults(const chess::Position& position, const std::vector<std::string>& lines);

} // namespace enginetest

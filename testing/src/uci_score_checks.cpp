#include "testing/uci_score_checks.h"

#include <cstdlib>
#include <sstream>

namespace enginetest {

namespace {

// Mates up to this many moves either way are proved; longer ones pass.
constexpr int kProvedMoves = 3;

// A value in the order of scores: a mate sooner is more, being mated sooner less.
int mateOrder(int moves) { return moves > 0 ? 1000 - moves : -1000 - moves; }

// Whether the true value, `truth` as mateDistance gives it within
// kProvedMoves (0: no mate either way within them), can be `claimed`
// ("lowerbound": at least it, "upperbound": at most it, else exactly it).
bool consistent(int truth, int claimed, const std::string& bound)
{
    if (truth == 0) // strictly between being mated and mating within the proved moves
        return bound == "lowerbound" ? claimed < 0 : bound == "upperbound" ? claimed > 0 : false;
    if (bound == "lowerbound")
        return mateOrder(truth) >= mateOrder(claimed);
    if (bound == "upperbound")
        return mateOrder(truth) <= mateOrder(claimed);
    return truth == claimed;
}

std::string distance(int truth)
{
    return truth > 0   ? "mates in " + std::to_string(truth)
           : truth < 0 ? "is mated in " + std::to_string(-truth)
                       : "neither mates nor is mated within " + std::to_string(kProvedMoves) + " moves";
}

} // namespace

std::optional<MateClaim> mateClaimOf(const std::string& line)
{
    std::istringstream in(line);
    std::string word;
    if (!(in >> word) || word != "info")
        return std::nullopt;
    MateClaim claim;
    bool mate = false;
    while (in >> word && word != "string") {
        if (word == "score") {
            std::string kind, number;
            if (!(in >> kind >> number) || kind != "mate")
                return std::nullopt;
            try {
                claim.moves = std::stoi(number);
            } catch (...) {
                return std::nullopt;
            }
            mate = true;
        } else if ((word == "lowerbound" || word == "upperbound") && mate) {
            claim.bound = word;
        } else if (word == "multipv") {
            in >> word;
            claim.best = word == "1";
        } else if (word == "pv") {
            in >> claim.first;
            break;
        }
    }
    if (!mate || claim.moves == 0) // "mate 0" is the driver's (uciFalseMateScore)
        return std::nullopt;
    return claim;
}

std::string mateProofFault(const chess::Position& position, const MateClaim& claim)
{
    if ((claim.moves == 1 && claim.bound == "lowerbound") || (claim.moves == -1 && claim.bound == "upperbound"))
        return claim.score() + ": nothing " + (claim.moves > 0 ? "beats a mate in 1" : "is worse than being mated in 1") +
               ", so the score is exact and goes out without its bound";
    if (std::abs(claim.moves) > kProvedMoves)
        return "";
    if (!claim.first.empty() && chess::isLegal(position, claim.first)) {
        const int truth = chess::mateDistanceAfter(position, claim.first, kProvedMoves);
        if (!consistent(truth, claim.moves, claim.bound))
            return claim.score() + " for the line of " + claim.first + ", which " + distance(truth);
    }
    if (!claim.best)
        return "";
    // The best line's score is the position's: a mate it claims for the side
    // to move is there, one against it no sooner than best play gives it,
    // and a bound holds the position's value.
    const int root = chess::mateDistance(position, kProvedMoves);
    const bool holds = !claim.bound.empty() ? consistent(root, claim.moves, claim.bound)
                       : claim.moves > 0    ? root != 0 && mateOrder(root) >= mateOrder(claim.moves)
                                            : root != 0 && mateOrder(claim.moves) >= mateOrder(root);
    if (!holds)
        return claim.score() + " as the best line, where the side to move " + distance(root) + " at best";
    return "";
}

std::string mateProofFault(const chess::Position& position, const std::string& line)
{
    const auto claim = mateClaimOf(line);
    return claim ? mateProofFault(position, *claim) : "";
}

std::vector<std::string> mateProofFaults(const chess::Position& position, const std::vector<std::string>& lines)
{
    std::vector<std::string> faults;
    for (const std::string& line : lines)
        if (const std::string fault = mateProofFault(position, line); !fault.empty())
            faults.push_back(line + ": " + fault);
    return faults;
}

} // namespace enginetest

#include "testing/uci_score_checks.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace enginetest {

namespace {

// Mates up to this many moves either way are proved; longer ones pass.
constexpr int kProvedMoves = 5;

// Whether the mate `moves` (a mate for the side to move when > 0, against it
// when < 0) comes within |moves| moves: of `position`, or of the line that
// plays `after` from it (`moves` counted for the side that plays it).
std::optional<bool> within(chess::MateSolver& solver, const chess::Position& position, bool after, int moves)
{
    if (after)
        return moves > 0 ? solver.mated(position, moves - 1) : solver.mates(position, -moves);
    return moves > 0 ? solver.mates(position, moves) : solver.mated(position, -moves);
}

std::string distance(int truth, int most)
{
    return truth > 0   ? "mates in " + std::to_string(truth)
           : truth < 0 ? "is mated in " + std::to_string(-truth)
                       : "neither mates nor is mated within " + std::to_string(most) + (most == 1 ? " move" : " moves");
}

// What the line of `move` or, with none, the side to move holds: its exact
// distance where the solver settles it, else that the mate `moves` claimed
// is not there.
std::string truthOf(chess::MateSolver& solver, const chess::Position& position, const std::string& move, int moves)
{
    const int most = std::min(kProvedMoves, std::abs(moves) + 2);
    const auto truth = move.empty() ? solver.distance(position, most) : solver.distanceAfter(position, move, most);
    if (truth)
        return distance(*truth, most) + (move.empty() && *truth != 0 ? " at best" : "");
    const int n = std::abs(moves);
    const std::string within = " within " + std::to_string(n) + (n == 1 ? " move" : " moves");
    return moves > 0 ? "does not mate" + within : "is not mated" + within;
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
        } else if (word == "depth" || word == "seldepth") {
            int& plies = word == "depth" ? claim.depth : claim.seldepth;
            if (in >> word && word.find_first_not_of("0123456789") == std::string::npos && word.size() < 5)
                plies = std::stoi(word);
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

std::string mateProofFault(const chess::Position& position, const MateClaim& claim, chess::MateSolver& solver)
{
    const int n = std::abs(claim.moves);
    if ((claim.moves == 1 && claim.bound == "lowerbound") || (claim.moves == -1 && claim.bound == "upperbound"))
        return claim.score() + ": nothing " + (claim.moves > 0 ? "beats a mate in 1" : "is worse than being mated in 1") +
               ", so the score is exact and goes out without its bound";
    std::optional<chess::Position> after;
    if (!claim.first.empty() && chess::isLegal(position, claim.first)) {
        after = position;
        chess::makeMove(*after, claim.first);
    }
    const std::string line = " for the line of " + claim.first + ", which ";
    const std::string best = " as the best line, where the side to move ";
    // "mate N" and "mate N lowerbound" claim a mate within N moves, "mate -N"
    // and "mate -N upperbound" one against the side that moves within N: for
    // the line's first move where it mates, for the position on the best line.
    // "mate N upperbound" and "mate -N lowerbound" claim no mate: a mated best
    // line that waits for root moves still unsearched goes out so.
    const bool mating = claim.moves > 0 ? claim.bound != "upperbound" : claim.bound != "lowerbound";
    if (n <= kProvedMoves && mating) {
        if (after && claim.moves > 0 && within(solver, *after, true, claim.moves) == false)
            return claim.score() + line + truthOf(solver, position, claim.first, claim.moves);
        if (claim.best && (claim.moves < 0 || !after) && within(solver, position, false, claim.moves) == false)
            return claim.score() + best + truthOf(solver, position, "", claim.moves);
    }
    // An exact distance on the best line longer than the plies its search
    // reached (seldepth) comes from the hash; where the line (its first move,
    // or the position) has a mate that much shorter within the plies it
    // searched whole (depth), the distance is not the line's. Lines 2 and on
    // may keep any mate their moves allow, and a line without seldepth may
    // have reached further than its depth.
    const int searched = claim.depth;
    const int plies = claim.moves > 0 ? 2 * n - 1 : 2 * n;
    if (!claim.bound.empty() || !claim.best || claim.seldepth <= 0 || searched <= 0 || plies <= claim.seldepth)
        return "";
    const int most = std::min({kProvedMoves, n - 1, claim.moves > 0 ? (searched + 1) / 2 : searched / 2});
    for (const bool line : {true, false}) {
        if (line && !after)
            continue;
        for (int k = 1; k <= most; ++k) {
            const auto proved = within(solver, line ? *after : position, line, claim.moves > 0 ? k : -k);
            if (!proved)
                break;
            if (!*proved)
                continue;
            const int shorter = claim.moves > 0 ? 2 * k - 1 : 2 * k;
            return claim.score() + " at seldepth " + std::to_string(claim.seldepth) + ", " + std::to_string(plies) +
                   " plies long, where " +
                   (line ? "the line of " + claim.first : "the side to move") + " " +
                   (claim.moves > 0 ? "mates" : "is mated") + " in " + std::to_string(k) + " (" +
                   std::to_string(shorter) + " plies, within depth " + std::to_string(searched) +
                   "): a distance no search of the line finds";
        }
    }
    return "";
}

std::string mateProofFault(const chess::Position& position, const MateClaim& claim)
{
    chess::MateSolver solver(kMateProofBudget);
    return mateProofFault(position, claim, solver);
}

std::string mateAsCentipawnsFault(const std::string& line)
{
    std::istringstream in(line);
    std::string word;
    if (!(in >> word) || word != "info")
        return "";
    while (in >> word && word != "string" && word != "pv")
        if (word == "score") {
            std::string kind, number;
            if (!(in >> kind >> number) || kind != "cp")
                return "";
            const std::string digits = number.substr(number.starts_with('-') ? 1 : 0);
            if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
                return "";
            if (digits.size() <= 6 && std::stoll(digits) < kMateAsCentipawns)
                return "";
            return "\"score cp " + number + "\": a mate written as centipawns (no evaluation reaches " +
                   std::to_string(kMateAsCentipawns) + "); a mate is \"score mate N\"";
        }
    return "";
}

std::string mateProofFault(const chess::Position& position, const std::string& line)
{
    if (std::string fault = mateAsCentipawnsFault(line); !fault.empty())
        return fault;
    const auto claim = mateClaimOf(line);
    return claim ? mateProofFault(position, *claim) : "";
}

std::vector<std::string> mateProofFaults(const chess::Position& position, const std::vector<std::string>& lines)
{
    std::vector<std::string> faults;
    chess::MateSolver solver(kMateProofBudget);
    for (const std::string& line : lines) {
        std::string fault = mateAsCentipawnsFault(line);
        if (const auto claim = mateClaimOf(line); fault.empty() && claim)
            fault = mateProofFault(position, *claim, solver);
        if (!fault.empty())
            faults.push_back(line + ": " + fault);
    }
    return faults;
}

} // namespace enginetest

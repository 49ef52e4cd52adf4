#include "testing/uci_score_checks.h"

#include <cstdlib>
#include <sstream>
#include <vector>

namespace enginetest {

namespace {

struct InfoScore {
    bool scored = false, mate = false, time = false, nodes = false;
    int value = 0;
    std::string bound;   // "lowerbound", "upperbound" or empty
    int multipv = 1;
    std::string firstMove;
};

InfoScore readInfo(const std::string& line)
{
    InfoScore s;
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    if (words.empty() || words[0] != "info")
        return s;
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        const bool more = i + 1 < words.size();
        if (word == "string")
            break;
        if (word == "score" && i + 2 < words.size()) {
            s.scored = true;
            s.mate = words[i + 1] == "mate";
            s.value = std::atoi(words[i + 2].c_str());
            i += 2;
            if (i + 1 < words.size() && (words[i + 1] == "lowerbound" || words[i + 1] == "upperbound"))
                s.bound = words[++i];
        } else if (word == "time") {
            s.time = true;
        } else if (word == "nodes") {
            s.nodes = true;
        } else if (word == "multipv" && more) {
            s.multipv = std::atoi(words[++i].c_str());
        } else if (word == "pv") {
            if (more)
                s.firstMove = words[i + 1];
            break;
        }
    }
    return s;
}

bool mated(const chess::Position& p) { return chess::legalMoves(p).empty() && chess::inCheck(p, p.whiteToMove); }

} // namespace

std::string uciScoreLineMissing(const std::string& line)
{
    const InfoScore s = readInfo(line);
    if (!s.scored || (s.time && s.nodes))
        return "";
    return !s.time && !s.nodes ? "no \"time\" and no \"nodes\"" : !s.time ? "no \"time\"" : "no \"nodes\"";
}

std::string uciMateLineFault(const chess::Position& position, const std::string& line, int maxMoves)
{
    const InfoScore s = readInfo(line);
    if (!s.scored || !s.mate)
        return "";
    const int n = s.value;
    if ((n == 1 && s.bound == "lowerbound") || (n == -1 && s.bound == "upperbound"))
        return "a mate in one is exact, yet the line gives a bound";
    if (!s.bound.empty() || n == 0 || s.firstMove.empty())
        return "";
    const int distance = n > 0 ? n : -n;
    if (distance > maxMoves)
        return "";
    chess::Position after = position;
    if (!chess::makeMove(after, s.firstMove))
        return "";  // the driver reports illegal pv moves
    // After the first move the other side is to move: mated in n - 1 when we
    // mate in n, mating in |n| when we are mated in |n|.
    const bool right = n == 1 ? mated(after) : n > 0 ? chess::mateDistance(after, distance) == -(n - 1)
                                                     : chess::mateDistance(after, distance) == distance;
    if (!right)
        return "the first move " + s.firstMove + " does not come to mate " + std::to_string(n);
    if (n < 0 && s.multipv == 1 && chess::mateDistance(position, distance) != n)
        return "the best line gives mate " + std::to_string(n) + " where the best defence holds out longer";
    return "";
}

std::vector<std::string> uciScoreFaults(const chess::Position& position, const std::vector<std::string>& lines,
                                        int maxMoves)
{
    std::vector<std::string> faults;
    for (const std::string& line : lines)
        for (const std::string& fault : {uciScoreLineMissing(line), uciMateLineFault(position, line, maxMoves)})
            if (!fault.empty())
                faults.push_back(line + ": " + fault);
    return faults;
}

} // namespace enginetest

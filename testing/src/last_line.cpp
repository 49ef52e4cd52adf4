#include "testing/last_line.h"

#include "testing/bad_positions.h"
#include "testing/fixed_time.h"
#include "testing/protocol_stress.h"
#include "testing/xboard_session.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <sstream>

namespace enginetest {

namespace {

std::string inQuotes(const std::string& text) { return "\"" + text.substr(0, 200) + "\""; }

// The first pv move of a UCI info line that is line 1 ("multipv 1" or no
// "multipv"), or empty.
std::string firstPvMoveOfLineOne(const std::string& line)
{
    std::istringstream in(line);
    std::string word, first;
    if (!(in >> word) || word != "info")
        return "";
    int number = 1;
    while (in >> word && word != "string") {
        if (word == "multipv" && !(in >> number))
            return "";
        else if (word == "pv" && in >> first)
            break;
    }
    return number == 1 ? first : "";
}

// The first pv move of an XBoard thinking line in coordinate notation, or
// empty.
std::string firstPvMove(const chess::Position& position, const std::string& line)
{
    return chess::readMove(position, xboardPvWord(line, 0));
}

// The report of a move that is not the first of the last line: the move,
// the line, and the lines after it.
std::string offLine(const std::string& answer, const std::string& move, const std::string& last,
                    const std::string& what)
{
    return inQuotes(answer) + " plays another move than the first, " + move + ", of the last " + what +
           " printed for the search, " + inQuotes(last) +
           ": an interface shows that line beside the move played";
}

} // namespace

std::string uciLastLineFault(const std::vector<std::string>& lines, const std::string& answer)
{
    std::string move, last;
    for (const auto& line : lines)
        if (auto first = firstPvMoveOfLineOne(line); !first.empty()) {
            move = first;
            last = line;
        }
    if (move.empty() || secondWord(answer) == move)
        return "";
    return offLine(answer, move, last, "info line with a pv");
}

std::string xboardLastLineFault(const chess::Position& position, const std::vector<std::string>& lines,
                                const std::string& answer)
{
    std::string move, last;
    for (const auto& line : lines)
        if (isXboardThinkingLine(line))
            if (auto first = firstPvMove(position, line); !first.empty()) {
                move = first;
                last = line;
            }
    if (move.empty() || xboardMoveText(position, secondWord(answer)) == move)
        return "";
    return offLine(answer, move, last, "thinking line with a pv");
}

namespace {

struct Search {
    std::string name;
    std::string fen;                 // empty: the start position after e2e4 e7e5; "startpos": the start position
    std::vector<std::string> limits; // UCI: the "go"; XBoard: the lines before "go"
    int lines = 1;                   // UCI: the MultiPV count (the engine's most, where lower)
    const char* needs = nullptr;     // XBoard: the command it needs ("st", "sd")
};

const char* const kOpening = "e2e4 e7e5";

const std::vector<Search> kUciSearches = {
    {"opening board, go movetime 3000", kLastLineFen, {"go movetime 3000"}},
    {"middle game, go depth 5", kFixedTimeFen, {"go depth 5"}},
    {"middle game, go wtime 10000 btime 10000", kFixedTimeFen, {"go wtime 10000 btime 10000"}},
    {"after e2e4 e7e5, go movetime 300", "", {"go movetime 300"}},
    {"opening board, 3 lines, go movetime 1000", kLastLineFen, {"go movetime 1000"}, 3},
    {"middle game, 3 lines, go depth 5", kFixedTimeFen, {"go depth 5"}, 3},
    {"after e2e4 e7e5, 3 lines, go wtime 5000 btime 5000", "", {"go wtime 5000 btime 5000"}, 3},
    {"start position, 20 lines, go wtime 500 btime 500 winc 10 binc 10 movestogo 1", "startpos",
     {"go wtime 500 btime 500 winc 10 binc 10 movestogo 1"}, 20},
};

const std::vector<Search> kXboardSearches = {
    {"opening board, st 3", kLastLineFen, {"st 3"}, 1, "st"},
    {"middle game, sd 5", kFixedTimeFen, {"sd 5"}, 1, "sd"},
    {"middle game, level 40 1 0, time 3000", kFixedTimeFen, {"level 40 1 0", "time 3000", "otim 3000"}},
    {"after e2e4 e7e5, st 1", "", {"st 1"}, 1, "st"},
};

// One search in a fresh engine: what it printed depends on no search before.
class LastLineRun : public XboardSession {
public:
    LastLineRun(const LastLineConfig& config, const Search& search) : config_(config), search_(search) {}

    enum class Outcome { passed, passedWithoutLine, skipped, failed };

    Outcome run()
    {
        bool ok = config_.xboard ? start(config_.program, config_.args) : uciStart();
        if (ok && config_.xboard)
            send("easy"); // no pondering after a move
        if (ok && !config_.xboard && search_.lines > 1 && !multiPv_) {
            finish(true);
            return Outcome::skipped;
        }
        ok = ok && (config_.xboard ? xboardSearch(search_) : uciSearch(search_));
        if (!finish(ok))
            return Outcome::failed;
        return shown_ ? Outcome::passed : Outcome::passedWithoutLine;
    }

    using EngineSession::report;

private:
    bool uciStart()
    {
        if (!launch(config_.program, config_.args) || !exchange("uci", "uciok", "\"uci\""))
            return false;
        for (const auto& line : lines_) {
            UciOption option;
            if (parseUciOption(line, option) && option.name == "MultiPV" && option.max >= 3) {
                multiPv_ = option;
                rows_ = option.defaultValue == "1" ? 1 : 0; // 0: set before the first search
            }
        }
        return true;
    }

    static std::string uciPosition(const Search& search)
    {
        return search.fen.empty()        ? std::string("position startpos moves ") + kOpening
               : search.fen == "startpos" ? "position startpos"
                                          : "position fen " + search.fen;
    }

    static chess::Position board(const Search& search) { return *chess::fromUciPosition(uciPosition(search)); }

    bool uciSearch(const Search& search)
    {
        const int rows = multiPv_ ? static_cast<int>(std::min<long long>(search.lines, multiPv_->max)) : 1;
        if (multiPv_ && rows != rows_) {
            send("setoption name " + multiPv_->name + " value " + std::to_string(rows));
            rows_ = rows;
        }
        send("ucinewgame");
        if (!exchange("isready", "readyok", "\"ucinewgame\" and \"isready\""))
            return false;
        send(uciPosition(search));
        const std::size_t from = lines_.size();
        send(search.limits.front());
        auto answer = engine_.expectPrefix("bestmove", defaultTimeout());
        keep(engine_.before());
        if (!answer)
            return fail(ended("no \"bestmove\" within " + std::to_string(defaultTimeout().count()) + " ms") +
                        " after " + inQuotes(search.limits.front()));
        const std::vector<std::string> searchLines(lines_.begin() + static_cast<std::ptrdiff_t>(from), lines_.end());
        lines_.push_back(*answer);
        if (!chess::isLegal(board(search), secondWord(*answer)))
            return fail(inQuotes(*answer) + " is no legal move of the board");
        for (const auto& line : searchLines)
            shown_ = shown_ || !firstPvMoveOfLineOne(line).empty();
        const std::string wrong = uciLastLineFault(searchLines, *answer);
        return wrong.empty() || fail(wrong);
    }

    bool xboardSearch(const Search& search)
    {
        send("new");
        send("force");
        if (search.fen.empty()) {
            sendMove("e2e4");
            sendMove("e7e5");
        } else if (!sendBoard(search.fen)) {
            return false;
        }
        send("post");
        for (const auto& line : search.limits)
            send(line);
        // Lines of the search before (an engine that pondered on) come before the "pong".
        const std::string token = std::to_string(++pings_);
        if (features_.ping && !exchange("ping " + token, "pong " + token, "\"ping\" before \"go\""))
            return false;
        const std::size_t from = lines_.size();
        send("go");
        const auto position = board(search);
        for (;;) {
            auto line = engine_.readLine(defaultTimeout());
            if (!line)
                return fail(ended("no move within " + std::to_string(defaultTimeout().count()) + " ms") +
                            " after \"go\"");
            lines_.push_back(*line);
            if (isXboardErrorLine(*line) || line->starts_with("resign") || line->starts_with("1-0") ||
                line->starts_with("0-1") || line->starts_with("1/2-1/2"))
                return fail(inQuotes(*line) + " in place of a move");
            if (!line->starts_with("move "))
                continue;
            if (!chess::isLegal(position, xboardMoveText(position, secondWord(*line))))
                return fail(inQuotes(*line) + " is no legal move of the board");
            const std::vector<std::string> searchLines(lines_.begin() + static_cast<std::ptrdiff_t>(from),
                                                       lines_.end() - 1);
            for (const auto& thinking : searchLines)
                shown_ = shown_ || (isXboardThinkingLine(thinking) && !firstPvMove(position, thinking).empty());
            const std::string wrong = xboardLastLineFault(position, searchLines, *line);
            return wrong.empty() || fail(wrong);
        }
    }

    const LastLineConfig& config_;
    const Search& search_;
    std::optional<UciOption> multiPv_; // "MultiPV" with at least 3 lines, as printed
    int rows_ = 1;
    int pings_ = 0;
    bool shown_ = false; // the search printed a line with a pv
};

} // namespace

LastLineResult runLastLineCheck(const LastLineConfig& config)
{
    LastLineResult result;
    for (const auto& search : config.xboard ? kXboardSearches : kUciSearches) {
        if (config.xboard && search.needs && (std::string(search.needs) == "st" ? config.withoutSt : config.withoutSd))
            continue;
        LastLineRun run(config, search);
        switch (run.run()) {
        case LastLineRun::Outcome::passed:
            result.passedCases.push_back(search.name);
            break;
        case LastLineRun::Outcome::passedWithoutLine:
            result.passedCases.push_back(search.name + " (no line with a pv)");
            break;
        case LastLineRun::Outcome::skipped:
            break;
        case LastLineRun::Outcome::failed:
            result.report += search.name + ": " + run.report();
            break;
        }
    }
    result.passed = result.report.empty();
    return result;
}

} // namespace enginetest

#include "testing/uci_flows.h"

#include "testing/bad_positions.h"
#include "testing/chess_rules.h"
#include "testing/engine_session.h"
#include "testing/fixed_time.h"
#include "testing/protocol_stress.h"
#include "testing/uci_score_checks.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace enginetest {

namespace {

struct Board {
    const char* name;
    std::string position;
    const char* score = nullptr; // mate-score: the last score its search must print
    std::string next{}; // pipelined-go: the board of the second search
    bool pyChessSwitch = false; // mate-proof: a MultiPV switch as PyChess sends it, too
    enum class MateRun { proofs, root, hash, lines } mateRun = MateRun::proofs; // mate-proof: the searches
};

using Boards = std::vector<Board>;

const Boards kNoMoves = {
    {"stalemate", "position fen k7/8/1K6/2Q5/8/8/8/8 w - - 0 1 moves c5c7"},
    {"mate", "position fen k7/8/1K6/8/8/8/8/2Q5 w - - 0 1 moves c1c8"},
};

// A Black move there is no move of White's, and the other way round.
const Boards kGoAgain = {
    {"endgame, White to move", "position fen 5n1k/8/1r4pp/3q4/6p1/6P1/4K3/8 w - - 22 55"},
    {"opening, Black to move", "position startpos moves e2e4 e7e5 g1f3"},
};

// Out of the books, where every engine searches and prints its lines.
const Boards kMiddleGame = {{"middle game", std::string("position fen ") + kFixedTimeFen}};

// Castling long on both sides, the king taking its rook: b1a1 takes no rook
// in chess, where these rights do not hold.
const Boards kChess960 = {
    {"Chess960 board", "position fen rk2r1n1/ppp2ppp/8/8/8/8/PPP2PPP/RK2R1N1 w KQkq - 0 1 moves b1a1 b8a8"}};
// Castling short as chess writes it, which Chess960 writes e1h1.
const char* const kChessCastling = "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1";

const Boards kMates = {
    {"mate in 2", "position fen 7k/8/5K2/8/8/8/8/R7 w - - 0 1", "mate 2"},     // Kf7 or Kg6, then Rh1
    {"mated in 1", "position fen k7/8/1K6/3p4/8/8/8/7R b - - 0 1", "mate -1"}, // Kb8 or d4, then Rh8
};

// Short mates on sparse boards, which the rules module's solver proves at once.
const Boards kMateProofs = {
    // Kc8 is mated in 2, Ka8 in 1.
    {"mated in 2", "position fen 1k6/8/1K6/8/8/8/8/7R b - - 0 1", nullptr, "", true},
    // Ra8 and Qb8 mate; every other move gives Black time for a flight square.
    {"two mates in 1", "position fen 6k1/5ppp/8/8/8/8/1Q3PPP/R5K1 w - - 0 1"},
    {"mate in 3", "position fen k7/8/8/2K5/8/8/8/1R6 w - - 0 1"},
    // c8=Q and c8=R mate, c8=B and c8=N do not.
    {"two promotions that mate", "position fen k7/2P5/1K6/8/8/8/8/8 w - - 0 1"},
    // Root lines are the position's only once no move escapes: each king is
    // mated in 3 by one move and in 2 by the rest, and in the middle games no
    // move is mated within 1 (Dvin's) or 2 (Tarno's) moves but some are.
    {"ending mated in 3 by Ka3", "position fen 8/7p/p6P/P7/4k3/1K2p3/3p4/1q6 w - - 2 55", nullptr, "", false,
     Board::MateRun::root},
    {"ending mated in 3 by Kg7", "position fen 3Q4/7k/8/8/P6K/5BP1/8/8 b - - 0 69", nullptr, "", false,
     Board::MateRun::root},
    {"middle game with a mate in 1 after b5b4",
     "position fen 3k4/2Rn1pr1/p2Bp2p/1p1pP3/3q4/2R3P1/r4P2/4Q1K1 b - - 3 34", nullptr, "", false,
     Board::MateRun::root},
    {"middle game with mates in 2 after c1b2", "position fen 5Rrk/p5pp/8/1p4r1/8/4RQ2/PP4PP/2q1B1K1 b - - 4 33",
     nullptr, "", false, Board::MateRun::root},
    // Scid's boards in turn, one engine: mate distances kept in the hash.
    {"rook endings in turn", "position fen k7/8/2K5/8/8/8/8/7R w - - 0 1", nullptr, "", false,
     Board::MateRun::hash},
    // Three lines of endings that mate.
    {"queen ending, three lines", "position fen 7k/8/8/8/8/8/8/KQ6 w - - 0 1", nullptr, "", false,
     Board::MateRun::lines},
    {"rook ending, three lines", "position fen k7/8/8/3K4/8/8/8/7R w - - 0 1", nullptr, "", false,
     Board::MateRun::lines},
};

// The boards of MateRun::hash, each searched after the one before it.
const char* const kMateHashBoards[] = {
    "position fen k7/8/2K5/8/8/8/8/7R w - - 0 1", // mate in 2
    "position fen k7/8/8/3K4/8/8/8/7R w - - 0 1", // mate in 3
    "position fen 1k6/8/1K6/8/8/8/8/7R b - - 0 1", // mated in 2
};

// A search stopped at once may not have ended its first iteration.
const Boards kStopAtOnce = {
    {"start position", "position startpos"},
    {"middle game", std::string("position fen ") + kFixedTimeFen},
};

// The second board is the first after one move: no move of the one is legal
// on the other, so each "bestmove" names the search it answers.
const Boards kPipelined = {
    {"start position, then after e2e4", "position startpos", nullptr, "position startpos moves e2e4"}};
const Boards kPipelinedRunning = {{"middle game, then after a2a3", std::string("position fen ") + kFixedTimeFen,
                                   nullptr, std::string("position fen ") + kFixedTimeFen + " moves a2a3"}};

// A MultiPV 1 search of a mate in five (f1a6): the other root moves get only
// bounds, far from their scores (f1c4 and f1d3 score about +12.7, no mate).
// Then the middle game, out of the books.
const Boards kMultiPvChange = {
    {"mate in five", "position fen k4b2/5ppp/2N5/5p2/8/8/PPP2PPP/2K2B1R w - - 3 21"},
    {"middle game", std::string("position fen ") + kFixedTimeFen},
};

const Boards kRefused = {
    {"empty board", "position fen 8/8/8/8/8/8/8/8 w - - 0 1"},
    {"side not to move in check", "position fen 4k3/8/8/8/8/8/8/4R1K1 w - - 0 1"},
    {"malformed side to move", "position fen 4k3/8/8/8/8/8/8/4K3 x - - 0 1"},
};

struct Flow {
    const char* name;
    const Boards& boards;
    // An effect that an engine may not show at all (no info lines, no
    // Chess960): where the flow does not see it, it runs again with the names
    // and values as the engine prints them, and skips if it is not seen there
    // either.
    bool control = false;
};

const Flow kFlows[] = {
    {"ponder-stop", kNoMoves},
    {"ponder-ponderhit", kNoMoves},
    {"infinite-stop", kNoMoves},
    {"infinite-stop-at-once", kStopAtOnce},
    {"pipelined-go", kPipelined},
    {"pipelined-go-running", kPipelinedRunning},
    {"plain-go", kNoMoves},
    {"go-again", kGoAgain},
    {"go-again-isready", kGoAgain},
    {"go-again-stop", kGoAgain},
    {"go-again-setoption", kGoAgain},
    {"option-case", kMiddleGame, true},
    {"check-value-case", kChess960, true},
    {"multipv-change", kMultiPvChange},
    {"mate-score", kMates},
    {"refused-position", kRefused},
    {"mate-proof", kMateProofs},
};

const char* const kClock = "wtime 5000 btime 5000";
const char* const kMoveTime = "go movetime 200";
const char* const kAfter = "position startpos moves e2e4 e7e5";

// A "bestmove" line, as a pattern.
const std::string kBestmove = "bestmove( .*)?";

// The search of multipv-change: a depth, so that what the search prints does
// not depend on the machine's speed.
const char* const kMultiPvSearch = "go depth 7";

// A score of that size is a mate written in centipawns.
constexpr long long kMateLikeCp = 9000;

std::string lowered(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The name in another case: lower case, or upper case for a name already in
// lower case.
std::string otherCase(const std::string& name)
{
    std::string other = lowered(name);
    if (other == name)
        for (char& c : other)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return other;
}

// The score of an info line ("cp 31", "mate -2"), or empty.
std::string scoreOf(const std::string& line)
{
    std::istringstream in(line);
    std::string word, kind, number;
    if (!(in >> word) || word != "info")
        return "";
    while (in >> word && word != "string")
        if (word == "score" && in >> kind >> number)
            return kind + " " + number;
    return "";
}

// The score of an info line with its bound ("cp 31", "cp 31 upperbound"),
// then the words of its pv: a reprinted line shows the same. Empty for a line
// without a score.
std::string scoreAndPv(const std::string& line)
{
    std::istringstream in(line);
    std::string word, score, pv;
    if (!(in >> word) || word != "info")
        return "";
    while (in >> word && word != "string") {
        if (word == "score") {
            std::string kind, number;
            if (in >> kind >> number)
                score = kind + " " + number;
        } else if ((word == "upperbound" || word == "lowerbound") && !score.empty()) {
            score += " " + word;
        } else if (word == "pv") {
            while (in >> word)
                pv += " " + word;
        }
    }
    return score.empty() ? "" : score + " pv" + pv;
}

// A score "cp N" with |N| of a mate's size.
bool mateLikeCp(const std::string& score)
{
    if (!score.starts_with("cp "))
        return false;
    std::string digits = score.substr(3);
    if (digits.starts_with('-'))
        digits.erase(0, 1);
    return digits.size() > 5 || std::stoll(digits) >= kMateLikeCp;
}

enum class Outcome { passed, failed, unobserved, skipped };

class FlowRun : EngineSession {
public:
    FlowRun(const UciFlowsConfig& config, std::string flow, const Board& board, bool control)
        : config_(config), flow_(std::move(flow)), board_(board), control_(control)
    {
    }

    Outcome run()
    {
        const bool ok = start() && body() && stillPlays();
        if (finish(ok))
            return Outcome::passed;
        if (failure_.empty() && !skipped_.empty())
            return Outcome::skipped;
        return unobserved_ ? Outcome::unobserved : Outcome::failed;
    }

    // On failure: the board, what was wrong, the lines sent and read.
    std::string failureReport() const { return "on the " + std::string(board_.name) + ": " + report(); }
    const std::string& skipReason() const { return skipped_; }

private:
    // Reads until a line that `pattern` matches as a whole, for at most
    // `bound`; nullopt at the bound or the end of output. Every line read is
    // kept.
    std::optional<std::string> await(const std::string& pattern, Milliseconds bound)
    {
        auto line = engine_.expectMatch(pattern, bound);
        keep(engine_.before());
        if (line)
            lines_.push_back(*line);
        return line;
    }

    Milliseconds bound() const { return config_.answerBound.count() ? config_.answerBound : defaultTimeout(); }

    static std::string ms(Milliseconds bound) { return std::to_string(bound.count()) + " ms"; }

    static std::string quoted(const std::string& text) { return "\"" + text + "\""; }

    // Ends the flow without a verdict: the engine cannot show what it checks.
    bool skip(const std::string& why)
    {
        skipped_ = why;
        return false;
    }

    // Fails on an effect the flow did not see (Flow::control).
    bool unobserved(const std::string& what)
    {
        unobserved_ = failure_.empty();
        return fail(what);
    }

    bool start()
    {
        if (!launch(config_.program, config_.args))
            return false;
        send("uci");
        if (!await("uciok", bound()))
            return fail(ended("no \"uciok\"") + " after \"uci\"");
        for (const auto& line : engine_.before()) {
            UciOption option;
            if (parseUciOption(line, option))
                options_.push_back(option);
        }
        // An interface that ponders says so where the engine offers it.
        if (option("Ponder"))
            send("setoption name Ponder value true");
        send("ucinewgame");
        return ready("in the handshake", "");
    }

    // The option the engine printed under `name`, in any case.
    std::optional<UciOption> option(const std::string& name) const
    {
        for (const auto& o : options_)
            if (lowered(o.name) == lowered(name))
                return o;
        return std::nullopt;
    }

    // "isready" sent `where`, answered by "readyok"; a "bestmove" before it
    // fails, with what it means.
    bool ready(const std::string& where, const std::string& early)
    {
        send("isready");
        auto line = await("readyok|" + kBestmove, bound());
        if (!line)
            return fail(ended("no \"readyok\" within " + ms(bound())) + " after \"isready\" " + where);
        if (*line != "readyok")
            return fail("\"" + *line + "\" before the \"readyok\" of an \"isready\" " + where + early);
        return true;
    }

    bool body()
    {
        if (flow_ == "plain-go")
            return answered(std::string("go ") + kClock) && answered("go depth 3");
        if (flow_.starts_with("go-again"))
            return goAgain();
        if (flow_ == "option-case")
            return optionCase();
        if (flow_ == "check-value-case")
            return checkValueCase();
        if (flow_ == "multipv-change")
            return multiPvChange();
        if (flow_ == "mate-score")
            return mateScore();
        if (flow_ == "refused-position")
            return refusedPosition();
        if (flow_ == "mate-proof")
            return mateProof();
        if (flow_ == "infinite-stop-at-once")
            return stopAtOnce();
        if (flow_.starts_with("pipelined-go"))
            return pipelined();
        const bool infinite = flow_ == "infinite-stop";
        const std::string go = infinite ? "go infinite" : std::string("go ponder ") + kClock;
        const std::string end = flow_ == "ponder-ponderhit" ? "ponderhit" : "stop";
        send(board_.position);
        send(go);
        // A search that ends by itself answers before the engine has read the
        // "isready" after it, or soon after; "isready" itself ends no search.
        const std::string waits = infinite ? ": an infinite search is answered only after \"stop\""
                                           : ": a ponder search is answered only after \"stop\" or \"ponderhit\"";
        if (!ready("during \"" + go + "\"", waits))
            return false;
        if (auto line = await(kBestmove, config_.quietWindow))
            return fail("\"" + *line + "\" within " + ms(config_.quietWindow) + " after \"readyok\", unasked" + waits);
        if (engine_.outputEnded())
            return fail("the engine's output ended during \"" + go + "\"");
        send(end);
        if (!await(kBestmove, bound()))
            return fail(ended("no \"bestmove\" within " + ms(bound())) + " after \"" + end + "\"");
        return ready("after the \"bestmove\" that answered \"" + end + "\"", ": a second answer");
    }

    // The board and `go`, answered by a "bestmove" without "stop".
    bool answered(const std::string& go)
    {
        send(board_.position);
        return search(go);
    }

    // `go`, answered by a "bestmove" without "stop"; the search's lines are
    // those kept from searchStart_ on.
    bool search(const std::string& go)
    {
        searchStart_ = lines_.size();
        send(go);
        if (!await(kBestmove, bound()))
            return fail(ended("no \"bestmove\" within " + ms(bound())) + " after \"" + go +
                        "\": a search with a clock or a depth answers unasked");
        return true;
    }

    // What is illegal or false in the last search's lines for `position`
    // (a move, or a mate score where the side to move is not mated), or empty.
    std::string illegalIn(const chess::Position& position) const
    {
        for (std::size_t i = searchStart_; i < lines_.size(); ++i) {
            const std::string illegal = wrongIn(position, lines_[i]);
            if (!illegal.empty())
                return illegal;
        }
        return "";
    }

    static std::string wrongIn(const chess::Position& position, const std::string& line)
    {
        std::string wrong = uciIllegalMove(position, line);
        if (wrong.empty())
            wrong = uciFalseMateScore(position, line);
        return wrong.empty() ? "" : quoted(line.substr(0, 120)) + ": " + wrong;
    }

    // No "bestmove" in the quiet window after the last answer `after`.
    bool quietAfter(const std::string& after)
    {
        if (auto line = await(kBestmove, config_.quietWindow))
            return fail(quoted(*line) + " within " + ms(config_.quietWindow) + " after " + after +
                        ": one \"bestmove\" for each \"go\"");
        return true;
    }

    // "go infinite" and "stop" in one write, as an interface restarts its
    // analysis: one legal "bestmove", then "readyok" and nothing more.
    bool stopAtOnce()
    {
        const auto position = chess::fromUciPosition(board_.position);
        send(board_.position);
        searchStart_ = lines_.size();
        sendTogether({"go infinite", "stop"});
        auto line = await(kBestmove, bound());
        if (!line)
            return fail(ended("no \"bestmove\" within " + ms(bound())) +
                        " after \"go infinite\" and \"stop\" written together");
        if (secondWord(*line) == "0000")
            return fail(quoted(*line) + " answers a search of a board with legal moves");
        if (const std::string wrong = illegalIn(*position); !wrong.empty())
            return fail(wrong + " (the search of " + quoted(board_.position) + ", stopped at once)");
        return ready("after the \"bestmove\" that answered \"stop\"", ": a second answer") &&
               quietAfter("the \"readyok\"");
    }

    // Searches written in one go, as an interface pipelines them: each "go"
    // gets one "bestmove", in order, legal on its own board. "readyok" may
    // come before the "bestmove" of a search still running.
    bool pipelined()
    {
        const chess::Position boards[2] = {*chess::fromUciPosition(board_.position),
                                           *chess::fromUciPosition(board_.next)};
        const bool running = flow_ == "pipelined-go-running";
        const std::vector<std::string> script =
            running ? std::vector<std::string>{board_.position, kMoveTime, board_.next, kMoveTime, "isready"}
                    : std::vector<std::string>{board_.position, "go depth 1", "isready", board_.next, "go infinite",
                                               "stop", "isready"};
        const int readies = running ? 1 : 2;
        sendTogether(script);
        int answered = 0, readyoks = 0;
        while (answered < 2 || readyoks < readies) {
            auto line = engine_.readLine(bound());
            if (!line)
                return fail(ended(std::to_string(answered) + " \"bestmove\" and " + std::to_string(readyoks) +
                                  " \"readyok\" within " + ms(bound())) +
                            " of the lines written together: every \"go\" gets one \"bestmove\", every "
                            "\"isready\" one \"readyok\"");
            lines_.push_back(*line);
            if (*line == "readyok") {
                ++readyoks;
                continue;
            }
            const bool best = *line == "bestmove" || line->starts_with("bestmove ");
            if (best && answered == 2)
                return fail(quoted(*line) + ": a third \"bestmove\" for two \"go\" lines");
            if (best && secondWord(*line) == "0000")
                return fail(quoted(*line) + " answers search " + std::to_string(answered + 1) +
                            " of a board with legal moves");
            if (answered == 2)
                continue;
            const std::string wrong = wrongIn(boards[answered], *line);
            if (!wrong.empty() && answered == 0 && best && wrongIn(boards[1], *line).empty())
                return fail(quoted(*line) + " is a move of the second board (" + quoted(board_.next) +
                            "): every \"go\" gets one \"bestmove\", in order (the first got none, or the second "
                            "search's came first)");
            if (!wrong.empty())
                return fail(wrong + " (search " + std::to_string(answered + 1) + ", of " +
                            quoted(answered ? board_.next : board_.position) + ")");
            answered += best;
        }
        return quietAfter("the last answer");
    }

    // A second search without a new "position", after `between`, searches
    // the position set last.
    bool goAgain()
    {
        const auto position = chess::fromUciPosition(board_.position);
        send(board_.position);
        std::string between = "a first search";
        if (flow_ == "go-again-stop") {
            send("go infinite");
            if (auto line = await(kBestmove, config_.quietWindow))
                return fail(quoted(*line) + " unasked during \"go infinite\"");
            send("stop");
            if (!await(kBestmove, bound()))
                return fail(ended("no \"bestmove\" within " + ms(bound())) + " after \"stop\"");
            between = "\"go infinite\" and \"stop\"";
        } else if (!search(kMoveTime)) {
            return false;
        }
        if (flow_ == "go-again-isready") {
            if (!ready("after the first search", ""))
                return false;
            between += " and \"isready\"";
        } else if (flow_ == "go-again-setoption") {
            auto harmless = option("Hash");
            if (!harmless)
                harmless = option("MultiPV");
            if (!harmless)
                return skip("the engine prints neither \"Hash\" nor \"MultiPV\"");
            const std::string line = "setoption name " + harmless->name + " value " + harmless->defaultValue;
            send(line);
            between += " and " + quoted(line);
        }
        if (!search(kMoveTime))
            return false;
        const std::string illegal = illegalIn(*position);
        if (!illegal.empty())
            return fail(illegal + ": the \"" + kMoveTime + "\" after " + between +
                        " searched another board than the position set last (" + quoted(board_.position) + ")");
        return true;
    }

    // MultiPV set under its name in another case shows a second and third pv.
    bool optionCase()
    {
        const auto multiPv = option("MultiPV");
        if (!multiPv)
            return skip("the engine prints no option \"MultiPV\"");
        const std::string line =
            "setoption name " + (control_ ? multiPv->name : otherCase(multiPv->name)) + " value 3";
        send(line);
        send(board_.position);
        if (!search("go movetime 1000"))
            return false;
        for (const char* pv : {"multipv 2", "multipv 3"}) {
            bool seen = false;
            for (std::size_t i = searchStart_; i < lines_.size() && !seen; ++i)
                seen = lines_[i].starts_with("info ") && (lines_[i] + " ").find(std::string(" ") + pv + " ") !=
                                                             std::string::npos;
            if (!seen)
                return unobserved("no info line with \"" + std::string(pv) + "\" after " + quoted(line) +
                                  " (the engine prints \"" + multiPv->name + "\"): option names match in any case");
        }
        return true;
    }

    // After a MultiPV 1 search, "setoption name MultiPV value 3" with no
    // search running: whatever the engine prints before the "readyok" of the
    // next "isready" is a line the search printed, with its score (a bound
    // with its bound) and its pv, legal on the board. Then, after the board
    // with the engine's move played, "value 1": no line with a score, as no
    // search of that board ran.
    bool multiPvChange()
    {
        const auto multiPv = option("MultiPV");
        if (!multiPv)
            return skip("the engine prints no option \"MultiPV\"");
        if (multiPv->defaultValue != "1")
            send("setoption name " + multiPv->name + " value 1");
        const auto position = chess::fromUciPosition(board_.position);
        send(board_.position);
        if (!search(kMultiPvSearch))
            return false;
        const std::string best = secondWord(lines_.back());
        if (best == "0000")
            return fail(quoted(lines_.back()) + " answers a search of a board with legal moves");
        std::set<std::string> printed;
        for (std::size_t i = searchStart_; i < lines_.size(); ++i)
            if (const std::string shown = scoreAndPv(lines_[i]); !shown.empty())
                printed.insert(shown);
        const std::string change = "setoption name " + multiPv->name + " value 3";
        send(change);
        const std::size_t after = lines_.size();
        if (!ready("after " + quoted(change), ": no search runs"))
            return false;
        const std::string why = " after " + quoted(change) + ", with no search running, following \"" +
                                std::string(kMultiPvSearch) + "\" with MultiPV 1 on " + quoted(board_.position);
        for (std::size_t i = after; i < lines_.size(); ++i) {
            if (const std::string wrong = wrongIn(*position, lines_[i]); !wrong.empty())
                return fail(wrong + why);
            const std::string shown = scoreAndPv(lines_[i]);
            if (!shown.empty() && !printed.count(shown))
                return fail(quoted(lines_[i].substr(0, 160)) + why + ": the search printed no line with \"score " +
                            shown.substr(0, shown.find(" pv")) + "\" and this pv (a line shown again carries the "
                            "score the search found for it; a bound is no score)");
        }
        std::string next = board_.position;
        next += next.find(" moves ") == std::string::npos ? " moves " + best : " " + best;
        send(next);
        const std::string back = "setoption name " + multiPv->name + " value 1";
        send(back);
        const std::size_t moved = lines_.size();
        if (!ready("after " + quoted(back), ": no search runs"))
            return false;
        for (std::size_t i = moved; i < lines_.size(); ++i)
            if (!scoreAndPv(lines_[i]).empty())
                return fail(quoted(lines_[i].substr(0, 160)) + " after " + quoted(next) + " and " + quoted(back) +
                            ": no search of this board ran (the lines of the board before are no lines of it)");
        return true;
    }

    // UCI_Chess960 set to "TRUE" takes a Chess960 castling move, set to
    // "False" a castling move of chess.
    bool checkValueCase()
    {
        const auto chess960 = option("UCI_Chess960");
        if (!chess960)
            return skip("the engine prints no option \"UCI_Chess960\"");
        const struct {
            const char* value;
            std::string position;
            bool chess960;
        } steps[] = {
            {control_ ? "true" : "TRUE", board_.position, true},
            {control_ ? "false" : "False", kChessCastling, false},
        };
        for (const auto& step : steps) {
            const std::string line = "setoption name " + chess960->name + " value " + step.value;
            send(line);
            send("ucinewgame");
            if (!ready("after " + quoted(line), ""))
                return false;
            send(step.position);
            if (!search(kMoveTime))
                return false;
            const auto position = chess::fromUciPosition(step.position, nullptr, step.chess960);
            const std::string best = lines_.back();
            std::string wrong = secondWord(best) == "0000" ? quoted(best) : illegalIn(*position);
            if (!wrong.empty())
                return unobserved(wrong + " after " + quoted(line) + " and " + quoted(step.position) +
                                  ": the value of a check option matches in any case");
        }
        return true;
    }

    // The last score of a search of a forced mate is "score mate N".
    bool mateScore()
    {
        send(board_.position);
        if (!search("go movetime 1500"))
            return false;
        std::string last, lastLine;
        for (std::size_t i = searchStart_; i < lines_.size(); ++i) {
            const std::string score = scoreOf(lines_[i]);
            if (score.empty())
                continue;
            if (mateLikeCp(score))
                return fail(quoted(lines_[i].substr(0, 120)) + ": a forced mate as \"score " + score +
                            "\"; a mate is \"score " + board_.score + "\"");
            last = score;
            lastLine = lines_[i];
        }
        if (!last.empty() && last != board_.score)
            return fail("the last score, \"score " + last + "\" in " + quoted(lastLine.substr(0, 120)) + ", is not \"score " +
                        board_.score + "\" (a mate in moves, not plies, negative for the side that is mated)");
        return true;
    }

    // Every mate a search shows is proved: by depth and by time, with one
    // line and with three, and after a switch from one line to three as
    // PyChess sends it.
    bool mateProof()
    {
        if (board_.mateRun == Board::MateRun::root)
            return mateRoot();
        if (board_.mateRun == Board::MateRun::hash)
            return mateHash();
        const auto multiPv = option("MultiPV");
        const int most = multiPv ? static_cast<int>(std::min<long long>(multiPv->max, 3)) : 1;
        int rows = 1;
        if (multiPv && multiPv->defaultValue != "1")
            send("setoption name " + multiPv->name + " value 1");
        auto setRows = [&](int n) {
            if (n != rows)
                send("setoption name " + multiPv->name + " value " + std::to_string(n));
            rows = n;
        };
        if (board_.pyChessSwitch && most > 1) {
            const std::string first = "go movetime 3000";
            if (!stoppedAfter(first, Milliseconds(500)) || !proved(1, quoted(first) + " stopped after 500 ms"))
                return false;
            setRows(most);
            send(board_.position);
            if (!search("go movetime 2000") ||
                !proved(most, "\"go movetime 2000\" after that search, \"setoption name " + multiPv->name + " value " +
                                  std::to_string(most) + "\" and the board again"))
                return false;
        }
        if (board_.mateRun == Board::MateRun::lines)
            return mateLines(multiPv, most);
        for (int n : most > 1 ? std::vector<int>{1, most} : std::vector<int>{1}) {
            setRows(n);
            const std::string lines = " with " + std::to_string(n) + (n == 1 ? " line" : " lines");
            for (const char* go : {"go depth 4", "go movetime 300"}) {
                send(board_.position);
                if (!search(go) || !proved(n, quoted(go) + lines))
                    return false;
            }
            if (!stoppedAfter("go infinite", Milliseconds(300)) ||
                !proved(n, "\"go infinite\" stopped after 300 ms" + lines))
                return false;
        }
        return true;
    }

    // A fresh engine's root lines by depth (stopped after a second where the
    // depth takes longer) and by time.
    bool mateRoot()
    {
        const std::string go = "go depth 5";
        if (!stoppedAfter(go, Milliseconds(1000)) || !proved(1, quoted(go) + ", stopped after 1000 ms if not done"))
            return false;
        send("ucinewgame");
        send(board_.position);
        return search("go movetime 200") && proved(1, "\"go movetime 200\" after \"ucinewgame\"");
    }

    // Boards in turn on one engine as Scid's analysis sends them: each "go
    // infinite", "stop" after 300 ms.
    bool mateHash()
    {
        std::string before = "first";
        for (const char* board : kMateHashBoards) {
            if (!stoppedAfter("go infinite", Milliseconds(300), board) ||
                !proved(1, "\"go infinite\" stopped after 300 ms, the " + before + " board of " +
                               std::to_string(std::size(kMateHashBoards)) + " in turn", board))
                return false;
            before = before == "first" ? "second" : "third";
        }
        return true;
    }

    // With `most` lines (where the engine has MultiPV), an analysis of 400 ms.
    bool mateLines(const std::optional<UciOption>& multiPv, int most)
    {
        if (most > 1)
            send("setoption name " + multiPv->name + " value " + std::to_string(most));
        const std::string lines = " with " + std::to_string(most) + (most == 1 ? " line" : " lines");
        return stoppedAfter("go infinite", Milliseconds(400)) &&
               proved(most, "\"go infinite\" stopped after 400 ms" + lines);
    }

    // The board and `go`, and "stop" `after` (unless it answered before).
    bool stoppedAfter(const std::string& go, Milliseconds after, const std::string& board = "")
    {
        send(board.empty() ? board_.position : board);
        searchStart_ = lines_.size();
        send(go);
        const bool early = await(kBestmove, after).has_value();
        send("stop");
        if (!early && !await(kBestmove, bound()))
            return fail(ended("no \"bestmove\" within " + ms(bound())) + " after \"" + go + "\" and \"stop\"");
        return true;
    }

    // The last search's mate scores hold (mateProofFault), and with `rows`
    // lines, every move that mates in 1 comes before any other in the last
    // full set of lines.
    bool proved(int rows, const std::string& search, const std::string& board = "")
    {
        const std::string& command = board.empty() ? board_.position : board;
        const auto position = chess::fromUciPosition(command);
        const std::string where = " (" + search + " on " + quoted(command) + ")";
        std::map<int, std::string> set, full; // the first pv move of each line, by its number
        const int shown = std::min(rows, static_cast<int>(chess::legalMoves(*position).size()));
        for (std::size_t i = searchStart_; i < lines_.size(); ++i) {
            const std::string& line = lines_[i];
            if (const std::string cp = mateAsCentipawnsFault(line); !cp.empty())
                return fail(quoted(line.substr(0, 160)) + ": " + cp + where);
            if (const auto claim = mateClaimOf(line)) {
                auto [known, added] = proofs_.try_emplace(command + claim->key());
                if (added)
                    known->second = mateProofFault(*position, *claim, solver_);
                if (!known->second.empty())
                    return fail(quoted(line.substr(0, 160)) + ": " + known->second + where);
            }
            std::istringstream in(line);
            std::string word, first;
            int number = 0;
            if (!(in >> word) || word != "info")
                continue;
            while (in >> word && word != "string")
                if (word == "multipv")
                    in >> number;
                else if (word == "pv")
                    in >> first;
            if (number < 1 || first.empty())
                continue;
            if (number == 1)
                set.clear();
            set[number] = first;
            bool whole = true;
            for (int k = 1; k <= shown; ++k)
                whole = whole && set.count(k);
            if (whole)
                full = set;
        }
        if (rows < 2 || full.empty())
            return true;
        std::set<std::string> mates;
        for (const auto& move : chess::legalMoves(*position))
            if (chess::mateDistanceAfter(*position, move, 1) == 1)
                mates.insert(move);
        for (int k = 1; k <= shown && k <= static_cast<int>(mates.size()); ++k)
            if (!mates.count(full[k])) {
                std::string all;
                for (const auto& move : mates)
                    all += (all.empty() ? "" : ", ") + move;
                return fail("line " + std::to_string(k) + " of the last full set of " + std::to_string(shown) +
                            " lines is " + full[k] + ", which does not mate in 1, where " + all +
                            " mate in 1: every move that mates in 1 comes before any other" + where);
            }
        return true;
    }

    // A refused position: "bestmove 0000", "readyok", and the engine plays on.
    bool refusedPosition()
    {
        send(board_.position);
        send(kMoveTime);
        auto line = await(kBestmove, bound());
        if (!line)
            return fail(ended("no \"bestmove\" within " + ms(bound())) + " after \"" + kMoveTime +
                        "\" on the refused position");
        if (secondWord(*line) != "0000")
            return fail(quoted(*line) + " answers a refused position (its answer is \"bestmove 0000\")");
        return ready("after the refused position", "");
    }

    bool stillPlays()
    {
        send(kAfter);
        send(std::string("go ") + kClock);
        auto line = await(kBestmove, bound());
        if (!line)
            return fail(ended("no \"bestmove\" within " + ms(bound())) + " for \"" + kAfter + "\" after the flow");
        auto position = chess::fromUciPosition(kAfter);
        if (!position || !chess::isLegal(*position, secondWord(*line)))
            return fail("\"" + *line + "\" is no legal move of \"" + kAfter + "\"");
        return true;
    }

    const UciFlowsConfig& config_;
    const std::string flow_;
    const Board& board_;
    const bool control_;
    std::vector<UciOption> options_;
    std::size_t searchStart_ = 0;
    std::map<std::string, std::string> proofs_; // mate-proof: each claim's fault, by board and MateClaim::key
    chess::MateSolver solver_{kMateProofBudget}; // mate-proof: what it proved serves every line
    std::string skipped_;
    bool unobserved_ = false;
};

} // namespace

const std::vector<std::string>& uciFlowNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const auto& flow : kFlows)
            all.push_back(flow.name);
        return all;
    }();
    return names;
}

UciFlowResult runUciFlow(const UciFlowsConfig& config, const std::string& name)
{
    UciFlowResult result;
    const auto flow = std::find_if(std::begin(kFlows), std::end(kFlows),
                                   [&](const Flow& f) { return name == f.name; });
    if (flow == std::end(kFlows)) {
        result.report = "no flow named \"" + name + "\"";
        return result;
    }
    std::string skips;
    for (const auto& board : flow->boards) {
        FlowRun run(config, name, board, false);
        const Outcome outcome = run.run();
        if (outcome == Outcome::skipped) {
            skips += "on the " + std::string(board.name) + ": " + run.skipReason() + "\n";
        } else if (outcome == Outcome::unobserved && flow->control) {
            FlowRun control(config, name, board, true);
            if (control.run() == Outcome::unobserved)
                skips += "on the " + std::string(board.name) +
                         ": not seen with the names and values as the engine prints them either: " +
                         control.failureReport();
            else
                result.report += run.failureReport();
        } else if (outcome != Outcome::passed) {
            result.report += run.failureReport();
        }
    }
    result.passed = result.report.empty();
    result.skipped = result.passed && !skips.empty();
    if (result.skipped)
        result.report = skips;
    return result;
}

} // namespace enginetest

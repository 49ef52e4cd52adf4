#include "testing/xboard_flows.h"

#include "testing/bad_positions.h"
#include "testing/chess_rules.h"
#include "testing/fixed_time.h"
#include "testing/xboard_session.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

namespace enginetest {

namespace {

using Clock = std::chrono::steady_clock;

// A middle game out of the books, White to move.
const std::vector<std::string> kMiddleGame = {"a2a3", "h7h6", "b1c3", "a7a5", "g2g3", "g8f6", "f1g2", "e7e6",
                                              "d2d3", "d7d5", "e2e4", "f8e7", "g1e2", "e8g8", "e1g1", "b8c6"};
// The fixed-time board with Black to move: its moves are none of the start
// position's.
const char* const kBlackBoard = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R b KQ - 0 8";
// Endings whose moves are none of the middle game's nor each other's: White's
// pieces on the sixth rank, Black's on the third; and White's on the h-file.
const char* const kWhiteEnding = "6k1/5p2/4PKp1/3R4/8/8/8/r7 w - - 0 45";
const char* const kBlackEnding = "R7/8/8/8/3r4/4pkP1/5P2/6K1 b - - 0 45";
const char* const kWhitePawns = "4k3/8/8/8/7P/6PK/8/8 w - - 0 50";
// A middle game at move 38, where a time control of 40 moves would be due.
const char* const kTimeControlBoard = "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 38";

// How long a move of a one-minute game may take, and the first line of a
// search or analysis; bounds of a failure only.
constexpr Milliseconds kMoveBound{30000};
constexpr Milliseconds kThinkingBound{10000};

bool isResultClaim(const std::string& line)
{
    return line.starts_with("1-0 {") || line.starts_with("0-1 {") || line.starts_with("1/2-1/2 {") ||
           line == "resign";
}

// A line that answers "go": a move, an error line or a result claim.
bool isAnswer(const std::string& line)
{
    return line.starts_with("move ") || isXboardErrorLine(line) || isResultClaim(line);
}

std::string firstPvWord(const std::string& line) { return xboardPvWord(line, 0); }

class FlowRun : XboardSession {
public:
    FlowRun(const XboardFlowsConfig& config, std::string flow, int plies = 0)
        : config_(config), flow_(std::move(flow)), plies_(plies)
    {
    }

    XboardFlowResult run()
    {
        XboardFlowResult result;
        const bool ok = start(config_.program, config_.args) && body();
        result.skipped = skipped_;
        result.passed = finish(ok && !skipped_) && !skipped_;
        if (skipped_)
            result.report = failure_;
        else if (!result.passed)
            result.report = report();
        else
            result.note = note_;
        return result;
    }

    struct Flow {
        const char* name;
        bool (*body)(FlowRun&);
    };

    // Every flow by name, in the order they are listed.
    static const std::vector<Flow>& flows()
    {
        static const std::vector<Flow> table = {
            {"analysis-follows", [](FlowRun& r) { return r.analysisFollows(); }},
            {"remove", [](FlowRun& r) { return r.remove(); }},
            {"undo", [](FlowRun& r) { return r.undo(); }},
            {"new-during-search", [](FlowRun& r) { return r.duringSearch(true, false); }},
            {"force-during-search", [](FlowRun& r) { return r.duringSearch(false, false); }},
            {"new-during-ponder", [](FlowRun& r) { return r.duringSearch(true, true); }},
            {"force-during-ponder", [](FlowRun& r) { return r.duringSearch(false, true); }},
            {"go-during-ponder", [](FlowRun& r) { return r.goDuringPonder(); }},
            {"ponder-hit", [](FlowRun& r) { return r.ponderHit(); }},
            {"long-game", [](FlowRun& r) { return r.longGame(); }},
            {"analyze-after-result",
             [](FlowRun& r) { return r.analyzeAfterResult(false) && r.analyzeAfterResult(true); }},
            {"remove-after-colors", [](FlowRun& r) { return r.removeAfterColors() && r.undoAfterColors(); }},
            {"go-on-finished-board", [](FlowRun& r) { return r.goOnFinishedBoard(); }},
            {"go-after-result", [](FlowRun& r) { return r.goAfterResult(); }},
            {"move-now-with-go", [](FlowRun& r) { return r.moveNowWithGo(); }},
            {"no-false-draw-claim", [](FlowRun& r) { return r.noFalseDrawClaim(); }},
            {"fifty-move-claim", [](FlowRun& r) { return r.fiftyMoveClaim(); }},
            {"analysis-switches", [](FlowRun& r) { return r.analysisSwitches(); }},
            {"board-during-search", [](FlowRun& r) { return r.boardDuringSearch(); }},
            {"analyze-feature", [](FlowRun& r) { return r.analyzeFeature(); }},
            {"variants-feature", [](FlowRun& r) { return r.variantsFeature(); }},
            {"board-keeps-time", [](FlowRun& r) { return r.boardKeepsTime(); }},
        };
        return table;
    }

private:
    Milliseconds moveBound() const { return config_.answerBound.count() ? config_.answerBound : scaled(kMoveBound); }
    Milliseconds thinkingBound() const
    {
        return config_.answerBound.count() ? config_.answerBound : scaled(kThinkingBound);
    }

    bool skip(const std::string& why)
    {
        skipped_ = true;
        failure_ = why;
        return false;
    }

    void sendMoves(const std::vector<std::string>& moves)
    {
        for (const auto& move : moves) {
            sendMove(move);
            chess::makeMove(game_, move);
        }
    }

    // The clocks of a one-minute game before a move, as the interface sends
    // them (a minute left each, or `centiseconds`).
    void times(int centiseconds = 6000)
    {
        send("time " + std::to_string(centiseconds));
        send("otim " + std::to_string(centiseconds));
    }

    void clock(int centiseconds, int minutes)
    {
        send("level 0 " + std::to_string(minutes) + " 0");
        send("time " + std::to_string(centiseconds));
        send("otim " + std::to_string(centiseconds));
    }

    // Reads until a line `wanted` takes, for at most `bound`; nullopt at the
    // bound or the end of output. Every line read is kept.
    std::optional<std::string> await(const std::function<bool(const std::string&)>& wanted, Milliseconds bound)
    {
        const auto until = Clock::now() + bound;
        for (;;) {
            auto left = std::chrono::duration_cast<Milliseconds>(until - Clock::now());
            auto line = left.count() > 0 ? engine_.readLine(left) : std::nullopt;
            if (!line)
                return std::nullopt;
            lines_.push_back(*line);
            arrivals_.resize(lines_.size() - 1);
            arrivals_.push_back(engine_.lastLineArrival());
            if (wanted(*line))
                return line;
        }
    }

    // The lines read in a window in which the engine has taken every line
    // sent: until the answer to "ping", or for quietWindow without it (scaled
    // where what comes after it is judged as read: `frames`).
    std::optional<std::vector<std::string>> window(const std::string& after, bool frames = false)
    {
        const std::size_t from = lines_.size();
        if (features_.ping) {
            const std::string pong = "pong " + std::to_string(++probe_);
            send("ping " + std::to_string(probe_));
            if (!await([&](const std::string& line) { return line == pong; }, defaultTimeout())) {
                fail(ended("no \"" + pong + "\"") + " after " + after);
                return std::nullopt;
            }
        } else {
            await([](const std::string&) { return false; }, frames ? scaled(config_.quietWindow) : config_.quietWindow);
            if (engine_.outputEnded()) {
                fail("the engine's output ended after " + after);
                return std::nullopt;
            }
        }
        return std::vector<std::string>(lines_.begin() + static_cast<std::ptrdiff_t>(from), lines_.end());
    }

    // A window after `after` in which no move may come.
    bool noMove(const std::string& after)
    {
        auto read = window(after);
        if (!read)
            return false;
        for (const auto& line : *read)
            if (line.starts_with("move "))
                return fail("\"" + line + "\" after " + after);
        return true;
    }

    // Plays the move of a "move" line on the game; false when it is no legal
    // move there.
    bool engineMove(const std::string& line, const std::string& where)
    {
        const std::string move = chess::readMove(game_, xboardMoveText(game_, secondWord(line)));
        if (move.empty() || !chess::makeMove(game_, move))
            return fail("\"" + line + "\" is no legal move of " + where);
        return true;
    }

    // The engine's next move, legal in the game (and played on it); an error
    // line or a result before it fails.
    bool moveOf(const std::string& where) { return isMove(await(isAnswer, moveBound()), where); }

    // A move on a clock far longer than the move's wait: "?" after
    // searchPause asks for it.
    bool askedMove(const std::string& where) { return isMove(answer(config_.searchPause), where); }

    // Whether `line`, the answer read for a move, is a legal move of the
    // game (played on it).
    bool isMove(const std::optional<std::string>& line, const std::string& where)
    {
        if (!line)
            return fail(ended("no move within " + std::to_string(moveBound().count()) + " ms") + " in " + where);
        if (!line->starts_with("move "))
            return fail("\"" + *line + "\" in place of a move in " + where);
        return engineMove(*line, where);
    }

    // Thinking of `board`: a thinking line whose pv starts with a move legal
    // there and not on `before` (lines of the board before may still come).
    // An engine whose thinking lines carry no pv the rules read (none came in
    // the first wait) shows instead that it thinks after a window.
    bool thinkingOf(const chess::Position& board, const chess::Position* before, const std::string& after)
    {
        if (noPv_) {
            if (!window(after))
                return false;
            return await(isXboardThinkingLine, thinkingBound()) ||
                   fail(ended("no thinking line") + " after " + after + " (its lines carry no pv the rules read)");
        }
        bool thinks = false;
        auto line = await(
            [&](const std::string& l) {
                if (!isXboardThinkingLine(l))
                    return false;
                thinks = true;
                const std::string word = firstPvWord(l);
                const bool here = !chess::readMove(board, word).empty();
                const bool earlier = before && !chess::readMove(*before, word).empty();
                readablePv_ = readablePv_ || here || earlier;
                return here && !earlier;
            },
            thinkingBound());
        if (line)
            return true;
        if (thinks && !readablePv_ && !before) {
            noPv_ = true;
            return true;
        }
        return fail(ended(thinks ? "no thinking line of the new board" : "no thinking line") + " after " + after);
    }

    bool body()
    {
        game_ = chess::startPosition();
        for (const Flow& flow : flows())
            if (flow_ == flow.name)
                return flow.body(*this);
        return fail("no flow \"" + flow_ + "\"");
    }

    bool analysisFollows()
    {
        if (!features_.analyze)
            return skip("the engine announces analyze=0");
        send("new");
        send("post");
        send("analyze");
        const chess::Position start = game_;
        if (!thinkingOf(start, nullptr, "\"analyze\""))
            return false;
        sendMoves({"e2e4"});
        const chess::Position e4 = game_;
        if (!thinkingOf(e4, &start, "the move e2e4 in analysis"))
            return false;
        send("undo");
        if (!thinkingOf(start, &e4, "\"undo\" in analysis"))
            return false;
        const std::string fen = features_.setboard ? kBlackBoard : kFixedTimeFen;
        if (!sendBoard(fen))
            return false;
        const chess::Position board = *chess::readFen(fen);
        if (!thinkingOf(board, &start, "a board set in analysis"))
            return false;
        send("new");
        if (!thinkingOf(start, &board, "\"new\" in analysis"))
            return false;
        send("exit");
        if (!window("\"exit\""))
            return false;
        auto late = await(isXboardThinkingLine, config_.quietWindow);
        return !late || fail("\"" + *late + "\" after \"exit\" ended the analysis");
    }

    // A move of `moves` from `preferred`, else the first.
    static std::string pick(const std::vector<std::string>& moves, std::initializer_list<const char*> preferred)
    {
        for (const char* move : preferred)
            if (std::find(moves.begin(), moves.end(), move) != moves.end())
                return move;
        return moves.empty() ? std::string() : moves.front();
    }

    // A move of `game` that is not legal in `without` (the game without the
    // take-back), preferring one of the piece the take-back's move moved.
    static std::string onlyAfterTakeBack(const chess::Position& game, const chess::Position& without,
                                         const std::string& takenBack)
    {
        std::string found;
        for (const auto& move : chess::legalMoves(game)) {
            if (move == takenBack || chess::isLegal(without, move))
                continue;
            if (move.substr(0, 2) == takenBack.substr(0, 2))
                return move;
            if (found.empty())
                found = move;
        }
        return found;
    }

    bool remove()
    {
        send("new");
        clock(6000, 1);
        send("go");
        return moveOf("the start position after \"go\"") && replyAndRemove(false);
    }

    // After the engine's move: a reply, its move, then removeAndReply.
    bool replyAndRemove(bool quiet)
    {
        const chess::Position afterM1 = game_;
        const std::string r1 = pick(chess::legalMoves(game_), {"g8f6", "b8c6", "e7e6", "d7d5"});
        times();
        sendMoves({r1});
        return moveOf("the game after the reply " + r1) && removeAndReply(afterM1, r1, quiet);
    }

    // "remove" after the engine's move (after which no move may come, with
    // `quiet`), which takes the game back to `takenBack`, whose next move
    // was `reply`; then a reply legal only after the take-back and a legal
    // answer to it.
    bool removeAndReply(const chess::Position& takenBack, const std::string& reply, bool quiet)
    {
        const chess::Position without = game_;
        send("remove");
        if (quiet && !noMove("\"remove\""))
            return false;
        game_ = takenBack;
        const std::string again = onlyAfterTakeBack(takenBack, without, reply);
        if (again.empty())
            return fail("no reply is legal only after the take-back");
        times();
        sendMoves({again});
        return moveOf("the game after \"remove\" and the reply " + again);
    }

    bool undo()
    {
        send("new");
        send("force");
        sendMoves({"e2e4", "e7e5", "g1f3", "b8c6"});
        const chess::Position without = game_;
        send("undo");
        send("undo");
        game_ = chess::startPosition();
        for (const char* move : {"e2e4", "e7e5"})
            chess::makeMove(game_, move);
        const std::string again = onlyAfterTakeBack(game_, without, "g1f3");
        if (again.empty())
            return fail("no move is legal only after the take-back");
        sendMoves({again});
        clock(6000, 1);
        send("go");
        return moveOf("the game after two \"undo\" and the move " + again);
    }

    // "new" ("hard" too with `ponder`, then "post" with `post`), "force",
    // the middle game, a clock of `minutes` and "go"; with `ponder` the
    // engine's move (asked for by "?" with `moveNow`), after which it
    // ponders. The search or ponder search then runs for searchPause, in
    // which no move may come.
    bool searchRuns(bool ponder, int minutes, bool moveNow = false, bool post = false)
    {
        send("new");
        game_ = chess::startPosition();
        // An engine that does not ponder may refuse "hard" by an error line.
        if (ponder) {
            send("hard");
            if (!noMove("\"new\" and \"hard\""))
                return false;
        }
        if (post)
            send("post");
        send("force");
        sendMoves(kMiddleGame);
        clock(minutes * 6000, minutes);
        send("go");
        if (ponder && !(moveNow ? askedMove("the middle game after \"go\" and \"?\"") : moveOf("the middle game")))
            return false;
        auto early = await([](const std::string& line) { return line.starts_with("move "); }, config_.searchPause);
        if (early)
            return fail("\"" + *early + "\" " +
                        (ponder ? "on the opponent's time" : "within a second on a ten-minute clock"));
        return true;
    }

    bool duringSearch(bool viaNew, bool ponder)
    {
        if (!searchRuns(ponder, ponder ? 1 : 10))
            return false;
        const std::string command = viaNew ? "new" : "force";
        send(command);
        if (!noMove("\"" + command + "\" during a " + (ponder ? "ponder search" : "search")))
            return false;
        if (viaNew)
            game_ = chess::startPosition();
        clock(6000, 1);
        send("go");
        return moveOf(viaNew ? "the start position after \"new\" and \"go\""
                             : std::string("the game after \"force\" and \"go\""));
    }

    // The side switch while the engine ponders, as XBoard sends it when the
    // user gives the engine the other side ("Machine Black" after its move
    // as White): "white", the clocks with `centiseconds` left each, "black"
    // (the colours not to an engine with colors=0), "go". Returns what was
    // sent, for the report.
    std::string switchSides(int centiseconds)
    {
        if (features_.colors)
            send("white");
        times(centiseconds);
        if (features_.colors)
            send("black");
        send("go");
        return features_.colors ? "\"white\", \"time\", \"otim\", \"black\" and \"go\""
                                : "\"time\", \"otim\" and \"go\"";
    }

    // A "go" during a ponder search ends it as a miss (its move never
    // comes) and searches the side to move: after the switch the engine
    // moves for the other side, then answers a reply. On a three-hour clock
    // "?" a pause after that "go" brings the move.
    bool goDuringPonder()
    {
        if (!searchRuns(true, 1))
            return false;
        std::string where = "the game after " + switchSides(5900) + " during a ponder search";
        if (!moveOf(where))
            return false;
        std::string reply = chess::legalMoves(game_).front();
        times(5900);
        sendMoves({reply});
        if (!moveOf(where + " and the reply " + reply))
            return false;
        if (!searchRuns(true, kThreeHours, true))
            return false;
        where = "the game after " + switchSides(kThreeHours * 6000 - 100) +
                " during a ponder search on a three-hour clock, and \"?\"";
        if (!askedMove(where))
            return false;
        reply = chess::legalMoves(game_).front();
        times(kThreeHours * 6000 - 100);
        sendMoves({reply});
        return askedMove(where + ", the reply " + reply + " and \"?\"");
    }

    static constexpr int kThreeHours = 180;

    // The move the engine ponders on after its move in the middle game, read
    // since lines_[from]: a "Hint: " line it printed by itself or in answer
    // to "hint", else the second move of the pv of its last thinking line
    // that starts with its move and goes on, else the first legal move.
    // Empty when it failed.
    std::string ponderMove(std::size_t from)
    {
        auto moved = std::find_if(lines_.rbegin(), lines_.rend() - static_cast<std::ptrdiff_t>(from),
                                  [](const std::string& line) { return line.starts_with("move "); });
        const auto at = static_cast<std::size_t>(lines_.rend() - moved);
        send("hint");
        auto read = window("\"hint\" while the engine ponders");
        if (!read)
            return {};
        for (const auto& line : *read)
            if (line.starts_with("move ")) {
                fail("\"" + line + "\" after \"hint\" while the engine ponders");
                return {};
            }
        // A line that ends a search early may carry the move alone.
        chess::Position middle = chess::startPosition();
        for (const auto& played : kMiddleGame)
            chess::makeMove(middle, played);
        const std::string own = chess::readMove(middle, xboardMoveText(middle, secondWord(lines_[at - 1])));
        std::string move = xboardPonderMove(lines_, from, at - 1, middle, own, game_);
        // Without one the reply is most likely a miss: the search that
        // follows is the engine's own all the same.
        if (move.empty())
            move = chess::legalMoves(game_).front();
        return move;
    }

    enum class AfterHit { moveNow, forceAndGo, easy };

    // The middle game on a three-hour clock with "hard" and "post", the
    // engine's move, then its ponder move as the reply (a ponder hit) and,
    // a half pause after it, `after`: the engine must then move legally in
    // the game with the reply, long before its own time for the move ends.
    bool ponderHitCase(AfterHit after)
    {
        const std::size_t from = lines_.size();
        if (!searchRuns(true, kThreeHours, true, true))
            return false;
        const std::string hint = ponderMove(from);
        if (hint.empty())
            return false;
        const std::string hit = "the game after the hint " + hint + " as the user's move (a ponder hit)";
        times(kThreeHours * 6000 - 100);
        sendMoves({hint});
        const Milliseconds half = config_.searchPause / 2;
        if (after == AfterHit::moveNow)
            return isMove(answer(half), hit + " and \"?\"");
        // A move may come in the pause: the engine played its own time.
        if (auto early = await(isAnswer, half))
            return isMove(early, hit) && (after == AfterHit::easy || forceAndGo(hit + " and the engine's move"));
        if (after == AfterHit::forceAndGo)
            return forceAndGo(hit);
        // An engine may refuse "easy" by an error line; "?" still brings the move.
        send("easy");
        send("?");
        return isMove(await([](const std::string& line) { return isAnswer(line) && !isXboardErrorLine(line); },
                            moveBound()),
                      hit + ", \"easy\" and \"?\"");
    }

    // "force" (no move may come), the clocks and "go": a legal move of the
    // side to move, asked for by "?" after a half pause.
    bool forceAndGo(const std::string& game)
    {
        send("force");
        if (!noMove("\"force\" in " + game))
            return false;
        times(kThreeHours * 6000 - 200);
        send("go");
        return isMove(answer(config_.searchPause / 2), game + ", \"force\", \"go\" and \"?\"");
    }

    // After a ponder hit the search goes on as the engine's own: "?",
    // "force" and "go", and "easy" each bring a legal move of the game with
    // the reply. An engine that does not ponder searches the reply plainly.
    bool ponderHit()
    {
        for (auto after : {AfterHit::moveNow, AfterHit::forceAndGo, AfterHit::easy})
            if (!ponderHitCase(after))
                return false;
        return true;
    }

    // An answer to "go": a move, an error line or a result claim; "?" after
    // `wait` asks for the move.
    std::optional<std::string> answer(Milliseconds wait)
    {
        auto line = await(isAnswer, wait);
        if (!line && !engine_.outputEnded()) {
            send("?");
            line = await(isAnswer, moveBound());
        }
        return line;
    }

    bool longGame()
    {
        const std::vector<std::string> moves = chess::longGame(plies_);
        if (static_cast<int>(moves.size()) < plies_)
            return fail("the rules make no game of " + std::to_string(plies_) + " plies");
        const std::string what = "a game of " + std::to_string(plies_) + " plies";
        send("new");
        send("force");
        sendMoves(moves);
        auto read = window(what + " in force mode");
        if (!read)
            return false;
        bool refused = false;
        for (const auto& line : *read) {
            if (line.starts_with("move "))
                return fail("\"" + line + "\" in force mode (" + what + ")");
            refused = refused || isXboardErrorLine(line) || isResultClaim(line);
        }
        send("time 30000");
        send("otim 30000");
        send("go");
        auto line = answer(config_.moveNow);
        if (!line)
            return fail(ended("no move, error line or result claim") + " after \"go\" on " + what);
        if (!line->starts_with("move ")) {
            // Refused: no move comes, a second "go" is refused too, "new" plays.
            if (!noMove("the refusal \"" + *line + "\" of \"go\" on " + what))
                return false;
            send("go");
            auto again = answer(config_.moveNow);
            if (!again)
                return fail(ended("no error line or result claim") + " after a second \"go\" on " + what);
            if (again->starts_with("move "))
                return fail("\"" + *again + "\" after a second \"go\" on " + what + ", which it refused");
            send("new");
            game_ = chess::startPosition();
            clock(6000, 1);
            send("go");
            return moveOf("the start position after \"new\", following the refused " + what);
        }
        if (refused)
            return fail("\"" + *line + "\" on " + what + ", whose moves it refused");
        if (!engineMove(*line, what))
            return false;
        // The engine must have recorded its move: a legal reply is taken.
        auto replies = chess::legalMoves(game_);
        if (replies.empty())
            return true;
        const std::string reply = replies.front();
        sendMoves({reply});
        auto next = answer(config_.moveNow);
        if (!next)
            return fail(ended("no move, error line or result claim") + " after the reply " + reply + " to \"" +
                        *line + "\" on " + what);
        // A reply past the record may be refused, as "Illegal move" does with
        // a reason naming the full record; any other refusal as illegal means
        // the engine's move never went into its game.
        const bool replyMayNotFit =
            !config_.records.empty() && plies_ + 2 > *std::min_element(config_.records.begin(), config_.records.end());
        const bool recordFull = std::regex_search(*next, std::regex("record|full", std::regex::icase));
        if (std::regex_search(*next, std::regex("illegal", std::regex::icase)) && !(replyMayNotFit && recordFull))
            return fail("\"" + *next + "\": the engine's own move \"" + *line + "\" is not in its record (" + what +
                        ")");
        if (!next->starts_with("move "))
            return true;
        return engineMove(*next, what + " and the reply " + reply);
    }

    bool analyzeAfterResult(bool force)
    {
        if (!features_.analyze)
            return skip("the engine announces analyze=0");
        const std::string what = force ? "\"result\", \"force\" and \"analyze\"" : "\"result\" and \"analyze\"";
        send("new");
        game_ = chess::startPosition();
        // Lines of a search before "new" (the engine pondered after its last
        // move) are no lines of the analysis.
        if (!window("\"new\""))
            return false;
        send("result 1-0 {White wins}");
        if (force)
            send("force");
        send("post");
        send("analyze");
        auto line = await([](const std::string& l) { return isXboardThinkingLine(l) || isXboardErrorLine(l); },
                          thinkingBound());
        if (!line)
            return fail(ended("no thinking line or error line") + " after " + what);
        if (isXboardThinkingLine(*line)) {
            const std::string word = firstPvWord(*line);
            if (!word.empty() && chess::readMove(game_, word).empty() &&
                isCoordinateMove(word))
                return fail("\"" + *line + "\": its pv is no line of the start position (" + what + ")");
        }
        send("exit");
        send("new");
        clock(6000, 1);
        send("go");
        if (!moveOf("the start position after " + what + ", \"exit\", \"new\" and \"go\""))
            return false;
        const std::string reply = pick(chess::legalMoves(game_), {"e7e5", "d7d5", "g8f6"});
        sendMoves({reply});
        return moveOf("the game after " + what + ", \"new\", \"go\" and the reply " + reply);
    }

    // "black" and "white", as XBoard sends them before "go" to an engine
    // that does not announce colors=0.
    void colors()
    {
        if (features_.colors) {
            send("black");
            send("white");
        }
    }

    std::string colorsSent() const { return features_.colors ? ", \"black\", \"white\"" : ""; }

    // "new", e2e4 e7e5 in force mode, the colours, a clock and "go": the
    // engine's move.
    bool moveAfterColors()
    {
        send("new");
        game_ = chess::startPosition();
        send("force");
        sendMoves({"e2e4", "e7e5"});
        colors();
        clock(6000, 1);
        send("go");
        return moveOf("the game e2e4 e7e5" + colorsSent() + " and \"go\"");
    }

    // "remove" at once after the engine's move takes back e7e5 too, which
    // came before "black" and "white"; a second one after a reply and the
    // engine's move.
    bool removeAfterColors()
    {
        chess::Position e4 = chess::startPosition();
        chess::makeMove(e4, "e2e4");
        return moveAfterColors() && removeAndReply(e4, "e7e5", true) && replyAndRemove(true);
    }

    bool undoAfterColors()
    {
        if (!moveAfterColors())
            return false;
        send("force");
        send("undo");
        send("undo");
        game_ = chess::startPosition();
        chess::makeMove(game_, "e2e4");
        times();
        send("go");
        return moveOf("the game taken back to e2e4 by \"force\", \"undo\", \"undo\" and \"go\" (after e2e4 e7e5" +
                      colorsSent() + ", \"go\" and the engine's move)");
    }

    // What is wrong with a result claim read in `game_`, or empty when the
    // rules back it: a win only for the side that mated, a draw only at
    // stalemate, in a dead position, at a third repetition of `seen` (the
    // positions since the board was set) or after fifty moves. An engine may
    // resign any game.
    std::string claimFault(const std::string& line, const std::vector<std::string>& seen) const
    {
        if (line == "resign")
            return {};
        const bool over = chess::legalMoves(game_).empty();
        const bool mated = over && chess::inCheck(game_, game_.whiteToMove);
        if (!line.starts_with("1/2-1/2 {")) {
            if (!mated)
                return "a win claimed where no side is mated";
            return line.starts_with(game_.whiteToMove ? "0-1 {" : "1-0 {") ? std::string()
                                                                            : "the side that mated wins";
        }
        const bool repeated = std::count(seen.begin(), seen.end(), chess::positionKey(game_)) >= 3;
        if ((over && !mated) || chess::deadPosition(game_) || repeated || game_.halfmoves >= 100)
            return {};
        if (mated)
            return "a draw claimed at a mate";
        // A claim this near the fifty moves is taken as a claim of them.
        if (game_.halfmoves >= 90)
            return "a fifty-move draw claimed after " + std::to_string(game_.halfmoves) +
                   " half-moves without a capture or pawn move, before 100";
        return "a draw claimed where a mate can still arise";
    }

    struct FinishedBoard {
        const char* name;
        const char* fen;
        const char* result; // the right claim
        bool mate;          // "resign" is right too
    };

    bool goOnFinishedBoard()
    {
        const FinishedBoard boards[] = {
            {"stalemate", "k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", "1/2-1/2", false},
            {"mate", "k1Q5/8/1K6/8/8/8/8/8 b - - 0 1", "1-0", true},
        };
        for (const auto& board : boards) {
            const std::string what = "\"go\" on the " + std::string(board.name) + " board " + board.fen;
            send("new");
            send("force");
            clock(6000, 1);
            if (!sendBoard(board.fen))
                return false;
            game_ = *chess::readFen(board.fen);
            send("go");
            auto line = await(isAnswer, moveBound());
            if (!line)
                return fail(ended("no result claim or error line within " + std::to_string(moveBound().count()) +
                                  " ms") + " after " + what);
            if (line->starts_with("move "))
                return fail("\"" + *line + "\" after " + what + ", which has no legal move");
            const bool right = line->starts_with(board.result + std::string(" {")) || (board.mate && *line == "resign");
            if (isResultClaim(*line) && !right)
                return fail("\"" + *line + "\" after " + what + ": the result is " + board.result);
            if (!noMove("\"" + *line + "\", the answer to " + what))
                return false;
        }
        return true;
    }

    bool goAfterResult()
    {
        send("new");
        clock(6000, 1);
        sendMoves({"e2e4"});
        if (!moveOf("the start position after the user's move e2e4"))
            return false;
        send("result 1-0 {White resigns}");
        send("force");
        times();
        send("go");
        const std::string what = "\"result 1-0\", \"force\" and \"go\"";
        auto line = await(isAnswer, moveBound());
        if (!line)
            return fail(ended("no move or error line within " + std::to_string(moveBound().count()) + " ms") +
                        " after " + what);
        if (line->starts_with("move "))
            return engineMove(*line, "the game after " + what);
        if (isResultClaim(*line))
            return fail("\"" + *line + "\" in place of a move or an error line after " + what);
        // Refused: no move comes, and "new" plays again.
        if (!noMove("the refusal \"" + *line + "\" of " + what))
            return false;
        send("new");
        game_ = chess::startPosition();
        clock(6000, 1);
        send("go");
        return moveOf("the start position after \"new\", following the refused " + what);
    }

    bool moveNowWithGo()
    {
        send("new");
        send("force");
        sendMoves(kMiddleGame);
        // A three-hour clock: the engine's own time for the move lies far
        // beyond the bound of the wait, so only the "?" brings the move.
        clock(1080000, 180);
        sendTogether({"go", "?"});
        return moveOf("the middle game after \"go\" and \"?\" in one write on a three-hour clock");
    }

    struct EndingBoard {
        const char* name;
        const char* fen;
    };

    bool noFalseDrawClaim()
    {
        const EndingBoard boards[] = {
            {"knight against knight", "8/8/8/4n3/3k4/8/1N1K4/8 w - - 0 87"},
            {"knight against bishop", "8/8/3k4/8/2b5/8/3K1N2/8 w - - 0 60"},
            {"bishops on squares of both colours", "8/8/3k4/8/2b5/8/3K1B2/8 w - - 0 60"},
            // Dead: a claim is right, and the game may go on too.
            {"king and bishop against king", "8/8/3k4/8/8/8/3K1B2/8 w - - 0 60"},
        };
        for (const auto& board : boards)
            if (!playEnding(board))
                return false;
        return true;
    }

    // Boards two plies short of the fifty moves: the engine's quiet move
    // (no capture is possible) brings 99 half-moves, where a claim is early.
    bool fiftyMoveClaim()
    {
        if (!features_.setboard)
            return skip("the engine announces no setboard, and \"edit\" sends no half-move clock");
        const EndingBoard boards[] = {
            {"rook ending", "8/8/3k4/8/8/3K4/r7/7R w - - 98 80"},
            {"rook ending", "8/8/3k4/8/8/3K4/r7/7R b - - 98 80"},
        };
        for (const auto& board : boards)
            if (!playEnding(board, 2))
                return false;
        return true;
    }

    // `engineMoves` moves of the engine from the board, with quiet replies
    // between them: no capture, the engine keeps a move and, where such a
    // reply exists, has no capture. A claim or "resign" ends the game; it
    // must hold by the rules (claimFault).
    bool playEnding(const EndingBoard& board, int engineMoves = 3)
    {
        // Ten seconds left each of a one-minute game: the endings take a
        // fraction of a second a move.
        constexpr int kLeft = 1000;
        // The board, then the clocks before "go", as XBoard sends them.
        send("new");
        send("force");
        if (!sendBoard(board.fen))
            return false;
        clock(kLeft, 1);
        game_ = *chess::readFen(board.fen);
        std::vector<std::string> seen{chess::positionKey(game_)};
        const std::string where = "the " + std::string(board.name) + " board " + board.fen;
        auto claim = [&](const std::string& line) {
            const std::string fault = claimFault(line, seen);
            const std::size_t plies = seen.size() - 1;
            return fault.empty() || fail("\"" + line + "\" on " + where + " after " + std::to_string(plies) +
                                         (plies == 1 ? " ply: " : " plies: ") + fault);
        };
        send("go");
        for (int moves = 1;; ++moves) {
            auto line = await(isAnswer, moveBound());
            if (!line)
                return fail(ended("no move within " + std::to_string(moveBound().count()) + " ms") + " on " + where);
            if (isResultClaim(*line))
                return claim(*line);
            if (!line->starts_with("move "))
                return fail("\"" + *line + "\" in place of a move on " + where);
            if (!engineMove(*line, where))
                return false;
            seen.push_back(chess::positionKey(game_));
            // A claim that follows the move is read before the reply goes.
            auto read = window("the move \"" + *line + "\" on " + where);
            if (!read)
                return false;
            for (const auto& after : *read) {
                if (after.starts_with("move "))
                    return fail("\"" + after + "\" after the move \"" + *line + "\" on " + where);
                if (isResultClaim(after))
                    return claim(after);
            }
            auto afterQuiet = [](chess::Position board, const std::string& move) {
                return chess::makeMove(board, move) && board.halfmoves > 0 ? std::optional(board) : std::nullopt;
            };
            auto fits = [&](const std::string& move, bool noCapture) {
                auto next = afterQuiet(game_, move);
                if (!next)
                    return false;
                const auto answers = chess::legalMoves(*next);
                return !answers.empty() &&
                       (!noCapture || std::all_of(answers.begin(), answers.end(), [&](const std::string& answer) {
                            return afterQuiet(*next, answer).has_value();
                        }));
            };
            const auto replies = chess::legalMoves(game_);
            auto firstFit = [&](bool noCapture) {
                return std::find_if(replies.begin(), replies.end(),
                                    [&](const std::string& move) { return fits(move, noCapture); });
            };
            auto reply = firstFit(true);
            if (reply == replies.end())
                reply = firstFit(false);
            if (moves == engineMoves || reply == replies.end())
                return true;
            times(kLeft);
            sendMoves({*reply});
            seen.push_back(chess::positionKey(game_));
        }
    }

    // The boards the switch flows step through, whose legal moves hardly
    // overlap: by "setboard" with either side to move, by "edit" White's
    // only (Black's would need "a2a3" from the start position first).
    std::vector<std::string> switchBoards() const
    {
        if (features_.setboard)
            return {kFixedTimeFen, kBlackBoard, kWhiteEnding, kBlackEnding};
        return {kFixedTimeFen, kWhiteEnding, kWhitePawns};
    }

    // The thinking and move lines read after a switch to a board, judged
    // against the boards set before it.
    struct Switch {
        chess::Position board;
        std::vector<chess::Position> earlier;
        std::string what;    // the switch, for the report
        bool seen = false;   // a thinking line or move of the board came
        bool moved = false;  // a move of the board came
        bool framed = false; // the engine has read the switch ("pong", or the quiet window)
        // Boards set during a search: when the commands of each board were
        // written, the earlier ones' and this one's, and the "ping" written
        // after them (empty: none, without ping=1).
        std::vector<Clock::time_point> written{};
        std::vector<int> pings{};
    };

    static bool legalOnAny(const std::vector<chess::Position>& boards, const std::string& word)
    {
        return std::any_of(boards.begin(), boards.end(),
                           [&](const chess::Position& b) { return !chess::readMove(b, word).empty(); });
    }

    // A thinking line of an earlier board (its pv's first move `word` legal
    // there, not on the new one), of the last such board. Once the engine has
    // answered the "ping" written after the commands of the board that
    // followed that one, it has read them, and the line fails. How long after
    // that board's commands it arrived goes into the pass note.
    bool leftBoardLine(const Switch& s, const std::string& line, const std::string& word, Clock::time_point arrived)
    {
        std::size_t next = s.earlier.size();
        while (next > 0 && chess::readMove(s.earlier[next - 1], word).empty())
            --next;
        const auto late = std::chrono::duration_cast<Milliseconds>(arrived - s.written[next]);
        if (late.count() >= 0) {
            ++lateLines_;
            worstLate_ = std::max(worstLate_, late);
        }
        if (s.pings.empty() || pongs_ < s.pings[next])
            return true;
        return fail("\"" + line + "\": a thinking line of an earlier board after \"pong " + std::to_string(pongs_) +
                    "\", the answer to a \"ping\" written after the next board's commands, after " + s.what);
    }

    // Judges one line read after the switch: once the engine has read it, or
    // a line of the new board has come, a thinking line whose pv starts with
    // a move of an earlier board, or with a coordinate move not legal on the
    // new one, fails (until the engine's move); so does a move not legal on
    // the new board, and any move after one of it. Before that, a move must
    // be legal on one of the boards.
    bool judge(Switch& s, const std::string& line, Clock::time_point arrived)
    {
        if (!failure_.empty())
            return false;
        if (!s.pings.empty() && line.starts_with("pong ")) {
            pongs_ = std::max(pongs_, std::atoi(line.c_str() + 5));
            s.framed = s.framed || pongs_ >= s.pings.back();
            return true;
        }
        const bool move = line.starts_with("move ");
        // After its move the engine may ponder.
        if (!move && (noPv_ || s.moved || !isXboardThinkingLine(line)))
            return true;
        const std::string word = move ? secondWord(line) : firstPvWord(line);
        if (word.empty())
            return true;
        if (move && s.moved)
            return fail("\"" + line + "\" after the move of the board set last (" + s.what + ")");
        const bool here = !chess::readMove(s.board, word).empty();
        const bool before = legalOnAny(s.earlier, word);
        if (!move && !here && before && !s.written.empty() && !leftBoardLine(s, line, word, arrived))
            return false;
        if (here && !before) {
            s.seen = true;
            s.moved = s.moved || move;
            return true;
        }
        if (here)
            return true;
        if (move && !s.framed && !s.seen && before)
            return true;
        if (move)
            return fail("\"" + line + "\" after " + s.what + ": no legal move of the board set last" +
                        (before ? " (one of an earlier board)" : ""));
        if ((s.framed || s.seen) && (before || isCoordinateMove(word)))
            return fail("\"" + line + "\": a thinking line of " + (before ? "an earlier board" : "no board set") +
                        " after " + s.what + (s.framed ? " was read" : " and a line of the new board"));
        return true;
    }

    // Reads lines for `bound` (until `until` takes one), judging each; false
    // when one failed.
    bool judgeFor(Switch& s, Milliseconds bound, const std::function<bool(const Switch&)>& until = nullptr)
    {
        bool bad = false;
        await(
            [&](const std::string& line) {
                bad = !judge(s, line, engine_.lastLineArrival());
                return bad || (until && until(s));
            },
            bound);
        return !bad;
    }

    // The window after a switch (its lines judged unframed), after which the
    // engine has read it.
    bool frame(Switch& s)
    {
        const std::size_t from = lines_.size();
        if (!window(s.what, true))
            return false;
        for (std::size_t i = from; i < lines_.size(); ++i)
            if (!judge(s, lines_[i], arrivals_[i]))
                return false;
        s.framed = true;
        return true;
    }

    static std::vector<chess::Position> positions(const std::vector<std::string>& fens, std::size_t count)
    {
        std::vector<chess::Position> boards;
        for (std::size_t i = 0; i < count; ++i)
            boards.push_back(*chess::readFen(fens[i]));
        return boards;
    }

    // Analysis stepping through boards as an interface follows a game:
    // "exit", "force", the board, "analyze" in quick succession. Once the
    // engine has read a switch, no thinking of an earlier board may come;
    // the last board's thinking must.
    bool analysisSwitches()
    {
        if (!features_.analyze)
            return skip("the engine announces analyze=0");
        const auto fens = switchBoards();
        send("new");
        send("force");
        if (!sendBoard(fens[0]))
            return false;
        send("post");
        send("analyze");
        if (!thinkingOf(*chess::readFen(fens[0]), nullptr, "\"analyze\" on the board " + fens[0]))
            return false;
        for (std::size_t i = 1; i < fens.size(); ++i) {
            Switch s{*chess::readFen(fens[i]), positions(fens, i),
                     "\"exit\", \"force\", the board " + fens[i] + " and \"analyze\""};
            send("exit");
            send("force");
            if (!sendBoard(fens[i]))
                return false;
            send("analyze");
            const bool last = i + 1 == fens.size();
            // Without "ping" only the last switch can be framed.
            if ((features_.ping || last) && !frame(s))
                return false;
            if (!last) {
                if (!judgeFor(s, config_.stepPause))
                    return false;
                continue;
            }
            if (noPv_)
                return await(isXboardThinkingLine, thinkingBound()) ||
                       fail(ended("no thinking line") + " after " + s.what);
            if (!s.seen && !judgeFor(s, thinkingBound(), [](const Switch& sw) { return sw.seen; }))
                return false;
            if (!s.seen)
                return fail(ended("no thinking line of the board set last") + " after " + s.what);
            if (!judgeFor(s, config_.quietWindow))
                return false;
        }
        send("exit");
        return window("\"exit\"").has_value();
    }

    // What ends a search in the board flows: "st", or a one-minute clock
    // for an engine without it.
    void searchLimit()
    {
        if (config_.st) {
            send("st " + std::to_string(config_.searchSeconds));
            return;
        }
        send("level 0 1 0");
        times();
    }

    std::string limitSent() const
    {
        return config_.st ? "\"st " + std::to_string(config_.searchSeconds) + "\""
                          : std::string("\"level 0 1 0\", \"time\", \"otim\"");
    }

    // After the switch that asked for the last move: a move legal on the
    // board comes (thinking lines and moves judged as in judge()), and in
    // searchWindow after it no other move.
    bool lastMove(Switch& s)
    {
        if (!frame(s))
            return false;
        if (!s.moved && !judgeFor(s, moveBound(), [](const Switch& sw) { return sw.moved; }))
            return false;
        if (!s.moved)
            return fail(ended("no move within " + std::to_string(moveBound().count()) + " ms") + " after " + s.what);
        auto other = await([](const std::string& line) { return line.starts_with("move "); }, config_.searchWindow);
        return !other || fail("\"" + *other + "\" after the move of the board set last (" + s.what + ")");
    }

    // Sets the board of `s` while the engine may still think: the board,
    // "post", the limit and "go", and "ping" after them where the engine has
    // it. `s` gets when the commands were written and that ping, after those
    // of the boards before (`from`).
    bool setDuringSearch(Switch& s, const std::string& fen, const Switch& from)
    {
        if (!sendBoard(fen))
            return false;
        send("post");
        searchLimit();
        send("go");
        s.written = from.written;
        s.written.push_back(Clock::now());
        s.pings = from.pings;
        if (features_.ping) {
            send("ping " + std::to_string(++probe_));
            s.pings.push_back(probe_);
        }
        return true;
    }

    // A board set during a search, as a report names it.
    std::string searchSwitch(const std::string& fen) const
    {
        return "the board " + fen + ", \"post\", " + limitSent() + " and \"go\" during a search";
    }

    // Boards set while the engine still thinks, without "force" first: each
    // new board ends the search it interrupts; then "go" read during a
    // search ends it too. Only the board set last brings its move.
    bool boardDuringSearch()
    {
        if (features_.setboard && !walkDuringSearch())
            return false;
        const auto fens = switchBoards();
        send("new");
        Switch before{};
        for (std::size_t i = 0; i < fens.size(); ++i) {
            Switch s{*chess::readFen(fens[i]), positions(fens, i), searchSwitch(fens[i])};
            if (!setDuringSearch(s, fens[i], before))
                return false;
            if (i + 1 == fens.size()) {
                if (!lastMove(s))
                    return false;
                note_ = std::to_string(lateLines_) + " thinking lines of an earlier board after the next board's "
                        "commands were written" +
                        (lateLines_ ? ", the latest " + std::to_string(worstLate_.count()) + " ms after them" : "");
                return goDuringSearch(fens[0]);
            }
            if (!judgeFor(s, config_.stepPause))
                return false;
            before = std::move(s);
        }
        return true;
    }

    // An interface stepping through a game while the engine thinks: the
    // boards of openingWalk, twice over, each by "setboard", "post", the limit
    // and "go", walkPauses apart, judged as board-during-search judges its
    // boards. A line whose first move is legal on the new board is taken for
    // one of it, so only lines of another board count.
    bool walkDuringSearch()
    {
        const auto& walk = openingWalk();
        send("new");
        Switch before{};
        for (std::size_t i = 0; i < 2 * walk.size(); ++i) {
            const std::string& fen = walk[i % walk.size()];
            Switch s{*chess::readFen(fen), before.earlier, searchSwitch(fen)};
            if (i > 0)
                s.earlier.push_back(before.board);
            if (!setDuringSearch(s, fen, before))
                return false;
            if (!judgeFor(s, config_.walkPauses[i % config_.walkPauses.size()]))
                return false;
            before = std::move(s);
        }
        send("force");
        return true;
    }

    bool goDuringSearch(const std::string& fen)
    {
        send("new");
        send("force");
        if (!sendBoard(fen))
            return false;
        send("post");
        searchLimit();
        send("go");
        game_ = *chess::readFen(fen);
        auto line = await([](const std::string& l) { return isXboardThinkingLine(l) || isAnswer(l); },
                          moveBound());
        if (!line)
            return fail(ended("no thinking line or move") + " after \"go\" on the board " + fen);
        // A search over before the second "go" leaves that "go" to the other side.
        if (isXboardThinkingLine(*line))
            line = await(isAnswer, config_.stepPause);
        if (line && !isMove(line, "the board " + fen + " after \"go\""))
            return false;
        send("go");
        Switch s{game_, {}, "\"go\" read during a search of the board " + fen};
        return lastMove(s);
    }

    // Interfaces offer a variant only where "feature variants" names it, and
    // offer every variant it names: the list holds exactly the variants the
    // engine plays, "normal" among them. An engine that plays normal chess
    // only may leave the feature out.
    bool variantsFeature()
    {
        std::set<std::string> plays{"normal"};
        plays.insert(config_.variants.begin(), config_.variants.end());
        auto list = [](const std::set<std::string>& names) {
            std::string text;
            for (const auto& name : names)
                text += (text.empty() ? "" : ",") + name;
            return text;
        };
        if (!features_.variants)
            return plays.size() == 1 ||
                   fail("no \"variants\" feature, though the engine plays " + list(plays) +
                        " (interfaces offer a variant only where the feature names it)");
        std::set<std::string> named;
        std::istringstream in(*features_.variants);
        for (std::string name; std::getline(in, name, ',');)
            named.insert(name);
        if (named == plays)
            return true;
        std::set<std::string> extra, missing;
        std::set_difference(named.begin(), named.end(), plays.begin(), plays.end(),
                            std::inserter(extra, extra.end()));
        std::set_difference(plays.begin(), plays.end(), named.begin(), named.end(),
                            std::inserter(missing, missing.end()));
        return fail("variants=\"" + *features_.variants + "\" where the engine plays " + list(plays) +
                    (extra.empty() ? "" : "; it names \"" + list(extra) + "\", which it does not play") +
                    (missing.empty() ? "" : "; it leaves out \"" + list(missing) + "\""));
    }

    // "feature analyze=1": interfaces offer analysis only to an engine that
    // says so. An engine that analyses without it fails.
    bool analyzeFeature()
    {
        if (!features_.analyze)
            return skip("the engine announces analyze=0");
        if (features_.analyzeSaid)
            return true;
        send("new");
        send("post");
        send("analyze");
        auto line = await([](const std::string& l) { return isXboardThinkingLine(l) || isXboardErrorLine(l); },
                          thinkingBound());
        if (line && isXboardThinkingLine(*line))
            return fail("\"" + *line + "\" after \"post\" and \"analyze\": the engine analyses, but its feature "
                        "lines do not say analyze=1");
        send("exit");
        return true;
    }

    // A move after "go" within `bound`, legal on the board.
    bool timedMove(Milliseconds bound, const std::string& what)
    {
        send("go");
        auto line = await(isAnswer, bound);
        if (!line)
            return fail(ended("no move within " + std::to_string(bound.count()) + " ms") + " of \"go\" after " + what);
        return isMove(line, "the board set after " + what);
    }

    // A board set keeps the time control "level", "st" and "sd" set: the
    // move comes within a fifth of a one-minute clock (a sound engine takes
    // about a thirtieth, one that forgot the control a third), within ten
    // times the seconds of "st", and at once after "sd" on a three-hour clock.
    bool boardKeepsTime()
    {
        const std::string board = "the board " + std::string(kTimeControlBoard);
        auto setUp = [&](std::initializer_list<const char*> before) {
            send("new");
            for (const char* line : before)
                send(line);
            send("post");
            send("force");
            game_ = *chess::readFen(kTimeControlBoard);
            return sendBoard(kTimeControlBoard);
        };
        if (!setUp({"level 0 1 0"}))
            return false;
        times(config_.boardClock);
        const Milliseconds share{config_.boardClock * 10 / 5};
        const std::string clock = std::to_string(config_.boardClock);
        if (!timedMove(share, "\"level 0 1 0\", " + board + ", \"time " + clock + "\" and \"otim " + clock +
                                  "\" (a fifth of the clock)"))
            return false;
        if (config_.st) {
            if (!setUp({"st 1"}))
                return false;
            if (!timedMove(scaled(Milliseconds(10000)), "\"st 1\" and " + board))
                return false;
        }
        if (config_.sd) {
            if (!setUp({"level 0 180 0", "sd 3"}))
                return false;
            times(kThreeHours * 6000);
            if (!timedMove(moveBound(), "\"level 0 180 0\", \"sd 3\", " + board + " and a three-hour clock"))
                return false;
        }
        return true;
    }

    const XboardFlowsConfig& config_;
    const std::string flow_;
    const int plies_;
    chess::Position game_ = chess::startPosition(); // the interface's game
    bool skipped_ = false;
    int probe_ = 0;
    bool readablePv_ = false; // a thinking line carried a pv the rules read
    bool noPv_ = false;       // the first analysis brought thinking lines without one
    std::vector<Clock::time_point> arrivals_; // when each line of lines_ read by await arrived
    int pongs_ = 0;                           // board-during-search: the last "pong" judged
    int lateLines_ = 0;                       // thinking lines of an earlier board after the next was written
    Milliseconds worstLate_{0};               // the latest of them, after that board's commands
    std::string note_;                        // figures of a flow that passed
};

} // namespace

const std::vector<std::string>& openingWalk()
{
    static const std::vector<std::string> boards = {
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
        "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2",
        "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2",
        "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
        "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3",
        "r1bqkbnr/1ppp1ppp/p1n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 0 4",
        "r1bqkbnr/1ppp1ppp/p1n5/4p3/B3P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 1 4",
        "r1bqkb1r/1ppp1ppp/p1n2n2/4p3/B3P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 2 5",
    };
    return boards;
}

const std::vector<std::string>& xboardFlowNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const auto& flow : FlowRun::flows())
            list.emplace_back(flow.name);
        return list;
    }();
    return names;
}

XboardFlowResult runXboardFlow(const XboardFlowsConfig& config, const std::string& flow)
{
    if (flow != "long-game") {
        FlowRun run(config, flow);
        return run.run();
    }
    std::set<int> lengths{config.farLength};
    for (int record : config.records)
        for (int plies = record - 2; plies <= record + 2; ++plies)
            if (plies > 0)
                lengths.insert(plies);
    XboardFlowResult result;
    for (int plies : lengths) {
        FlowRun run(config, flow, plies);
        result = run.run();
        if (!result.passed)
            return result;
    }
    return result;
}

} // namespace enginetest

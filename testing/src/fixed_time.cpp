#include "testing/fixed_time.h"

#include "testing/bad_positions.h"
#include "testing/chess_rules.h"
#include "testing/xboard_session.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <sstream>

namespace enginetest {

namespace {

using Clock = std::chrono::steady_clock;

// The clock of the ponder-hit checks: "level 40 1 0" with a minute left,
// "go ponder" with 15 s a side.
constexpr int kLevelCentiseconds = 6000;
constexpr int kLevelMoves = 40;
constexpr int kUciClockMs = 15000;

long msSince(Clock::time_point from)
{
    return static_cast<long>(std::chrono::duration_cast<Milliseconds>(Clock::now() - from).count());
}

// The words of a UCI line after "pv".
std::vector<std::string> uciPv(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> pv;
    bool inPv = false;
    for (std::string word; in >> word;) {
        if (inPv)
            pv.push_back(word);
        inPv = inPv || word == "pv";
    }
    return pv;
}

class FixedTimeRun : XboardSession {
public:
    explicit FixedTimeRun(const FixedTimeConfig& config) : config_(config) {}

    FixedTimeResult run()
    {
        FixedTimeResult result;
        bool ok = false;
        switch (config_.check) {
        case FixedTimeCheck::force:
            ok = flow();
            break;
        case FixedTimeCheck::ponderHitSt:
        case FixedTimeCheck::ponderHitLevel:
            ok = ponderHitXboard();
            break;
        case FixedTimeCheck::ponderHitUci:
            ok = ponderHitUci();
            break;
        }
        result.passed = finish(ok);
        if (!result.passed)
            result.report = report();
        else
            result.note = note_;
        return result;
    }

private:
    // "go" must bring, within the bound, a legal move of `position`, which
    // is then played on it.
    bool moveOf(chess::Position& position, const std::string& what)
    {
        const Milliseconds bound =
            config_.moveBound.count() > 0 ? config_.moveBound : scaled(Milliseconds(10000 * config_.seconds));
        send("go");
        auto line = engine_.expectPrefix("move ", bound);
        keep(engine_.before());
        if (!line)
            return fail(engine_.outputEnded() ? "the engine's output ended after \"go\" " + what
                                              : "no move within " + std::to_string(bound.count()) + " ms of \"go\" " +
                                                    what + " (\"st " + std::to_string(config_.seconds) + "\")");
        lines_.push_back(*line);
        const std::string move = xboardMoveText(position, line->substr(5, line->find(' ', 5) - 5));
        return chess::makeMove(position, move) || fail("\"" + *line + "\" is no legal move " + what);
    }

    bool flow()
    {
        if (!start(config_.program, config_.args))
            return false;
        auto board = chess::readFen(kFixedTimeFen);
        if (!board)
            return fail("the rules refuse the check's own board");
        chess::Position position = *board;
        send("new");
        send("force");
        if (!sendBoard(kFixedTimeFen))
            return false;
        send("st " + std::to_string(config_.seconds));
        if (!moveOf(position, "on the board set"))
            return false;
        // A reply after which the engine has a move.
        send("force");
        auto replies = chess::legalMoves(position);
        auto reply = std::find_if(replies.begin(), replies.end(), [&](const std::string& m) {
            chess::Position after = position;
            return chess::makeMove(after, m) && !chess::legalMoves(after).empty();
        });
        if (reply == replies.end())
            return fail("no reply leaves the engine a move");
        chess::makeMove(position, *reply);
        sendMove(*reply);
        return moveOf(position, "after \"force\" and the reply " + *reply);
    }

    // Reads lines into lines_ until one `ends` or `wait` is over; the line,
    // or nullopt (also when the output ended).
    std::optional<std::string> await(const std::function<bool(const std::string&)>& ends, Milliseconds wait)
    {
        const auto deadline = Clock::now() + wait;
        for (;;) {
            const auto left = std::chrono::duration_cast<Milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return std::nullopt;
            auto line = engine_.readLine(left);
            if (!line) {
                if (engine_.outputEnded())
                    return std::nullopt;
                continue;
            }
            lines_.push_back(*line);
            if (ends(*line))
                return line;
        }
    }

    // A move is asked of the engine (its "go", reply or "ponderhit" was just
    // written): it must come within `bound`, be legal in `position`, and is
    // played there. Returns the move, or empty (failed).
    std::string timedMove(chess::Position& position, bool uci, Milliseconds bound, const std::string& where,
                          std::string* ponder = nullptr)
    {
        const auto asked = Clock::now();
        auto line = await(
            [&](const std::string& l) {
                // An error line may answer a command the engine does not know ("hard").
                return uci ? l.starts_with("bestmove")
                           : l.starts_with("move ") || l == "resign" || l.starts_with("1-0 {") ||
                                 l.starts_with("0-1 {") || l.starts_with("1/2-1/2 {");
            },
            bound);
        const long ms = msSince(asked);
        if (!line) {
            fail(ended("no move within " + std::to_string(bound.count()) + " ms") + " " + where);
            return {};
        }
        if (!line->starts_with(uci ? "bestmove" : "move ")) {
            fail("\"" + *line + "\" in place of a move " + where);
            return {};
        }
        const std::string text = secondWord(*line);
        const std::string move = chess::readMove(position, uci ? text : xboardMoveText(position, text));
        if (move.empty() || !chess::makeMove(position, move)) {
            fail("\"" + *line + "\" is no legal move " + where);
            return {};
        }
        if (ponder) {
            std::istringstream in(*line);
            std::string word;
            in >> word >> word >> word;
            *ponder = word == "ponder" && in >> word ? word : "";
        }
        note_ += (note_.empty() ? "" : ", ") + std::to_string(ms);
        return move;
    }

    // The pause after the engine's move (lines_[moveAt], `own`, played from
    // `before`; its search's lines from lines_[from]): "hint" goes first, no
    // move may come. Then the move the engine ponders on in `position`: the
    // last "Hint: " line since its move, else the second move of its last
    // thinking line that starts with its move, else the first legal move
    // (`hit` false). Empty when it failed.
    std::string ponderedMove(const chess::Position& before, const chess::Position& position, std::size_t from,
                             const std::string& own, bool& hit)
    {
        const std::size_t moveAt = lines_.size() - 1;
        const auto paused = engine_.lastLineArrival();
        send("hint");
        const auto left = std::chrono::duration_cast<Milliseconds>(paused + config_.pause - Clock::now());
        if (auto early = await([](const std::string& l) { return l.starts_with("move "); },
                               std::max(left, Milliseconds(0)))) {
            fail("\"" + *early + "\" while the engine ponders after its move " + own + ", before any reply");
            return {};
        }
        if (engine_.outputEnded()) {
            fail("the engine's output ended while it pondered after its move " + own);
            return {};
        }
        const std::string move = xboardPonderMove(lines_, from, moveAt, before, own, position);
        hit = !move.empty();
        return hit ? move : chess::legalMoves(position).front();
    }

    // The clock before "go" and each reply in the "level" case.
    void levelClock()
    {
        if (config_.check != FixedTimeCheck::ponderHitLevel)
            return;
        send("time " + std::to_string(kLevelCentiseconds));
        send("otim " + std::to_string(kLevelCentiseconds));
    }

    bool ponderHitXboard()
    {
        const bool level = config_.check == FixedTimeCheck::ponderHitLevel;
        if (!start(config_.program, config_.args))
            return false;
        chess::Position position = *chess::readFen(kFixedTimeFen);
        send("new");
        send("hard");
        send("post");
        send(level ? "level " + std::to_string(kLevelMoves) + " 1 0" : "st " + std::to_string(config_.seconds));
        send("force");
        if (!sendBoard(kFixedTimeFen))
            return false;
        levelClock();
        send("go");
        // Ten times the move's time; after a hit on "st" also no longer than
        // the pause: a move that takes longer counts the time pondered.
        Milliseconds bound = config_.moveBound.count() > 0 ? config_.moveBound
                             : level ? scaled(Milliseconds(10 * kLevelCentiseconds * 10 / kLevelMoves))
                                     : scaled(Milliseconds(10000 * config_.seconds));
        const Milliseconds hitBound = level ? bound : std::min(bound, config_.pause);
        const std::string clock =
            level ? "\"level 40 1 0\" and a minute left" : "\"st " + std::to_string(config_.seconds) + "\"";
        std::string where = "of \"go\" on the board set (" + clock + ")";
        int hits = 0;
        for (int reply = 0;; ++reply) {
            const std::size_t from = lines_.size();
            const chess::Position before = position;
            const std::string own = timedMove(position, false, bound, where);
            if (own.empty())
                return false;
            if (reply == config_.hits || chess::legalMoves(position).empty())
                break;
            bool hit = false;
            const std::string answer = ponderedMove(before, position, from, own, hit);
            if (answer.empty())
                return false;
            hits += hit;
            levelClock();
            bound = hitBound;
            sendMove(answer);
            chess::makeMove(position, answer);
            where = "of the reply " + answer + (hit ? " it pondered on" : " (no ponder move named)") + ", reply " +
                    std::to_string(reply + 1) + " after a pause of " + std::to_string(config_.pause.count()) +
                    " ms (" + clock + "): the time pondered must not add to the move's";
        }
        note_ = "moves in " + note_ + " ms; " + std::to_string(hits) + " of " + std::to_string(config_.hits) +
                " replies were the move it named to ponder on";
        return true;
    }

    bool ponderHitUci()
    {
        if (!launch(config_.program, config_.args))
            return false;
        if (!exchange("uci", "uciok", "\"uci\""))
            return false;
        // An engine without the option answers "go ponder" as a search that
        // waits for "ponderhit" all the same.
        if (std::any_of(lines_.begin(), lines_.end(),
                        [](const std::string& l) { return l.starts_with("option name Ponder type check"); }))
            send("setoption name Ponder value true");
        if (!exchange("isready", "readyok", "\"isready\""))
            return false;
        const std::string clock = "wtime " + std::to_string(kUciClockMs) + " btime " + std::to_string(kUciClockMs);
        const Milliseconds bound =
            config_.moveBound.count() > 0 ? config_.moveBound : scaled(Milliseconds(kUciClockMs / 3));
        chess::Position position = *chess::readFen(kFixedTimeFen);
        std::string moves;
        send(std::string("position fen ") + kFixedTimeFen);
        send("go " + clock);
        std::string where = "of \"go " + clock + "\" on the board set";
        int hits = 0;
        for (int hit = 0;; ++hit) {
            const std::size_t from = lines_.size();
            const chess::Position before = position;
            std::string ponder;
            const std::string own = timedMove(position, true, bound, where, &ponder);
            if (own.empty())
                return false;
            if (hit == config_.hits || chess::legalMoves(position).empty())
                break;
            std::string answer = chess::readMove(position, ponder);
            for (std::size_t i = lines_.size(); answer.empty() && i-- > from;)
                if (auto pv = uciPv(lines_[i]); pv.size() >= 2 && chess::readMove(before, pv[0]) == own)
                    answer = chess::readMove(position, pv[1]);
            hits += !answer.empty();
            const bool named = !answer.empty();
            if (!named)
                answer = chess::legalMoves(position).front();
            chess::makeMove(position, answer);
            moves += " " + own + " " + answer;
            send(std::string("position fen ") + kFixedTimeFen + " moves" + moves);
            send("go ponder " + clock);
            const auto pondering = Clock::now();
            const auto isMove = [](const std::string& l) { return l.starts_with("bestmove"); };
            if (auto early = await(isMove, config_.pause))
                return fail("\"" + *early + "\" during \"go ponder " + clock + "\" " +
                            std::to_string(msSince(pondering)) + " ms after it, before \"ponderhit\"");
            if (engine_.outputEnded())
                return fail("the engine's output ended during \"go ponder\"");
            send("ponderhit");
            where = "of \"ponderhit\" after \"go ponder " + clock + "\" on " + answer +
                    (named ? " it named to ponder on" : " (no ponder move named)") + ", hit " +
                    std::to_string(hit + 1) + " after a pause of " + std::to_string(config_.pause.count()) +
                    " ms: the time pondered must not add to the move's";
        }
        note_ = "moves in " + note_ + " ms; " + std::to_string(hits) + " of " + std::to_string(config_.hits) +
                " ponder moves were the engine's own";
        return true;
    }

    const FixedTimeConfig& config_;
    std::string note_;
};

} // namespace

FixedTimeResult runFixedTime(const FixedTimeConfig& config)
{
    FixedTimeRun run(config);
    return run.run();
}

} // namespace enginetest

#include "testing/fixed_time.h"

#include "testing/bad_positions.h"
#include "testing/chess_rules.h"
#include "testing/xboard_session.h"

#include <algorithm>

namespace enginetest {

namespace {

class FixedTimeRun : XboardSession {
public:
    explicit FixedTimeRun(const FixedTimeConfig& config) : config_(config) {}

    FixedTimeResult run()
    {
        FixedTimeResult result;
        result.passed = finish(flow());
        if (!result.passed)
            result.report = report();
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

    const FixedTimeConfig& config_;
};

} // namespace

FixedTimeResult runFixedTime(const FixedTimeConfig& config)
{
    FixedTimeRun run(config);
    return run.run();
}

} // namespace enginetest

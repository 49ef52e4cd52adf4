#include "testing/fixed_time.h"

#include "testing/bad_positions.h"
#include "testing/chess_rules.h"
#include "testing/scratch_dir.h"
#include "testing/xboard_features.h"

#include <algorithm>
#include <sstream>

namespace enginetest {

namespace {

class FixedTimeRun {
public:
    explicit FixedTimeRun(const FixedTimeConfig& config) : config_(config)
    {
        engine_.onProtocolFault([this](const std::string& what) { fail("a line the protocol does not allow: " + what); });
    }

    FixedTimeResult run()
    {
        bool ok = flow();
        if (engine_.running()) {
            engine_.send("quit");
            ExitResult exit = engine_.readUntilExit();
            keep(exit.lines);
            if (ok && exit.signal)
                ok = fail("the engine ended by signal " + std::to_string(exit.signal) + " after \"quit\"");
        }
        FixedTimeResult result;
        result.passed = ok && failure_.empty();
        if (!result.passed) {
            std::ostringstream out;
            out << failure_ << "\n  sent:\n";
            for (const auto& line : sent_)
                out << "    > " << line << "\n";
            out << "  lines read:\n";
            for (std::size_t i = lines_.size() > 20 ? lines_.size() - 20 : 0; i < lines_.size(); ++i)
                out << "    < " << lines_[i].substr(0, 200) << "\n";
            result.report = out.str();
        }
        return result;
    }

private:
    bool fail(const std::string& what)
    {
        if (failure_.empty())
            failure_ = what;
        return false;
    }

    void keep(const std::vector<std::string>& lines) { lines_.insert(lines_.end(), lines.begin(), lines.end()); }

    void send(const std::string& line)
    {
        sent_.push_back(line);
        engine_.send(line);
    }

    void sendMove(const std::string& move) { send(features_.usermove ? "usermove " + move : move); }

    bool handshake()
    {
        send("xboard");
        send("protover 2");
        return readXboardFeatures(engine_, features_, lines_) || fail("the engine's output ended at the handshake");
    }

    bool sendBoard(const std::string& fen)
    {
        if (features_.setboard) {
            send("setboard " + fen);
            return true;
        }
        auto edit = xboardEditCommands(fen);
        if (!edit || edit->blackToMove)
            return fail("\"edit\" cannot send the board");
        for (const auto& command : edit->commands)
            send(command);
        return true;
    }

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
        if (!engine_.start(config_.program, config_.args, folder_.path().string()))
            return fail("the program cannot be started");
        if (!handshake())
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
    ScratchDir folder_; // outlives the engine
    EngineProcess engine_;
    XboardFeatures features_;
    std::vector<std::string> sent_, lines_;
    std::string failure_;
};

} // namespace

FixedTimeResult runFixedTime(const FixedTimeConfig& config)
{
    FixedTimeRun run(config);
    return run.run();
}

} // namespace enginetest

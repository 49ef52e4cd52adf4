#include "testing/bad_positions.h"

#include "testing/chess_rules.h"
#include "testing/scratch_dir.h"

#include <sstream>

namespace enginetest {

const std::vector<BadPositionCase>& badPositionCases()
{
    static const std::vector<BadPositionCase> cases = {
        {"no black king", "position fen 8/8/8/8/8/8/8/4K3 w - - 0 1", true, true},
        {"no white king", "position fen 4k3/8/8/8/8/8/8/8 w - - 0 1", true, true},
        {"two white kings", "position fen 4k3/8/8/8/8/8/8/4KK2 w - - 0 1", true, true},
        {"two black kings", "position fen 4k2k/8/8/8/8/8/8/4K3 b - - 0 1", true, true},
        {"side not to move in check", "position fen 4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", true, false},
        {"white pawn on the last rank", "position fen P3k3/8/8/8/8/8/8/4K3 w - - 0 1", true, false},
        {"black pawn on the first rank", "position fen 4k3/8/8/8/8/8/8/p3K3 b - - 0 1", true, false},
        {"malformed side to move", "position fen 4k3/8/8/8/8/8/8/4K3 x - - 0 1", true, false, true},
        {"malformed board", "position fen 4k3/8/8/8/8/8/4K3 w - - 0 1", true, false, true},
        {"castling rights without their rooks", "position fen 4k2r/8/8/8/8/8/8/4K3 b KQkq - 0 1", false, false},
        {"en-passant square with a knight in front of it", "position fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1", false, false},
        {"en-passant square for the side to move's own pawn", "position fen 4k3/8/8/3Pn3/8/8/8/4K3 w - d6 0 1", false, false},
        // With the en-passant square dropped d5e6 takes nothing on e6: a pawn
        // goes there only by taking, so the move is no move of the position.
        {"a diagonal pawn step onto the dropped en-passant square",
         "position fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1 moves d5e6", true, false},
        {"a move after the step onto the dropped en-passant square",
         "position fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1 moves d5e6 e5d3", true, false},
        {"check after a legal pawn push", "position fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1 moves d5d6 e5d3", false, false},
        {"an illegal move in the moves list", "position startpos moves e2e4 e2e4", true, false},
        {"a move into check in the moves list", "position fen 4k3/8/8/8/8/8/3r4/4K3 w - - 0 1 moves e1f1 e8e7 f1e2", true, false},
        {"a sound position", "position startpos moves e2e4 c7c5", false, false},
    };
    return cases;
}

namespace {

std::string secondWord(const std::string& line)
{
    std::istringstream in(line);
    std::string word;
    in >> word >> word;
    return word;
}

class CaseRun {
public:
    CaseRun(const BadPositionsConfig& config, const BadPositionCase& c) : config_(config), case_(c)
    {
        engine_.onProtocolFault([this](const std::string& what) { faults_.push_back(what); });
    }

    BadPositionResult run()
    {
        BadPositionResult result;
        result.name = case_.name;
        result.passed = check();
        if (result.passed && !faults_.empty())
            result.passed = !fail("a line UCI does not allow: " + faults_.front());
        if (!result.passed) {
            std::ostringstream out;
            out << failure_ << "\n  sent: " << case_.position << "\n  lines read:\n";
            std::size_t from = lines_.size() > 20 ? lines_.size() - 20 : 0;
            for (std::size_t i = from; i < lines_.size(); ++i)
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

    void keep(const std::vector<std::string>& lines)
    {
        lines_.insert(lines_.end(), lines.begin(), lines.end());
    }

    // Waits for the answer to a "go": a while for the search to end by
    // itself, then "stop" and the default deadline. Nullopt when output ended
    // (then the exit is in exit_) or no bestmove came.
    std::optional<std::string> answer()
    {
        auto line = engine_.expectPrefix("bestmove", Milliseconds(3000));
        keep(engine_.before());
        if (!line && !engine_.outputEnded()) {
            engine_.send("stop");
            line = engine_.expectPrefix("bestmove");
            keep(engine_.before());
        }
        if (line) {
            lines_.push_back(*line);
            return line;
        }
        if (engine_.outputEnded()) {
            exit_ = engine_.readUntilExit();
            keep(exit_.lines);
            ended_ = true;
        }
        return std::nullopt;
    }

    std::string howItEnded() const
    {
        if (!exit_.exited)
            return exit_.signal ? "ended by signal " + std::to_string(exit_.signal) : "stopped answering";
        return "exited with code " + std::to_string(exit_.code);
    }

    bool handshake()
    {
        engine_.send("uci");
        bool ok = engine_.expect("uciok").has_value();
        keep(engine_.before());
        if (!ok)
            return fail("no \"uciok\" after \"uci\"");
        engine_.send("isready");
        ok = engine_.expect("readyok").has_value();
        keep(engine_.before());
        return ok || fail("no \"readyok\" after \"isready\"");
    }

    bool check()
    {
        if (!engine_.start(config_.program, config_.args, folder_.path().string()))
            return fail("the program cannot be started");
        if (!handshake())
            return false;
        engine_.send(case_.position);
        std::size_t sentAt = lines_.size();
        engine_.send("go depth 4");
        auto best = answer();
        // The exit code this case may end the engine with, or -1.
        const int exitCode = !case_.refused                                      ? -1
                             : config_.refusalExit >= 0                          ? config_.refusalExit
                             : case_.malformed && config_.malformedExit >= 0 ? config_.malformedExit
                                                                                 : -1;
        if (!best) {
            if (!ended_)
                return fail("no \"bestmove\" after \"go depth 4\" and \"stop\"");
            if (exitCode >= 0 && exit_.exited && exit_.code == exitCode)
                return true;
            return fail("the engine " + howItEnded() +
                        (exitCode >= 0 ? " (its refusal is to exit with code " + std::to_string(exitCode) + ")" : ""));
        }
        if (case_.refused ? !refusal(*best, sentAt) : !legalAnswer(*best))
            return false;
        return quit();
    }

    bool refusal(const std::string& best, std::size_t sentAt)
    {
        if (config_.refusalExit >= 0 && case_.exitRequired)
            return fail("\"" + best + "\" where the engine's refusal is to exit with code " +
                        std::to_string(config_.refusalExit));
        if (secondWord(best) != "0000")
            return fail("a refused position answered with a move: \"" + best + "\"");
        bool named = false;
        for (std::size_t i = sentAt; i < lines_.size(); ++i)
            named = named || lines_[i].starts_with("info string ");
        if (!named)
            return fail("no \"info string\" line names the refusal before \"" + best + "\"");
        // Every go is refused until a valid position arrives.
        engine_.send("go depth 4");
        auto again = answer();
        if (!again)
            return fail(ended_ ? "the engine " + howItEnded() + " at a second \"go\"" : "no \"bestmove\" for a second \"go\"");
        if (secondWord(*again) != "0000")
            return fail("a second \"go\" on the refused position answered with a move: \"" + *again + "\"");
        // A valid position afterwards is searched.
        engine_.send("position startpos");
        engine_.send("go depth 4");
        auto recovered = answer();
        if (!recovered)
            return fail(ended_ ? "the engine " + howItEnded() + " at the start position after the refusal"
                               : "no \"bestmove\" for the start position after the refusal");
        if (!chess::isLegal(chess::startPosition(), secondWord(*recovered)))
            return fail("the start position after the refusal answered with \"" + *recovered + "\"");
        return true;
    }

    bool legalAnswer(const std::string& best)
    {
        std::string why;
        auto position = chess::fromUciPosition(case_.position, &why);
        if (!position)
            return fail("the table's position is refused by the rules: " + why);
        if (!chess::isLegal(*position, secondWord(best)))
            return fail("\"" + best + "\" is no legal move of the position sent");
        return true;
    }

    bool quit()
    {
        engine_.send("quit");
        exit_ = engine_.readUntilExit();
        keep(exit_.lines);
        if (exit_.signal)
            return fail("the engine ended by signal " + std::to_string(exit_.signal) + " after \"quit\"");
        return true;
    }

    const BadPositionsConfig& config_;
    const BadPositionCase& case_;
    ScratchDir folder_;
    EngineProcess engine_;
    std::vector<std::string> lines_;
    std::vector<std::string> faults_;
    std::string failure_;
    ExitResult exit_;
    bool ended_ = false;
};

} // namespace

BadPositionResult runBadPosition(const BadPositionsConfig& config, const BadPositionCase& c)
{
    CaseRun run(config, c);
    return run.run();
}

} // namespace enginetest

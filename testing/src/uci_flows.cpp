#include "testing/uci_flows.h"

#include "testing/bad_positions.h"
#include "testing/chess_rules.h"
#include "testing/engine_session.h"

#include <algorithm>
#include <optional>

namespace enginetest {

namespace {

struct Board {
    const char* name;
    const char* position;
};

const Board kBoards[] = {
    {"stalemate", "position fen k7/8/1K6/2Q5/8/8/8/8 w - - 0 1 moves c5c7"},
    {"mate", "position fen k7/8/1K6/8/8/8/8/2Q5 w - - 0 1 moves c1c8"},
};

const char* const kClock = "wtime 5000 btime 5000";
const char* const kAfter = "position startpos moves e2e4 e7e5";

// A "bestmove" line, as a pattern.
const std::string kBestmove = "bestmove( .*)?";

class FlowRun : EngineSession {
public:
    FlowRun(const UciFlowsConfig& config, std::string flow, const Board& board)
        : config_(config), flow_(std::move(flow)), board_(board)
    {
    }

    // Empty when the flow passed on the board, otherwise the report.
    std::string run()
    {
        const bool ok = start() && body() && stillPlays();
        if (finish(ok))
            return {};
        return "on the " + std::string(board_.name) + ": " + report();
    }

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

    bool start()
    {
        if (!launch(config_.program, config_.args))
            return false;
        send("uci");
        if (!await("uciok", bound()))
            return fail(ended("no \"uciok\"") + " after \"uci\"");
        // An interface that ponders says so where the engine offers it.
        const auto& options = engine_.before();
        if (std::any_of(options.begin(), options.end(),
                        [](const std::string& line) { return line.starts_with("option name Ponder "); }))
            send("setoption name Ponder value true");
        send("ucinewgame");
        return ready("in the handshake", "");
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
        send(go);
        if (!await(kBestmove, bound()))
            return fail(ended("no \"bestmove\" within " + ms(bound())) + " after \"" + go +
                        "\": a search with a clock or a depth answers unasked");
        return true;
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
};

} // namespace

const std::vector<std::string>& uciFlowNames()
{
    static const std::vector<std::string> names = {"ponder-stop", "ponder-ponderhit", "infinite-stop", "plain-go"};
    return names;
}

UciFlowResult runUciFlow(const UciFlowsConfig& config, const std::string& flow)
{
    UciFlowResult result;
    const auto& names = uciFlowNames();
    if (std::find(names.begin(), names.end(), flow) == names.end()) {
        result.report = "no flow named \"" + flow + "\"";
        return result;
    }
    for (const auto& board : kBoards)
        result.report += FlowRun(config, flow, board).run();
    result.passed = result.report.empty();
    return result;
}

} // namespace enginetest

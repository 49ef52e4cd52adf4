#include "testing/bad_positions.h"

#include "testing/chess_rules.h"
#include "testing/scratch_dir.h"
#include "testing/xboard_features.h"

#include <algorithm>
#include <cctype>
#include <regex>
#include <sstream>

namespace enginetest {

namespace {

// A game from the start position whose knights go out and back, `plies` moves
// long: legal throughout.
BadPositionCase longMoveList(int plies)
{
    static const char* const cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    BadPositionCase c;
    c.name = "a move list of " + std::to_string(plies) + " plies";
    c.position = "position startpos moves";
    for (int i = 0; i < plies; ++i)
        c.position += std::string(" ") + cycle[i % 4];
    c.mayRefuse = true;
    return c;
}

} // namespace

const std::vector<BadPositionCase>& badPositionCases()
{
    static const std::vector<BadPositionCase> cases = [] {
        std::vector<BadPositionCase> table = {
            {"no black king", "position fen 8/8/8/8/8/8/8/4K3 w - - 0 1", true},
            {"no white king", "position fen 4k3/8/8/8/8/8/8/8 w - - 0 1", true},
            {"two white kings", "position fen 4k3/8/8/8/8/8/8/4KK2 w - - 0 1", true},
            {"two black kings", "position fen 4k2k/8/8/8/8/8/8/4K3 b - - 0 1", true},
            {"side not to move in check", "position fen 4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", true},
            {"white pawn on the last rank", "position fen P3k3/8/8/8/8/8/8/4K3 w - - 0 1", true},
            {"black pawn on the first rank", "position fen 4k3/8/8/8/8/8/8/p3K3 b - - 0 1", true},
            {"white pawns on the last two ranks", "position fen PPPPPPPP/PPPPPPPP/8/8/8/8/8/k6K w - - 0 1", true},
            {"malformed side to move", "position fen 4k3/8/8/8/8/8/8/4K3 x - - 0 1", true},
            {"malformed board", "position fen 4k3/8/8/8/8/8/4K3 w - - 0 1", true},
            {"castling rights without their rooks", "position fen 4k2r/8/8/8/8/8/8/4K3 b KQkq - 0 1", false},
            {"en-passant square with a knight in front of it", "position fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1", false},
            {"en-passant square for the side to move's own pawn", "position fen 4k3/8/8/3Pn3/8/8/8/4K3 w - d6 0 1", false},
            // With the en-passant square dropped d5e6 takes nothing on e6: a pawn
            // goes there only by taking, so the move is no move of the position.
            {"a diagonal pawn step onto the dropped en-passant square",
             "position fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1 moves d5e6", true},
            {"a move after the step onto the dropped en-passant square",
             "position fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1 moves d5e6 e5d3", true},
            {"check after a legal pawn push", "position fen 4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1 moves d5d6 e5d3", false},
            {"an illegal move in the moves list", "position startpos moves e2e4 e2e4", true},
            {"a move into check in the moves list", "position fen 4k3/8/8/8/8/8/3r4/4K3 w - - 0 1 moves e1f1 e8e7 f1e2", true},
            {"a sound position", "position startpos moves e2e4 c7c5", false},
        };
        // Lists on either side of common game-record sizes (1,000 and 2,048 moves).
        for (int plies : {999, 1000, 1001, 2047, 2048, 3000})
            table.push_back(longMoveList(plies));
        return table;
    }();
    return cases;
}

const std::vector<BadPositionCase>& chess960Cases()
{
    static const std::vector<BadPositionCase> cases = {
        {"a start position, castling as rook files", "position fen qbbnrnkr/pppppppp/8/8/8/8/PPPPPPPP/QBBNRNKR w HEhe - 0 1"},
        {"a start position, castling as KQkq", "position fen qbbnrnkr/pppppppp/8/8/8/8/PPPPPPPP/QBBNRNKR w KQkq - 0 1"},
        {"the standard start position, castling short", "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1h1"},
        {"kings next to their rooks castle short, KQkq",
         "position fen bnqrkrnb/pppppppp/8/8/8/8/PPPPPPPP/BNQRKRNB w KQkq - 0 1 moves b2b4 b7b6 c1a3 b8c6 d2d3 g8f6 b4b5 "
         "c6a5 b1d2 c7c6 c2c4 c6b5 c4b5 d7d6 g1f3 c8d7 d1b1 d8c8 e1f1"},
        {"kings next to their rooks castle short, rook files",
         "position fen bnqrkrnb/pppppppp/8/8/8/8/PPPPPPPP/BNQRKRNB w FDfd - 0 1 moves b2b4 b7b6 c1a3 b8c6 d2d3 g8f6 b4b5 "
         "c6a5 b1d2 c7c6 c2c4 c6b5 c4b5 d7d6 g1f3 c8d7 d1b1 d8c8 e1f1"},
        {"kings on b1 and b8 castle long, KQkq", "position fen rk2r1n1/ppp2ppp/8/8/8/8/PPP2PPP/RK2R1N1 w KQkq - 0 1 moves b1a1 b8a8"},
        {"kings on b1 and b8 castle long, rook files",
         "position fen rk2r1n1/ppp2ppp/8/8/8/8/PPP2PPP/RK2R1N1 w EAea - 0 1 moves b1a1 b8a8"},
        {"kings on g1 and g8 castle, only the rook moves, rook files",
         "position fen rnbbqnkr/pppppppp/8/8/8/8/PPPPPPPP/RNBBQNKR w HAha - 0 1 moves g2g3 g7g6 f1e3 f8e6 g1h1 g8h8"},
        {"kings on g1 and g8 castle, only the rook moves, KQkq",
         "position fen rnbbqnkr/pppppppp/8/8/8/8/PPPPPPPP/RNBBQNKR w KQkq - 0 1 moves g2g3 g7g6 f1e3 f8e6 g1h1 g8h8"},
        // Castling long would leave the king on c1 to the rook on a1: Rd1 would
        // otherwise mate.
        {"a rook that shields its king on the back rank, KQkq", "position fen 2nkn3/2p1p3/8/8/8/8/8/rR2K3 w Q - 0 1"},
        {"a rook that shields its king on the back rank, rook file", "position fen 2nkn3/2p1p3/8/8/8/8/8/rR2K3 w B - 0 1"},
        {"a middle game with rights on both wings, KQkq",
         "position fen nrb1k1rb/3p2p1/p3p1n1/2P4p/PpP1Pp2/BP4PP/3Q1P2/qR2KNRB w KQkq - 0 12"},
        {"a middle game with rights on both wings, rook files",
         "position fen nrb1k1rb/3p2p1/p3p1n1/2P4p/PpP1Pp2/BP4PP/3Q1P2/qR2KNRB w GBgb - 0 12"},
        {"rooks inside the wings castle, rook files", "position fen 1r2k1r1/6p1/8/8/8/8/6P1/1R2K1R1 w GBgb - 0 1 moves e1g1 e8b8"},
        {"rooks inside the wings castle, KQkq", "position fen 1r2k1r1/6p1/8/8/8/8/6P1/1R2K1R1 w KQkq - 0 1 moves e1g1 e8b8"},
        {"a middle game with rights left, rook files",
         "position fen bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9"},
        // Castling is the only mate, so the answer shows how the engine writes
        // it: the rook passes its king on g1 to f1; the king's c1 takes c2
        // from the king on d3.
        {"castling mates, the rook passing its king, KQkq", "position fen 4rkr1/4p1p1/8/8/8/8/8/6KR w K - 0 1"},
        {"castling mates, the rook passing its king, rook file", "position fen 4rkr1/4p1p1/8/8/8/8/8/6KR w H - 0 1"},
        {"castling long from the standard squares mates", "position fen 8/8/8/7B/2ppp3/2pkp3/8/R3K3 w Q - 0 1"},
        // K is the outer rook, which the inner one blocks: no castling.
        {"K names the outermost rook of two on a wing",
         "position fen 4k3/8/8/8/8/8/8/4K1RR w K - 0 1 moves e1g1", true},
    };
    return cases;
}

namespace {

std::vector<std::string> wordsOf(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// What the runs of both protocols share: the engine in a scratch folder, the
// lines read, the first failure and how the engine ended.
class CaseRun {
public:
    CaseRun(const BadPositionsConfig& config, const BadPositionCase& c) : config_(config), case_(c)
    {
        engine_.onProtocolFault([this](const std::string& what) { faults_.push_back(what); });
    }
    virtual ~CaseRun() = default;

    BadPositionResult run()
    {
        BadPositionResult result;
        result.name = case_.name;
        result.passed = check();
        if (result.passed && !faults_.empty())
            result.passed = !fail("a line the protocol does not allow: " + faults_.front());
        if (skipped_) {
            result.skipped = true;
            result.report = failure_;
        } else if (!result.passed) {
            std::ostringstream out;
            out << failure_ << "\n  sent: " << case_.position.substr(0, 200)
                << (case_.position.size() > 200 ? " ..." : "") << "\n  lines read:\n";
            std::size_t from = lines_.size() > 20 ? lines_.size() - 20 : 0;
            for (std::size_t i = from; i < lines_.size(); ++i)
                out << "    < " << lines_[i].substr(0, 200) << "\n";
            result.report = out.str();
        }
        return result;
    }

protected:
    virtual bool check() = 0;

    bool fail(const std::string& what)
    {
        if (failure_.empty())
            failure_ = what;
        return false;
    }

    bool skip(const std::string& why)
    {
        skipped_ = true;
        failure_ = why;
        return true;
    }

    void keep(const std::vector<std::string>& lines) { lines_.insert(lines_.end(), lines.begin(), lines.end()); }

    bool start()
    {
        return engine_.start(config_.program, config_.args, folder_.path().string()) ||
               fail("the program cannot be started");
    }

    // After the output ended where no exit is a refusal: fails.
    bool endedAt(const std::string& where)
    {
        exit_ = engine_.readUntilExit();
        keep(exit_.lines);
        ended_ = true;
        return fail("the engine " + howItEnded() + " at " + where);
    }

    std::string howItEnded() const
    {
        if (!exit_.exited)
            return exit_.signal ? "ended by signal " + std::to_string(exit_.signal) : "stopped answering";
        return "exited with code " + std::to_string(exit_.code);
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
    bool skipped_ = false;
};

class UciRun : public CaseRun {
public:
    using CaseRun::CaseRun;

private:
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

    bool handshake()
    {
        engine_.send("uci");
        bool ok = engine_.expect("uciok").has_value();
        keep(engine_.before());
        if (!ok)
            return fail("no \"uciok\" after \"uci\"");
        if (config_.chess960)
            engine_.send("setoption name UCI_Chess960 value true");
        engine_.send("isready");
        ok = engine_.expect("readyok").has_value();
        keep(engine_.before());
        return ok || fail("no \"readyok\" after \"isready\"");
    }

    bool check() override
    {
        if (!start() || !handshake())
            return false;
        engine_.send(case_.position);
        std::size_t sentAt = lines_.size();
        engine_.send("go depth 4");
        auto best = answer();
        if (!best)
            return fail(ended_ ? "the engine " + howItEnded() : "no \"bestmove\" after \"go depth 4\" and \"stop\"");
        const bool refusing = case_.refused || (case_.mayRefuse && secondWord(*best) == "0000");
        if (refusing ? !refusal(*best, sentAt) : !legalAnswer(*best))
            return false;
        return quit();
    }

    bool refusal(const std::string& best, std::size_t sentAt)
    {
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
        // The engine still answers.
        engine_.send("isready");
        const bool ready = engine_.expect("readyok").has_value();
        keep(engine_.before());
        if (!ready)
            return engine_.outputEnded() ? endedAt("\"isready\" after the refusal")
                                         : fail("no \"readyok\" for \"isready\" after the refusal");
        lines_.push_back("readyok");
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
        auto position = chess::fromUciPosition(case_.position, &why, config_.chess960);
        if (!position)
            return fail("the table's position is refused by the rules: " + why);
        if (secondWord(best) == "0000" && config_.chess960)
            return fail("\"" + best + "\": the position, castling and all, must be taken");
        if (!chess::isLegal(*position, secondWord(best)))
            return fail("\"" + best + "\" is no legal move of the position sent");
        return true;
    }
};

// A line that plays, hints or shows thinking: "move ...", "Hint: ...", or
// thinking output "<ply> <score> <time> <nodes> ...".
bool playsOrThinks(const std::string& line)
{
    return line.starts_with("move ") || line.starts_with("Hint:") || isXboardThinkingLine(line);
}

class XboardRun : public CaseRun {
public:
    using CaseRun::CaseRun;

private:
    bool send(const std::string& line) { return engine_.send(line); }

    std::string moveCommand(const std::string& move) const { return features_.usermove ? "usermove " + move : move; }

    bool handshake()
    {
        send("xboard");
        send("protover 2");
        return readXboardFeatures(engine_, features_, lines_) || endedAt("the handshake");
    }

    // The lines read until the engine has taken every line sent so far: the
    // answer to "ping" (to an unknown word without it). Nullopt when the
    // output ended or no answer came (failed).
    std::optional<std::vector<std::string>> settle(const std::string& after)
    {
        ++probe_;
        const std::string token = features_.ping ? std::to_string(probe_) : "badpositionprobe" + std::to_string(probe_);
        send(features_.ping ? "ping " + token : token);
        auto answer = features_.ping ? engine_.expect("pong " + token) : engine_.expectMatch(".*" + token + ".*");
        std::vector<std::string> read = engine_.before();
        keep(read);
        if (answer) {
            lines_.push_back(*answer);
            return read;
        }
        if (engine_.outputEnded()) {
            endedAt(after);
            return std::nullopt;
        }
        fail(features_.ping ? "no \"pong " + token + "\" after " + after
                            : "no answer to the unknown word \"" + token + "\" after " + after);
        return std::nullopt;
    }

    // Reads for a window in which nothing needs to come.
    std::vector<std::string> readFor(Milliseconds window)
    {
        std::vector<std::string> read;
        auto until = std::chrono::steady_clock::now() + window;
        for (;;) {
            auto left = std::chrono::duration_cast<Milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            auto line = engine_.readLine(left);
            if (!line)
                break;
            read.push_back(*line);
        }
        keep(read);
        return read;
    }

    // The limits of a short search; "new" clears them. XBoard's order: some
    // engines take "level" for a new time control that clears the depth.
    void limits()
    {
        send("level 0 1 0");
        send("time 1000");
        send("otim 1000");
        send("sd 4");
        send("post");
    }

    // Sends the case's board: "setboard", or "edit" without it.
    bool sendBoard(const std::string& fen)
    {
        if (features_.setboard)
            return send("setboard " + fen);
        auto edit = xboardEditCommands(fen);
        if (!edit)
            return skip("\"edit\" cannot send this board");
        if (edit->blackToMove)
            send(moveCommand("a2a3"));
        for (const auto& command : edit->commands)
            send(command);
        return true;
    }

    bool check() override
    {
        if (case_.mayRefuse)
            return skip("a move list an engine may refuse is sent over UCI only");
        if (!start() || !handshake())
            return false;
        const XboardBadPosition sent = xboardBadPosition(case_);
        std::optional<chess::Position> board = chess::startPosition();
        board->chess960 = config_.chess960;
        if (!sent.fen.empty())
            board = chess::readFen(sent.fen, nullptr, config_.chess960);
        send("new");
        if (config_.chess960)
            send("variant fischerandom");
        limits();
        send("force");
        if (!sent.fen.empty() && (!sendBoard(sent.fen) || skipped_))
            return skipped_;
        if (!board)
            return refusedBoard();
        // Force mode: each legal move is played, an illegal one answered by
        // an error line and left out.
        chess::Position position = *board;
        int illegal = 0;
        for (const auto& move : sent.moves) {
            // Castling as XBoard writes it.
            const char* castling = move == chess::castlingMove(position, true)    ? "O-O"
                                   : move == chess::castlingMove(position, false) ? "O-O-O"
                                                                                   : nullptr;
            send(moveCommand(castling && config_.chess960 ? castling : move));
            if (!chess::makeMove(position, move))
                ++illegal;
        }
        auto read = settle("the board and its moves");
        if (!read)
            return false;
        int errors = 0;
        for (const auto& line : *read) {
            if (line.starts_with("move "))
                return fail("\"" + line + "\" in force mode");
            errors += isXboardErrorLine(line) ? 1 : 0;
        }
        if (errors < illegal)
            return fail(std::to_string(illegal) + " illegal move(s) sent, " + std::to_string(errors) +
                        " error line(s) read");
        if (config_.chess960 && errors > illegal)
            return fail("an error line answers the Chess960 board or its moves");
        return legalMoveOf(position, "the position sent", true) && quit();
    }

    // "go" must bring a move that is legal in `position`, or a resignation
    // where the engine may resign.
    bool legalMoveOf(const chess::Position& position, const std::string& what, bool mayResign = false)
    {
        send("go");
        auto line = engine_.expectMatch(mayResign ? "move .*|resign" : "move .*");
        keep(engine_.before());
        if (!line) {
            if (engine_.outputEnded())
                return endedAt("\"go\" on " + what);
            return fail("no \"move\" after \"go\" on " + what);
        }
        lines_.push_back(*line);
        if (*line == "resign")
            return true;
        if (!chess::isLegal(position, xboardMoveText(position, secondWord(*line))))
            return fail("\"" + *line + "\" is no legal move of " + what);
        return true;
    }

    // Lines sent to a refused board must bring no move, hint or thinking.
    bool nothingPlayed(const std::vector<std::string>& read, const std::string& after)
    {
        for (const auto& line : read)
            if (playsOrThinks(line))
                return fail("\"" + line + "\" after " + after + " on the refused board");
        return true;
    }

    bool refusedBoard()
    {
        auto read = settle("the refused board");
        if (!read)
            return false;
        if (std::none_of(read->begin(), read->end(), isXboardErrorLine))
            return fail("no error line answers the refused board");
        if (!nothingPlayed(*read, "the board"))
            return false;
        // Until "new" nothing moves: not "go" ...
        std::size_t from = lines_.size();
        send("go");
        readFor(config_.quietWindow);
        if (!settleQuiet("\"go\"", from))
            return false;
        // ... a move sent is an error ...
        send("force");
        send(moveCommand("e2e4"));
        read = settle("a move");
        if (!read)
            return false;
        if (std::none_of(read->begin(), read->end(), isXboardErrorLine))
            return fail("no error line answers a move sent to the refused board");
        if (!nothingPlayed(*read, "a move"))
            return false;
        // ... and neither a hint, analysis nor the other side plays.
        from = lines_.size();
        send("hint");
        if (!settleQuiet("\"hint\"", from))
            return false;
        if (features_.analyze) {
            from = lines_.size();
            send("analyze");
            readFor(config_.quietWindow);
            send("exit");
            if (!settleQuiet("\"analyze\"", from))
                return false;
        }
        if (features_.playother) {
            from = lines_.size();
            send("playother");
            readFor(config_.quietWindow);
            send("force");
            if (!settleQuiet("\"playother\"", from))
                return false;
        }
        // After "new" the engine plays again.
        send("new");
        limits();
        return legalMoveOf(chess::startPosition(), "the start position after \"new\"") && quit();
    }

    // Settles, then checks the lines read from index `from` on. False to stop
    // the case (failed).
    bool settleQuiet(const std::string& after, std::size_t from)
    {
        if (!settle(after))
            return false;
        return nothingPlayed(std::vector<std::string>(lines_.begin() + static_cast<std::ptrdiff_t>(from), lines_.end()),
                             after);
    }

    XboardFeatures features_;
    int probe_ = 0;
};

} // namespace

XboardBadPosition xboardBadPosition(const BadPositionCase& c)
{
    XboardBadPosition out;
    auto words = wordsOf(c.position);
    std::size_t i = 2;
    if (words.size() > 1 && words[1] == "fen")
        for (; i < words.size() && words[i] != "moves"; ++i)
            out.fen += (out.fen.empty() ? "" : " ") + words[i];
    if (i < words.size() && words[i] == "moves")
        out.moves.assign(words.begin() + static_cast<std::ptrdiff_t>(i) + 1, words.end());
    return out;
}

std::optional<XboardEdit> xboardEditCommands(const std::string& fen)
{
    auto fields = wordsOf(fen);
    if (fields.size() < 2 || (fields[1] != "w" && fields[1] != "b"))
        return std::nullopt;
    std::vector<std::string> white, black;
    int rank = 7, file = 0;
    for (char c : fields[0]) {
        if (c == '/') {
            if (file != 8 || rank == 0)
                return std::nullopt;
            --rank;
            file = 0;
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
        } else if (std::string("PNBRQKpnbrqk").find(c) != std::string::npos && file < 8) {
            std::string square{static_cast<char>('a' + file), static_cast<char>('1' + rank)};
            (std::isupper(static_cast<unsigned char>(c)) ? white : black)
                .push_back(std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(c)))) + square);
            ++file;
        } else {
            return std::nullopt;
        }
        if (file > 8)
            return std::nullopt;
    }
    if (rank != 0 || file != 8)
        return std::nullopt;
    XboardEdit edit;
    edit.blackToMove = fields[1] == "b";
    edit.commands = {"edit", "#"};
    edit.commands.insert(edit.commands.end(), white.begin(), white.end());
    edit.commands.push_back("c");
    edit.commands.insert(edit.commands.end(), black.begin(), black.end());
    edit.commands.push_back(".");
    return edit;
}

std::string xboardMoveText(const chess::Position& position, const std::string& move)
{
    if (move == "O-O" || move == "0-0")
        return chess::castlingMove(position, true);
    if (move == "O-O-O" || move == "0-0-0")
        return chess::castlingMove(position, false);
    std::string out;
    for (char c : move)
        if (c != '=')
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string secondWord(const std::string& line)
{
    auto words = wordsOf(line);
    return words.size() > 1 ? words[1] : std::string();
}

bool isXboardErrorLine(const std::string& line)
{
    for (const char* head : {"Error", "tellusererror ", "telluser ", "FEN error"})
        if (line.starts_with(head))
            return true;
    std::string start = line.substr(0, 12);
    for (char& c : start)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return start == "illegal move";
}

bool isXboardThinkingLine(const std::string& line)
{
    static const std::regex thinking(R"(\s*\d+[.&]?\s+[-+]?\d+\s+\d+\s+\d+(\s.*)?)");
    return std::regex_match(line, thinking);
}

BadPositionResult runBadPosition(const BadPositionsConfig& config, const BadPositionCase& c)
{
    if (config.protocol == BadPositionsProtocol::xboard) {
        XboardRun run(config, c);
        return run.run();
    }
    UciRun run(config, c);
    return run.run();
}

} // namespace enginetest

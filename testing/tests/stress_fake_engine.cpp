// Test double for the protocol stress: a tiny UCI and XBoard engine whose
// faults are switched on by arguments. Its best move is the first legal move
// of the position searched ("0000" for a position it does not take).
//   --readyok-first    a stopped search's "bestmove" comes after the next "readyok"
//   --exit-on-position a bare "position" ends the program with code 1
//   --deaf-after-go    after the first "go" nothing more is read
//   --no-ping          XBoard without "ping"; unknown words get an error line
//   --start-when-refused  a position the rules refuse leaves the start position
//   --exit-when-refused   a position the rules refuse ends the program with code 255
//   --two-scores       each search prints an info line with two scores
//   --no-setboard      XBoard without "setboard": boards come by "edit"
//   --cut-moves N      a UCI move list longer than N moves is played to move N
//   --refuse-moves N   a UCI move list longer than N moves is refused
//   --line-limit N     an input line longer than N characters ends the program as "quit" does
//   --st-lost-on-force "force" after "st" loses the move time: "go" then never answers
// "ponderhit" answers a ponder search at once. On a board without legal moves:
//   --ends-without-moves  "go ponder" and "go infinite" answer at once (after the
//                         next "readyok" with --readyok-first); "stop" and
//                         "ponderhit" then get nothing
//   --holds-without-moves a plain "go" waits for "stop"
//   --stop-answers-twice  "stop" brings two "bestmove" lines
// Searches written together with the lines after them (infinite-stop-at-once,
// pipelined-go), with a sound option and their faults:
//   --late-answer         a plain "go" read with more input behind it answers
//                         after the next line is handled (sound)
//   --pipelined-go-lost   a plain "go" read with more input behind it gets no "bestmove"
//   --go-dropped-during-search  a plain "go" read with more input behind it runs
//                         until "isready", "stop" or the next "go", which it drops
//   --stop-lost-with-go   a "stop" read together with its "go infinite" is lost
//   --mate-zero-on-quick-stop  that "stop" prints "info depth 1 time 0 nodes 1
//                         score mate 0 pv <move>" before the "bestmove"
// XBoard flows (testing/xboard_flows.h): "undo", "remove", "analyze" (a thinking
// line "1 0 0 1 <move>" for each board: after a move, "undo", "new", a board),
// "exit", "hard" (it ponders after its move until the next command, on the
// first legal reply), "?", "result", "hint" ("Hint: <the reply it ponders
// on>"); a "go" with more than 300 s on the clock ("time") searches until "?", and
// "new" or "force" ends that search with no move. Its faults:
//   --no-remove           "remove" is an unknown command
//   --stale-move-on-new   "new" during a search or ponder search sends the old search's move
//   --stale-move-on-force the same for "force", which also plays it on the board
//   --analysis-stops-on-move  a move in analysis ends it silently
//   --record N            a game record of N plies: a move past it is refused by an
//                         error line, a "go" that would move past it too
//   --record-full-illegal with --record: a move past it is refused as XBoard refuses
//                         a move, "Illegal move (game record full): ..." (sound)
//   --long-game-silent    with --record: the "go" that cannot move is not answered
//   --long-game-unrecorded-move  with --record: it sends a move it does not record
//   --long-game-move-after-error with --record: an error line, then a move it does not record
//   --silent-after-result after "result" only "ping" is answered
//   --no-analyze          announces analyze=0
//   --no-colors           announces colors=0
//   --go-ignored-while-pondering  a "go" during a ponder search does nothing
//   --move-now-lost-after-ponder-go  "?" is lost in a search that a "go" during
//                         a ponder search started
//   --no-hint             "hint" is not answered; after "post" a thinking line
//                         "1 0 0 1 <move> <reply>" comes before its move (sound)
//   --short-pv            with --no-hint: the pv holds its move only (sound)
// and of the search after a ponder hit (the user plays the reply it ponders on):
//   --move-now-lost-after-ponder-hit  "?" is lost in it
//   --force-after-ponder-hit-undoes-reply  "force" in it takes the reply back
//   --easy-kills-hit-search  "easy" ends it with no move
// "go" on a board without a move claims the result; after its own move it
// claims a draw in a dead position or at 100 half-moves without a capture or
// pawn move. Faults of these and of "white"/"black", "go" after "result", and
// "?" with "go":
//   --colors-clear-history "white" and "black" empty the take-back history
//   --silent-on-finished-board "go" on a board without a move is not answered
//   --mate-claimed-as-draw a mate is claimed as "1/2-1/2 {Stalemate}"
//   --silent-go-after-result "go" after "result" (before "new") is not answered
//   --move-now-lost-with-go a "?" read together with the "go" before it is lost
//   --false-draw-claim    a draw is claimed after its move wherever only minor
//                         pieces are left
//   --fifty-claim-early   the fifty-move draw is claimed at 99 half-moves
// Chess960 ("UCI_Chess960" true, "variant fischerandom"), with its faults:
//   --960-files-dropped   castling rights written as rook files are dropped
//   --960-kq-corners      K/Q/k/q name the h- and a-file rooks
//   --960-castles         a castling right of the side to move is played, legal or not
// Over XBoard it refuses a board the rules refuse with "tellusererror Illegal
// position" and plays nothing until "new" (the two faults above apply too).
// It announces analyze=1; "sd" makes a "go" answer at once. Board switches and
// time controls (analysis-switches, board-during-search, analyze-feature and
// board-keeps-time), with a sound option and their faults:
//   --slow-st             a "go" after "st N" searches for N tenths of a second
//                         (printing "1 0 0 1 <move>" first after "post"); a board,
//                         "go", "?" and other game commands read meanwhile end it
//   --analysis-lags-board after a board switch in analysis, a thinking line of the
//                         board before comes after the answer to the next "ping"
//   --search-runs-on      --slow-st, but a board read during the search leaves it
//                         running, and a "go" then searches after it
//   --analyze-unsaid      analyze=1 is not announced
//   --board-drops-clock   a board set drops the "level" clock: "go" then thinks a
//                         third of the time left
//   --search-lags-board   --slow-st, but after a board read during the search, a
//                         thinking line of the old search comes after the answer to
//                         the next "ping", before any of the new search
// It announces variants="normal,fischerandom"; "--variants LIST" announces LIST
// in its place ("-": no variants feature). Lines strict interfaces cannot read:
//   --move-trailing-blank     "move <move> " over XBoard
//   --bestmove-trailing-blank "bestmove <move> " over UCI
// UCI checks (testing/uci_flows.h, UciChecks below): it prints "MultiPV" and
// "UCI_Chess960" and matches option names and check values in any case; with
// MultiPV N it prints "info depth 1 time 0 nodes 1 multipv K score cp 0 pv
// <move K>" for its first N legal moves, those that mate at once first; on a
// board of at most five pieces it prints "info depth 3 time 0 nodes 1 score
// mate N pv <move>" for a mate within two moves, with a move that keeps it.
// Every scored line carries "time 0 nodes 1" (so below where not given). Its
// faults:
//   --go-again-moves-on   a "go" without a new "position" searches the board
//                         after its last "bestmove"
//   --case-sensitive-options  option names and check values match as printed only
//   --field-after-pv      each search prints "info depth 1 score cp 0 pv <move> hashfull 0"
//   --scores-without-nodes  scored lines carry "time" only
//   --multipv-without-time  MultiPV lines carry neither "time" nor "nodes"
// Mates as proofs (mate-proof), faults of the mate line and the MultiPV lines:
//   --mate-of-another-move  the mate line's pv is a move with another distance
//   --shorter-mate-on-best-line  a side that is mated shows the move mated
//                         soonest, with its own distance ("score mate -1")
//   --mate-one-as-bound   a mate in 1 is "score mate 1 lowerbound", mated in 1
//                         "score mate -1 upperbound"
//   --mates-after-other-rows  the MultiPV lines show moves that mate at once last
//   --stale-mate-after-multipv-change  the first search after a MultiPV change
//                         shows the last mate line's N in MultiPV lines 2 and on
//   --mate-as-cp          a mate is "score cp 32764" (or -32764)
//   --mate-in-plies       a mate is "score mate N" with N in plies
//   --hash-mate-distance  after the first search of the process the mate line
//                         is "info depth 7 seldepth 14 score mate N" with N
//                         18 moves longer, as if taken from the hash at
//                         another distance from the root
//   --isready-ends-refused  "isready" after a refused position ends the program with code 1
// The line of the move played (testing/last_line.h), with a sound option and
// its fault:
//   --shows-line          each UCI search ends with "info depth 2 time 0 nodes 1
//                         score cp 0 pv <its move>" (sound)
//   --plays-off-line      that line names its second legal move, and over XBoard
//                         (after "post") "2 0 0 1 <its second legal move>" comes
//                         before its move
//   --silent-multipv      MultiPV prints no lines of its own (sound: nothing to see)
// A MultiPV change with no search running (multipv-change), with a sound option
// and its fault; with either, a MultiPV 1 search of a board with two moves or
// more prints "info depth 1 score cp 0 upperbound pv <move 2>", then "info depth
// 1 score cp 0 pv <move 1>":
//   --reprints-lines      a changed MultiPV count prints the exact line again,
//                         "info depth 1 multipv 1 score cp 0 pv <move 1>" (sound)
//   --reprints-bounds     it prints the bound again too, as a score: "info depth 1
//                         multipv 2 score cp 0 pv <move 2>"
//   --reprints-other-board  as --reprints-lines, but a "position" keeps the lines:
//                         a change after it prints the last board's line
// Scid's serious-game start and ponder hits that keep the clock (start_checks
// scid-start, fixed_time's ponder-hit checks), with their faults:
//   --silent-until-uci    lines before "uci" get no answer
//   --ends-on-first-setoption  a first line "setoption ..." ends the program with code 1
//   --ponder-time-added   after a ponder hit the move comes after the time pondered:
//                         over XBoard "st N" seconds more, over UCI on "ponderhit"
#include "testing/chess_rules.h"
#include "testing/fen_writer.h"
#include "testing/engine_process.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

using enginetest::chess::Position;

// The number after `option` among the arguments, or -1.
int numberAfter(int argc, char** argv, const std::string& option)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (argv[i] == option)
            return std::atoi(argv[i + 1]);
    return -1;
}

// A "position" line with at most `keep` moves of its list.
std::string cutMoves(const std::string& line, int keep)
{
    std::istringstream in(line);
    std::string out, word;
    int moves = -1; // counting from "moves"
    while (in >> word && moves < keep) {
        out += (out.empty() ? "" : " ") + word;
        if (moves >= 0 || word == "moves")
            ++moves;
    }
    return out;
}

// The number of moves in a "position" line's list.
int moveCount(const std::string& line)
{
    auto at = line.find(" moves");
    if (at == std::string::npos)
        return 0;
    std::istringstream in(line.substr(at + 6));
    int n = 0;
    for (std::string word; in >> word;)
        ++n;
    return n;
}

// The FEN of a board set up by "edit": the castling rights its kings and
// rooks allow, no en-passant square.
std::string editedFen(const std::array<char, 64>& board, bool whiteToMove)
{
    Position edited;
    edited.board = board;
    edited.whiteToMove = whiteToMove;
    std::fill(std::begin(edited.castle), std::end(edited.castle), true);
    return enginetest::chess::toFen(edited);
}

// The castling field of a FEN as a faulty Chess960 reader takes it. `line`
// holds the FEN from its word `at` on.
std::string faultyCastling(const std::string& line, std::size_t at, bool dropFiles, bool corners)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    if (words.size() <= at + 2 || (at == 2 && words[1] != "fen"))
        return line;
    std::string& field = words[at + 2];
    std::string out;
    for (char c : field) {
        const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const bool file = letter >= 'a' && letter <= 'h';
        if (dropFiles && file)
            continue;
        out += !corners || file ? c : c == 'K' ? 'H' : c == 'Q' ? 'A' : c == 'k' ? 'h' : c == 'q' ? 'a' : c;
    }
    field = out.empty() ? "-" : out;
    std::string joined;
    for (const auto& w : words)
        joined += (joined.empty() ? "" : " ") + w;
    return joined;
}

// Searches that end by time on a thread of their own, one after another:
// each prints "1 0 0 1 <move>" as it starts (after "post") and "move <move>"
// when its time is up, unless cancelled first.
class TimedSearches {
public:
    ~TimedSearches() { cancel(); }
    TimedSearches() = default;
    TimedSearches(const TimedSearches&) = delete;
    TimedSearches& operator=(const TimedSearches&) = delete;

    bool running()
    {
        std::lock_guard lock(mutex_);
        return !jobs_.empty();
    }
    // Queues a search that ends with `move`; the first starts at once.
    void add(const std::string& move, bool post, std::chrono::milliseconds length)
    {
        std::unique_lock lock(mutex_);
        jobs_.push_back({move, post, length});
        if (!active_) {
            if (thread_.joinable())
                thread_.join();
            active_ = true;
            thread_ = std::thread([this] { run(); });
        }
    }
    // Ends every search; returns the move of the one running, or empty.
    std::string cancel()
    {
        std::string move;
        {
            std::lock_guard lock(mutex_);
            if (!jobs_.empty())
                move = jobs_.front().move;
            jobs_.clear();
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable())
            thread_.join();
        std::lock_guard lock(mutex_);
        stop_ = false;
        return move;
    }
    // The moves sent since the last call.
    std::vector<std::string> takeMoves()
    {
        std::lock_guard lock(mutex_);
        return std::exchange(made_, {});
    }

private:
    struct Job {
        std::string move;
        bool post;
        std::chrono::milliseconds length;
    };
    // One write per line, beside the main thread's std::cout lines.
    static void write(const std::string& line)
    {
        const std::string text = line + "\n";
        if (::write(1, text.data(), text.size()) < 0)
            return;
    }
    void run()
    {
        std::unique_lock lock(mutex_);
        while (!jobs_.empty() && !stop_) {
            const Job job = jobs_.front();
            if (job.post)
                write("1 0 0 1 " + job.move);
            if (wake_.wait_for(lock, job.length, [this] { return stop_; }))
                break;
            jobs_.pop_front();
            write("move " + job.move);
            made_.push_back(job.move);
        }
        active_ = false;
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::vector<std::string> made_;
    bool stop_ = false, active_ = false;
    std::thread thread_;
};

// The fake's side of the UCI checks: MultiPV, option names in any case, mate
// scores, "go" again without "position", and the faults of each.
class UciChecks {
public:
    explicit UciChecks(const std::set<std::string>& faults) : faults_(faults) {}

    void printOptions(const std::function<void(const std::string&)>& say) const
    {
        say("option name MultiPV type spin default 1 min 1 max 4");
        say("option name UCI_Chess960 type check default false");
    }

    // A "setoption" line with the name and a check value of the options above
    // as printed, however they were written (unless the fault).
    std::string canonical(const std::string& line) const
    {
        static const std::string head = "setoption name ";
        if (has("--case-sensitive-options") || lowered(line.substr(0, head.size())) != head)
            return line;
        for (const std::string name : {"MultiPV", "UCI_Chess960"}) {
            const std::string rest = line.substr(std::min(line.size(), head.size() + name.size()));
            if (lowered(line.substr(head.size(), name.size())) != lowered(name) || !lowered(rest).starts_with(" value "))
                continue;
            std::string value = rest.substr(7);
            if (lowered(value) == "true" || lowered(value) == "false")
                value = lowered(value);
            return head + name + " value " + value;
        }
        return line;
    }

    // Takes the lines only these checks know; true when `line` was one.
    // `searching`: a search runs.
    bool take(const std::string& line, bool& chess960, bool searching,
              const std::function<void(const std::string&)>& say)
    {
        if (line.starts_with("setoption name MultiPV value ")) {
            const int n = std::atoi(line.c_str() + 29);
            const int before = multiPv_;
            multiPv_ = n >= 1 && n <= 4 ? n : multiPv_;
            if (multiPv_ != before && !searching && !shown_.empty()) {
                say("info depth 1" + stats(true) + " multipv 1 score cp 0 pv " + shown_);
                if (multiPv_ > 1 && !bound_.empty() && has("--reprints-bounds"))
                    say("info depth 1" + stats(true) + " multipv 2 score cp 0 pv " + bound_);
            }
            changed_ = changed_ || multiPv_ != before;
            return true;
        }
        if (line == "setoption name UCI_Chess960 value false") {
            chess960 = false;
            return true;
        }
        if (line.starts_with("position")) {
            searched_ = false;
            if (!has("--reprints-other-board")) {
                shown_.clear();
                bound_.clear();
            }
        }
        return false;
    }

    // "isready" on a refused board ends the program (the fault).
    bool endsOn(const std::string& word, const std::optional<Position>& position) const
    {
        return word == "isready" && !position && has("--isready-ends-refused");
    }

    // Before the UCI "go" that searches `position`; `best` is the last
    // search's move.
    void go(std::optional<Position>& position, const std::string& best,
            const std::function<std::string(const std::optional<Position>&)>& bestFor,
            const std::function<void(const std::string&)>& say)
    {
        if (searched_ && position && best != "0000" && has("--go-again-moves-on"))
            enginetest::chess::makeMove(*position, best);
        searched_ = true;
        shown_.clear();
        bound_.clear();
        if (!position)
            return;
        const auto moves = enginetest::chess::legalMoves(*position);
        if (moves.empty())
            return;
        const bool reprints = has("--reprints-lines") || has("--reprints-bounds") || has("--reprints-other-board");
        if (multiPv_ == 1 && moves.size() >= 2 && reprints) {
            bound_ = moves[1];
            shown_ = moves[0];
            say("info depth 1" + stats(false) + " score cp 0 upperbound pv " + bound_);
            say("info depth 1" + stats(false) + " score cp 0 pv " + shown_);
        }
        if (has("--field-after-pv"))
            say("info depth 1" + stats(false) + " score cp 0 pv " + bestFor(position) + " hashfull 0");
        const bool stale = std::exchange(changed_, false) && !lastMate_.empty() && has("--stale-mate-after-multipv-change");
        const auto rows = rowOrder(*position, moves);
        for (int k = 1; k <= multiPv_ && multiPv_ > 1 && !has("--silent-multipv") && k <= static_cast<int>(rows.size());
             ++k)
            say("info depth 1" + stats(true) + " multipv " + std::to_string(k) + " score " +
                (stale && k > 1 ? "mate " + lastMate_ : "cp 0") + " pv " + rows[static_cast<std::size_t>(k - 1)]);
        mateLine(*position, moves, say);
        if (has("--shows-line"))
            say("info depth 2" + stats(false) + " score cp 0 pv " + bestFor(position));
        else if (has("--plays-off-line") && moves.size() >= 2)
            say("info depth 2" + stats(false) + " score cp 0 pv " + moves[1]);
    }

private:
    bool has(const char* fault) const { return faults_.count(fault) > 0; }

    // The fields every scored line carries (unless the faults): MultiPV
    // lines are `row`s.
    std::string stats(bool row) const
    {
        if (row && has("--multipv-without-time"))
            return "";
        return has("--scores-without-nodes") ? " time 0" : " time 0 nodes 1";
    }

    // The MultiPV lines' moves: those that mate in 1 first (last with the
    // fault), then the others in the order of the legal moves.
    static bool matesAtOnce(const Position& position, const std::string& move)
    {
        Position after = position;
        enginetest::chess::makeMove(after, move);
        return enginetest::chess::legalMoves(after).empty() && enginetest::chess::inCheck(after, after.whiteToMove);
    }
    std::vector<std::string> rowOrder(const Position& position, std::vector<std::string> moves) const
    {
        const bool last = has("--mates-after-other-rows");
        std::stable_partition(moves.begin(), moves.end(),
                              [&](const std::string& move) { return matesAtOnce(position, move) != last; });
        return moves;
    }

    // On a board of at most five pieces, a mate within two moves: "info depth
    // 3 score mate N pv <a move that keeps it>", and the faults of its score.
    void mateLine(const Position& position, const std::vector<std::string>& moves,
                  const std::function<void(const std::string&)>& say)
    {
        int pieces = 0;
        for (char c : position.board)
            pieces += c != '.';
        const int mate = pieces <= 5 ? enginetest::chess::mateDistance(position, 2) : 0;
        if (mate == 0)
            return;
        std::string move, other, quickest;
        int quickestMate = 0;
        for (const auto& m : moves) {
            const int after = enginetest::chess::mateDistanceAfter(position, m, 2);
            if (after == mate && move.empty())
                move = m;
            else if (after != mate && other.empty())
                other = m;
            if (after < 0 && (quickestMate == 0 || after > quickestMate)) {
                quickestMate = after;
                quickest = m;
            }
        }
        int shown = mate;
        if (has("--mate-of-another-move") && !other.empty())
            move = other;
        if (has("--shorter-mate-on-best-line") && quickestMate != 0) {
            move = quickest;
            shown = quickestMate;
        }
        const bool fromHash = has("--hash-mate-distance") && std::exchange(mateShown_, true);
        if (fromHash)
            shown += shown > 0 ? 18 : -18;
        lastMate_ = std::to_string(shown);
        const int plies = shown > 0 ? 2 * shown - 1 : 2 * shown;
        const char* bound = !has("--mate-one-as-bound") ? "" : shown == 1 ? " lowerbound" : shown == -1 ? " upperbound" : "";
        const std::string score = has("--mate-as-cp")      ? "cp " + std::to_string(shown > 0 ? 32764 : -32764)
                                  : has("--mate-in-plies") ? "mate " + std::to_string(plies)
                                                           : "mate " + std::to_string(shown) + bound;
        say((fromHash ? "info depth 7 seldepth 14" : "info depth 3") + stats(false) + " score " + score + " pv " + move);
    }

    static std::string lowered(std::string text)
    {
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    }

    const std::set<std::string>& faults_;
    int multiPv_ = 1;
    bool searched_ = false; // a "go" since the last "position"
    // The last search's exact line and bound (--reprints-lines, --reprints-bounds).
    std::string shown_, bound_;
    bool changed_ = false; // MultiPV changed since the last search
    std::string lastMate_; // N of the last mate line
    bool mateShown_ = false; // a mate line printed by this process

};

// Scid's start and ponder hits: the faults of start_checks scid-start and of
// fixed_time's ponder-hit checks.
class StartAndPonder {
public:
    explicit StartAndPonder(const std::set<std::string>& faults)
        : silent_(faults.count("--silent-until-uci") > 0),
          endsOnSetoption_(faults.count("--ends-on-first-setoption") > 0), addsPonderTime_(faults.count("--ponder-time-added") > 0)
    {
    }

    // Whether `line` is dropped unanswered; `ends` is set where it ends the program.
    bool drops(const std::string& line, bool& ends)
    {
        const bool first = std::exchange(first_, false);
        ends = first && endsOnSetoption_ && line.starts_with("setoption");
        spoken_ = spoken_ || line == "uci" || line == "xboard";
        return ends || (silent_ && !spoken_);
    }
    // A ponder search starts (after the engine's move, or "go ponder").
    void ponders() { since_ = std::chrono::steady_clock::now(); }
    // A ponder hit: with the fault, the time pondered (and `extra`) passes first.
    void hit(std::chrono::milliseconds extra = {}) const
    {
        if (addsPonderTime_)
            std::this_thread::sleep_for(std::chrono::steady_clock::now() - since_ + extra);
    }

private:
    bool silent_, endsOnSetoption_, addsPonderTime_;
    bool first_ = true, spoken_ = false;
    std::chrono::steady_clock::time_point since_{};
};

} // namespace

int main(int argc, char** argv)
{
    std::set<std::string> faults(argv + 1, argv + argc);
    StartAndPonder startAndPonder(faults);
    const int cutAt = numberAfter(argc, argv, "--cut-moves");
    const int refuseAbove = numberAfter(argc, argv, "--refuse-moves");
    const int lineLimit = numberAfter(argc, argv, "--line-limit");
    const int record = numberAfter(argc, argv, "--record");
    auto has = [&](const char* f) { return faults.count(f) > 0; };
    std::string line;
    bool searching = false, deferred = false, ponderSearch = false;
    bool xboard = false, force = false, engineWhite = false;
    bool moveTime = false, endless = false; // "st" in force; "go" searches without end
    const bool moveBlank = has("--move-trailing-blank"), bestmoveBlank = has("--bestmove-trailing-blank");
    auto say = [&](const std::string& text) {
        const bool blank = (moveBlank && text.starts_with("move ")) || (bestmoveBlank && text.starts_with("bestmove "));
        std::cout << text << (blank ? " " : "") << std::endl;
    };
    std::optional<enginetest::chess::Position> position = enginetest::chess::startPosition();
    std::string best = "0000";
    bool chess960 = false;
    auto bestFor = [&](const std::optional<enginetest::chess::Position>& p) {
        if (p && has("--960-castles"))
            for (int right : {p->whiteToMove ? 0 : 2, p->whiteToMove ? 1 : 3})
                if (p->castle[right])
                    for (int king = 0; king < 64; ++king)
                        if (p->board[king] == (p->whiteToMove ? 'K' : 'k'))
                            return std::string{static_cast<char>('a' + king % 8), static_cast<char>('1' + king / 8),
                                               static_cast<char>('a' + p->castleRook[right] % 8),
                                               static_cast<char>('1' + p->castleRook[right] / 8)};
        auto moves = p ? enginetest::chess::legalMoves(*p) : std::vector<std::string>{};
        return moves.empty() ? std::string("0000") : moves.front();
    };
    // A board as this engine reads it, its faults and all.
    auto readBoard = [&](const std::string& text, std::size_t fenAt) {
        return chess960 ? faultyCastling(text, fenAt, has("--960-files-dropped"), has("--960-kq-corners")) : text;
    };
    // XBoard flows: the positions before each move of the game, the analysis,
    // a search that waits for "?", a ponder search, the clock in centiseconds.
    std::vector<Position> history;
    bool analyzing = false, pending = false, pondering = false, hard = false, afterResult = false;
    bool fromPonder = false; // the search was started by a "go" during a ponder search
    bool afterHit = false;   // the search follows a ponder hit
    bool post = false;
    long clockLeft = 0;
    auto thinking = [&] {
        if (analyzing && position)
            say("1 0 0 1 " + bestFor(position));
    };
    auto play = [&](const std::string& move) {
        history.push_back(*position);
        return enginetest::chess::makeMove(*position, move);
    };
    auto recordFull = [&] { return record >= 0 && static_cast<int>(history.size()) >= record; };
    // The claim at a board where the side to move has no move.
    auto claimFinished = [&] {
        if (has("--silent-on-finished-board"))
            return;
        const bool mated = enginetest::chess::inCheck(*position, position->whiteToMove);
        say(!mated || has("--mate-claimed-as-draw") ? "1/2-1/2 {Stalemate}"
            : position->whiteToMove                 ? "0-1 {Black mates}"
                                                    : "1-0 {White mates}");
    };
    // A draw claim for lack of material or by the fifty moves after its move.
    auto claimDraw = [&] {
        bool minorsOnly = true;
        for (char piece : position->board)
            minorsOnly = minorsOnly && std::string("PpRrQq").find(piece) == std::string::npos;
        if (enginetest::chess::deadPosition(*position) || (minorsOnly && has("--false-draw-claim")))
            say("1/2-1/2 {Insufficient material}");
        else if (position->halfmoves >= (has("--fifty-claim-early") ? 99 : 100))
            say("1/2-1/2 {50 move rule}");
    };
    // The engine's move, when it is its turn.
    auto engineMove = [&](bool now) {
        if (!position || engineWhite != position->whiteToMove || analyzing)
            return;
        best = bestFor(position);
        if (best == "0000") {
            claimFinished();
            return;
        }
        if (recordFull()) {
            if (has("--long-game-silent"))
                return;
            if (!has("--long-game-unrecorded-move"))
                say("Error (game record full): no move");
            if (has("--long-game-unrecorded-move") || has("--long-game-move-after-error"))
                say("move " + best);
            return;
        }
        if (!now && clockLeft > 30000) {
            pending = true;
            return;
        }
        pending = afterHit = false;
        if (post && xboard && has("--no-hint")) {
            Position after = *position;
            enginetest::chess::makeMove(after, best);
            const std::string reply = has("--short-pv") ? "0000" : bestFor(after);
            say("1 0 0 1 " + best + (reply == "0000" ? "" : " " + reply));
        }
        if (const auto moves = enginetest::chess::legalMoves(*position);
            post && xboard && moves.size() >= 2 && has("--plays-off-line"))
            say("2 0 0 1 " + moves[1]);
        play(best);
        say("move " + best);
        claimDraw();
        pondering = hard;
        startAndPonder.ponders();
    };
    // A search or ponder search ended by `command`.
    auto endSearch = [&](const std::string& command) {
        if (pending || pondering) {
            std::optional<Position> searched = position;
            if (pondering && searched && !enginetest::chess::legalMoves(*searched).empty())
                enginetest::chess::makeMove(*searched, enginetest::chess::legalMoves(*searched).front());
            const std::string stale = bestFor(searched);
            if (stale != "0000" && command == "new" && has("--stale-move-on-new"))
                say("move " + stale);
            if (stale != "0000" && command == "force" && has("--stale-move-on-force")) {
                say("move " + stale);
                if (pending)
                    play(stale);
            }
        }
        if (pending && afterHit && command == "force" && has("--force-after-ponder-hit-undoes-reply") &&
            !history.empty()) {
            position = history.back();
            history.pop_back();
        }
        pending = pondering = afterHit = false;
    };
    // Board switches and time controls: timed searches, "sd", and the faults
    // of their flows. Returns true when it took the line whole.
    const bool lateRead = has("--search-lags-board");
    const bool slowSt = has("--slow-st") || has("--search-runs-on") || lateRead;
    TimedSearches timed;
    std::optional<Position> timedBoard, analysed, lagging;
    int stTenths = 0;
    bool depthLimit = false, clockDropped = false;
    auto boardFlowLine = [&](const std::string& text, const std::string& command) {
        for (const auto& move : timed.takeMoves())
            if (position && enginetest::chess::isLegal(*position, move))
                play(move);
        if (command == "sd") {
            depthLimit = true;
            return true;
        }
        if (command == "st")
            stTenths = std::atoi(text.c_str() + 2);
        if (command == "new" || command == "level" || command == "st")
            depthLimit = clockDropped = false;
        if ((command == "setboard" || command == "edit") && has("--board-drops-clock"))
            clockDropped = true;
        if (has("--analysis-lags-board") && command == "analyze" && position) {
            if (analysed && enginetest::chess::positionKey(*analysed) != enginetest::chess::positionKey(*position))
                lagging = analysed;
            analysed = position;
        }
        if (command == "ping" && lagging && !has("--no-ping")) {
            say("pong" + text.substr(4));
            say("1 0 0 1 " + bestFor(lagging));
            lagging.reset();
            return true;
        }
        const bool endsSearch = command == "new" || command == "force" || command == "setboard" ||
                                command == "edit" || command == "go" || command == "playother" || command == "?" ||
                                command == "quit" || command == "undo" || command == "remove" ||
                                command == "result" || command == "analyze" || command == "usermove" ||
                                enginetest::isCoordinateMove(command);
        if (lateRead && timed.running() && (command == "setboard" || command == "edit"))
            lagging = timedBoard;
        const bool runsOn = has("--search-runs-on");
        if (timed.running() && endsSearch && !(runsOn && (command == "setboard" || command == "edit"))) {
            if (runsOn && command == "go" && position) {
                // After the running search, on the board after its move where no board came.
                Position next = *position;
                if (timedBoard && enginetest::chess::positionKey(*timedBoard) == enginetest::chess::positionKey(next))
                    enginetest::chess::makeMove(next, bestFor(next));
                if (bestFor(next) != "0000")
                    timed.add(bestFor(next), post, std::chrono::milliseconds(100 * stTenths));
                timedBoard = next;
                return true;
            }
            const std::string move = timed.cancel();
            if (command == "?" && !move.empty()) {
                play(move);
                say("move " + move);
                return true;
            }
        }
        const bool onDroppedClock = clockDropped && !moveTime;
        if (command == "go" && position && !analyzing && !endless && ((slowSt && moveTime) || onDroppedClock) &&
            bestFor(position) != "0000") {
            force = false;
            engineWhite = position->whiteToMove;
            timed.add(bestFor(position), post && !lagging,
                      std::chrono::milliseconds(onDroppedClock ? clockLeft * 10 / 3 : 100 * stTenths));
            timedBoard = position;
            return true;
        }
        if (command == "go" && depthLimit)
            clockLeft = 0;
        return false;
    };
    // --move-now-lost-with-go: a buffered input shows what came with "go".
    const bool loseMoveNow = has("--move-now-lost-with-go");
    const bool readsAhead = loseMoveNow || has("--late-answer") || has("--pipelined-go-lost") ||
                            has("--stop-lost-with-go") || has("--mate-zero-on-quick-stop") ||
                            has("--go-dropped-during-search");
    if (readsAhead)
        std::ios::sync_with_stdio(false);
    bool quickStop = false;  // the line before was a "go infinite" read with more input behind it
    std::string lateAnswer;  // --late-answer: the move owed after the next line
    std::string running;     // --go-dropped-during-search: the move of the search that runs
    auto endRunning = [&] {
        if (!running.empty())
            say("bestmove " + std::exchange(running, ""));
    };
    struct AtEnd {
        std::function<void()> run;
        ~AtEnd() { run(); }
    };
    bool goWithMore = false; // the line before was a "go" read with more input
    UciChecks uciChecks(faults);
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (bool ends = false; startAndPonder.drops(line, ends)) {
            if (ends)
                return 1;
            continue;
        }
        const bool withMore = readsAhead && std::cin.rdbuf()->in_avail() > 0;
        const bool stopWithGo = std::exchange(quickStop, false) && line == "stop";
        const AtEnd answerLate{[&, owed = std::exchange(lateAnswer, "")] {
            if (!owed.empty())
                say("bestmove " + owed);
        }};
        // UCI checks
        line = uciChecks.canonical(line);
        if (!xboard && uciChecks.take(line, chess960, searching, say))
            continue;
        if (!xboard && uciChecks.endsOn(line.substr(0, line.find(' ')), position))
            return 1;
        if (!xboard && line.substr(0, line.find(' ')) == "go" && running.empty())
            uciChecks.go(position, best, bestFor, say);
        const bool lost = goWithMore && line == "?";
        goWithMore = loseMoveNow && line == "go" && std::cin.rdbuf()->in_avail() > 0;
        if (lost)
            continue;
        if (lineLimit >= 0 && line.size() > static_cast<std::size_t>(lineLimit))
            return 0;
        std::string word = line.substr(0, line.find(' '));
        if (afterResult && has("--silent-after-result") && word != "ping")
            continue;
        if (boardFlowLine(line, word))
            continue;
        if (word == "new" || word == "force" || word == "setboard" || word == "edit" || word == "quit")
            endSearch(word);
        if (word == "uci") {
            say("id name Fake");
            say("option name Hash type spin default 16 min 1 max 1024");
            say("option name Style type combo default Solid var Solid var Risky");
            say("option name Clear Hash type button");
            uciChecks.printOptions(say);
            say("uciok");
        } else if (line == "setoption name UCI_Chess960 value true" || line == "variant fischerandom") {
            chess960 = true;
        } else if (word == "isready") {
            say("readyok");
            endRunning();
            if (deferred)
                say("bestmove " + best);
            deferred = false;
        } else if (word == "xboard") {
            xboard = true;
        } else if (word == "go" && !xboard && !running.empty()) {
            endRunning(); // and this "go" is dropped
        } else if (word == "go" && !xboard) {
            if (has("--deaf-after-go"))
                for (;;)
                    std::this_thread::sleep_for(std::chrono::seconds(1));
            best = bestFor(position);
            if (has("--two-scores"))
                say("info depth 1 time 0 nodes 1 score cp 5 mate 2 pv e2e4");
            const bool noMoves = position && best == "0000";
            ponderSearch = line.find("ponder") != std::string::npos;
            if (ponderSearch)
                startAndPonder.ponders();
            const bool waits = ponderSearch || line.find("infinite") != std::string::npos;
            if (waits && noMoves && has("--ends-without-moves")) {
                if (has("--readyok-first"))
                    deferred = true;
                else
                    say("bestmove " + best);
            } else if (waits || (noMoves && has("--holds-without-moves")))
                searching = true;
            else if (withMore && has("--pipelined-go-lost"))
                ; // dropped
            else if (withMore && has("--late-answer"))
                lateAnswer = best;
            else if (withMore && has("--go-dropped-during-search"))
                running = best;
            else
                say("bestmove " + best);
            quickStop = waits && withMore;
        } else if (stopWithGo && searching && has("--stop-lost-with-go")) {
        } else if (word == "stop" || (word == "ponderhit" && ponderSearch)) {
            if (word == "ponderhit" && searching)
                startAndPonder.hit();
            endRunning();
            if (searching && stopWithGo && best != "0000" && has("--mate-zero-on-quick-stop"))
                say("info depth 1 time 0 nodes 1 score mate 0 pv " + best);
            if (searching && has("--readyok-first") && word == "stop")
                deferred = true;
            else if (searching)
                say("bestmove " + best);
            if (searching && word == "stop" && has("--stop-answers-twice"))
                say("bestmove " + best);
            searching = false;
        } else if (line == "position" && has("--exit-on-position")) {
            return 1;
        } else if (word == "position" && refuseAbove >= 0 && moveCount(line) > refuseAbove) {
            position.reset();
            say("info string position refused: more than " + std::to_string(refuseAbove) + " moves");
        } else if (word == "position") {
            std::string why;
            position =
                enginetest::chess::fromUciPosition(readBoard(cutAt >= 0 ? cutMoves(line, cutAt) : line, 2), &why, chess960);
            if (!position && has("--exit-when-refused"))
                return 255;
            if (!position && has("--start-when-refused"))
                position = enginetest::chess::startPosition();
            else if (!position)
                say("info string position refused: " + why);
        } else if (word == "protover") {
            std::string setboard = has("--no-setboard") ? " setboard=0" : " setboard=1";
            if (has("--no-analyze"))
                setboard += " analyze=0";
            else if (!has("--analyze-unsaid"))
                setboard += " analyze=1";
            if (has("--no-colors"))
                setboard += " colors=0";
            int at = 1;
            while (at + 1 < argc && std::string(argv[at]) != "--variants")
                ++at;
            const std::string variants = at + 1 < argc ? argv[at + 1] : "normal,fischerandom";
            if (variants != "-")
                setboard += " variants=\"" + variants + "\"";
            say(has("--no-ping") ? "feature myname=\"Fake = 1\"" + setboard + " playother=1 done=1"
                                 : "feature ping=1 usermove=1" + setboard + " playother=1 myname=\"Fake = 1\" done=1");
        } else if (word == "new") {
            position = enginetest::chess::startPosition();
            chess960 = false;
            force = false;
            engineWhite = false;
            endless = false;
            history.clear();
            afterResult = false;
            thinking();
        } else if (word == "remove" && has("--no-remove")) {
            say("Error (unknown command): remove");
        } else if (word == "time") {
            clockLeft = std::atol(line.c_str() + 4);
        } else if (word == "hard" || word == "easy") {
            hard = word == "hard";
            pondering = pondering && hard;
            if (!hard && afterHit && has("--easy-kills-hit-search"))
                pending = afterHit = false;
        } else if (word == "post" || word == "nopost") {
            post = word == "post";
        } else if (word == "?") {
            if (pending && !(fromPonder && has("--move-now-lost-after-ponder-go")) &&
                !(afterHit && has("--move-now-lost-after-ponder-hit")))
                engineMove(true);
        } else if (word == "result") {
            afterResult = true;
            force = true;
            pending = pondering = afterHit = false;
        } else if (word == "analyze" && position) {
            analyzing = true;
            thinking();
        } else if (word == "exit") {
            analyzing = false;
        } else if (word == "undo" || (word == "remove" && !has("--no-remove"))) {
            pending = pondering = afterHit = false;
            for (int n = word == "undo" ? 1 : 2; n > 0 && !history.empty(); --n) {
                position = history.back();
                history.pop_back();
            }
            thinking();
        } else if (word == "st" || word == "level") {
            moveTime = word == "st";
            endless = false;
        } else if (word == "force") {
            force = true;
            endless = endless || (moveTime && has("--st-lost-on-force"));
        } else if (word == "setboard" || word == "edit") {
            std::string why;
            if (word == "setboard") {
                position = enginetest::chess::readFen(readBoard(line, 1).substr(std::min(line.size(), std::size_t{9})), &why,
                                                      chess960);
            } else {
                std::array<char, 64> board;
                board.fill('.');
                bool white = true;
                const bool whiteToMove = !position || position->whiteToMove;
                for (std::string piece; std::getline(std::cin, piece) && piece != ".";) {
                    if (piece == "#")
                        board.fill('.');
                    else if (piece == "c")
                        white = !white;
                    else if (piece.size() == 3)
                        board[static_cast<std::size_t>((piece[2] - '1') * 8 + (piece[1] - 'a'))] =
                            white ? piece[0] : static_cast<char>(std::tolower(static_cast<unsigned char>(piece[0])));
                }
                position = enginetest::chess::readFen(editedFen(board, whiteToMove), &why);
            }
            if (!position && has("--exit-when-refused"))
                return 255;
            if (!position)
                say("tellusererror Illegal position");
            if (!position && has("--start-when-refused"))
                position = enginetest::chess::startPosition();
            history.clear();
            thinking();
        } else if ((word == "white" || word == "black") && has("--colors-clear-history")) {
            history.clear();
        } else if (word == "go" && afterResult && has("--silent-go-after-result")) {
        } else if (word == "go" && endless) {
            force = false;
        } else if (word == "go" && pondering && has("--go-ignored-while-pondering")) {
        } else if (word == "go" || word == "playother") {
            force = false;
            // A ponder search ends as a miss: its move is never sent.
            fromPonder = pondering && word == "go";
            pondering = false;
            bool toMove = position ? position->whiteToMove : true;
            engineWhite = word == "go" ? toMove : !toMove;
            engineMove(false);
        } else if (word == "hint" && position && !has("--no-hint")) {
            say("Hint: " + bestFor(position));
        } else if (word == "usermove" || enginetest::isCoordinateMove(word)) {
            std::string move = word == "usermove" ? line.substr(std::min(line.size(), std::size_t{9})) : word;
            if (position && (move == "O-O" || move == "O-O-O"))
                move = enginetest::chess::castlingMove(*position, move == "O-O");
            const bool hit = pondering && position && move == bestFor(position);
            pending = pondering = fromPonder = afterHit = false;
            if (position && recordFull() && enginetest::chess::isLegal(*position, move)) {
                say((has("--record-full-illegal") ? "Illegal move (game record full): " : "Error (game record full): ") +
                    move);
            } else if (!position || !play(move)) {
                if (position)
                    history.pop_back();
                say("Illegal move: " + move);
            } else if (analyzing && has("--analysis-stops-on-move")) {
                analyzing = false;
                force = true;
            } else if (analyzing) {
                thinking();
            } else if (!force) {
                if (hit)
                    startAndPonder.hit(std::chrono::seconds(moveTime ? stTenths : 0));
                engineMove(false);
                afterHit = hit && pending;
            }
        } else if (word == "ping" && !has("--no-ping")) {
            say("pong" + line.substr(4));
        } else if (word == "quit") {
            return 0;
        } else if (has("--no-ping") && (word.starts_with("stressprobe") || word.starts_with("badpositionprobe"))) {
            say("Error (unknown command): " + word);
        }
    }
    return 0;
}

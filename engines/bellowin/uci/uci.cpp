#include "uci/uci.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/display.h"
#include "eval/evaluate.h"
#include "io/input.h"
#include "moves/notation.h"
#include "platform/console.h"
#include "search/fun_search.h"
#include "search/tables.h"

namespace bellowin {

LogSink* strengthLog = nullptr;

namespace {

const char* const kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

const char* moveText(Move m, char* buffer) {
    if (m == 0) return "0000";
    return moveToText(m, buffer);
}

bool firstWordIs(const char* line, const char* word) {
    TokenCursor t(line);
    return t.equals(word);
}

// A line longer than the reader's buffer comes in pieces: the first fills the buffer and
// has no line end.
bool isCutLine(const char* line) {
    const std::size_t n = std::strlen(line);
    return n == static_cast<std::size_t>(kLineSize - 1) && line[n - 1] != '\n';
}

// One input line, or the first piece of a longer one with the rest of it read and dropped.
int readWholeLine(char* line) {
    const int n = readLine(line);
    if (n > 0 && isCutLine(line)) {
        char rest[kLineSize];
        while (readLine(rest) > 0 && isCutLine(rest)) {
        }
    }
    return n;
}

// Unsigned decimal, saturating at 2^32 - 1; reading stops at the first non-digit.
std::uint32_t readNumber(const TokenCursor& t) {
    std::uint64_t v = 0;
    if (!t.hasToken()) return 0;
    for (std::size_t i = 0; i < t.length() && t.token()[i] >= '0' && t.token()[i] <= '9'; ++i) {
        v = v * 10 + static_cast<std::uint64_t>(t.token()[i] - '0');
        if (v > 0xffffffffu) v = 0xffffffffu;
    }
    return static_cast<std::uint32_t>(v);
}

std::string trimmed(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r' || s[a] == '\n')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r' || s[b - 1] == '\n')) --b;
    return s.substr(a, b - a);
}

// A clock word's value; a negative one counts as no time left.
std::uint32_t readClock(const TokenCursor& t) {
    char word[16];
    t.copy(sizeof word, word);
    int value = 0;
    parseInt(word, &value);
    return value > 0 ? static_cast<std::uint32_t>(value) : 0;
}

struct UciState {
    OptionList options;
    UciOptionValues values;
    EngineSettings settings;
    bool quit = false;
    // The last position sent was refused: every search answers the empty move until a valid one.
    bool refused = false;
    bool lineCut = false;  // the line being handled is the first piece of a longer one
    std::deque<std::string> deferred;
    std::unique_ptr<UciObserver> observer;
    std::unique_ptr<SearchPosition> position;
};

void doPosition(UciState& s, TokenCursor& t) {
    SearchPosition& p = *s.position;
    if (s.lineCut) {
        // Only part of it was read: neither its position nor its moves can be trusted.
        std::printf("info string Position command longer than %d characters, position refused\n", kLineSize - 1);
        platform::flushOutput();
        s.refused = true;
        while (t.hasToken()) t.next();
        return;
    }
    t.next();
    if (t.equals("startpos") || t.equals("fen")) {
        Board b;
        clear(b);
        int error = 0;
        if (t.equals("startpos")) {
            error = readFen(b, kStartFen);
            t.next();
        } else {
            t.next();
            error = t.hasToken() ? readFen(b, t.token()) : -3;
            while (t.hasToken() && !t.equals("moves")) t.next();
        }
        if (error != 0) {
            std::printf("info string Illegal start position (error %d: %s)\n", error, fenErrorText(error));
            platform::flushOutput();
            s.refused = true;
            while (t.hasToken()) t.next();
            return;
        }
        p.setUp(b);
        s.refused = false;
    }
    while (t.hasToken() && !t.equals("moves")) t.next();
    if (!t.equals("moves") || s.refused) {
        while (t.hasToken()) t.next();
        return;
    }
    for (t.next(); t.hasToken(); t.next()) {
        char word[8];
        t.copy(sizeof word, word);
        const Move m = legalMove(p.board, parseCoordinateMove(p.board, word));
        if (!m) {
            char shown[16];
            t.copy(sizeof shown, shown);
            std::printf("info string Illegal move %s in the move list, position refused\n", shown);
            platform::flushOutput();
            s.refused = true;
            break;
        }
        p.play(m);
    }
    while (t.hasToken()) t.next();
}

void doSetOption(UciState& s, TokenCursor& t) {
    t.next();
    if (!t.equals("name")) {
        while (t.hasToken()) t.next();
        return;
    }
    const std::string rest = t.token() + t.length();
    const std::size_t at = rest.find("value");
    std::string name = trimmed(at == std::string::npos ? rest : rest.substr(0, at));
    std::string value = at == std::string::npos ? std::string() : trimmed(rest.substr(at + 5));
    s.options.set(name.c_str(), value.c_str());
    while (t.hasToken()) t.next();
}

void doGo(UciState& s, TokenCursor& t) {
    SearchPosition& p = *s.position;
    SearchLimits& l = p.limits;
    l = SearchLimits{};
    t.next();
    while (t.hasToken()) {
        if (t.equals("searchmoves")) {
            t.next();
            while (t.hasToken()) {
                char word[8];
                t.copy(sizeof word, word);
                const Move m = parseCoordinateMove(p.board, word);
                if (m == 0) break;
                if (l.searchMoveCount < 8 && legalMove(p.board, m)) l.searchMoves[l.searchMoveCount++] = m;
                t.next();
            }
            continue;
        }
        if (t.equals("infinite")) l.infinite = true;
        else if (t.equals("ponder")) l.ponder = true;
        else {
            std::uint32_t* field = t.equals("wtime")       ? &l.whiteTime
                                   : t.equals("btime")     ? &l.blackTime
                                   : t.equals("winc")      ? &l.whiteIncrement
                                   : t.equals("binc")      ? &l.blackIncrement
                                   : t.equals("movestogo") ? &l.movesToGo
                                   : t.equals("depth")     ? &l.depth
                                   : t.equals("mate")      ? &l.mate
                                   : t.equals("movetime")  ? &l.moveTime
                                                           : nullptr;
            const bool nodes = t.equals("nodes");
            bool* clock = t.equals("wtime") ? &l.whiteClock : t.equals("btime") ? &l.blackClock : nullptr;
            if (field || nodes) {
                t.next();
                if (!t.hasToken()) break;
                if (clock) *clock = true;
                const std::uint32_t v = clock ? readClock(t) : readNumber(t);
                if (nodes) l.nodes = v;
                else *field = v;
            }
        }
        t.next();
    }
    l.multiPv = s.values.multiPv;
    s.settings.limitStrength = s.values.limitStrength;
    s.settings.elo = s.values.elo;
    s.settings.nodesPerSecondLimit = s.values.limitKnps * 1000;
    s.settings.blunderDistance = blunderDistanceOf(s.values.blunder);
    buildEvaluationTables(s.settings);
    p.observer = s.observer.get();
    if (s.refused) {
        if (l.infinite || l.ponder) waitForStop(*s.observer);
        s.observer->bestMove(0, 0);
        return;
    }
    if (s.settings.limitStrength) {
        static FileSink silent;
        funSearch(p, s.settings, strengthLog ? *strengthLog : silent);
    } else {
        searchRoot(p);
    }
}

void processLine(UciState& s, const char* line) {
    s.lineCut = isCutLine(line);
    TokenCursor t(line);
    while (t.hasToken() && !s.quit) {
        if (t.equals("position")) doPosition(s, t);
        else if (t.equals("go")) doGo(s, t);
        else if (t.equals("setoption")) doSetOption(s, t);
        else if (t.equals("ucinewgame")) clearTable();
        else if (t.equals("isready")) {
            std::printf("readyok\n");
            platform::flushOutput();
        } else if (t.equals("quit")) {
            s.quit = true;
            return;
        }
        if (t.hasToken()) t.next();
    }
}

}  // namespace

std::string uciScore(int score) {
    if (score == kNoScore) return "";
    char text[32];
    if (isMateScore(score)) {
        const int moves = (20001 - std::abs(score)) / 2;
        std::snprintf(text, sizeof text, " score mate %d", score < 0 ? -moves : moves);
    } else {
        std::snprintf(text, sizeof text, " score cp %d", score);
    }
    return text;
}

namespace {
std::string nodePart(std::uint64_t nodes, std::uint32_t elapsed) {
    if (nodes == 0) return "";
    char text[64];
    int n = std::snprintf(text, sizeof text, " nodes %" PRIu64, nodes);
    if (elapsed >= 1000)
        std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), " nps %u",
                      static_cast<unsigned>(nodes * 1000 / elapsed));
    return text;
}
}  // namespace

int UciObserver::poll() {
    if (!inputPending()) return 0;
    char line[kLineSize];
    if (readWholeLine(line) < 0) {
        *quit_ = true;
        return 1;
    }
    if (firstWordIs(line, "stop")) return 1;
    if (firstWordIs(line, "quit")) {
        *quit_ = true;
        return 1;
    }
    if (firstWordIs(line, "ponderhit")) return 2;
    if (firstWordIs(line, "isready")) {
        std::printf("readyok\n");
        platform::flushOutput();
        return 0;
    }
    // Anything else waits until the search has ended.
    if (TokenCursor(line).hasToken()) deferred_->push_back(line);
    return 0;
}

void UciObserver::start(std::uint32_t elapsed) {
    lastTime_ = elapsed;
    lastDepth_ = 0;
    lastScore_ = kNoScore;
}

void UciObserver::progress(std::uint32_t elapsed, int depth, int selectiveDepth, int score, std::uint64_t nodes,
                           int hashFill) {
    bool changed = false;
    if (depth > 0) {
        changed = changed || depth != lastDepth_;
        lastDepth_ = depth;
    }
    if (score != kNoScore) {
        changed = changed || score != lastScore_;
        lastScore_ = score;
    }
    if (elapsed - lastTime_ < 1000 && (nodes <= 1000 || !changed)) return;
    std::string text = "info time " + std::to_string(elapsed);
    if (depth > 0) {
        text += " depth " + std::to_string(depth);
        if (selectiveDepth > 0) text += " seldepth " + std::to_string(selectiveDepth);
    }
    text += uciScore(score) + nodePart(nodes, elapsed);
    if (hashFill > 0) text += " hashfull " + std::to_string(hashFill);
    std::printf("%s\n", text.c_str());
    platform::flushOutput();
    lastTime_ = elapsed;
}

void UciObserver::bestMove(Move move, Move ponder) {
    char a[8], b[8];
    if (ponder) std::printf("bestmove %s ponder %s\n", moveText(move, a), moveText(ponder, b));
    else std::printf("bestmove %s\n", moveText(move, a));
    platform::flushOutput();
}

void UciObserver::principalVariation(std::uint32_t elapsed, int depth, int selectiveDepth, int score,
                                     std::uint64_t nodes, const Move* moves, int line) {
    std::string text = "info time " + std::to_string(elapsed);
    if (line > 0) text += " multipv " + std::to_string(line);
    if (depth > 0) {
        text += " depth " + std::to_string(depth);
        if (selectiveDepth > 0) text += " seldepth " + std::to_string(selectiveDepth);
    }
    text += uciScore(score) + nodePart(nodes, elapsed) + " pv";
    char buffer[8];
    for (int i = 0; i < kMaxPly && moves[i]; ++i) text += std::string(" ") + moveToText(moves[i], buffer);
    std::printf("%s\n", text.c_str());
    platform::flushOutput();
}

void runUci() {
    static UciState* state = nullptr;  // lives until the process ends
    if (!state) state = new UciState;
    UciState& s = *state;
    char about[128];
    std::snprintf(about, sizeof about, "%s by %s, https://bellowin.example.org", kEngineName, kEngineAuthor);
    s.options.clear();
    s.quit = false;
    s.values = UciOptionValues{};
    s.settings = EngineSettings{};
    s.observer = std::make_unique<UciObserver>(&s.quit, &s.deferred);
    s.position = std::make_unique<SearchPosition>();
    Board start;
    clear(start);
    readFen(start, kStartFen);
    s.position->setUp(start);
    s.position->observer = s.observer.get();
    std::printf("id name %s\nid author %s", kEngineName, kEngineAuthor);
    std::printf("\n");
    platform::flushOutput();
    createUciOptions(s.options, s.values, s.settings, about, true);
    std::printf("uciok\n");
    platform::flushOutput();
    char line[kLineSize];
    while (!s.quit) {
        if (!s.deferred.empty()) {
            const std::string next = s.deferred.front();
            s.deferred.pop_front();
            processLine(s, next.c_str());
            continue;
        }
        if (readWholeLine(line) < 0) break;
        processLine(s, line);
    }
    s.position.reset();
    s.observer.reset();
}

}  // namespace bellowin

#include "app/console.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/display.h"
#include "app/trace_browser.h"
#include "eval/evaluate.h"
#include "io/input.h"
#include "io/log_sink.h"
#include "moves/notation.h"
#include "platform/console.h"
#include "search/tables.h"
#include "uci/options.h"
#include "uci/uci.h"

namespace bellowin {

namespace {

const char* const kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

const char* const kHelp[9] = {
    "a [fen]    analyze specified or current position\n",
    "d          show current position\n",
    "e [fen]    evaluate specified or current position\n",
    "h [mb]     get or set hash size\n",
    "p [depth]  run perft\n",
    "q          quit\n",
    "s [fen]    set position / stop (if searching)\n",
    "u/uci      switch to UCI mode\n",
    "[move]     play move from current position\n",
};

void printHelp() {
    for (const char* line : kHelp) std::printf("%s", line);
}

void printBanner() { std::printf("%s by %s\n", kEngineName, kEngineAuthor); }

void clockText(std::uint32_t ms, char* out, std::size_t size) {
    std::snprintf(out, size, "%u:%02u.%02u", ms / 60000, (ms / 1000) % 60, (ms / 10) % 100);
}

// The move a token names on the board (coordinate text first, then algebraic), if legal.
Move parseMove(Board& b, const TokenCursor& t) {
    char word[16];
    t.copy(sizeof word, word);
    Move m = legalMove(b, parseCoordinateMove(b, word));
    if (!m) m = legalMove(b, parseSanMove(b, word));
    return m;
}

// The rest of the line after the current token, or null when it holds nothing.
const char* argument(const TokenCursor& t) {
    TokenCursor next = t;
    next.next();
    return next.hasToken() ? next.token() : nullptr;
}

bool quitWord(const TokenCursor& t) { return t.equals("q") || t.equals("quit") || t.equals("x"); }

struct Console {
    Board board;
    bool showSan = true;
    EngineSettings defaults;
};

void analyse(Console& c) {
    char fen[128];
    if (writeFen(c.board, fen, sizeof fen) != 0) {
        std::printf("Cannot convert current position to FEN!\n");
        return;
    }
    Board root;
    clear(root);
    readFen(root, fen);
    SearchPosition position;
    position.setUp(root);
    position.limits.infinite = true;
    ConsoleObserver observer(root, c.showSan);
    position.observer = &observer;
    clearTable();
    buildEvaluationTables(c.defaults);
    searchRoot(position);
}

void hash(const TokenCursor& t) {
    const char* arg = argument(t);
    int mb = 0;
    if (arg && parseInt(arg, &mb) && mb >= 1) {
        resizeTable(static_cast<std::size_t>(mb) << 20);
        std::printf("Hash size set to %d Mb\n", static_cast<int>(tableInfo().bytes >> 20));
        return;
    }
    const TableInfo info = tableInfo();
    std::printf("Hash size: %d Mb (%d entries)\n", static_cast<int>(info.bytes >> 20), static_cast<int>(info.entries));
    if (info.stores > 0)
        std::printf("     Hits: %5.2f%%\n",
                    info.probes ? static_cast<double>(info.hits) * 100.0 / static_cast<double>(info.probes) : 0.0);
}

void option(Console& c, TokenCursor t) {
    t.next();
    if (!t.equals("san")) return;
    t.next();
    if (!t.hasToken() || t.length() != 1) return;
    switch (t.token()[0]) {
        case '0': case 'N': case 'n': c.showSan = false; break;
        case '1': case 'Y': case 'y': c.showSan = true; break;
        default: std::printf("Invalid bool value for option '%s'\n", "san");
    }
}

// Sets the board from an optional FEN argument; false (after the message) when it fails.
bool setFen(Console& c, const char* fen) {
    const int error = readFen(c.board, fen);
    if (error != 0) {
        std::printf("Invalid FEN, error code: %d\n", error);
        return false;
    }
    return true;
}

void command(Console& c, const char* line) {
    TokenCursor t(line);
    if (!t.hasToken()) return;
    const char* arg = argument(t);
    if (t.equals("?") || t.equals("help")) {
        printBanner();
        std::printf("\n");
        printHelp();
    } else if (t.equals("a")) {
        if (arg && !setFen(c, arg)) return;
        analyse(c);
    } else if (t.equals("b")) {
        if (std::FILE* file = std::fopen("trace.bin", "rb")) {
            browseTrace(file, consoleSink());
            std::fclose(file);
        }
    } else if (t.equals("d")) {
        displayBoard(c.board, consoleSink());
        Move list[kMaxMoves];
        Move* end = generateLegal(c.board, list);
        std::printf("%d move(s)", static_cast<int>(end - list));
        if (end != list) {
            std::printf(":");
            char san[16];
            for (Move* m = list; m != end; ++m) std::printf(" %s", moveToSan(c.board, *m, san));
        }
        std::printf("\n");
    } else if (t.equals("e")) {
        if (arg) setFen(c, arg);
        displayBoard(c.board, consoleSink());
        std::printf("Value (relative to %s): %d\n", c.board.side == kWhite ? "White" : "Black", evaluate(c.board));
    } else if (t.equals("h")) {
        hash(t);
    } else if (t.equals("o")) {
        option(c, t);
    } else if (t.equals("p")) {
        int depth = 0;
        if (arg && parseInt(arg, &depth) && depth >= 1) perft(c.board, depth > 16 ? 16 : depth, consoleSink());
    } else if (quitWord(t)) {
        endProgram();
    } else if (t.equals("s")) {
        if (arg) {
            setFen(c, arg);
        } else {
            readFen(c.board, kStartFen);
            std::printf("Start position restored!\n");
        }
        clearTable();
    } else if (t.equals("u") || t.equals("uci")) {
        runUci();
        endProgram();
    } else if (!parseMove(c.board, t)) {
        std::printf("Unknown command!\n");
        printHelp();
    } else {
        PositionKeys keys = computeKeys(c.board);
        for (; t.hasToken(); t.next()) {
            const Move m = parseMove(c.board, t);
            if (!m) {
                char word[16];
                t.copy(sizeof word, word);
                std::printf("Illegal move: %s\n", word);
                break;
            }
            UndoRecord undo{c.board.epSquare, c.board.halfmoveClock, c.board.castling, kEmpty, nullptr, nullptr};
            makeMove(keys, c.board, m, undo);
        }
    }
}

}  // namespace

ConsoleObserver::ConsoleObserver(const Board& root, bool san) : san_(san) { copy(root_, root); }

int ConsoleObserver::poll() {
    if (!inputPending()) return 0;
    char line[kLineSize];
    if (readLine(line) < 0) endProgram();
    TokenCursor t(line);
    if (quitWord(t)) endProgram();
    return (t.equals("s") || t.equals("stop")) ? 1 : 0;
}

void ConsoleObserver::start(std::uint32_t elapsed) { last_ = elapsed; }

void ConsoleObserver::progress(std::uint32_t elapsed, int, int, int, std::uint64_t nodes, int) {
    if (elapsed - last_ < 1000) return;
    char clock[32];
    clockText(elapsed, clock, sizeof clock);
    std::printf("  %s %" PRIu64 "k (%u knps)\r", clock, nodes / 1000,
                static_cast<unsigned>(elapsed ? nodes / elapsed : 0));
    platform::flushOutput();
    last_ = elapsed;
}

void ConsoleObserver::bestMove(Move move, Move) {
    char san[16];
    Board b;
    copy(b, root_);
    std::printf("Move: %s\n", move ? moveToSan(b, move, san) : moveToText(0));
    platform::flushOutput();
}

void ConsoleObserver::principalVariation(std::uint32_t elapsed, int depth, int selectiveDepth, int score,
                                         std::uint64_t nodes, const Move* moves, int) {
    char clock[32], value[16];
    clockText(elapsed, clock, sizeof clock);
    if (score >= -kMateBound && score <= kMateBound) std::snprintf(value, sizeof value, "%d", score);
    else std::snprintf(value, sizeof value, "%cM%d", score > 0 ? '+' : '-', (20001 - std::abs(score)) / 2);
    std::printf("%2d/%2d %s %s %" PRIu64, depth, selectiveDepth, clock, value, nodes);
    Board b;
    copy(b, root_);
    PositionKeys keys = computeKeys(b);
    for (int i = 0; i < kMaxPly && moves[i]; ++i) {
        char text[16];
        if (san_) {
            std::printf(" %s", moveToSan(b, moves[i], text));
            UndoRecord undo{b.epSquare, b.halfmoveClock, b.castling, kEmpty, nullptr, nullptr};
            makeMove(keys, b, moves[i], undo);
        } else {
            std::printf(" %s", moveToText(moves[i], text));
        }
    }
    std::printf("\n");
    platform::flushOutput();
}

void runConsole() {
    static Console* console = new Console;  // lives until the process ends
    Console& c = *console;
    clear(c.board);
    readFen(c.board, kStartFen);
    printBanner();
    platform::flushOutput();
    char line[kLineSize];
    for (;;) {
        if (readLine(line) < 0) endProgram();
        command(c, line);
        platform::flushOutput();
    }
}

}  // namespace bellowin

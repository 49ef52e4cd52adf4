#include "app/uci.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "app/xboard.h"
#include "engine/input.h"
#include "engine/text.h"
#include "platform/console.h"

namespace keltu {

namespace {

constexpr const char* version = "1.62";

const char* const optionLines[] = {
    "option name Oponnent type combo default Computer var Human var Computer",
    "option name Book type check default true",
    "option name OwnBook type check default false",
    "option name Ponder type check default false",
    "option name UCI_LimitStrength type check default false",
    "option name UCI_Elo type spin default 1300 min 1000 max 2400",
    "option name ET01 Center Pawns type spin default 30 min 0 max 99",
    "option name ET02 Passed Pawns type spin default 30 min 0 max 99",
    "option name ET03 Weak Pawns type spin default 30 min 0 max 99",
    "option name ET04 Pawn Avalanches type spin default 30 min 0 max 99",
    "option name ET05 Horses stuff type spin default 30 min 0 max 99",
    "option name ET06 Bishops stuff type spin default 30 min 0 max 99",
    "option name ET07 Rooks stuff type spin default 30 min 0 max 99",
    "option name ET08 Queens stuff type spin default 30 min 0 max 99",
    "option name ET09 Minors Development type spin default 30 min 0 max 99",
    "option name ET10 Pieces Attacking others type spin default 30 min 0 max 99",
    "option name ET11 Pieces Pinning others type spin default 30 min 0 max 99",
    "option name ET12 King Position and PawnShield type spin default 30 min 0 max 99",
    "option name ET13 King Hunting type spin default 30 min 0 max 99",
};

// The line holds `word` at `col`, followed by a space or the line end.
bool wordAt(std::string_view line, std::size_t col, std::string_view word) {
    if (line.compare(col, word.size(), word) != 0) return false;
    const std::size_t end = col + word.size();
    return end == line.size() || line[end] == ' ';
}

std::optional<std::int32_t> numberAt(std::string_view line, std::size_t col) {
    if (col >= line.size()) return std::nullopt;
    return parseNumber(line, col);
}

char charAt(std::string_view line, std::size_t col) { return col < line.size() ? line[col] : '\0'; }

void say(const char* text) {
    std::fputs(text, stdout);
    platform::flushOutput();
}

void refusePosition(bool& refused, const std::string& why) {
    std::printf("info string position refused (%s)\n", why.c_str());
    platform::flushOutput();
    refused = true;
}

// Sets up the position of a "position" line. One it cannot take (a FEN the
// board refuses, an illegal move in the list) is named, and `refused` is set
// until a sound one arrives.
void setPosition(Engine& engine, std::string_view line, int& side, bool& refused) {
    std::size_t movesAt = std::string_view::npos;
    if (line.size() > 10) {
        const std::size_t m = line.find('m', 10);
        if (m != std::string_view::npos && m + 6 <= line.size()) movesAt = m + 6;
    }
    if (charAt(line, 9) == 's') {
        engine.newGame();
        side = 0;
    } else {
        if (line.size() <= 13) return refusePosition(refused, "no FEN");
        const std::size_t m = line.find("moves", 13);
        const std::string_view fen = line.substr(13, m == std::string_view::npos ? std::string_view::npos : m - 13);
        const char* why = "a bad FEN";
        const int newSide = engine.setPositionFen(fen, &why);
        if (newSide < 0) {
            const std::size_t last = fen.find_last_not_of(' ');
            return refusePosition(refused, std::string(why) + ": " + std::string(fen.substr(0, last == std::string_view::npos ? 0 : last + 1)));
        }
        side = newSide;
    }
    refused = false;
    if (movesAt == std::string_view::npos || movesAt >= line.size()) return;
    for (std::size_t col = movesAt;;) {
        if (col + 4 > line.size() || !engine.checkMoveText(line, col)) {
            if (line.find_first_not_of(' ', col) == std::string_view::npos) return;  // only blanks left
            const std::size_t end = std::min(line.find(' ', col), line.size());
            return refusePosition(refused, "illegal move " + std::string(line.substr(col, end - col)));
        }
        engine.playMoveText(line, col);
        side = 1 - side;
        if (engine.game.lastWasPromotion) ++col;
        if (col + 4 >= line.size()) return;
        col += 5;
    }
}

} // namespace

GoLimits parseGo(std::string_view line, int side, int plyCount) {
    GoLimits g;
    std::int64_t time = 0, increment = 0;
    for (std::size_t col = 0; col < line.size(); ++col) {
        const auto number = [&](std::size_t offset) { return numberAt(line, col + offset); };
        switch (line[col]) {
        case 'p':
            if (wordAt(line, col, "ponder")) g.pondering = 1;
            break;
        case 'd':
            if (wordAt(line, col, "depth"))
                if (const auto n = number(6)) g.depth = *n;
            break;
        case 'i':
            if (wordAt(line, col, "infinite")) {
                g.infinite = 1;
                col = line.size();
            }
            break;
        case 'b':
            if (side == 1 && wordAt(line, col, "btime")) time = number(6).value_or(0);
            else if (side == 1 && wordAt(line, col, "binc")) increment = number(5).value_or(0);
            break;
        case 'w':
            if (side == 0 && wordAt(line, col, "wtime")) time = number(6).value_or(0);
            else if (side == 0 && wordAt(line, col, "winc")) increment = number(5).value_or(0);
            break;
        case 'm':
            if (wordAt(line, col, "movestogo")) {
                const auto n = number(10);
                if (n && *n >= 1) g.target = static_cast<int>(std::min<std::int64_t>(*n + plyCount / 2, INT32_MAX));
            } else if (wordAt(line, col, "movetime")) {
                if (const auto n = number(9); n && *n > 0) g.moveTime = std::max<std::int64_t>(*n / 10, 1);
            }
            break;
        case 'n':
            if (wordAt(line, col, "nodes"))
                if (const auto n = number(6); n && *n > 0) g.nodes = *n;
            break;
        default: break;
        }
    }
    g.time = time / 10;
    g.increment = increment / 10;
    return g;
}

void applySetOption(Engine& engine, std::string_view line, int weights[13], const std::function<void(int)>& setHash) {
    if (line.size() <= 9) return;
    for (std::size_t col = 9; col < line.size(); ++col) {
        switch (line[col]) {
        case 'U':
            if (wordAt(line, col, "UCI_Elo")) {
                if (const auto v = numberAt(line, col + 14)) engine.setElo(std::clamp(*v, 1000, 2400));
            } else if (wordAt(line, col, "UCI_LimitStrength")) {
                if (col + 24 < line.size()) engine.setLimitStrength(line[col + 24] == 't' ? 1 : 0);
            }
            break;
        case 'B':
            if (wordAt(line, col, "Book") && col + 11 < line.size()) engine.setBookEnabled(line[col + 11] == 't' ? 1 : 0);
            break;
        case 'H':
            if (wordAt(line, col, "Hash"))
                if (const auto v = numberAt(line, col + 11)) setHash(std::clamp(*v, 1, 4000));
            return;
        case 'O':
            if (wordAt(line, col, "Oponnent") && col + 15 < line.size())
                engine.setOpponentHuman(line[col + 15] == 'H' ? 1 : 0);
            return;
        case 'E': {
            if (charAt(line, col + 1) != 'T') break;
            const int d1 = digitValue(charAt(line, col + 2)), d2 = digitValue(charAt(line, col + 3));
            if (d1 < 0 || d2 < 0) break;
            const int n = 10 * d1 + d2;
            const std::size_t space = line.rfind(' ');
            if (n >= 1 && n <= 13 && space != std::string_view::npos && space > col)
                if (const auto v = numberAt(line, space + 1); v && digitValue(line[space + 1]) >= 0)
                    weights[n - 1] = std::clamp(*v, 0, 99);
            break;
        }
        default: break;
        }
    }
}

void runUci() {
    uciMode = 1;
    std::printf("id name Keltu %s\nid author the Keltu developers\n", version);
    Engine engine;
    std::printf("option name Hash type spin default %d min 1 max 4000\n", engine.hashMegabytes());
    for (const char* line : optionLines) std::printf("%s\n", line);
    std::printf("uciok\n");
    platform::flushOutput();
    engine.setOpponentHuman(0);
    int side = 0;
    bool refused = false;
    for (;;) {
        // Lines held back during a search come first, in the order read.
        std::optional<std::string> next = nextUciLine();
        if (!next) break;
        takeLine(std::move(*next));
        const std::string& line = inputLine;
        const std::string& word = commandWord;
        if (word.empty()) continue;
        if (word == "isready") {
            say("readyok\n");
        } else if (word == "position") {
            setPosition(engine, line, side, refused);
        } else if (word == "go") {
            const GoLimits g = parseGo(line, side, engine.game.plyCount);
            beginUciSearch();
            if (refused) {
                // No position to search: the answer is no move, held by an
                // infinite or ponder search until its end.
                analyzeMode = g.infinite;
                pondering = g.pondering;
                SearchState& s = *engine.searchState;
                if (g.infinite) {
                    waitForAnalysisEnd(s);
                } else if (g.pondering) {
                    s.keyHistory1 = nullptr;  // no search ran: a ponder hit has no game key to note
                    waitForPonderEnd(s);
                }
                analyzeMode = pondering = ponderHit = 0;
                say("bestmove 0000\n");
                if (quitRequested) break;
                continue;
            }
            engine.setDepth(g.depth);
            engine.setWeights(styleWeights);
            analyzeMode = g.infinite;
            pondering = g.pondering;
            ponderHit = 0;
            engine.setTimeControl(g.target, static_cast<int>(g.time), static_cast<int>(g.increment));
            SearchState& s = *engine.searchState;
            s.moveTimeLimit = g.moveTime;
            s.nodeLimit = g.nodes;
            engineSide = side;
            engine.decideMove(0);
            analyzeMode = pondering = ponderHit = 0;
            s.moveTimeLimit = 0;
            s.nodeLimit = 0;
            std::printf("bestmove %s", engine.bestMoveText[0] ? engine.bestMoveText : "0000");
            if (engine.ponderMoveText[0]) std::printf(" ponder %s", engine.ponderMoveText);
            std::printf("\n");
            platform::flushOutput();
            if (quitRequested) break;
        } else if (word == "setoption") {
            applySetOption(engine, line, styleWeights, [&](int mb) { engine.setHashMegabytes(mb); });
        } else if (word == "quit") {
            break;
        }
    }
    engine.shutdown();
}

} // namespace keltu

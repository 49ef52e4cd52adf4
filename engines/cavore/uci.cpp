#include "uci.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>

#include "book.h"
#include "commands.h"
#include "engine_io.h"
#include "learn.h"
#include "movetext.h"
#include "moves.h"
#include "trans.h"
#include "Tree.h"

namespace cavore {

const std::string startFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
std::int64_t hashBytes = 64ll << 20;

const CheckOption checkOptions[] = {
    {"LazyEval ", 9, &board.lazyEval, true},
    {"LazyNull", 0, &tree.lazyNull, false},
    {"LMRresearch", 0, &tree.lmrResearch, true},
    {"NullEval", 0, &tree.nullEval, true},
    {"OwnBook", 0, &book.ownBook, true},
    {"Ponder", 0, &tree.ponderEnabled, true},
    {"Log", 0, &io.logOn, false},
    {nullptr, 0, nullptr, false},
};

const SpinOption spinOptions[] = {
    {"Hash", 0, &hashBytes, 64, 16, 4096, Unit::Megabytes},
    {"HistoryValue", 0, &tree.historyValue, 60, 0, 100, Unit::Percent},
    {"LazyEvalLimit", 0, &board.lazyEvalLimit, 200, 0, 700, Unit::Plain},
    {"LearnDepth", 0, &tree.learnDepth, 8, 0, 20, Unit::Plain},
    {"LMRMoveNumber", 0, &tree.lmrMoveNumber, 3, 1, 5, Unit::Plain},
    {"LMRreduction", 0, &tree.lmrReduction, 100, 0, 600, Unit::Depth},
    {"LMRStartDepth", 0, &tree.lmrStartDepth, 300, 0, 600, Unit::Depth},
    {"NullReduction", 0, &tree.nullReduction, 300, 0, 600, Unit::Depth},
    {"NullStartDepth", 0, &tree.nullStartDepth, 200, 0, 600, Unit::Depth},
    {nullptr, 0, nullptr, 0, 0, 0, Unit::Plain},
};

std::int64_t toStored(Unit unit, std::int64_t v)
{
    switch (unit) {
    case Unit::Plain: return v;
    case Unit::Depth: return (64 * v + 50) / 100;
    case Unit::Percent: return (16384 * v + 50) / 100;
    case Unit::Megabytes: return v * (1ll << 20);
    }
    return v;
}

std::int64_t fromStored(Unit unit, std::int64_t stored)
{
    switch (unit) {
    case Unit::Plain: return stored;
    case Unit::Depth: return stored * 100 / 64;
    case Unit::Percent: return (stored * 100 + 50) / 16384;
    case Unit::Megabytes: return stored / (1ll << 20);
    }
    return stored;
}

static int nameLength(const char* name, int length) { return length ? length : static_cast<int>(std::strlen(name)); }

static void storeSpin(const SpinOption& o, std::int64_t stored)
{
    if (o.unit == Unit::Megabytes) {
        *static_cast<std::int64_t*>(o.variable) = stored;
    } else {
        if (stored > INT32_MAX) stored = INT32_MAX;
        if (stored < INT32_MIN) stored = INT32_MIN;
        *static_cast<std::int32_t*>(o.variable) = static_cast<std::int32_t>(stored);
    }
}

static std::int64_t spinValue(const SpinOption& o)
{
    if (o.unit == Unit::Megabytes) return *static_cast<std::int64_t*>(o.variable);
    return *static_cast<std::int32_t*>(o.variable);
}

void ApplyOptionDefaults()
{
    book.fileName = DefaultBookFile;
    book_close(book);
    for (const CheckOption* o = checkOptions; o->name; ++o) *o->variable = o->defaultValue;
    for (const SpinOption* o = spinOptions; o->name; ++o) storeSpin(*o, toStored(o->unit, o->defaultValue));
    CloseLog();
    if (io.logOn) OpenLog("at");
    resizeTransTable(hashBytes);
}

void UciCommand()
{
    if (io.debug) PrintLine("info string <uci");
    io.uciMode = true;
    Print("id name Cavore ");
    PrintLine("%s", io.version);
    PrintLine("id author %s", AuthorName);
    for (const CheckOption* o = checkOptions; o->name; ++o)
        PrintLine("option name %s type check default %s", o->name, o->defaultValue ? "true" : "false");
    for (const SpinOption* o = spinOptions; o->name; ++o)
        PrintLine("option name %s type spin default %i min %i max %i", o->name, o->defaultValue, o->min, o->max);
    PrintLine("option name %s type string default %s", "BookFile", DefaultBookFile);
    PrintLine("option name Clear Hash type button");
    if (io.logOn) {
        CloseLog();
        OpenLog("at");
    }
    if (io.debug) WriteOut("info string >(various options ....)\n");
    PrintLine("uciok");
    if (io.debug) WriteOut("info string >uciok\n");
}

static std::size_t skipBlanks(const std::string& s, std::size_t at)
{
    while (at < s.size() && (s[at] == ' ' || s[at] == '\t')) ++at;
    return at;
}

static std::size_t skipWord(const std::string& s, std::size_t at)
{
    while (at < s.size() && s[at] != ' ' && s[at] != '\t') ++at;
    return at;
}

void SetOption(const std::string& line)
{
    if (io.debug) WriteOut("info string <" + line + "\n");
    std::size_t at = skipBlanks(line, skipWord(line, 0));
    at = skipBlanks(line, skipWord(line, at));
    const std::string named = line.substr(at);
    if (named.size() < 5) return;
    std::size_t end = skipWord(named, 0);
    const std::string key = named.substr(0, std::min(end + 1, named.size()));
    std::size_t v = skipBlanks(named, end);
    v = skipBlanks(named, skipWord(named, v));
    const std::string value = named.substr(v);
    if (equalsNoCase(key, "BookFile ")) book.fileName = value;
    if (startsWithNoCase(named, "Clear Hash")) clearTransTable();
    for (const CheckOption* o = checkOptions; o->name; ++o) {
        const int n = nameLength(o->name, o->nameLength);
        if (static_cast<int>(key.size()) >= n && strncasecmp(key.c_str(), o->name, n) == 0)
            *o->variable = startsWithNoCase(value, "true");
    }
    if (equalsNoCase(key, "log ")) {
        CloseLog();
        if (io.logOn) OpenLog("at+");
    }
    for (const SpinOption* o = spinOptions; o->name; ++o) {
        const int n = nameLength(o->name, o->nameLength);
        if (static_cast<int>(key.size()) < n || strncasecmp(key.c_str(), o->name, n) != 0) continue;
        std::int64_t number = 0;
        std::size_t i = 0;
        const bool negative = !value.empty() && value[0] == '-';
        if (negative || (!value.empty() && value[0] == '+')) i = 1;
        for (; i < value.size() && std::isdigit(static_cast<unsigned char>(value[i])) && number < 100000000; ++i)
            number = number * 10 + (value[i] - '0');
        if (negative) number = -number;
        // A table size is held to its advertised bounds (the nearest one);
        // other values may pass the maximum, but none goes below the minimum:
        // a negative reduction deepened the null-move search without end.
        if (o->unit == Unit::Megabytes) number = std::clamp<std::int64_t>(number, o->min, o->max);
        else number = std::max<std::int64_t>(number, o->min);
        storeSpin(*o, toStored(o->unit, number));
        if (o->unit == Unit::Megabytes) resizeTransTable(hashBytes);
        break;
    }
}

// Set while the last position held a FEN it refuses or an illegal move: "go"
// then has no position to search.
static bool positionRefused = false;

void PositionCommand(Board& b, const std::string& line)
{
    prepareSearch(tree, b);
    if (io.debug) PrintLine("info string %s", line.c_str());
    std::size_t at = skipBlanks(line, skipWord(line, 0));
    std::string rest = line.substr(at);
    std::string fen;
    if (rest.compare(0, 8, "startpos") == 0) {
        fen = startFen;
        rest = rest.substr(skipBlanks(rest, 8));
    } else if (startsWithNoCase(rest, "fen")) {
        rest = rest.substr(skipBlanks(rest, 3));
        std::size_t moves = std::string::npos;
        for (std::size_t i = 0; i + 5 <= rest.size(); ++i)
            if (strncasecmp(rest.c_str() + i, "moves", 5) == 0) {
                moves = i;
                break;
            }
        fen = rest.substr(0, moves);
        rest = moves == std::string::npos ? "" : rest.substr(moves);
    } else {
        PrintLine("ERROR in the Position string - no startpos of fen-command");
        return;
    }
    const std::string refused = ReadFEN(b, fen);
    if (!refused.empty()) {
        PrintLine("info string position refused: %s", refused.c_str());
        // The console commands that show or search the board find a whole one.
        SetupFEN(b, startFen);
        positionRefused = true;
        return;
    }
    positionRefused = false;
    if (rest.compare(0, 5, "moves") == 0) rest = rest.substr(skipBlanks(rest, 5));
    std::size_t i = 0;
    while (i < rest.size()) {
        const std::size_t end = skipWord(rest, i);
        const std::string word = rest.substr(i, end - i);
        i = skipBlanks(rest, end);
        const Move m = parseCoordMove(b, word);
        MoveList legal;
        genLegalMoves(b, legal);
        bool found = false;
        for (int k = 0; k < legal.count && !found; ++k) found = m != MoveNone && legal.move[k] == m;
        if (!found) {
            PrintLine("info string illegal move %s", word.c_str());
            positionRefused = true;
            break;
        }
        UndoInfo u;
        makeMove(b, m, u);
    }
}

void NewGameCommand()
{
    clearTransTable();
    if (io.debug) PrintLine("info string >ucinewgame");
    prepareSearch(tree, board);
    if (io.debug) PrintLine("info string run the position command");
    PositionCommand(board, "position startpos");
    learnList.fileName = "learn.bin";
    learnList.count = 0;
    learnList.keys[0] = 0;
    learnList.active = false;
    LoadLearnt(learnList, learnList.fileName);
    ShowOptionValues();
}

void ShowOptionValues()
{
    if (book.ownBook) {
        Print("info string OwnBook=true with ");
        PrintLine("%s", book.fileName.c_str());
    }
    for (const CheckOption* o = checkOptions; o->name; ++o) PrintLine("info string %s=%i", o->name, *o->variable ? 1 : 0);
    for (const SpinOption* o = spinOptions; o->name; ++o)
        PrintLine("info string %s=%lli", o->name, static_cast<long long>(fromStored(o->unit, spinValue(*o))));
}

void ResetGoLimits()
{
    tree.ponder = tree.infinite = false;
    tree.maxDepth = 9999;
    tree.mateLimit = tree.moveTime = tree.wTime = tree.bTime = tree.wInc = tree.bInc = tree.movesToGo = tree.nodeLimit = 0;
    tree.clockGiven = tree.quickAnswer = false;
}

static std::uint32_t numberAfter(const std::string& line, std::size_t at)
{
    at = skipBlanks(line, at);
    bool negative = false;
    if (at < line.size() && (line[at] == '-' || line[at] == '+')) negative = line[at++] == '-';
    std::uint64_t v = 0;
    for (; at < line.size() && std::isdigit(static_cast<unsigned char>(line[at])); ++at) {
        v = v * 10 + static_cast<std::uint64_t>(line[at] - '0');
        if (v > 0xffffffffull) v = 0xffffffffull;
    }
    return negative ? 0 : static_cast<std::uint32_t>(v);
}

void ParseGoLimits(const std::string& line)
{
    auto number = [&](const char* keyword, std::uint32_t& field) {
        const std::size_t at = line.find(keyword);
        if (at != std::string::npos) field = numberAfter(line, at + std::strlen(keyword) + 1);
        return at != std::string::npos;
    };
    number("depth", tree.maxDepth);
    if (line.find("ponder") != std::string::npos) tree.ponder = true;
    tree.clockGiven = number("wtime", tree.wTime);
    number("winc", tree.wInc);
    tree.clockGiven = number("btime", tree.bTime) || tree.clockGiven;
    number("binc", tree.bInc);
    number("movestogo", tree.movesToGo);
    // A limit of 0 (or one without its number) is no absence of a limit: it asks for the quickest answer.
    tree.quickAnswer = number("nodes", tree.nodeLimit) && tree.nodeLimit == 0;
    tree.quickAnswer = (number("mate", tree.mateLimit) && tree.mateLimit == 0) || tree.quickAnswer;
    tree.quickAnswer = (number("movetime", tree.moveTime) && tree.moveTime == 0) || tree.quickAnswer;
    if (line.find("infinite") != std::string::npos) tree.infinite = true;
}

void GoCommand(const std::string& line)
{
    prepareSearch(tree, board);
    if (book.ownBook && !book.file) book_open(book, "rb");
    ResetGoLimits();
    if (!equalsNoCase(line, "go")) ParseGoLimits(line);
    if (io.debug) WriteOut("info string >" + line + "\n");
    resetSearch(tree);
    if (positionRefused) {
        // No move of another position: "bestmove 0000", held as a search's until "stop" when infinite or pondering.
        waitForGui(tree);
        printBestMove(tree, 0);
        return;
    }
    const int score = searchRoot(tree, board);
    updateElapsed(tree);
    printBestMove(tree, score);
}

void IsReadyCommand()
{
    DebugLine("IsReady here followed by readyok");
    PrintLine("readyok");
}

void PonderHit()
{
    if (!tree.ponder) {
        if (io.debug) WriteOut("inf string ERROR, ERROR - ponderhit reached but no ponder search is done\n");
        return;
    }
    tree.checkCountdown = 0;
    tree.ponder = false;
    updateElapsed(tree);
    const double elapsed = tree.elapsedMs;
    allotTime(tree, true);
    if (tree.timeQ4 >= 0) {
        double* q[4] = {&tree.timeQ4, &tree.timeQ3, &tree.timeQ2, &tree.timeQ1};
        for (double* t : q)
            if (*t < elapsed) {
                *t = elapsed;
                break;
            }
    }
}

} // namespace cavore

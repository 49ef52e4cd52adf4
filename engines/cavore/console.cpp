#include "console.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "board.h"
#include "book.h"
#include "engine_io.h"
#include "eval.h"
#include "platform/clock.h"
#include "Tree.h"
#include "uci.h"

namespace cavore {

// The built-in positions of "test1".
const char* const test1Positions[10] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r1b2rk1/ppppqppp/1b3n2/1B2p1Q1/4P3/2PPB3/PP3PPP/RN3RK1 b - -",
    "2kr3r/p1qnbp2/1pn1p3/3pP1p1/2pP4/P1P2N2/1P1NQPPP/R1B2RK1 w - -",
    "r2r2k1/p2bqpbp/2p1n1p1/Pp2p3/4P3/1NP1B3/1PQ1BPPP/R2R2K1 w - -",
    "4b1k1/1q4p1/p1r1pp1p/P1Pp4/8/Q2BP2P/5PP1/2R3K1 w - -",
    "rnb1kb1r/1p3ppp/p5q1/4p3/3N4/4BB2/PPPQ1P1P/R3K2R w KQkq -",
    "r2q1rk1/2p1bppp/p2p1n2/2p1p3/4P3/3P1N2/PPP1QPPP/R1B2RK1 w - -",
    "3r1k2/3r1pb1/1ppp1qpp/p1n5/2P2N2/1P2PPR1/P2R1P1P/1B1Q3K b - -",
    "r4rk1/3q2pp/p2bp3/1b1p1p1n/1p1PP3/6PP/PP1B1PBK/1NRQ2R1 b - -",
    "3r4/pp1rk1pp/n3pp2/8/2RN1P2/4P3/PP2K1PP/2R5 w - -",
};

namespace {

void consumed() { releaseLine(); }

std::string skipBlanks(const std::string& text)
{
    const std::size_t at = text.find_first_not_of(" \t");
    return at == std::string::npos ? "" : text.substr(at);
}


// A test search of the global board to `depth`; the nodes and milliseconds.
void testSearch(int depth, double& nodes, double& ms)
{
    prepareSearch(tree, board);
    ResetGoLimits();
    resetSearch(tree);
    io.rootSide = board.side;
    tree.board = board;
    allotTime(tree, false);
    io.searching = true;
    tree.maxDepth = static_cast<std::uint32_t>(depth);
    searchRoot(tree, board);
    io.searching = false;
    updateElapsed(tree);
    ms = tree.elapsedMs;
    nodes = tree.nodes;
}

std::string longDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char head[64], tail[32];
    std::strftime(head, sizeof head, "%A, %B ", &local);
    std::strftime(tail, sizeof tail, ", %Y %H:%M:%S", &local);
    return std::string(head) + std::to_string(local.tm_mday) + tail;
}

std::string formatted(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string formatted(const char* fmt, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    return buffer;
}

void openBookIfNeeded()
{
    if (!book.file && book.ownBook) book_open(book, "rb");
}

} // namespace

void cmdBoard(CommandTable&, const std::string&)
{
    printBoard(board, stdout);
    printEpd(board);
    consumed();
}

void cmdPrintEpd(CommandTable&, const std::string&)
{
    printEpd(board);
    consumed();
}

void cmdPieces(CommandTable&, const std::string&)
{
    printBoardAndLists(board, stdout);
    consumed();
}

void cmdMoves(CommandTable&, const std::string&)
{
    tree.board = board;
    printLegalMoves(tree, stdout);
    consumed();
}

void cmdMirrorText(CommandTable&, const std::string& text)
{
    WriteOut(mirrorRanksText(skipBlanks(text)) + "\n");
    consumed();
}

void cmdMirrorSideText(CommandTable&, const std::string& text)
{
    WriteOut(mirrorFilesText(skipBlanks(text)) + "\n");
    consumed();
}

void cmdMirror(CommandTable&, const std::string&)
{
    mirrorBoardRanks(board);
    printBoard(board, stdout);
    printEpd(board);
    consumed();
}

void cmdMirrorSide(CommandTable&, const std::string&)
{
    mirrorBoardFiles(board);
    printBoard(board, stdout);
    printEpd(board);
    consumed();
}

void cmdEval(CommandTable&, const std::string&)
{
    if (io.firstTime) prepareSearch(tree, board);
    tree.board = board;
    const int s = tree.board.side;
    tree.drawScore[s] = -15;
    tree.drawScore[s ^ 1] = 15;
    tree.drawScoreEnd[s] = -1;
    tree.drawScoreEnd[s ^ 1] = 1;
    int v = evaluate(tree.board, -30000, 30000);
    if (s == Black) v = -v;
    WriteOutF("\n\neval=%i\n", v);
    consumed();
}

static int depthOf(const std::string& text, bool& given)
{
    const std::string arg = skipBlanks(text);
    given = !arg.empty();
    return given ? std::atoi(arg.c_str()) : 0;
}

void cmdPerft(CommandTable&, const std::string& text)
{
    bool given;
    const int depth = depthOf(text, given);
    if (given && depth >= 1) {
        tree.board = board;
        double count = 0;
        perftCount(tree, depth, 0, count, false);
    }
    consumed();
}

void cmdPerftm(CommandTable&, const std::string& text)
{
    bool given;
    const int depth = depthOf(text, given);
    if (given && depth >= 1) {
        tree.board = board;
        perftDivide(tree, depth, false);
    }
    consumed();
}

void runTest1(const std::string& label, int depth, const std::string& reportName)
{
    std::FILE* report = std::fopen(reportName.c_str(), "a");
    if (!report) WriteOut("can't open " + reportName + "\n");
    if (io.firstTime) prepareSearch(tree, board);
    tree.board = board;
    const bool wasQuiet = io.quiet;
    if (!wasQuiet) {
        io.quiet = true;
        WriteOut("info string quiet now\n");
    }
    auto both = [&](const std::string& text) {
        if (report) std::fputs(text.c_str(), report);
        WriteOut(text);
    };
    both(longDate() + "\n");
    if (report) std::fprintf(report, "%s\n", label.c_str());
    double totalNodes = 0, totalMs = 0;
    for (int n = 1; n <= 10; ++n) {
        const std::string fen = test1Positions[n - 1];
        if (fen.size() < 10 || fen[0] == ';') continue;
        SetupFEN(board, fen);
        double nodes, ms;
        testSearch(depth, nodes, ms);
        if (ms < 1) ms = 1;
        const long long knodes = static_cast<long long>(nodes * 0.001);
        const int knps = static_cast<int>(nodes * (1 / ms));
        both(formatted("%2.0i: %7.0lli Knodes \t%4.1f s \t%i Knps\n", n, knodes, ms * 0.001, knps));
        totalNodes += nodes;
        totalMs += ms;
    }
    const std::string totals = formatted("  : %7.0lli Knodes \t%4.1f s \t%i Knps\n", static_cast<long long>(totalNodes * 0.001),
                                         totalMs * 0.001, static_cast<int>(totalNodes / (totalMs > 0 ? totalMs : 1)));
    WriteOut("------------------------------------------\n" + totals);
    if (report) {
        std::fputs(("------------------------------------------\n" + totals + "\n").c_str(), report);
        std::fclose(report);
    }
    if (io.quiet != wasQuiet) {
        io.quiet = wasQuiet;
        WriteOut(wasQuiet ? "info string quiet now\n" : "info string not quiet anymore\n");
    }
}

void cmdTest1(CommandTable&, const std::string& text)
{
    runTest1(text.empty() ? "test1" : text, 11, "test1.txt");
    consumed();
}

void cmdSuite(CommandTable&, const std::string& text)
{
    std::FILE* out = std::fopen("suite.txt", "w");
    const std::string arg = skipBlanks(text);
    bool released = false;
    auto release = [&]() {
        if (!released) consumed();
        released = true;
    };
    if (arg.empty()) {
        if (out) std::fclose(out);
        release();
        return;
    }
    bool evalMode = false;
    int depth = 0;
    std::string fileName;
    std::size_t at;
    if ((at = arg.find("eval ")) != std::string::npos) {
        evalMode = true;
        fileName = skipBlanks(arg.substr(at + 5));
    } else if ((at = arg.find("mgt ")) != std::string::npos) {
        std::string rest = skipBlanks(arg.substr(at + 4));
        depth = std::atoi(rest.c_str());
        const std::size_t end = rest.find_first_of(" \t");
        fileName = end == std::string::npos ? "" : skipBlanks(rest.substr(end));
    } else {
        WriteOut("comand should be either 'suite eval ...' or 'suite mgt ...' \n");
        if (out) std::fclose(out);
        release();
        return;
    }
    std::error_code ec;
    if (fileName.empty() || !std::filesystem::exists(fileName, ec)) {
        WriteOut("can't find the file " + fileName + "\n");
        if (out) std::fclose(out);
        release();
        return;
    }
    if (io.firstTime) prepareSearch(tree, board);
    tree.board = board;
    std::ifstream epd(fileName);
    release();
    const bool ownBook = book.ownBook;
    const int historyValue = tree.historyValue, lmrStartDepth = tree.lmrStartDepth;
    book.ownBook = false;
    if (depth < 1) depth = 1;
    double totalNodes = 0, totalMs = 0;
    long count = 0;
    std::string line;
    while (std::getline(epd, line)) {
        line = trimRight(line);
        if (line.size() < 10 || line[0] == ';') continue;
        ++count;
        SetupFEN(board, line);
        if (evalMode) {
            if (out) std::fprintf(out, "%i\n", evaluate(board, -30000, 30000));
        } else {
            WriteOut(":");
            double nodes, ms;
            testSearch(depth, nodes, ms);
            WriteOut("-");
            if (out) std::fprintf(out, "%lli  \t%lli\n", static_cast<long long>(nodes), static_cast<long long>(ms));
            totalNodes += nodes;
            totalMs += ms;
        }
    }
    if (!evalMode) {
        std::ostringstream summary;
        summary << "\nNumber of positions: " << count << "\n";
        summary << "Tot nodes: " << static_cast<long long>(totalNodes) << " Avg nodes: " << (count ? totalNodes / count : 0.0)
                << "\n";
        summary << "Tot time: " << totalMs << " Avg time: " << (count ? totalMs / count : 0.0) << "\n";
        WriteOut(summary.str());
        if (out) std::fprintf(out, "%lli  \t%lli\n", static_cast<long long>(totalNodes), static_cast<long long>(totalMs));
    }
    book.ownBook = ownBook;
    tree.historyValue = historyValue;
    tree.lmrStartDepth = lmrStartDepth;
    if (out) std::fclose(out);
}

void cmdMakeBook(CommandTable&, const std::string& text)
{
    if (!skipBlanks(text).empty()) {
        OpeningBook local;
        makebook(local, text);
    }
    consumed();
}

void cmdMergeBooks(CommandTable&, const std::string& text)
{
    if (!skipBlanks(text).empty()) mergebooks(text);
    consumed();
}

void cmdBookMoves(CommandTable&, const std::string&)
{
    openBookIfNeeded();
    showBookMoves(book, board);
    consumed();
}

void cmd1000Test(CommandTable&, const std::string&)
{
    openBookIfNeeded();
    bookDrawTest(book, board);
    consumed();
}

void cmdEditBook(CommandTable&, const std::string&)
{
    openBookIfNeeded();
    PrintLine("not yet implemented");
    bookDrawOnce(book, board);
    consumed();
}

} // namespace cavore

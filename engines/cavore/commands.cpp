#include "commands.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <thread>

#include "board.h"
#include "book.h"
#include "console.h"
#include "engine_io.h"
#include "platform/input.h"
#include "Tree.h"
#include "uci.h"

namespace cavore {

platform::Event lineConsumed{platform::Event::Reset::Automatic};
platform::Event lineReady{platform::Event::Reset::Automatic};
std::deque<std::string> heldLines;

namespace {

// The line being handled came from the input thread and is not released yet.
bool lineOwed = false;

void consumed() { releaseLine(); }

void cmdDebug(CommandTable&, const std::string& line)
{
    std::size_t at = line.find_first_of(" \t");
    at = line.find_first_not_of(" \t", at == std::string::npos ? line.size() : at);
    const std::string rest = at == std::string::npos ? "" : line.substr(at);
    io.debug = startsWithNoCase(rest, "on");
    WriteOut(io.debug ? "info string debug is on\n" : "info string debug is off\n");
    consumed();
}

void cmdGo(CommandTable&, const std::string& line)
{
    io.searching = true;
    consumed();
    GoCommand(line);
    io.searching = false;
}

void cmdIsReady(CommandTable&, const std::string&)
{
    IsReadyCommand();
    consumed();
}

void cmdPonderHit(CommandTable&, const std::string&)
{
    PonderHit();
    consumed();
}

void cmdPosition(CommandTable&, const std::string& line)
{
    PositionCommand(board, line);
    consumed();
}

void cmdSetOption(CommandTable&, const std::string& line)
{
    SetOption(line);
    consumed();
}

void cmdStop(CommandTable&, const std::string&)
{
    if (io.debug) WriteOut("info string consume 'stop'\n");
    io.stop = true;
    consumed();
}

void cmdUci(CommandTable&, const std::string&)
{
    UciCommand();
    consumed();
}

void cmdNewGame(CommandTable&, const std::string&)
{
    NewGameCommand();
    consumed();
}

std::string skipLeadingBlanks(const std::string& text)
{
    const std::size_t at = text.find_first_not_of(" \t");
    return at == std::string::npos ? "" : text.substr(at);
}

void cmdDisplaySort(CommandTable&, const std::string& text)
{
    const std::string arg = skipLeadingBlanks(text);
    if (!arg.empty()) io.displaySort = startsWithNoCase(arg, "on");
    consumed();
}

void cmdQuiet(CommandTable&, const std::string& text)
{
    const std::string arg = skipLeadingBlanks(text);
    if (!arg.empty()) {
        if (startsWithNoCase(arg, "on")) {
            if (!io.quiet) {
                io.quiet = true;
                WriteOut("info string quiet now\n");
            }
        } else if (io.quiet) {
            io.quiet = false;
            WriteOut("info string not quiet anymore\n");
        }
    }
    consumed();
}

void helpRow(std::string& out, const Command& c)
{
    out += c.name;
    if (std::strlen(c.name) < 8) out += '\t';
    out += '\t';
    out += c.help;
    out += '\n';
}

void cmdHelp(CommandTable& table, const std::string& text)
{
    const std::string arg = text.empty() ? "help" : skipLeadingBlanks(text);
    std::string out;
    if (equalsNoCase(arg, "help")) {
        out = "\nAll Console commands: \n";
        for (const Command* c = table.consoleCommands; c->name; ++c) helpRow(out, *c);
        WriteOut(out);
    } else if (equalsNoCase(arg, "book")) {
        showBookHelp();
    } else {
        out = "\n";
        for (const Command* c = table.consoleCommands; c->name; ++c)
            if (equalsNoCase(arg, c->name)) helpRow(out, *c);
        WriteOut(out);
    }
    consumed();
}

void cmdHelpBare(CommandTable& table, const std::string&) { cmdHelp(table, ""); }

const Command uciRows[] = {
    {"debug ", 6, cmdDebug, "Uci - set debug on/off"},
    {"go", 0, cmdGo, "Uci - Start thinking with current settings"},
    {"go ", 3, cmdGo, "Uci - Start thinking with given parameters"},
    {"isready", 0, cmdIsReady, "Uci - sync command. Cavore will answer 'readyok'"},
    {"ponderhit", 0, cmdPonderHit, "Uci - user made the move Cavore is pondering on"},
    {"position ", 9, cmdPosition, "Uci - Setup a position and following moves"},
    {"setoption ", 10, cmdSetOption, "Uci - Set one of Cavore's Options"},
    {"stop", 0, cmdStop, "Uci - Stop thinking and return bestmove+pondermove (engine internal only)"},
    {"uci", 0, cmdUci, "Start using UCI protocol. Engines returns 'id', 'options' and 'uciok'"},
    {"ucinewgame", 0, cmdNewGame, "Uci - start a new game"},
    {nullptr, 0, nullptr, nullptr},
};

const Command consoleRows[] = {
    {"d", 0, cmdBoard, "Print the current position as an ascii board"},
    {"displaysort", 11, cmdDisplaySort, "[on/off], Display move order between every iteration"},
    {"help ", 5, cmdHelp, "[x],Help for the command x"},
    {"help", 0, cmdHelpBare, "Display these commands"},
    {"help book", 9, cmdHelp, "Display help for book making"},
    {"eval", 0, cmdEval, "Display evaluation (from white) of current position"},
    {"suite ", 6, cmdSuite, "eval or mgt dept followed by the epd-file"},
    {"test1", 0, cmdTest1, "Make a preset test that takes a few minutes"},
    {"test1 ", 6, cmdTest1, "[x], Make the test x"},
    {"perft ", 6, cmdPerft, "[x], Count all nodes until depth=x."},
    {"perftm ", 6, cmdPerftm, "[x], perft but counting nodes for each starting move"},
    {"printepd", 0, cmdPrintEpd, "Print the EPD from the current position"},
    {"pieces", 0, cmdPieces, "Print a list of pieces (including pawns) in the current pos"},
    {"moves", 0, cmdMoves, "Print a list of Moves and history values in the current pos"},
    {"quiet ", 6, cmdQuiet, "set quiet thinking on/off"},
    {"makebook ", 9, cmdMakeBook, "make a new book (help book for more information)"},
    {"mergebooks ", 11, cmdMergeBooks, "merge book1 with book2 -> book3 (help book for more info)"},
    {"bookmoves", 0, cmdBookMoves, "print all the book moves for current position"},
    {"1000test", 0, cmd1000Test, "get bookmove 1000 times and present result"},
    {"editbook", 0, cmdEditBook, "navigate and edit in the current book"},
    {"mirror ", 7, cmdMirrorText, "[FEN], mirrors the given FEN over 4th and 5th row"},
    {"mirror", 0, cmdMirror, "Mirror the current position over 4th and 5th row."},
    {"mirrorside ", 11, cmdMirrorSideText, "[FEN], mirrors the given FEN over 4th and 5th file"},
    {"mirrorside", 0, cmdMirrorSide, "Mirror the current position over 4th and 5th file."},
    {nullptr, 0, nullptr, nullptr},
};

bool rowMatches(const Command& c, const std::string& line)
{
    if (c.prefixLength) return strncasecmp(line.c_str(), c.name, c.prefixLength) == 0;
    return equalsNoCase(line, c.name);
}

void inputThread()
{
    platform::InputReader& reader = platform::InputReader::standardInput();
    while (!io.quit) {
        if (io.debug) WriteOut("info string before fgets\n");
        std::optional<std::string> line = reader.readLine();
        std::string text = line ? *line : "quit";
        io.lineTaken = false;
        io.inputLine = text;
        if (io.debug) WriteOut("\ninfo string fgets = " + text.substr(0, 255) + "\n");
        lineReady.set();
        if (io.debug) WriteOut("info string inp readyI \n");
        lineConsumed.wait();
    }
}

} // namespace

CommandTable commandTable{uciRows, consoleRows, &lineConsumed, &lineReady};

std::string trimRight(const std::string& text)
{
    std::size_t end = text.size();
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r' || text[end - 1] == '\n')) --end;
    return text.substr(0, end);
}

bool startsWithNoCase(const std::string& text, const char* prefix)
{
    const std::size_t n = std::strlen(prefix);
    return text.size() >= n && strncasecmp(text.c_str(), prefix, n) == 0;
}

bool equalsNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

bool StartInputThread()
{
    try {
        std::thread(inputThread).detach();
    } catch (const std::system_error& e) {
        WriteOut("CreateThread failed (" + std::to_string(e.code().value()) + ")\n");
        return false;
    }
    io.inputThreadRunning = true;
    return true;
}

void waitForNextLine()
{
    releaseLine();
    lineReady.wait();
}

void releaseLine()
{
    if (!lineOwed) return;
    lineOwed = false;
    lineConsumed.set();
}

std::optional<std::string> takeInputLine(bool wait)
{
    if (wait) lineReady.wait();
    else if (!lineReady.waitFor(0)) return std::nullopt;
    io.lineTaken = true;
    lineOwed = true;
    return io.inputLine;
}

std::string takeHeldLine(std::size_t at)
{
    std::string line = heldLines[at];
    heldLines.erase(heldLines.begin() + static_cast<std::ptrdiff_t>(at));
    io.lineTaken = true;
    lineOwed = false;
    return line;
}

void holdLine(const std::string& line)
{
    heldLines.push_back(line);
    io.lineTaken = false;
    releaseLine();
}

const Command* FindUciCommand(const std::string& line)
{
    for (const Command* c = uciRows; c->name; ++c)
        if (rowMatches(*c, line)) return c;
    return nullptr;
}

bool DispatchCommand(CommandTable& table, std::string line)
{
    io.lineTaken = false;
    line = trimRight(line);
    if (line.empty()) {
        releaseLine();
        if (io.debug) WriteOut("info string inp consumed (empty)\n");
        return false;
    }
    LogText("> ");
    LogLine("%s", line.c_str());
    bool mustEnd = false;
    if (equalsNoCase(line, "quit") || equalsNoCase(line, "q")) {
        mustEnd = true;
        io.quit = true;
        if (io.searching) io.stop = true;
    }
    if (!mustEnd) {
        for (const Command* c = table.uciCommands; c->name; ++c) {
            if (rowMatches(*c, line)) {
                c->handler(table, line);
                return false;
            }
        }
        for (const Command* c = table.consoleCommands; c->name; ++c) {
            if (rowMatches(*c, line)) {
                c->handler(table, line.substr(std::min<std::size_t>(c->prefixLength, line.size())));
                return mustEnd;
            }
        }
        const std::string first = line.substr(0, line.find(' '));
        const auto slashes = std::count(first.begin(), first.end(), '/');
        if (line.size() > 15 && (slashes == 7 || slashes == 8)) {
            prepareSearch(tree, board);
            PositionCommand(board, "position fen " + line);
        } else {
            WriteOut("\nError (unknown command): " + line + "\n");
        }
    }
    releaseLine();
    if (io.debug) WriteOut("info string inp consumed\n");
    if (mustEnd) io.quit = true;
    return mustEnd;
}

void CommandLoop()
{
    while (!io.quit) {
        const std::string line = heldLines.empty() ? *takeInputLine(true) : takeHeldLine();
        if (DispatchCommand(commandTable, line)) break;
        WriteOut(io.uciMode ? "\n" : "\n>");
    }
}

} // namespace cavore

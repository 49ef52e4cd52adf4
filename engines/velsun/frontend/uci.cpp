#include "frontend/uci.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include "board/make_move.h"
#include "frontend/options.h"
#include "frontend/threads.h"
#include "frontend/utilities.h"
#include "platform/console.h"
#include "platform/input.h"
#include "search/iterate.h"

namespace velsun {

std::atomic<bool> quitRequested{false};
std::atomic<bool> consoleBreak{false};
std::atomic<bool> searchRunning{false};

std::atomic<bool> pondering{false};
int ponderBoost = 0;
double moveTimeSeconds = 0;
std::uint64_t nodeLimit = NoNodeLimit;
int maxTimePercent = 500;
bool hashLoaded = false;
std::uint64_t lastRootKey = 0;

const char* const StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
Position gamePositions[MaxGameMoves + 1];
int gameIndex = 0;
SearchRequest lastSearchRequest;

namespace {

std::mutex queueMutex;
std::deque<std::string> inputQueue;
std::atomic<std::size_t> queuedLines{0};
// Lines that arrived during a search and wait for its end.
std::deque<std::string> heldLines;

std::mutex lineReadyMutex;
std::condition_variable lineReadyCondition;
bool lineReady = false;

std::thread readerThread;
bool firstDispatch = true;
// Set while the last "position" was refused: "go" then has no position to search.
bool positionRefused = false;
// An infinite or ponder "go" on a refused position holds its "bestmove 0000" for "stop".
bool refusedAnswerOwed = false;

const char* const VersionText = "10";

bool popLine(std::string& line)
{
    line.clear();
    std::lock_guard<std::mutex> lock(queueMutex);
    if (inputQueue.empty())
        return false;
    line = std::move(inputQueue.front());
    inputQueue.pop_front();
    queuedLines = inputQueue.size();
    return true;
}

// Once a search was told to stop, its "bestmove" is owed first: "isready" waits
// for it like the lines that never act during a search.
bool actsDuringSearch(const std::string& word)
{
    if (word == "isready")
        return stopFlags[0] == 0;
    return word == "stop" || word == "ponderhit" || word == "quit";
}

[[noreturn]] void checkQuitAndExit()
{
    joinInputReader();
    stopHelpers();
    std::fflush(nullptr);
    std::_Exit(0);
}

void giveOwedAnswer()
{
    if (!refusedAnswerOwed)
        return;
    refusedAnswerOwed = false;
    std::printf("bestmove 0000\n");
    platform::flushOutput();
}

void refusePosition(const std::string& reason, const std::string& fen)
{
    std::printf("info string Position refused (%s)%s%s\n", reason.c_str(), fen.empty() ? "" : ": ", fen.c_str());
    platform::flushOutput();
    positionRefused = true;
}

// Sets up the game from FEN text and move words. A refused FEN, more moves
// than the game record holds, or a word of the moves that is no legal move, is
// named in an "info string" and leaves no position to search.
void setUpGame(const std::string& fen, const std::vector<std::string>& moves)
{
    Position root;
    std::string refusal;
    if (!readFen(root, fen, &refusal)) {
        refusePosition(refusal, fen);
        return;
    }
    if (moves.size() > static_cast<std::size_t>(MaxGameMoves)) {
        refusePosition("more moves than the game record holds",
                       std::to_string(moves.size()) + " moves, at most " + std::to_string(MaxGameMoves));
        return;
    }
    positionRefused = false;
    gamePositions[0] = root;
    gameIndex = 0;
    for (const std::string& move : moves) {
        if (!applyMoveText(gamePositions[gameIndex], gamePositions[gameIndex + 1], move)) {
            refusePosition("an illegal move", move);
            return;
        }
        ++gameIndex;
    }
}

void executeLine(const std::string& line, const std::vector<std::string>& words)
{
    const std::string& command = words[0];
    if (command == "uci") {
        std::printf("id name Velsun %s 64-bit \n", VersionText);
        std::printf("id author the Velsun developers\n");
        std::fputs(optionList().c_str(), stdout);
        std::printf("uciok\n");
        platform::flushOutput();
    } else if (command == "isready") {
        std::printf("readyok\n");
        platform::flushOutput();
    } else if (command == "ponderhit") {
        pondering = false;
        giveOwedAnswer();
    } else if (command == "position") {
        giveOwedAnswer();
        positionCommand(words);
    } else if (command == "quit") {
        quitRequested = true;
    } else if (command == "go") {
        goCommand(words);
    } else if (command == "setoption") {
        setOptionCommand(words, line);
    } else if (command == "stop") {
        stopFlags[0] = 1;
        giveOwedAnswer();
    }
}

} // namespace

void checkQuit()
{
    if (quitRequested)
        checkQuitAndExit();
}

void waitForLine()
{
    std::unique_lock<std::mutex> lock(lineReadyMutex);
    lineReadyCondition.wait(lock, [] { return lineReady || inputPending() || quitRequested; });
    lineReady = false;
}

void queueLine(const std::string& line)
{
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        inputQueue.push_back(line);
        queuedLines = inputQueue.size();
    }
    logLine("uci inp: %s\n", line.c_str());
}

bool inputPending() { return queuedLines.load(std::memory_order_relaxed) != 0; }

void stopAllIfQuit()
{
    if (quitRequested)
        for (int k = 0; k < activeThreads; ++k)
            stopFlags[k] = 1;
}

void signalLineReady()
{
    {
        std::lock_guard<std::mutex> lock(lineReadyMutex);
        lineReady = true;
        lineReadyCondition.notify_one();
    }
    if (quitRequested)
        for (auto& flag : stopFlags)
            flag = 1;
}

void inputReader()
{
    platform::InputReader& input = platform::InputReader::standardInput();
    // Reads with a timeout so that a quit decided by the interpreter ends the thread.
    while (!quitRequested) {
        std::optional<std::string> line = input.readLineFor(50);
        if (!line) {
            if (input.atEnd())
                break;
            continue;
        }
        if (consoleBreak)
            break;
        if (line->empty())
            continue;
        queueLine(*line);
        if (line->compare(0, 4, "quit") == 0)
            break;
        signalLineReady();
    }
    // The lines read so far still run in order; a quit after them ends the engine.
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        inputQueue.push_back("quit");
        queuedLines = inputQueue.size();
    }
    signalLineReady();
}

void startInputReader()
{
    if (!readerThread.joinable())
        readerThread = std::thread(inputReader);
}

void joinInputReader()
{
    if (readerThread.joinable())
        readerThread.join();
}

void trimLineEnd(std::string& line)
{
    std::size_t end = line.find_first_of("\n\f\r");
    if (end != std::string::npos)
        line.erase(end);
}

std::vector<std::string> splitWords(const std::string& line)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    const char* separators = " \t\n\r";
    while ((i = line.find_first_not_of(separators, i)) != std::string::npos) {
        std::size_t end = line.find_first_of(separators, i);
        words.push_back(line.substr(i, end == std::string::npos ? std::string::npos : end - i));
        i = end;
    }
    return words;
}

bool commandWaiting() { return inputPending() || (!searchRunning && !heldLines.empty()); }

void dispatchCommand()
{
    if (firstDispatch) {
        firstDispatch = false;
        setUpGame(StartFen, {});
    }
    checkQuit();
    std::string line;
    if (!searchRunning && !heldLines.empty()) {
        line = std::move(heldLines.front());
        heldLines.pop_front();
    } else if (!popLine(line)) {
        return;
    }
    if (line.empty() || static_cast<unsigned char>(line[0]) > 127)
        return;
    trimLineEnd(line);
    std::vector<std::string> words = splitWords(line);
    if (words.empty())
        return;
    if (searchRunning && !actsDuringSearch(words[0])) {
        heldLines.push_back(std::move(line));
        return;
    }
    executeLine(line, words);
}

void commandLoop()
{
    for (;;) {
        if (!commandWaiting()) {
            std::unique_lock<std::mutex> lock(lineReadyMutex);
            lineReadyCondition.wait(lock, [] { return lineReady; });
            lineReady = false;
        }
        dispatchCommand();
        checkQuit();
    }
}

void positionCommand(const std::vector<std::string>& words)
{
    if (words.size() < 2) {
        std::printf("info string position without startpos or fen ignored\n");
        platform::flushOutput();
        return;
    }
    std::string fen;
    std::size_t movesFrom;
    if (words[1] == "fen") {
        // Up to four fields; missing castling and en-passant fields count as "-".
        std::size_t i = 2;
        for (; i < words.size() && i < 6 && words[i] != "moves"; ++i)
            fen += (fen.empty() ? "" : " ") + words[i];
        for (std::size_t field = i - 2; field < 4 && field >= 2; ++field)
            fen += " -";
        movesFrom = i;
        if (i < 4) {
            refusePosition("no side to move", fen);
            return;
        }
    } else if (words[1] == "startpos") {
        fen = StartFen;
        movesFrom = 2;
    } else {
        // Neither form: refused as any position it cannot take.
        refusePosition("neither startpos nor fen", words[1]);
        return;
    }
    std::vector<std::string> moves;
    std::size_t i = movesFrom;
    while (i < words.size() && words[i] != "moves")
        ++i;
    for (++i; i < words.size(); ++i)
        moves.push_back(words[i]);
    setUpGame(fen, moves);
}

GoCommand recordGo(const std::vector<std::string>& words)
{
    --ponderBoost;
    GoCommand go = parseGo(words);
    pondering = go.ponder;
    if (go.ponder)
        ponderBoost = 2;
    moveTimeSeconds = go.moveTimeSeconds;
    nodeLimit = go.nodeLimit;
    if (hashLoaded) {
        hashLoaded = false;
        lastRootKey = currentPosition().key;
    }
    SearchRequest request =
        computeSearchRequest(go, currentPosition().ply, options.overheadMs, options.timeUsage, ponderBoost, options.whiteContempt);
    if (request.maxTimePercent >= 0)
        maxTimePercent = request.maxTimePercent;
    lastSearchRequest = request;
    return go;
}

void goCommand(const std::vector<std::string>& words)
{
    if (searchRunning)
        return;
    giveOwedAnswer();
    if (positionRefused) {
        const GoCommand go = parseGo(words);
        if (go.infinite || go.ponder) {
            refusedAnswerOwed = true;
            return;
        }
        std::printf("bestmove 0000\n");
        platform::flushOutput();
        return;
    }
    const GoCommand go = recordGo(words);
    const SearchRequest request = lastSearchRequest;
    infiniteSearch = go.infinite;
    const std::int32_t contempt = options.contempt;
    if (request.zeroContempt)
        options.contempt = 0;
    startSearch(currentPosition(), request.targetSeconds, request.maxDepth, go.searchMoves, request.maxSeconds);
    options.contempt = contempt;
    infiniteSearch = false;
}

void resetInterpreter()
{
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        inputQueue.clear();
        queuedLines = 0;
    }
    heldLines.clear();
    lineReady = false;
    quitRequested = false;
    searchRunning = false;
    pondering = false;
    ponderBoost = 0;
    moveTimeSeconds = 0;
    nodeLimit = NoNodeLimit;
    maxTimePercent = 500;
    hashLoaded = false;
    lastRootKey = 0;
    firstDispatch = true;
    positionRefused = false;
    refusedAnswerOwed = false;
    gameIndex = 0;
    lastSearchRequest = SearchRequest{};
    for (auto& flag : stopFlags)
        flag = 0;
}

} // namespace velsun

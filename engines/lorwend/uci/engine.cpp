#include "uci/engine.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "board/make_move.h"
#include "egtb/tablebase_glue.h"
#include "io/char_reader.h"
#include "io/output.h"
#include "platform/memory.h"
#include "search/search_state.h"
#include "tablebase/cache.h"

namespace lorwend {

PositionRecord CurrentPosition;

namespace {

std::thread searchThread;

// Standard input whose end lets go of the search thread before the process
// ends: a search that has finished is not left behind unjoined, and none is
// waited for (no bestmove follows the end of input).
class EngineInputReader : public StandardInputReader {
protected:
    void onEnd() override {
        if (searchThread.joinable()) searchThread.detach();
        StandardInputReader::onEnd();
    }
};

constexpr std::uint32_t MaxOptionMegabytes = 2048;
constexpr std::uint32_t SafetyMarginMs = 50;

// The next word of the same line into `word`; false when the line ends first.
bool ReadArgument(CharReader& in, std::string& word) {
    if (in.skipBlanks() == '\n') return false;
    return in.readWord(word);
}

// A number on the same line; `value` is kept when there is none.
bool ReadNumberArgument(CharReader& in, std::uint32_t& value) {
    if (in.skipBlanks() == '\n') return false;
    return in.readUnsigned(value);
}

// A megabyte option value within the advertised 1..MaxOptionMegabytes: an
// out-of-range one, negative ones included, takes the nearest bound.
bool ReadMegabytesArgument(CharReader& in, std::uint32_t& megabytes) {
    std::int32_t value = 0;
    if (in.skipBlanks() == '\n' || !in.readSigned(value)) return false;
    megabytes = static_cast<std::uint32_t>(std::clamp<std::int64_t>(value, 1, MaxOptionMegabytes));
    return true;
}

void PrintIdentification() {
    Print("%s (%d-bit)\n", "id name Lorwend v2.01", 32);
    Print("id author the Lorwend developers\n");
    Print("option name Hash type spin default 32 min 1 max %d\n", 2048);
    Print("option name NalimovPath type string default <empty>\n");
    Print("option name NalimovCache type spin default 8 min 1 max 2048\n");
    Print("option name Ponder type check default true\n");
    Print("uciok\n");
}

// The last "position" was refused: every "go" answers "bestmove 0000" until one is taken.
bool positionRefused = false;

void RunPosition(CharReader& in) {
    StopSearch();
    std::string word;
    if (!ReadArgument(in, word)) return;
    positionRefused = true;
    if (word == "fen") {
        if (!ParseFen(in, CurrentPosition)) {
            Print("info string error: FEN parsing\n");
            in.skipLine();
            return;
        }
    } else {
        SetStartPosition(CurrentPosition);
    }
    positionRefused = false;
    if (!ReadArgument(in, word) || word != "moves") return;
    if (!ParseMoveList(in, CurrentPosition)) {
        Print("info string error: moves parsing\n");
        positionRefused = true;
        in.skipLine();
    }
}

// False when the command consumed its line itself.
bool RunSetOption(CharReader& in) {
    std::string word;
    if (!ReadArgument(in, word) || word != "name") return true;
    std::string name;
    if (!ReadArgument(in, name)) return true;
    if (name != "Hash" && name != "Ponder" && name != "NalimovCache" && name != "NalimovPath" && name != "Processors")
        return true;
    if (!ReadArgument(in, word) || word != "value") return true;
    if (name == "Hash") {
        std::uint32_t megabytes = 0;
        if (!ReadMegabytesArgument(in, megabytes)) return true;
        StopSearch();
        AllocateHashTable(HashSizeBytes(megabytes));
    } else if (name == "NalimovCache") {
        std::uint32_t megabytes = 0;
        if (!ReadMegabytesArgument(in, megabytes)) return true;
        StopSearch();
        AllocateTablebaseCache(megabytes);
    } else if (name == "NalimovPath") {
        if (in.skipBlanks() == '\n') return true;
        const std::string path = in.readRestOfLine(1024);
        StopSearch();
        SetTablebasePath(path.c_str());
        return path.empty() || path.back() != '\n';  // a cut line: skip its rest
    } else if (name == "Ponder") {
        const std::string rest = in.readRestOfLine(16);
        return rest.empty() || rest.back() != '\n';
    } else {
        std::uint32_t processors = 0;
        ReadNumberArgument(in, processors);
        PrintUnflushed("so you want %d processors?\n", static_cast<int>(processors));
    }
    return true;
}

void RunGo(CharReader& in) {
    StopSearch();
    const GoLimits limits = ReadGoLimits(in, WhiteToMove(CurrentPosition));
    ponderState.store(limits.ponder ? Pondering : NotPondering, std::memory_order_relaxed);
    PvText[0][0] = '\0';
    if (positionRefused)
        searchThread = std::thread(AnswerNoMove, limits);
    else
        searchThread = std::thread(SearchThreadMain, std::cref(CurrentPosition), limits);
}

void RunPerft() {
    StopSearch();
    for (unsigned depth = 1; depth <= 127; ++depth) {
        std::uint64_t count = 0;
        const std::int32_t t0 = NowMs();
        Perft(CurrentPosition, depth, count);
        const unsigned ms = static_cast<unsigned>(NowMs() - t0);
        const double knps = ms == 0 ? 0.0 : static_cast<double>(count) / ms;
        Print("d=%-2u: nodes=%-12llu %8ums.\tKnps=%10.1lf\t\t(clock=%u)\n", depth,
              static_cast<unsigned long long>(count), ms, knps, ms);
    }
}

} // namespace

std::uint32_t HashSizeBytes(std::uint32_t megabytes) {
    megabytes = std::clamp<std::uint32_t>(megabytes, 1, MaxOptionMegabytes);
    std::uint32_t size = 1;
    while (size * 2 <= megabytes) size *= 2;
    return size << 20;
}

void AllocateHashTable(std::uint32_t bytes) {
    if (bytes == HashTable.hashBytes && HashTable.entries) return;
    std::free(HashTable.entries);
    HashTable = TranspositionTable{};
    for (;;) {
        HashTable.hashMask = bytes / sizeof(HashEntry) - 1;
        auto* entries = static_cast<HashEntry*>(std::calloc(bytes / sizeof(HashEntry), sizeof(HashEntry)));
        if (entries) {
            // The zeroed pages are mapped now, not during the first search.
            platform::prefaultPages(entries, bytes);
            HashTable.entries = entries;
            HashTable.hashBytes = bytes;
            return;
        }
        bytes /= 2;
        if (bytes < (1u << 20)) {
            std::fflush(stdout);
            std::_Exit(1);
        }
        Print("info string cannot allocate transposition table, retry smaller size\n");
    }
}

void StopSearch() {
    if (searchThread.joinable()) {
        stopFlag.store(1, std::memory_order_relaxed);
        searchThread.join();
    }
    stopFlag.store(0, std::memory_order_relaxed);
    ponderState.store(NotPondering, std::memory_order_relaxed);
}

GoLimits ReadGoLimits(CharReader& in, bool whiteToMove) {
    GoLimits limits;
    std::uint32_t wtime = 0, winc = 0, btime = 0, binc = 0, movestogo = 0;
    std::string word;
    while (in.skipBlanks() != '\n') {
        if (!in.readWord(word)) break;
        if (word == "searchmoves") {
            Print("info string cannot restrict searchmoves\n");
        } else if (word == "ponder") {
            limits.ponder = true;
        } else if (word == "wtime") {
            ReadNumberArgument(in, wtime);
        } else if (word == "btime") {
            ReadNumberArgument(in, btime);
        } else if (word == "winc") {
            ReadNumberArgument(in, winc);
        } else if (word == "binc") {
            ReadNumberArgument(in, binc);
        } else if (word == "movestogo") {
            ReadNumberArgument(in, movestogo);
        } else if (word == "depth") {
            ReadNumberArgument(in, limits.depthLimit);
            limits.softTimeMs = NoClockMs;
        } else if (word == "nodes") {
            Print("info string cannot restrict node count\n");
        } else if (word == "mate") {
            ReadNumberArgument(in, limits.depthLimit);
            limits.depthLimit *= 2;
            limits.softTimeMs = NoClockMs;
        } else if (word == "movetime") {
            ReadNumberArgument(in, limits.softTimeMs);
        } else if (word == "infinite") {
            limits.depthLimit = 128;
            limits.softTimeMs = NoClockMs;
            limits.infinite = true;
        }
    }
    const std::uint32_t time = whiteToMove ? wtime : btime;
    const std::uint32_t inc = whiteToMove ? winc : binc;
    if (time > 0) {
        const std::uint32_t cap = time / 4;
        std::uint32_t soft;
        if (movestogo > 0) {
            soft = static_cast<std::uint32_t>((std::uint64_t{time} + std::uint64_t{movestogo - 1} * inc) /
                                              (std::uint64_t{movestogo} + 1));
        } else if (inc >= 1000) {
            soft = time > 1000 ? time / 15 : 100;
        } else {
            soft = time > 1000 ? time / 18 : 5;
        }
        std::uint32_t hard = std::max(soft, cap);
        // Never plan past the clock: keep a margin for the answer to arrive.
        const std::uint32_t usable = time > 2 * SafetyMarginMs ? time - SafetyMarginMs : time / 2;
        limits.softTimeMs = std::min(soft, usable);
        limits.hardTimeMs = std::min(hard, usable);
        limits.clock = true;
    }
    return limits;
}

void RunUciLoop(CharReader& in) {
    StopSearch();
    SetStartPosition(CurrentPosition);
    std::string word;
    for (;;) {
        if (!in.readWord(word)) return;
        bool skipLine = true;
        if (word == "stop") {
            StopSearch();
        } else if (word == "quit" || word == "exit") {
            StopSearch();
            return;
        } else if (word == "ponderhit") {
            // Only a pondering search takes it; a stray one does not end a normal search.
            int expected = Pondering;
            ponderState.compare_exchange_strong(expected, PonderHitReceived, std::memory_order_relaxed);
        } else if (word == "go") {
            RunGo(in);
        } else if (word == "position") {
            RunPosition(in);
            skipLine = false;
        } else if (word == "uci") {
            PrintIdentification();
        } else if (word == "isready") {
            Print("readyok\n");
        } else if (word == "setoption") {
            skipLine = RunSetOption(in);
        } else if (word == "ucinewgame") {
            StopSearch();
            SetStartPosition(CurrentPosition);
        } else if (word == "debug") {
            std::string mode;
            if (ReadArgument(in, mode)) {
                if (mode == "on") Print("info string debug on recognized\n");
                else if (mode == "off") Print("info string debug off recognized\n");
            }
        } else if (word == "perft") {
            RunPerft();
        } else {
            skipLine = false;
        }
        if (skipLine) in.skipLine();
    }
}

int RunEngine() {
    std::signal(SIGPIPE, SIG_IGN);
    AllocateHashTable(HashSizeBytes(32));
    std::memset(KillerMoves, 0, sizeof KillerMoves);
    std::memset(HashMoves, 0, sizeof HashMoves);
    AllocateTablebaseCache(8);
    EngineInputReader in;
    RunUciLoop(in);
    std::fflush(stdout);
    std::free(HashTable.entries);
    HashTable = TranspositionTable{};
    // The tablebase library lets go of the cache before its memory is freed.
    tablebase::InitTablebaseCache(nullptr, 0);
    std::free(TablebaseCacheBuffer.buffer);
    TablebaseCacheBuffer = {};
    return 0;
}

} // namespace lorwend

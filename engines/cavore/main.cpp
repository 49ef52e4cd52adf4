// Cavore: start-up, the command loop and the running time at the end.
#include <csignal>
#include <cstdio>
#include <string>
#include <strings.h>

#include "board.h"
#include "commands.h"
#include "engine_io.h"
#include "kpk.h"
#include "moves.h"
#include "platform/clock.h"
#include "tables.h"
#include "trans.h"
#include "Tree.h"
#include "uci.h"

using namespace cavore;

static void readCommandLine(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (i >= 3) PrintLine("Too many command line parmaters");
        const std::string arg = argv[i];
        if (arg.size() >= 4 && (strncasecmp(arg.c_str(), "/ini", 4) == 0 || strncasecmp(arg.c_str(), "-ini", 4) == 0)) {
            Print(" ");
            if (i + 1 < argc && argv[i + 1][0] != 0) {
                Print("%s", argv[i + 1]);
                io.iniFileName = argv[i + 1];
                ++i;
            }
            PrintLine("%s", "");
        }
    }
}

static void printRunningTime(std::int64_t startMs)
{
    const std::int64_t ms = platform::wallClockMs() - startMs;
    double seconds = static_cast<double>(ms) * 0.001 + 0.5;
    unsigned days, hours, minutes;
    splitSeconds(seconds, days, hours, minutes);
    io.logOn = true;
    OpenLog("at");
    Print("Total session time ");
    if (days) Print("%u:", days);
    PrintLine("%u:%u:%u", hours, minutes, static_cast<unsigned>(seconds));
}

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const std::int64_t startMs = platform::wallClockMs();
    Print("Cavore ");
    PrintLine("%s by %s", io.version, AuthorName);
    io.iniFileName = "./cavore.ini";
    readCommandLine(argc, argv);
    initStartupTables();
    KPKload();
    initSearchTables(board);
    ApplyOptionDefaults();
    WriteOut("\n");
    if (!StartInputThread()) EndProcess(1);
    resetSearch(tree);
    SetupFEN(board, startFen);
    prepareSearch(tree, board);
    CommandLoop();
    platform::sleepMs(10);
    printRunningTime(startMs);
    EndProcess(0);
}

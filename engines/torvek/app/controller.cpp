#include "app/controller.h"

#include <cstdio>

#include "app/console_io.h"
#include "app/exit_engine.h"
#include "app/protocol.h"
#include "app/settings.h"
#include "app/test_tools.h"
#include "app/uci_handler.h"
#include "app/xboard_handler.h"
#include "eval/evaluate.h"
#include "platform/console.h"
#include "search/tablebase_access.h"
#include "search/transposition.h"

namespace torvek {

namespace {
ProtocolController* activeController = nullptr;
}

Position& GamePosition()
{
    static Position* position = new Position;
    return *position;
}

SearchState& GameSearch()
{
    static SearchState* search = [] {
        auto* s = new SearchState(GamePosition());
        s->stopwatch.Restart();
        Search = s;
        return s;
    }();
    return *search;
}

bool InputIsPipe() { return !platform::stdinIsTerminal(); }

void NewGame()
{
    GamePosition().NewGameBoard();
    Timing.Reset();
    GameSearch().gameResult = 0;
}

ProtocolHandler::ProtocolHandler(ProtocolController& controller) : controller_(controller) {}

void ProtocolHandler::CommonSetUp()
{
    HashTable.Allocate();
    AllocateEvalCache();
    AllocatePawnCache();
    InitTablebaseAccess(Settings.EGTBDir, Settings.EGTBCacheMB);
}

void ProtocolHandler::Leave(int requested)
{
    leave_ = true;
    controller_.requested = requested;
}

bool ProtocolHandler::RunSharedLoop()
{
    while (!leave_) {
        std::optional<std::string> line = ReadInputLine();
        if (!line) ExitEngine(0); // end of input ends as "quit"
        EchoToLog(*line);
        HandleCommand(*line);
    }
    return leave_;
}

ConsoleHandler::ConsoleHandler(ProtocolController& controller) : ProtocolHandler(controller)
{
    CommonSetUp();
    std::fflush(nullptr);
    LogOnly("Extra support started\n");
    LogOnly(InputIsPipe() ? "Conected with pipe\n" : "Console Mode\n");
}

ConsoleHandler::~ConsoleHandler() { LogOnly("Extra support closed\n"); }

void ConsoleHandler::HandleCommand(const std::string& line)
{
    const std::vector<std::string> words = SplitWords(line);
    LogOnly("Extra Received: %s\n", line.c_str());
    if (words.empty()) return;
    const std::string& command = words[0];
    if (command == "quit") ExitEngine(0);
    if (command == "uci") Leave(ProtocolUci);
    if (command == "xboard") Leave(ProtocolXBoard);
    // Some interfaces send options and "isready" before "uci", and wait for
    // "readyok" before they send it.
    if (command == "isready") Print("readyok\n");
    if (command == "setoption" && GameSearch().mode == ModeIdle) ApplyUciOption(controller_, words);
    // The tests set up positions: not while one of their searches runs.
    if ((command == "evaltest" || command == "epdtest") && GameSearch().mode == ModeIdle) {
        if (command == "evaltest") RunEvalSymmetryTest();
        else RunEpdSuite();
        NewGame();
    }
}

ProtocolController::ProtocolController()
{
    activeController = this;
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::fflush(nullptr);
    SetActiveLog(&log);
    SetLineHandler([this](const std::string& line) {
        if (handler) handler->HandleCommand(line);
    });
    SetExitCleanup([this] {
        handler.reset();
        log.Close();
    });
}

ProtocolController::~ProtocolController()
{
    SetLineHandler(nullptr);
    SetActiveLog(nullptr);
    activeController = nullptr;
}

std::unique_ptr<ProtocolHandler> ProtocolController::MakeHandler(int protocol)
{
    switch (protocol) {
    case ProtocolConsole: return std::make_unique<ConsoleHandler>(*this);
    case ProtocolUci: return std::make_unique<UciHandler>(*this);
    case ProtocolXBoard: return std::make_unique<XBoardHandler>(*this);
    default: return nullptr;
    }
}

void ProtocolController::RunProtocolLoop()
{
    for (;;) {
        handler->Run();
        if (requested == 0) continue;
        handler.reset();
        handler = MakeHandler(requested);
        if (!handler) {
            Print("Error: unknown protocol\n");
            ExitEngine(1);
        }
        current = CurrentProtocol = requested;
        requested = 0;
    }
}

void RunEngine()
{
    InitTables();
    SetupCastling(56, 60, 63, 0, 4, 7);
    InitKeys();
    InitEvalTables();
    ApplyPieceValues();
    platform::ignoreBrokenPipe();
    GameSearch();
    auto* controller = new ProtocolController;
    controller->handler = controller->MakeHandler(ProtocolConsole);
    controller->current = CurrentProtocol = ProtocolConsole;
    controller->RunProtocolLoop();
}

} // namespace torvek

#pragma once
// The protocol controller, the handler base class, the console handler and
// the routines all handlers share.

#include <memory>
#include <string>
#include <vector>

#include "app/log_file.h"
#include "app/protocol.h"
#include "board/position.h"
#include "search/search_state.h"

namespace torvek {

class ProtocolController;

class ProtocolHandler {
public:
    explicit ProtocolHandler(ProtocolController& controller);
    virtual ~ProtocolHandler() = default;
    // One line as read, line feed included.
    virtual void HandleCommand(const std::string& line) = 0;
    // Reads and handles lines until the leave flag is set.
    virtual bool Run() = 0;

protected:
    // Tables re-allocated with the settings' sizes, tablebase access set up.
    void CommonSetUp();
    // The console and UCI loop: read, log, handle.
    bool RunSharedLoop();
    void Leave(int requested);
    ProtocolController& controller_;
    bool leave_ = false;
};

class ConsoleHandler : public ProtocolHandler {
public:
    explicit ConsoleHandler(ProtocolController& controller);
    ~ConsoleHandler() override;
    void HandleCommand(const std::string& line) override;
    bool Run() override { return RunSharedLoop(); }
};

class ProtocolController {
public:
    ProtocolController();
    ~ProtocolController();
    int current = ProtocolConsole;
    int requested = 0;
    LogFile log;
    std::unique_ptr<ProtocolHandler> handler;

    // Runs the active handler and switches on requests; never returns.
    [[noreturn]] void RunProtocolLoop();
    // The handler of a protocol number (nullptr for an unknown one).
    std::unique_ptr<ProtocolHandler> MakeHandler(int protocol);
};

// The one game position and its search.
Position& GamePosition();
SearchState& GameSearch();

// New game: the board part, the time-control defaults, no result.
void NewGame();

// Start-up of the program: tables, keys, values; then the protocol loop.
[[noreturn]] void RunEngine();

// Standard input comes from a pipe or a file rather than a terminal.
bool InputIsPipe();

} // namespace torvek

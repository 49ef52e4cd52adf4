#pragma once
// The front end: command line, settings summary and the input loop that
// hands every line to the current protocol adapter.

#include <memory>
#include <string>

#include "frontend/adapters.h"
#include "frontend/winboard_adapter.h"
#include "tarno_settings/protocol_config.h"

namespace tarno {

class ProtocolManager {
public:
    ProtocolManager();
    ~ProtocolManager();
    ProtocolManager(const ProtocolManager&) = delete;
    ProtocolManager& operator=(const ProtocolManager&) = delete;

    // Applies the command line's option pairs to config, locking what they set.
    static void ApplyCommandLine(int argc, char** argv, tarno_settings::ProtocolConfig& config,
                                 tarno_support::String& configFileName);
    void PrintBanner();
    void LoadProtocolSetting(const char* protocol);
    // In XBoard mode (`xboard`) a line XBoard would take for a failed start is a "# " comment.
    void PrintSettings(bool xboard);
    // Runs until "quit"; answers the process exit code.
    int RunInputLoop();
    // The next line without its line feed (and one carriage return before it);
    // a line too long for the buffer is dropped whole (lineDropped, empty text).
    tarno_support::String ReadInputLine();

    std::string lineBuffer; // at most kLineBufferSize - 1 characters
    bool lineDropped = false;
    std::unique_ptr<ProtocolAdapter> adapter;
    tarno_settings::ProtocolConfig config;
    tarno_support::String configFileName{"Tarno.cnfg"};

    static constexpr std::size_t kLineBufferSize = 10000;

private:
    void CreateUciAdapter();
    // "# " and the text, after "feature debug=1" the first time.
    void SendXBoardComment(const tarno_support::String& text);

    bool commentsAnnounced_ = false;
};

// The first run of bytes above 32 after the leading ones at or below it.
tarno_support::String FirstWord(const tarno_support::String& line);

int TarnoMain(int argc, char** argv);

} // namespace tarno

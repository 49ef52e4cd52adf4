#pragma once
// The UCI protocol handler.

#include "app/controller.h"

namespace torvek {

class UciHandler : public ProtocolHandler {
public:
    explicit UciHandler(ProtocolController& controller);
    ~UciHandler() override;
    void HandleCommand(const std::string& line) override;
    bool Run() override { return RunSharedLoop(); }

private:
    void PrintUciIdentity();
    void SetPosition(const std::vector<std::string>& words);
    void Go(const std::vector<std::string>& words);
    // Option, position, new-game and "go" lines that came during a search (and
    // the "stop", "ponderhit" and "isready" behind a "go"), read again once it
    // has answered.
    std::vector<std::string> queued_;
    // The last "position" was refused (a bad FEN or move): every "go" answers
    // "bestmove 0000" until a position is taken.
    bool positionRefused_ = false;
};

// A "setoption" line (as words); the console takes one too, before "uci".
void ApplyUciOption(ProtocolController& controller, const std::vector<std::string>& words);

// A number word of a "go" line: negative values count as 0, large ones saturate.
std::uint32_t GoValue(const std::string& word);

} // namespace torvek

#pragma once
// The XBoard protocol handler with its own run loop: thinking, pondering on
// the hint, analysis, results and resignation.

#include <string>

#include "app/controller.h"

namespace torvek {

class XBoardHandler : public ProtocolHandler {
public:
    explicit XBoardHandler(ProtocolController& controller);
    ~XBoardHandler() override;
    void HandleCommand(const std::string& line) override;
    bool Run() override;

    int version() const { return version_; }
    int engineSide() const { return engineSide_; }
    bool forceMode() const { return force_; }
    bool gameOver() const { return gameOver_; }
    bool boardRefused() const { return boardRefused_; }

private:
    void HandleIdle(const std::string& line, const std::vector<std::string>& words);
    void UserMove(const std::string& text);
    void Level(const std::vector<std::string>& words);
    void EndPondering(std::uint64_t ponderKey);
    void CheckGameEnd();
    // Commands that end a running search; carried out once it has stopped.
    static bool EndsSearch(const std::string& command);

    int version_ = 1;
    int engineSide_ = 0; // 1 white, 0 black
    int resignCounter_ = 0;
    bool force_ = false;
    bool gameOver_ = false;
    // A refused "setboard": the start position stands in its place, but
    // nothing is searched or moved there until "new" or a valid board.
    bool boardRefused_ = false;
    std::string pendingMove_;
    // The move pondered on, as text; a ponder search that ended by itself has
    // cleared the search's own ponder move.
    std::string ponderHint_;
    std::string deferred_; // a line to carry out when the search has stopped
};

} // namespace torvek

#pragma once
// One engine in a scratch folder driven by a shared check over either
// protocol: the lines sent and read, the first failure and its report.

#include "testing/engine_process.h"
#include "testing/scratch_dir.h"

#include <string>
#include <vector>

namespace enginetest {

class EngineSession {
public:
    // A protocol fault of a line read fails the session.
    EngineSession();
    virtual ~EngineSession() = default;
    EngineSession(const EngineSession&) = delete;
    EngineSession& operator=(const EngineSession&) = delete;

protected:
    // Keeps the first failure; always false.
    bool fail(const std::string& what);
    // Starts the program in the session's folder; false (failed) when it cannot.
    bool launch(const std::string& program, const std::vector<std::string>& args);
    // "quit" and the exit, after a flow that went `ok`; an exit by a signal
    // fails, and a failure after the output ended names how the engine ended.
    // Returns whether the session passed.
    bool finish(bool ok);
    // `otherwise`, or that the engine's output ended where it did.
    std::string ended(const std::string& otherwise) const
    {
        return engine_.outputEnded() ? "the engine's output ended" : otherwise;
    }
    void keep(const std::vector<std::string>& lines) { lines_.insert(lines_.end(), lines.begin(), lines.end()); }
    void send(const std::string& line);
    // Sends `command` and reads until the line `answer`, keeping the lines
    // before it; without one fails: no `answer` after `after`.
    bool exchange(const std::string& command, const std::string& answer, const std::string& after);
    // Lines in one write (EngineProcess::sendRaw).
    void sendTogether(const std::vector<std::string>& lines);
    // The failure, the lines sent (the middle of a long list left out) and
    // the last lines read.
    std::string report() const;

    ScratchDir folder_; // outlives the engine
    EngineProcess engine_;
    std::vector<std::string> sent_, lines_;
    std::string failure_;
};

} // namespace enginetest

#pragma once
// One engine in a scratch folder driven over XBoard by a shared check: the
// handshake, the lines sent and read, the first failure and its report.

#include "testing/engine_process.h"
#include "testing/scratch_dir.h"
#include "testing/xboard_features.h"

#include <string>
#include <vector>

namespace enginetest {

class XboardSession {
public:
    // A protocol fault of a line read fails the session.
    XboardSession();
    virtual ~XboardSession() = default;
    XboardSession(const XboardSession&) = delete;
    XboardSession& operator=(const XboardSession&) = delete;

protected:
    // Keeps the first failure; always false.
    bool fail(const std::string& what);
    // Starts the program in the folder and reads its features after
    // "xboard" and "protover 2"; false (failed) when that fails.
    bool start(const std::string& program, const std::vector<std::string>& args);
    // "quit" and the exit, after a flow that went `ok`; an exit by a signal
    // fails. Returns whether the session passed.
    bool finish(bool ok);
    void keep(const std::vector<std::string>& lines) { lines_.insert(lines_.end(), lines.begin(), lines.end()); }
    void send(const std::string& line);
    // Lines in one write (EngineProcess::sendRaw).
    void sendTogether(const std::vector<std::string>& lines);
    // A move as the engine asks for it ("usermove" or bare).
    void sendMove(const std::string& move) { send(features_.usermove ? "usermove " + move : move); }
    // The board by "setboard", or by "edit" without it; for Black to move
    // "a2a3" goes first, as an interface sends it (in force mode after "new").
    bool sendBoard(const std::string& fen);
    // The failure, the lines sent (the middle of a long list left out) and
    // the last lines read.
    std::string report() const;

    ScratchDir folder_; // outlives the engine
    EngineProcess engine_;
    XboardFeatures features_;
    std::vector<std::string> sent_, lines_;
    std::string failure_;
};

} // namespace enginetest

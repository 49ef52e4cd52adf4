#pragma once
// One engine in a scratch folder driven over XBoard by a shared check: the
// handshake and its features, moves and boards as the engine asks for them.

#include "testing/chess_rules.h"
#include "testing/engine_session.h"
#include "testing/xboard_features.h"

#include <string>
#include <vector>

namespace enginetest {

// The move `index` (from 0) of an XBoard thinking line's pv, after move
// numbers ("8.", "8. ...") and words that name no square (a mood face),
// without a dot that closes a move pair; or empty.
std::string xboardPvWord(const std::string& line, int index);

// The move an engine ponders on after its move `own` (the line
// lines[moveAt], played from `before` to `after`): the last "Hint: " line
// from its move on, else the second move of its last thinking line before
// it (from lines[from]) whose pv starts with `own`; empty when none names one.
std::string xboardPonderMove(const std::vector<std::string>& lines, std::size_t from, std::size_t moveAt,
                             const chess::Position& before, const std::string& own, const chess::Position& after);

class XboardSession : public EngineSession {
protected:
    // Starts the program in the folder and reads its features after
    // "xboard" and "protover 2"; false (failed) when that fails.
    bool start(const std::string& program, const std::vector<std::string>& args);
    // A move as the engine asks for it ("usermove" or bare).
    void sendMove(const std::string& move) { send(features_.usermove ? "usermove " + move : move); }
    // The board by "setboard", or by "edit" without it; for Black to move
    // "a2a3" goes first, as an interface sends it (in force mode after "new").
    bool sendBoard(const std::string& fen);

    XboardFeatures features_;
};

} // namespace enginetest

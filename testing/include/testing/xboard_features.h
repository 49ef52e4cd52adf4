#pragma once
// The XBoard features an engine announces in its "feature" lines, as far as
// the test drivers depend on them.

#include "testing/engine_process.h"

#include <optional>
#include <string>
#include <vector>

namespace enginetest {

struct XboardFeatures {
    bool ping = false;
    bool usermove = false;
    bool setboard = false;
    bool analyze = true;
    bool analyzeSaid = false; // "analyze=1" was announced, not taken as the default
    bool playother = false;
    bool colors = true; // "white" and "black" are sent to it
    std::optional<std::string> variants; // the "variants" list as announced, when it was
};

// Reads the features of one "feature ..." line into `features`; true when
// the line carried "done=1".
bool parseXboardFeatures(const std::string& line, XboardFeatures& features);

// Reads the answer to "protover 2" into `features` until a line carries
// "done=1" or none comes within `timeout` (an engine without "done=1" gets
// that wait), appending every line read to `read`. False when the output
// ended first.
bool readXboardFeatures(EngineProcess& engine, XboardFeatures& features, std::vector<std::string>& read,
                        Milliseconds timeout = defaultTimeout());

} // namespace enginetest

#pragma once
// The XBoard features an engine announces in its "feature" lines, as far as
// the test drivers depend on them.

#include <string>

namespace enginetest {

struct XboardFeatures {
    bool ping = false;
    bool usermove = false;
    bool setboard = false;
    bool analyze = true;
    bool playother = false;
};

// Reads the features of one "feature ..." line into `features`; true when
// the line carried "done=1".
bool parseXboardFeatures(const std::string& line, XboardFeatures& features);

} // namespace enginetest

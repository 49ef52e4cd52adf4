#pragma once
// A file written under a temporary name beside its target and renamed over the target when
// complete, so that a reader never sees it half written and a failed run leaves the old one.

#include <cstdio>
#include <string>

namespace pelgrave {

class Ersatzdatei_t {
public:
    explicit Ersatzdatei_t(std::string ziel);
    // Removes the temporary file unless Abschliessen succeeded.
    ~Ersatzdatei_t();
    Ersatzdatei_t(const Ersatzdatei_t&) = delete;
    Ersatzdatei_t& operator=(const Ersatzdatei_t&) = delete;

    // Null when the temporary file could not be made.
    std::FILE* Datei() const { return datei_; }
    // Closes the file and renames it to the target; false (target unchanged) on any failure.
    bool Abschliessen();

private:
    std::string ziel_;
    std::string temporaer_;
    std::FILE* datei_ = nullptr;
};

} // namespace pelgrave

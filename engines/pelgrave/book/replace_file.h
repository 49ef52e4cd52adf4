#pragma once
// Output files that replace their target only once complete: the data goes to a temporary file
// beside the target, which is renamed over the target at the end, so a failed or interrupted
// write never leaves a damaged file under the target's name.

#include <fstream>
#include <string>

namespace pelgrave {

class ErsatzDatei_t {
public:
    // Opens the temporary file (binary or text).
    ErsatzDatei_t(const std::string& ziel, bool binaer);
    // Removes the temporary file when Abschliessen was not reached.
    ~ErsatzDatei_t();
    ErsatzDatei_t(const ErsatzDatei_t&) = delete;
    ErsatzDatei_t& operator=(const ErsatzDatei_t&) = delete;

    bool Offen() const { return strom_.is_open(); }
    std::ofstream& Strom() { return strom_; }
    // Closes the stream and renames it over the target; false when a write or the rename failed.
    bool Abschliessen();

private:
    std::string ziel_;
    std::string temp_;
    std::ofstream strom_;
    bool fertig_ = false;
};

} // namespace pelgrave

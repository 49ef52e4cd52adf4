#pragma once
// The configuration file "Nessary.ini" and the start-up tables.

#include <string>

namespace nessary {

// Tablebase settings as read; the tablebase access applies them.
struct TablebaseSettings {
    std::string path = "D:\\tablebases";
    double cacheMegabytes = 1;
};
extern TablebaseSettings tablebaseSettings;

inline constexpr size_t kMaxTbPathLength = 255;

// Reads (or first writes) the file in the current folder, sizes the hash table and
// builds the start-up tables and position. Ends the process (status 1) when a
// required key is missing.
void ReadConfiguration();

} // namespace nessary

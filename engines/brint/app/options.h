#pragma once
// Options: one entry point that takes a name and a value as text, fed by
// "brint.ini", the UCI "setoption" command and the console size commands.

#include <cstdint>
#include <string>

namespace brint {

inline constexpr const char* kOptionsFileName = "brint.ini";

// Applies one option; every outcome is logged, nothing is printed.
void set_option(const char* value, const char* name);

// Scans value (k, m, g suffixes), checks [minimum, maximum] and stores it in
// target; true only when the stored value changed.
bool set_int_option(const char* value, const char* name, std::int32_t minimum, std::int32_t maximum,
                    std::int32_t* target);

// The range the integer option selected by name accepts (as stored before any
// scaling, sizes in bytes); false for a list, text or unknown option.
bool int_option_range(const char* name, std::int32_t& minimum, std::int32_t& maximum);

// Sets the built-in defaults of every option.
void set_option_defaults();

// Sets the defaults, reads "brint.ini" from the working folder, opens the book.
void parse_options_file();

// Size text of a byte count of 1024 or more: "16M", "1024K", "1G" (whole units,
// rounded down; a unit is used only for counts above it).
std::string unit_text(std::int64_t bytes);

} // namespace brint

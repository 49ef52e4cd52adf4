#pragma once
// Starting the real program with its standard error joined to standard output; text lines.

#include <sstream>
#include <string>
#include <vector>

#include "testing/engine_process.h"

namespace pelgrave::test {

// The arguments reach the shell as positional parameters, never as text it reads.
inline bool StartenMitFehlern(enginetest::EngineProcess& p, const std::vector<std::string>& argumente,
                              const std::string& ordner = "")
{
    std::vector<std::string> a = {"-c", "exec \"$0\" \"$@\" 2>&1", enginetest::programPath("pelgrave")};
    a.insert(a.end(), argumente.begin(), argumente.end());
    return p.start("/bin/sh", a, ordner);
}

// The lines of a text.
inline std::vector<std::string> Zeilen(const std::string& text)
{
    std::vector<std::string> zeilen;
    std::istringstream ein(text);
    for (std::string z; std::getline(ein, z);)
        zeilen.push_back(z);
    return zeilen;
}

} // namespace pelgrave::test

#pragma once
// A fresh folder under the system temp folder, entered while the object
// lives and removed at its end.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "testing/scratch_dir.h"

namespace torvek::test {

class ScratchFolder : public enginetest::ScratchDir {
public:
    ScratchFolder() : ScratchDir(Enter::yes) {}
};

// The contents of every ".txt" file below `folder` (logs), one after another.
inline std::string TextFilesUnder(const std::filesystem::path& folder)
{
    std::string text;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".txt") {
            std::ifstream in(entry.path());
            text += std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        }
    return text;
}

} // namespace torvek::test

#pragma once
// A fresh folder under the system's temporary folder for a test or a
// benchmark that writes files; removed, with everything in it, at the end by
// the process that made it.

#include <filesystem>
#include <string>

namespace enginetest {

class ScratchDir {
public:
    enum class Enter { no, yes };

    // Makes the folder; with Enter::yes it also becomes the current folder
    // until the destructor changes back.
    explicit ScratchDir(Enter enter = Enter::no);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Full path of `name` inside the folder.
    std::string file(const std::string& name) const;
    // Writes `bytes` to `name` inside the folder; returns its full path.
    std::string write(const std::string& name, const std::string& bytes) const;
    // The whole contents of a file (empty when it cannot be read).
    static std::string read(const std::filesystem::path& file);

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;  // current folder before entering; empty if not entered
    int owner_;                       // process that made it: a forked child (a death test) leaves it alone
};

} // namespace enginetest

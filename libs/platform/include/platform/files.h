#pragma once
// Folder listing and read-only memory-mapped files.

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// Names (not paths) of the regular files in `folder` whose names end with
// `suffix` (all files when empty), sorted. Empty when the folder is missing.
std::vector<std::string> listFiles(const std::string& folder, const std::string& suffix = "");

// A whole file mapped read-only; unmapped when destroyed.
class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Maps `path`; false (with error() telling why) when it cannot be
    // opened or mapped. An empty file maps to size 0 and data() == nullptr.
    bool open(const std::string& path);
    void close();

    bool isOpen() const { return open_; }
    const unsigned char* data() const { return data_; }
    std::size_t size() const { return size_; }
    const std::string& error() const { return error_; }

private:
    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
    bool open_ = false;
    std::string error_;
};

} // namespace platform

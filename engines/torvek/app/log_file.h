#pragma once
// The log: one fixed file, or a new numbered file per run in a log folder.

#include <cstdio>
#include <string>

namespace torvek {

inline constexpr const char* EngineName = "Torvek 4.0.3";
inline constexpr const char* EngineInfo = "Beta";

class LogFile {
public:
    explicit LogFile(void* owner = nullptr) : owner_(owner) {}
    ~LogFile() { Close(); }
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Opens the log when the settings ask for one and none is open.
    void Open();
    // Stops logging; flushes and closes the file.
    void Close();
    bool enabled() const { return enabled_; }
    void Write(const std::string& text);
    void Flush()
    {
        if (file_) std::fflush(file_);
    }
    void WriteHeader();
    void* owner() const { return owner_; }

private:
    bool enabled_ = false;
    std::FILE* file_ = nullptr;
    void* owner_;
};

// The log folder setting as a path prefix here: "\" separates folders.
std::string LogPrefix(const std::string& folderSetting);

// Creates every folder level of the folder part of `path` (up to its last
// "/"); false after printing "Error creating directory!" when one fails.
bool CreateLogFolder(const std::string& path);

} // namespace torvek

#pragma once
// A shared library loaded at run time.

#include <string>

namespace platform {

class LoadedLibrary {
public:
    LoadedLibrary() = default;
    ~LoadedLibrary();
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    // False (with error() telling why) when the library cannot be loaded.
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return handle_ != nullptr; }

    // Address of `name`, or nullptr (with error()) when it is missing.
    void* symbol(const std::string& name);

    template <typename Function>
    Function function(const std::string& name)
    {
        return reinterpret_cast<Function>(symbol(name));
    }

    const std::string& error() const { return error_; }

private:
    void* handle_ = nullptr;
    std::string error_;
};

} // namespace platform

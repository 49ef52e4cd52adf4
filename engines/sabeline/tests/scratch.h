#pragma once
// A fresh folder under the system temp folder, entered for the test's
// lifetime and removed afterwards.

#include <filesystem>
#include <random>
#include <string>

namespace sabeline::test {

class ScratchFolder {
public:
    // Creates the folder; enters it unless `enter` is false.
    explicit ScratchFolder(bool enter = true)
    {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("sabeline-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
        previous_ = std::filesystem::current_path();
        if (enter)
            std::filesystem::current_path(path_);
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        std::filesystem::current_path(previous_, ec);
        std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

} // namespace sabeline::test

#include "testing/scratch_dir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

namespace enginetest {

ScratchDir::ScratchDir(Enter enter) : owner_(::getpid())
{
    std::string pattern = (std::filesystem::temp_directory_path() / "enginetest-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a scratch folder under " + pattern);
    path_ = pattern;
    if (enter == Enter::yes) {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
}

ScratchDir::~ScratchDir()
{
    if (::getpid() != owner_)
        return;
    std::error_code ignored;
    if (!previous_.empty())
        std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDir::file(const std::string& name) const { return (path_ / name).string(); }

std::string ScratchDir::write(const std::string& name, const std::string& bytes) const
{
    std::string full = file(name);
    std::ofstream(full, std::ios::binary) << bytes;
    return full;
}

std::string ScratchDir::read(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace enginetest

#include "batch/replace_file.h"

#include <filesystem>
#include <unistd.h>

namespace pelgrave {

Ersatzdatei_t::Ersatzdatei_t(std::string ziel) : ziel_(std::move(ziel)), temporaer_(ziel_ + ".XXXXXX")
{
    const int fd = mkstemp(temporaer_.data());
    if (fd < 0) {
        temporaer_.clear();
        return;
    }
    datei_ = fdopen(fd, "w");
    if (!datei_) {
        close(fd);
        std::remove(temporaer_.c_str());
        temporaer_.clear();
        return;
    }
    // Ordinary permissions for a file made to be read (the temporary one is private).
    std::error_code fehler;
    namespace fs = std::filesystem;
    fs::permissions(temporaer_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                    fs::perms::others_read, fehler);
}

Ersatzdatei_t::~Ersatzdatei_t()
{
    if (datei_)
        std::fclose(datei_);
    if (!temporaer_.empty())
        std::remove(temporaer_.c_str());
}

bool Ersatzdatei_t::Abschliessen()
{
    if (!datei_)
        return false;
    const bool gut = !std::ferror(datei_);
    const bool geschlossen = std::fclose(datei_) == 0;
    datei_ = nullptr;
    if (!gut || !geschlossen)
        return false;
    std::error_code fehler;
    std::filesystem::rename(temporaer_, ziel_, fehler);
    if (fehler)
        return false;
    temporaer_.clear();
    return true;
}

} // namespace pelgrave

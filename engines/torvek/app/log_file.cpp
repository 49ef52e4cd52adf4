#include "app/log_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <ctime>

#include "app/console_io.h"
#include "app/settings.h"

namespace torvek {

std::string LogPrefix(const std::string& folderSetting)
{
    std::string prefix = folderSetting;
    for (char& c : prefix)
        if (c == '\\') c = '/';
    return prefix;
}

bool CreateLogFolder(const std::string& path)
{
    const std::size_t last = path.rfind('/');
    if (last == std::string::npos) return true;
    // Each level: the path up to and including one separator.
    for (std::size_t at = path.find('/'); at != std::string::npos && at <= last; at = path.find('/', at + 1)) {
        if (at == 0) continue; // a leading "/" is the root
        const std::string level = path.substr(0, at + 1);
        if (::mkdir(level.c_str(), 0777) != 0 && errno != EEXIST) {
            WriteOutput("Error creating directory!\n");
            return false;
        }
    }
    return true;
}

void LogFile::Open()
{
    if (!Settings.CreateLog || enabled_) return;
    if (Settings.LogInSingleFile) {
        file_ = std::fopen("torveklog.txt", "a");
        if (file_) enabled_ = true;
        else WriteOutput("I couldn't open file torveklog.txt\n");
        return;
    }
    const std::string prefix = LogPrefix(Settings.LogFolder);
    CreateLogFolder(prefix);
    char name[32];
    std::string path;
    for (int n = 0; n <= 99999; ++n) {
        std::snprintf(name, sizeof name, "log%05d.txt", n);
        path = prefix + name;
        if (std::FILE* existing = std::fopen(path.c_str(), "r")) {
            std::fclose(existing);
            continue;
        }
        file_ = std::fopen(path.c_str(), "w");
        if (file_) break;
    }
    if (file_) {
        WriteHeader();
        enabled_ = true;
        std::fflush(file_);
        return;
    }
    file_ = std::fopen(path.c_str(), "a");
    if (file_) enabled_ = true;
    else WriteOutput("I can't create a log file!\n");
}

void LogFile::Close()
{
    enabled_ = false;
    if (file_) {
        std::fflush(file_);
        std::fclose(file_);
        file_ = nullptr;
    }
}

void LogFile::Write(const std::string& text)
{
    if (enabled_ && file_) std::fwrite(text.data(), 1, text.size(), file_);
}

void LogFile::WriteHeader()
{
    if (!file_) return;
    std::time_t now = std::time(nullptr);
    char date[32] = "";
    if (std::tm* local = std::localtime(&now)) std::strftime(date, sizeof date, "%a %b %e %H:%M:%S %Y", local);
    std::fprintf(file_, "+---------------------------\n+ %s LogFile\n+ Info: %s\n+ %s\n+---------------------------\n\n",
                 EngineName, EngineInfo, date);
}

} // namespace torvek

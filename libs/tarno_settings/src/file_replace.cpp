#include "tarno_settings/file_replace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace tarno_settings {

using tarno_support::String;

bool ReplaceFileContent(const String& path, const char* bytes, std::size_t length, String* error)
{
    String temporary = path + ".tmp";
    int failure = 0;
    errno = 0;
    std::FILE* file = std::fopen(temporary.Text(), "wb");
    if (!file) {
        failure = errno ? errno : EIO;
    } else {
        bool written = std::fwrite(bytes, 1, length, file) == length;
        if (!written)
            failure = errno ? errno : EIO;
        if (std::fclose(file) != 0 && !failure)
            failure = errno ? errno : EIO;
        // The replacement keeps the access rights of the file it replaces.
        std::error_code ignored;
        auto old = std::filesystem::status(path.Text(), ignored);
        if (!failure && std::filesystem::exists(old))
            std::filesystem::permissions(temporary.Text(), old.permissions(), ignored);
        if (!failure && std::rename(temporary.Text(), path.Text()) != 0)
            failure = errno ? errno : EIO;
        if (failure)
            std::remove(temporary.Text());
    }
    if (failure && error)
        *error = String("Cannot write file \"") + path + "\"\n" + std::strerror(failure);
    return failure == 0;
}

} // namespace tarno_settings

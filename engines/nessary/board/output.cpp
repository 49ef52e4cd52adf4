#include "board/output.h"

#include <filesystem>
#include <fstream>

namespace nessary {

bool ReplaceFile(const std::string& fileName, const std::string& bytes) {
    const std::string temporary = fileName + ".tmp";
    bool written = false;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (out) {
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            out.close();
            written = !out.fail();
        }
    }
    std::error_code error;
    if (written) std::filesystem::rename(temporary, fileName, error);
    if (!written || error) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

} // namespace nessary

#include "book/replace_file.h"

#include <cstdio>

namespace pelgrave {

ErsatzDatei_t::ErsatzDatei_t(const std::string& ziel, bool binaer) : ziel_(ziel), temp_(ziel + ".tmp")
{
    strom_.open(temp_, binaer ? std::ios::binary | std::ios::out | std::ios::trunc : std::ios::out | std::ios::trunc);
}

ErsatzDatei_t::~ErsatzDatei_t()
{
    if (fertig_ || !strom_.is_open())
        return;
    strom_.close();
    std::remove(temp_.c_str());
}

bool ErsatzDatei_t::Abschliessen()
{
    if (!strom_.is_open())
        return false;
    strom_.flush();
    const bool gut = strom_.good();
    strom_.close();
    fertig_ = true;
    if (!gut || std::rename(temp_.c_str(), ziel_.c_str()) != 0) {
        std::remove(temp_.c_str());
        return false;
    }
    return true;
}

} // namespace pelgrave

#include "search/output.h"

namespace pelgrave {

void Ausgabe_t::Zeile(const char* text)
{
    if (Stumm())
        return;
    std::lock_guard<std::mutex> lock(sperre);
    std::fputs(text, ziel_);
    std::fputc('\n', ziel_);
    std::fflush(ziel_); // a failed flush leaves the stream's error state set
}

} // namespace pelgrave

#include "search/output.h"

#include "platform/console.h"

namespace pelgrave {

void Ausgabe_t::Zeile(const char* text)
{
    if (Stumm())
        return;
    Schreiben(text);
}

void Ausgabe_t::Schreiben(const char* text)
{
    std::lock_guard<std::mutex> lock(sperre);
    std::fputs(text, ziel_);
    std::fputc('\n', ziel_);
    // A failed flush leaves a test stream's error state set; standard output
    // that nobody reads any more ends the engine as "quit".
    platform::flushOutput(ziel_);
}

} // namespace pelgrave

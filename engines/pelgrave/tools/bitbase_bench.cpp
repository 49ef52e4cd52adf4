// Bitbase generation benchmark (make bench): KTK, KDKT and KTKB on one thread and on a pool of
// four, in a temporary folder; the two files of each must be identical. The promotions of KTKB
// are not generated first, so those positions stay free (the time is what is measured).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bitbase/generate.h"
#include "board/startup.h"

using namespace pelgrave;

namespace {

std::string Inhalt(const std::string& datei)
{
    std::ifstream f(datei, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

double Sekunden(const std::chrono::steady_clock::time_point& anfang)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - anfang).count();
}

} // namespace

int main()
{
    StartInit();
    char vorlage[] = "/tmp/pelgrave_bitbase_bench_XXXXXX";
    if (!mkdtemp(vorlage))
        return 1;
    const std::string ordner = vorlage;
    std::FILE* still = std::fopen("/dev/null", "w");
    Erzeugung_t e;
    e.ordner = ordner;
    e.aus = still;
    int fehler = 0;
    for (const char* name : {"KKT", "KKD", "KDK"})
        fehler += !ErzeugeBitbase(name, e);
    for (const char* name : {"KTK", "KDKT", "KTKB"}) {
        const std::string datei = ordner + "/" + name + ".abb";
        auto t0 = std::chrono::steady_clock::now();
        fehler += !ErzeugeBitbase(name, e);
        const double eins = Sekunden(t0);
        const std::string einzeln = Inhalt(datei);
        t0 = std::chrono::steady_clock::now();
        fehler += !ErzeugeBitbaseParallel(name, 4, e);
        const double vier = Sekunden(t0);
        const bool gleich = Inhalt(datei) == einzeln;
        fehler += !gleich;
        BitbaseStellung_t st;
        AusName(st, name);
        std::printf("%-5s %10llu positions  1 thread %7.2f s  4 threads %7.2f s  files %s\n", name,
                    static_cast<unsigned long long>(st.groesse), eins, vier, gleich ? "identical" : "DIFFERENT");
    }
    std::fclose(still);
    std::filesystem::remove_all(ordner);
    return fehler ? 1 : 0;
}

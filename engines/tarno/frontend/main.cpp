#include "book/builtin_book.h"
#include "frontend/protocol_manager.h"

#if defined(__SANITIZE_THREAD__)
// The standard-input reader's thread lives as long as the process and is never
// joined (it ends by itself at the end of input), which the thread sanitizer
// would report as a leak at every exit.
extern "C" const char* __tsan_default_options() { return "report_thread_leaks=0"; }
#endif

int main(int argc, char** argv)
{
    tarno::RegisterBuiltInBook();
    return tarno::TarnoMain(argc, argv);
}

#include "app/main_loop.h"

#if defined(__SANITIZE_THREAD__)
// The standard-input reader's thread is never joined by design (it may sit in
// a read while the process ends), which the thread sanitizer would report as
// a leak at every exit.
extern "C" const char* __tsan_default_options() { return "report_thread_leaks=0"; }
#endif

int main() { return brint::program_main(); }
